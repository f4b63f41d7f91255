#pragma once
// Small HTTP helpers for the scripts: a form post, a raw-bytes post, the downloaded body. The
// caller sends the request.
#include <string>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace dh {

class WebRequest {
  public:
    // values: name, value, name, value… as a URL-encoded form; an odd count logs
    // "参数数量不匹配 {0}" and posts no fields.
    static engine::HttpRequest::Ptr Post(const std::string& url,
                                         const std::vector<std::string>& values);
    // Body `bytes` with "Content-Type: application/x-protobuf".
    static engine::HttpRequest::Ptr PostBytes(const std::string& url, const std::string& bytes);
    static const std::string& GetData(const engine::HttpRequest& request) { return request.Body(); }
};

}  // namespace dh
