#include "sdk/QuenEventData.h"

#include <nlohmann/json.hpp>

#include "core/LogUtility.h"

namespace dh {

QuenEventData& QuenEventData::AddData(const std::string& key, const std::string& value) {
    for (auto& [k, v] : data) {
        if (k == key) {
            LogUtility::LogError("重复添加相同Key数据：" + key + " originValue" + v +
                                 " newValue:" + value);
            v = value;
            return *this;
        }
    }
    data.emplace_back(key, value);
    return *this;
}

std::string QuenEventData::ToJson() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [k, v] : data) object[k] = v;
    // The writer keeps UTF-8 as it is (no \u escapes), which is the unescaped form.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace dh
