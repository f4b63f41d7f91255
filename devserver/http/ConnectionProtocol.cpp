/*
 * Turns received bytes into HTTP requests and tells the caller, one step at a time, what to do
 * with the connection. The caller carries out the step that Next() returns and calls it again,
 * until a step closes the connection or hands it over. A request passes through Start, Header,
 * Body and Finished: OnHeader() sets the route's limit, OnComplete() asks the router, and Refuse()
 * answers a broken rule.
 */
#include "devserver/http/ConnectionProtocol.h"

#include <boost/beast/http/error.hpp>
#include <limits>

namespace dh::devserver {
namespace http = boost::beast::http;

ConnectionProtocol::ConnectionProtocol(const Router& router, const ServerLimits& limits,
                                       std::string remoteAddress)
    : router_(router), limits_(limits), remoteAddress_(std::move(remoteAddress)) {
    StartRequest();
}

void ConnectionProtocol::StartRequest() {
    // A Beast parser handles one message, so each request gets a new one.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.headerLimit));
    // The route's limit applies once the header names the route (OnHeader).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    request_ = Request{};
    state_ = State::Start;
}

ProtocolStep ConnectionProtocol::Next(boost::beast::flat_buffer& input) {
    // The restart waits for this call because TakeRequest() still needs the old parser after a
    // TakeOver step.
    if (state_ == State::Finished) StartRequest();
    while (true) {
        // Tested before the input, so a request without a body completes right after its header,
        // and pipelined bytes stay in `input` for the next one.
        if (state_ == State::Body && parser_->is_done()) return OnComplete();
        if (input.size() > 0) {
            if (state_ == State::Start) state_ = State::Header;
            boost::beast::error_code ec;
            const size_t used = parser_->put(input.data(), ec);
            input.consume(used);
            // need_more only means that a piece is incomplete; its unused bytes stay in `input`
            // until more arrive.
            if (ec && ec != http::error::need_more) return Refuse(ec);
            if (state_ == State::Header && parser_->is_header_done()) {
                if (auto step = OnHeader(input)) return *step;
                continue;
            }
            if (!ec && used > 0) continue;
        }
        ProtocolStep read;
        read.phase = state_ == State::Start    ? ReadPhase::Idle
                     : state_ == State::Header ? ReadPhase::Header
                                               : ReadPhase::Body;
        return read;
    }
}

std::optional<ProtocolStep> ConnectionProtocol::OnHeader(const boost::beast::flat_buffer& input) {
    const auto& message = parser_->get();
    request_.method = std::string(message.method_string());
    request_.target = std::string(message.target());
    request_.SplitTarget();
    request_.remoteAddress = remoteAddress_;
    for (const auto& field : message)
        request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    bodyLimit_ = router_.BodyLimit(request_.method, request_.path);
    // Refuses a declared length before any body is read; a length equal to the limit passes. A
    // chunked body declares none, so the parser's own limit catches it as it arrives.
    if (const auto length = parser_->content_length(); length && *length > bodyLimit_)
        return Refuse(413, "request body larger than " + std::to_string(bodyLimit_) + " bytes\n");
    parser_->body_limit(bodyLimit_);
    parser_->eager(true);
    // Set before the SendContinue step returns, so the next call goes on with the body and does
    // not handle the header again.
    state_ = State::Body;
    // A client that waits before sending its body hears at once that it may.
    if (!parser_->is_done() && input.size() == 0 &&
        EqualsIgnoringCase(request_.Header("Expect"), "100-continue")) {
        ProtocolStep step;
        step.kind = ProtocolStep::Kind::SendContinue;
        return step;
    }
    return std::nullopt;
}

ProtocolStep ConnectionProtocol::OnComplete() {
    auto& message = parser_->get();
    request_.body = std::move(message.body());
    state_ = State::Finished;
    ProtocolStep step;
    step.answer = router_.Dispatch(request_);
    if (step.answer.takeover) {
        step.kind = ProtocolStep::Kind::TakeOver;
        return step;
    }
    step.kind = ProtocolStep::Kind::Answer;
    // A cut answer ends with the connection.
    step.close = !limits_.keepAlive || !message.keep_alive() || step.answer.cutAfter.has_value();
    // HTTP/1.1 stays open by default and needs no header, while a 1.0 client must be told that its
    // keep-alive request was granted.
    step.connectionHeader = step.close               ? ConnectionHeader::Close
                            : message.version() < 11 ? ConnectionHeader::KeepAlive
                                                     : ConnectionHeader::None;
    return step;
}

// Closes every time: the rest of the refused request may still be on its way and must not be read
// as a new one.
ProtocolStep ConnectionProtocol::Refuse(int status, std::string text) {
    state_ = State::Finished;
    ProtocolStep step;
    step.kind = ProtocolStep::Kind::Answer;
    step.answer.response.status = status;
    if (!text.empty()) step.answer.response.SetContent(std::move(text), "text/plain");
    step.close = true;
    step.connectionHeader = ConnectionHeader::Close;
    return step;
}

ProtocolStep ConnectionProtocol::Refuse(const boost::beast::error_code& ec) {
    if (ec == http::error::header_limit)
        return Refuse(
            431, "request header larger than " + std::to_string(limits_.headerLimit) + " bytes\n");
    if (ec == http::error::body_limit)
        return Refuse(413, "request body larger than " + std::to_string(bodyLimit_) + " bytes\n");
    return Refuse(400);
}

// Call before the next Next(), which replaces the parser. The body has already been moved into
// request_, so rely only on the request line and headers.
ConnectionProtocol::BeastRequest ConnectionProtocol::TakeRequest() {
    return parser_->release();
}

}  // namespace dh::devserver
