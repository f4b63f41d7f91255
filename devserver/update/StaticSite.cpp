#include "devserver/update/StaticSite.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include "devserver/update/ByteRange.h"

namespace dh::devserver {
namespace fs = std::filesystem;

namespace {

std::string RegexEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool IsInside(const fs::path& path, const fs::path& root) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

// Streams [first, first + length) of the file in chunks.
void ServeFile(const fs::path& file, uint64_t first, uint64_t length, httplib::Response& res,
               const std::string& type) {
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    res.set_content_provider(static_cast<size_t>(length), type,
                             [in, first](size_t offset, size_t want, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 in->seekg(static_cast<std::streamoff>(first + offset));
                                 const size_t n = std::min(want, sizeof(buffer));
                                 in->read(buffer, static_cast<std::streamsize>(n));
                                 const auto got = static_cast<size_t>(in->gcount());
                                 if (got == 0) return false;  // the file shrank while being served
                                 return sink.write(buffer, got);
                             });
}

}  // namespace

StaticSite::StaticSite(fs::path root) {
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::absolute(root, ec), ec);
}

std::optional<fs::path> StaticSite::Resolve(std::string_view relativePath) const {
    if (relativePath.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path candidate = root_;
    size_t start = 0;
    while (start <= relativePath.size()) {
        size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) end = relativePath.size();
        const std::string_view segment = relativePath.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") candidate /= std::string(segment);
        start = end + 1;
    }
    std::error_code ec;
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
    auto it = kTypes.find(file.extension().string());
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

void StaticSite::Mount(httplib::Server& server, std::string urlPrefix) const {
    if (urlPrefix.empty() || urlPrefix.front() != '/') urlPrefix.insert(urlPrefix.begin(), '/');
    if (urlPrefix.back() != '/') urlPrefix.push_back('/');
    const StaticSite site = *this;
    server.Get(RegexEscape(urlPrefix) + "(.*)", [site](const httplib::Request& req,
                                                       httplib::Response& res) {
        auto file = site.Resolve(req.matches[1].str());
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::error_code ec;
        const uint64_t size = fs::file_size(*file, ec);
        if (ec) {
            res.status = 404;
            return;
        }
        // The range is answered here; the server library's own range handling is switched off
        // for this request by clearing its parsed ranges (it mishandles ranges past the end).
        const_cast<httplib::Request&>(req).ranges.clear();
        res.set_header("Accept-Ranges", "bytes");
        ByteRange range{0, size};
        switch (ParseRange(req.get_header_value("Range"), size, range)) {
            case RangeAnswer::Unsatisfiable:
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            case RangeAnswer::Part:
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                    std::to_string(range.first + range.length - 1) +
                                                    "/" + std::to_string(size));
                break;
            case RangeAnswer::Whole:
                res.status = 200;
                break;
        }
        if (range.length == 0) {
            res.set_content("", ContentType(*file));
            return;
        }
        ServeFile(*file, range.first, range.length, res, ContentType(*file));
    });
}

}  // namespace dh::devserver
