#pragma once
// The answer a route gives: status, headers and a body held in memory or streamed from a file.
// The server adds Content-Length (and Connection: close when it closes) itself.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dh::devserver {

// Bytes [first, first + length) of a file.
struct FileSlice {
    std::filesystem::path file;
    uint64_t first = 0;
    uint64_t length = 0;
};

struct Response {
    int status = 200;
    std::string contentType;  // no Content-Type header when empty
    std::string body;
    std::optional<FileSlice> file;                             // sent in place of `body`
    std::vector<std::pair<std::string, std::string>> headers;  // any further headers

    void SetContent(std::string text, std::string type);
    void SetFile(FileSlice slice, std::string type);
    void SetHeader(std::string name, std::string value);
    uint64_t ContentLength() const { return file ? file->length : body.size(); }
};

}  // namespace dh::devserver
