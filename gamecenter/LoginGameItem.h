#pragma once
// One item of an answer's `gameitems` array.
#include <cstdint>

#include "gamecenter/ProtoParse.h"

namespace dh {

struct LoginGameItem {
    int32_t id = 0;        // item id; 1 is the candy currency
    int32_t num = 0;       // count
    int64_t date = 0;      // Unix time of expiry; 0 or less: never
    int64_t time = 0;      // server value, kept for the scripts
    int32_t deltanum = 0;  // change in this answer

    // The usable entries of `gameitems` are objects with an "id" member.
    static bool IsItemElement(const Json& element);
    // A fresh record from the element's members (unparsable or missing members read 0).
    static LoginGameItem Parse(const Json& element);
};

}  // namespace dh
