#pragma once
// How a URL or path written in the settings or a catalog becomes the one the content system
// fetches: "{name}" placeholders are replaced by their providers' values, then the web-request
// override (when set) may rewrite the result.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace dh::engine {

// What the override sees of each request.
struct ContentRequest {
    std::string url;
};

class ContentUrlResolver {
  public:
    void SetPlaceholder(std::string name, std::function<std::string()> provider);
    // Unknown placeholders and an unclosed "{" stay as written.
    std::string ResolvePlaceholders(std::string_view text) const;
    void SetOverride(std::function<void(ContentRequest&)> hook) { override_ = std::move(hook); }
    std::string ApplyOverride(std::string url) const;
    // Placeholders first, then the override.
    std::string RequestUrl(std::string_view url) const {
        return ApplyOverride(ResolvePlaceholders(url));
    }
    // Real seconds without a byte after which a content download fails (0: no limit).
    void SetStallTimeout(float seconds) { stallTimeout_ = seconds; }
    float StallTimeout() const { return stallTimeout_; }

  private:
    std::map<std::string, std::function<std::string()>, std::less<>> placeholders_;
    std::function<void(ContentRequest&)> override_;
    float stallTimeout_ = 0;
};

}  // namespace dh::engine
