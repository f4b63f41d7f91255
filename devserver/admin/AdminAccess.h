#pragma once
// Who may use the admin page. Without an admin token it answers loopback clients only (that
// reach it by a loopback host name, so a page of another site cannot rebind a name to it) and
// refuses every action. With a token, every data request and action must carry it in the
// header "X-Admin-Token" (compared in constant time, never logged); actions must also carry
// the page's CSRF token in "X-CSRF-Token", send JSON, and come from the page's own origin when
// the browser names one.
#include <string>
#include <string_view>

namespace dh::devserver {

struct Request;

class AdminAccess {
  public:
    explicit AdminAccess(std::string token);

    // 0 when allowed, else the HTTP status to refuse with; `why` says why.
    int CheckPage(const Request& request, std::string& why) const;
    int CheckRead(const Request& request, std::string& why) const;
    int CheckAction(const Request& request, std::string& why) const;

    bool ActionsEnabled() const { return !token_.empty(); }
    // A random token of this server's run, handed to the page with its data.
    const std::string& CsrfToken() const { return csrf_; }

    // Equal secrets, in time that does not depend on where they differ.
    static bool SameSecret(std::string_view a, std::string_view b);
    static bool IsLoopbackAddress(std::string_view address);
    // "127.0.0.1:8080", "localhost", "[::1]:80".
    static bool IsLoopbackHost(std::string_view host);

  private:
    std::string token_;
    std::string csrf_;
};

}  // namespace dh::devserver
