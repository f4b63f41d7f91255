/*
 * Answers requests for the files below one root folder. Mount registers a handler that passes each
 * request to Answer, which has Resolve turn the URL path into a real file, lets ParseRange choose
 * between the whole file and a part, and hands the path with its first byte and length to the
 * response. The root is made canonical once in the constructor, because Resolve compares canonical
 * paths against it.
 */
#include "devserver/update/StaticSite.h"

#include <algorithm>
#include <map>

#include "devserver/http/Router.h"
#include "devserver/update/ByteRange.h"

namespace dh::devserver {
namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /srv/site2 is not inside /srv/site as it would be with a
// plain string prefix. Both paths must already be canonical.
bool IsInside(const fs::path& path, const fs::path& root) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

}  // namespace

StaticSite::StaticSite(fs::path root) {
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::absolute(root, ec), ec);
}

std::optional<fs::path> StaticSite::Resolve(std::string_view relativePath) const {
    // System calls end a name at NUL, so the file opened could differ from the name checked.
    if (relativePath.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path candidate = root_;
    size_t start = 0;
    // Empty and "." segments are skipped, so "a//./b" becomes a/b. The `<=` admits the empty
    // segment after a final '/', which is skipped too.
    while (start <= relativePath.size()) {
        size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) end = relativePath.size();
        const std::string_view segment = relativePath.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") candidate /= std::string(segment);
        start = end + 1;
    }
    std::error_code ec;
    // This follows links, so a link that leads out of the root shows its true target to IsInside.
    // A missing file is no error here; is_regular_file turns it away.
    const fs::path real = fs::weakly_canonical(candidate, ec);
    if (ec || !IsInside(real, root_) || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

std::string StaticSite::ContentType(const fs::path& file) {
    static const std::map<std::string, std::string> kTypes = {
        {".json", "application/json"},
        {".hash", "text/plain"},
        {".txt", "text/plain"},
        {".html", "text/html"},
        {".csv", "text/csv"},
        {".zip", "application/zip"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".mp3", "audio/mpeg"},
        {".sig", "application/octet-stream"},
    };
    // The match is case-sensitive: ".PNG" is sent as application/octet-stream.
    auto it = kTypes.find(file.extension().string());
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

void StaticSite::Mount(Router& router, std::string urlPrefix) const {
    // Inserting the slash first also makes back() valid for an empty prefix; "update" becomes
    // "/update/".
    if (urlPrefix.empty() || urlPrefix.front() != '/') urlPrefix.insert(urlPrefix.begin(), '/');
    if (urlPrefix.back() != '/') urlPrefix.push_back('/');
    // The handler keeps its own copy, so this StaticSite need not outlive the router.
    router.GetUnder(urlPrefix,
                    [site = *this](const Request& req, Response& res) { site.Answer(req, res); });
}

void StaticSite::Answer(const Request& req, Response& res) const {
    auto file = Resolve(req.subPath);
    if (!file) {
        res.status = 404;
        res.SetContent("not found\n", "text/plain");
        return;
    }
    std::error_code ec;
    const uint64_t size = fs::file_size(*file, ec);
    if (ec) {
        res.status = 404;
        return;
    }
    res.SetHeader("Accept-Ranges", "bytes");
    // ParseRange writes `range` only when it returns Part, so for Whole these values send the full
    // file.
    ByteRange range{0, size};
    switch (ParseRange(req.Header("Range"), size, range)) {
        case RangeAnswer::Unsatisfiable:
            res.status = 416;
            res.SetHeader("Content-Range", "bytes */" + std::to_string(size));
            return;
        case RangeAnswer::Part:
            res.status = 206;
            // The last position is inclusive: 500 bytes from 700 of 1200 give "bytes
            // 700-1199/1200".
            res.SetHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                               std::to_string(range.first + range.length - 1) +
                                               "/" + std::to_string(size));
            break;
        case RangeAnswer::Whole:
            res.status = 200;
            break;
    }
    res.SetFile({*file, range.first, range.length}, ContentType(*file));
}

}  // namespace dh::devserver
