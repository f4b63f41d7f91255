/*
 * Reads and writes whole files and fetches text by URL. Failures come back as return values;
 * FetchText picks HTTP or the file system by the URL's prefix and wraps either failure in a
 * message.
 */
#include "engine/content/ContentFiles.h"

#include <fstream>
#include <sstream>

#include "engine/net/HttpRequest.h"

namespace dh::engine {
namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    // An empty file sets the fail bit on `s`, not the bad bit on `in`, so it yields an empty
    // string rather than nullopt.
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers
        // both. The block then closes the file before the rename.
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

uint64_t FileSize(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

bool IsRemoteUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

std::string LocalPath(std::string_view url) {
    if (url.starts_with("file://")) url.remove_prefix(7);
    return std::string(url);
}

RoutineOf<Result<std::string>> FetchText(std::string url, float stallTimeout) {
    if (IsRemoteUrl(url)) {
        auto request = HttpRequest::Get(url);
        request->SetStallTimeout(stallTimeout).Send();
        co_await request;
        if (request->Result() == HttpResult::Success) co_return request->Body();
        co_return Failure{url + ": " + request->Error()};
    }
    if (auto text = ReadFile(LocalPath(url))) co_return std::move(*text);
    co_return Failure{url + ": cannot read the file"};
}

}  // namespace dh::engine
