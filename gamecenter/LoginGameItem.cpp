/*
 * Recognises and reads `gameitems` elements. Parse does not check the element's shape itself, so
 * IsItemElement is the test to run before it.
 */
#include "gamecenter/LoginGameItem.h"

namespace dh {

bool LoginGameItem::IsItemElement(const Json& element) {
    return element.is_object() && element.contains("id");
}

LoginGameItem LoginGameItem::Parse(const Json& element) {
    LoginGameItem item;
    item.id = ProtoParse::GetInt(&element, "id", 0);
    item.num = ProtoParse::GetInt(&element, "num", 0);
    item.deltanum = ProtoParse::GetInt(&element, "deltanum", 0);
    item.date = ProtoParse::GetInt64(&element, "date", 0);
    item.time = ProtoParse::GetInt64(&element, "time", 0);
    return item;
}

}  // namespace dh
