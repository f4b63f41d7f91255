#pragma once
// The status line and header block of an answer as sent: "HTTP/1.1 <code> <reason>", the
// response's headers with Content-Length (and Content-Type when set) and the connection
// header, sorted by name without regard to case.
#include <string>

#include "devserver/http/Response.h"

namespace dh::devserver {

enum class ConnectionHeader {
    None,      // HTTP/1.1 keeps the connection without saying so
    Close,     // "Connection: close": the server closes after this answer
    KeepAlive  // "Connection: keep-alive": kept for an HTTP/1.0 client that asked
};

std::string ResponseHead(const Response& response, ConnectionHeader connection);

// "Not Found" for 404; "Unknown" for codes without a name.
const char* ReasonPhrase(int status);

}  // namespace dh::devserver
