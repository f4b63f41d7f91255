#pragma once
// One connection's HTTP/1.1 exchange without the socket: parses the bytes the client sent,
// applies the header and body limits, answers "100 Continue" where asked, lets the router
// answer each complete request and decides whether the connection stays open. Requests are
// answered one at a time, in the order they arrived (pipelined bytes wait in the input).
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "devserver/http/Request.h"
#include "devserver/http/ResponseHead.h"
#include "devserver/http/Router.h"
#include "devserver/http/ServerLimits.h"

namespace dh::devserver {

// Which time-out applies while the connection waits for input.
enum class ReadPhase {
    Idle,    // between requests
    Header,  // a request has begun
    Body     // its header is complete
};

struct ProtocolStep {
    enum class Kind {
        Read,          // more input is needed (`phase`)
        SendContinue,  // send "HTTP/1.1 100 Continue", then ask again
        Answer,        // send `answer`; then close (`close`) or ask again
        TakeOver       // hand the connection to `answer.takeover` (see TakeRequest)
    };
    Kind kind = Kind::Read;
    ReadPhase phase = ReadPhase::Idle;
    Answer answer;
    bool close = false;
    ConnectionHeader connectionHeader = ConnectionHeader::None;
};

class ConnectionProtocol {
  public:
    using BeastRequest = boost::beast::http::request<boost::beast::http::string_body>;

    ConnectionProtocol(const Router& router, const ServerLimits& limits, std::string remoteAddress);

    // Parses what it can of `input`, consuming it, and says what to do next. After an Answer
    // that keeps the connection, the next call starts the next request.
    ProtocolStep Next(boost::beast::flat_buffer& input);
    // The upgrade request, after a TakeOver step.
    BeastRequest TakeRequest();

    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

  private:
    enum class State { Start, Header, Body, Finished };

    void StartRequest();
    std::optional<ProtocolStep> OnHeader(const boost::beast::flat_buffer& input);
    ProtocolStep OnComplete();
    ProtocolStep Refuse(int status, std::string text = {});
    ProtocolStep Refuse(const boost::beast::error_code& ec);

    const Router& router_;
    const ServerLimits& limits_;
    std::string remoteAddress_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    Request request_;
    size_t bodyLimit_ = 0;
    State state_ = State::Start;
};

}  // namespace dh::devserver
