#pragma once
// One HTTP request as the routes see it: method, decoded path, query parameters, headers and
// body, read by the server before any route runs.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dh::devserver {

struct Request {
    std::string method;  // "GET", "HEAD", "POST", …
    std::string target;  // as sent: "/a%20b?x=1"
    std::string path;    // percent-decoded, without query and fragment: "/a b"
    // Decoded query parameters, sorted by name ("+" reads as a space).
    std::multimap<std::string, std::string> params;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;
    std::string remoteAddress;  // the client's IP address
    // Below the route's prefix for a prefix route ("/update/" + "a/b.zip" → "a/b.zip").
    std::string subPath;

    // The first header of that name (any case), "" when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;

    // Fills path and params from target.
    void SplitTarget();
};

// "%41+b" → "A+b" (or "A b" with `plusIsSpace`); malformed escapes stay as they are.
std::string DecodeUrl(std::string_view text, bool plusIsSpace);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace dh::devserver
