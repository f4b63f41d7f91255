/*
 * Ties one WebSocket client to the callbacks of the session's owner. Outgoing messages are framed
 * and handed to the socket; incoming binary ones are unpacked and passed on by id, while text is
 * only logged. The socket's handlers point back to this object, so they are detached before a
 * connection is replaced or dropped.
 */
#include "session/NetWork.h"

#include "engine/core/Log.h"
#include "session/NetFrame.h"

namespace dh {

using engine::Log;

NetWork::~NetWork() {
    ClearEvent();
}

void NetWork::Connecting(std::string newAddress) {
    address = std::move(newAddress);
    ClearEvent();
    socket = WebSocketClient::Create(address);
    socket->SetHandlers({
        .onOpen = [this] { HandleOpen(); },
        .onMessage = [this](std::string_view data, bool binary) { HandleMessage(data, binary); },
        .onClose = [this](uint16_t code, const std::string& reason,
                          bool byPeer) { HandleClose(code, reason, byPeer); },
        .onError = [this](const std::string& message) { HandleError(message); },
    });
    Log::Error("Connecting..." + address);
    socket->Connect();
}

void NetWork::ClearEvent() {
    if (!socket) return;
    // Detaching comes first because closing a client that is still connecting reports the close at
    // once, which would call back into this object.
    socket->DetachHandlers();
    socket->Close();
    socket.reset();
}

void NetWork::Close() {
    if (socket) socket->Close();
}

void NetWork::SendMessage(uint16_t msgID, std::string_view msgObj) {
    if (socket)
        socket->Send(NetFrame::Build(msgID, msgObj));
    else
        Log::Warning("NetWork: no connection, message " + std::to_string(msgID) + " is dropped");
    // Counts dropped messages too.
    ++sendCount;
}

void NetWork::HandleOpen() {
    Log::Error("Connected: " + address);
    if (auto callback = OnConnect) callback();  // a copy: the callback may replace itself
}

void NetWork::HandleMessage(std::string_view data, bool binary) {
    ++receiveCount;
    if (!binary) {
        Log::Error("Receive: " + std::string(data));
        return;
    }
    Log::Info("Receive Bytes (" + std::to_string(data.size()) + "): " + NetFrame::HexPreview(data));
    // Copied, so the callback may replace itself while it runs.
    auto callback = ReceiveMsgHandle;
    if (!callback) return;
    NetFrame frame = NetFrame::Read(data);
    callback(frame.msgID, frame.payload);
}

// A close the peer started ends the session as surely as an error, so the scripts hear of it
// through OnClosed too; a close the scripts asked for is only logged.
void NetWork::HandleClose(uint16_t code, const std::string& reason, bool byPeer) {
    // Logged for both sides' closes, before the filter below.
    Log::Error("Closed: StatusCode: " + WebSocketClient::CloseStatusName(code) +
               ", Reason: " + reason);
    if (!byPeer) return;
    if (auto callback = OnClosed) callback();
}

void NetWork::HandleError(const std::string& message) {
    Log::Error("Error: " + message);
    if (auto callback = OnClosed) callback();
}

}  // namespace dh
