/*
 * Fills a UIInfoList from a JSON object, turning the paths in its fields into references through
 * the resolver.
 */
#include "config/UIInfoList.h"

#include "config/ObjectFieldRefs.h"

namespace dh {

bool UIInfoList::Read(const nlohmann::json& fields, const engine::ReferenceResolver& resolve,
                      UIInfoList& out, std::string& error) {
    using fieldrefs::ReadRefList;
    if (!fields.is_object()) {
        error = "a UI info list must be an object";
        return false;
    }
    // The chain stops at the first field that fails, so no later read touches error. Fields read
    // before it remain in out, which is complete only when the result is true.
    return ReadRefList(fields, "DynamicObjects", resolve, out.DynamicObjects, error) &&
           ReadRefList(fields, "images", resolve, out.images, error) &&
           ReadRefList(fields, "mimages", resolve, out.mimages, error) &&
           ReadRefList(fields, "texts", resolve, out.texts, error) &&
           ReadRefList(fields, "rich_texts", resolve, out.rich_texts, error) &&
           fieldrefs::ReadRef(fields, "skeleton", resolve, out.skeleton, error);
}

}  // namespace dh
