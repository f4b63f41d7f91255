/*
 * Decides whether a request may load the admin page, read its data or run an action. CheckAction
 * builds on CheckRead, and CheckRead falls back to CheckPage when no token is configured, so an
 * empty token_ is the switch between loopback reading and access by token. The checks are const:
 * they answer 0 or an HTTP status with a reason and leave both secrets as the constructor set
 * them.
 */
#include "devserver/admin/AdminAccess.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "devserver/gamecenter/GameCenterStore.h"
#include "devserver/http/Request.h"

namespace dh::devserver {

// csrf_ is drawn anew for each object, so a page left open over a server restart holds a stale
// value and its actions get 403 until it reads the overview again.
AdminAccess::AdminAccess(std::string token) : token_(std::move(token)), csrf_(RandomToken()) {}

bool AdminAccess::SameSecret(std::string_view a, std::string_view b) {
    // Digests of equal length, so neither the length nor the first difference shows in time.
    unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
    SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
    return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

bool AdminAccess::IsLoopbackAddress(std::string_view address) {
    if (address.starts_with("::ffff:")) address.remove_prefix(7);
    return address.starts_with("127.") || address == "::1";
}

bool AdminAccess::IsLoopbackHost(std::string_view host) {
    // The bracketed form goes first because the cut at the first colon below would turn "[::1]:80"
    // into "[". After the bracket only the end or a port may follow, so "[::1]x" is refused.
    if (host.starts_with("[::1]")) return host.size() == 5 || host[5] == ':';
    // "localhost:8080" is cut to "localhost"; without a colon find gives npos and substr keeps the
    // whole name.
    const std::string_view name = host.substr(0, host.find(':'));
    return name == "localhost" || name.starts_with("127.");
}

int AdminAccess::CheckPage(const Request& request, std::string& why) const {
    if (!token_.empty()) return 0;  // the page itself holds no data
    if (IsLoopbackAddress(request.remoteAddress) && IsLoopbackHost(request.Header("Host")))
        return 0;
    why = "the admin page answers loopback clients only unless the adminToken setting is set";
    return 403;
}

int AdminAccess::CheckRead(const Request& request, std::string& why) const {
    // The empty token must branch off before the comparison: SameSecret gives two empty values the
    // same digest, so an empty header would count as a match.
    if (token_.empty()) return CheckPage(request, why);
    if (SameSecret(request.Header("X-Admin-Token"), token_)) return 0;
    why = "the admin token is missing or wrong";
    return 401;
}

int AdminAccess::CheckAction(const Request& request, std::string& why) const {
    // Even a loopback client is refused here. Past this point a token is set, so CheckRead below
    // compares it and cannot take its loopback branch.
    if (token_.empty()) {
        why = "actions are off: set the adminToken setting";
        return 403;
    }
    if (const int refused = CheckRead(request, why)) return refused;
    if (!SameSecret(request.Header("X-CSRF-Token"), csrf_)) {
        why = "the CSRF token is missing or wrong";
        return 403;
    }
    const std::string origin = request.Header("Origin");
    if (!origin.empty() && origin != "http://" + request.Header("Host")) {
        why = "the request comes from another origin";
        return 403;
    }
    // A prefix test, so "application/json; charset=utf-8" passes too. An HTML form cannot send
    // this type, and a script of another origin needs a CORS preflight to send it.
    if (!request.Header("Content-Type").starts_with("application/json")) {
        why = "actions send JSON";
        return 415;
    }
    return 0;
}

}  // namespace dh::devserver
