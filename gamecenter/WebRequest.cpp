/*
 * Builds POST requests, either from a flat list of form names and values or from raw bytes, and
 * returns them without calling Send.
 */
#include "gamecenter/WebRequest.h"

#include "core/LogUtility.h"

namespace dh {

engine::HttpRequest::Ptr WebRequest::Post(const std::string& url,
                                          const std::vector<std::string>& values) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Names and values alternate: {"a", "1", "b", "2"} gives a=1 and b=2. An odd count yields a
    // form without fields.
    if (values.size() % 2 != 0)
        LogUtility::LogErrorFormat("参数数量不匹配 {0}", values.size());
    else
        for (size_t i = 0; i < values.size(); i += 2) fields.emplace_back(values[i], values[i + 1]);
    return engine::HttpRequest::PostForm(url, fields);
}

engine::HttpRequest::Ptr WebRequest::PostBytes(const std::string& url, const std::string& bytes) {
    return engine::HttpRequest::Post(url, bytes, "application/x-protobuf");
}

}  // namespace dh
