#pragma once
// What a server's interceptor makes of a request before the routes see it (test peers record
// requests and inject faults with it).
#include <cstdint>
#include <optional>

#include "devserver/http/Response.h"

namespace dh::devserver {

struct Interception {
    std::optional<Response> answer;    // answers in place of the routes
    std::optional<uint64_t> cutAfter;  // body bytes sent before the connection is dropped
    bool hold = false;                 // at the cut, hold the connection until released

    // The routes answer as usual.
    static Interception Pass() { return {}; }
    // An empty answer with this status.
    static Interception Status(int status) {
        Interception i;
        i.answer.emplace().status = status;
        return i;
    }
    // The routes' answer, cut after `bodyBytes` of its body; then the connection drops.
    static Interception DropAfter(uint64_t bodyBytes) {
        Interception i;
        i.cutAfter = bodyBytes;
        return i;
    }
    // The same, but at the cut the connection stays open, sending nothing, until the server
    // releases held connections (or stops); then it drops.
    static Interception HoldAfter(uint64_t bodyBytes) {
        Interception i = DropAfter(bodyBytes);
        i.hold = true;
        return i;
    }
};

}  // namespace dh::devserver
