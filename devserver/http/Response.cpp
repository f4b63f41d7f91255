/*
 * Gives an answer its body, from memory or from a file slice, each setter dropping the other kind;
 * headers are appended, so a repeated name is sent twice.
 */
#include "devserver/http/Response.h"

namespace dh::devserver {

void Response::SetContent(std::string text, std::string type) {
    body = std::move(text);
    file.reset();
    contentType = std::move(type);
}

void Response::SetFile(FileSlice slice, std::string type) {
    body.clear();
    file = std::move(slice);
    contentType = std::move(type);
}

void Response::SetHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace dh::devserver
