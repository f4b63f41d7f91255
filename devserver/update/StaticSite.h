#pragma once
// Serves the files of one folder: GET and HEAD, query strings ignored, exact Content-Length,
// single byte ranges ("Range: bytes=a-b", "a-", "-n") answered with 206, 416 for ranges past
// the end, 404 for anything missing and for any path that would leave the folder. Several
// ranges get the whole file (200); a Range header that is not a list of byte ranges is
// refused (416) by the server before any route.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dh::devserver {

class Router;
struct Request;
struct Response;

class StaticSite {
  public:
    explicit StaticSite(std::filesystem::path root);

    // Adds the route for `urlPrefix` ("/" or "/update/").
    void Mount(Router& router, std::string urlPrefix) const;
    // The answer to a GET or HEAD of the file at the request's subPath.
    void Answer(const Request& req, Response& res) const;

    // The file a decoded URL path (below the prefix) names, when it is a regular file inside the
    // root. Rejects "..", empty-name tricks, NUL bytes and links that point outside the root.
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;
    const std::filesystem::path& Root() const { return root_; }

    static std::string ContentType(const std::filesystem::path& file);

  private:
    std::filesystem::path root_;  // canonical
};

}  // namespace dh::devserver
