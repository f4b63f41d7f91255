// The dev server's request handling without sockets: raw bytes into one connection's HTTP
// exchange (parser, limits, router, static site, game-center routes) fed in the chunk sizes the
// input picks, and game-center calls straight into the service, both with and without a valid
// request key. Every answer must be well formed and never claim to both close and keep.
//   first byte & 3: 0 HTTP bytes, 1 a raw envelope (and payment), 2 the Data of a keyed call
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/UtilCrypt.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "devserver/http/ConnectionProtocol.h"
#include "devserver/update/StaticSite.h"
#include "engine/core/Log.h"

namespace {

using namespace dh::devserver;
using Json = nlohmann::ordered_json;

// Used as openId, device and the second argument of the Handle calls, so the session made at login
// and the later keyed calls name the same device.
constexpr const char* kDevice = "fuzz-device";

// Swaps the two Base64 characters that differ in the URL-safe alphabet and leaves "=" padding in
// place: "a+b/c=" becomes "a-b_c=".
std::string UrlSafe(std::string base64) {
    for (char& c : base64) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return base64;
}

// Built once and shared by all inputs of the process, so accounts, orders and used codes in the
// service's database carry over from one input to the next.
struct Peer {
    Peer() {
        dh::engine::Log::SetConsoleEnabled(false);
        // The process id keeps parallel fuzzing processes from sharing a folder, which the
        // destructor of one would delete under another.
        site =
            std::filesystem::temp_directory_path() / ("devserver_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(site / "sub");
        std::ofstream(site / "version.json") << R"({"version":"1.0.0"})";
        std::ofstream(site / "sub" / "data.bin") << std::string(100000, 'd');
        StaticSite(site).Mount(router, "/");
        GameCenterOptions options;
        options.cipherKey = dh::UtilCrypt::GameCenterKey();
        options.database = ":memory:";
        // Only ids 1 and 101 have an offer; any other id yields nullopt, so purchases meet both
        // known and unknown ids.
        options.findOffer = [](int32_t id) -> std::optional<ShopOffer> {
            if (id == 1) return ShopOffer{0, {{1, 60, 0}}};
            if (id == 101) return ShopOffer{30, {{1001, 1, 0}}};
            return std::nullopt;
        };
        options.initialItems = {{1, 100, 0}};
        options.sdkSharedKey = "fuzz-key";
        // A fixed clock keeps time-dependent results the same when an input is replayed.
        options.clock = [] { return int64_t(1'800'000'000); };
        std::string error;
        service = MountGameCenter(router, options, error);
        if (!service) std::abort();
        service->Store().AddRewardCode("GIFT", {{1, 50, 0}});
        // The login key is the encrypted openId followed directly by the device, here the same
        // name twice.
        const Json login = Json::parse(service->Handle(
            Json{{"Cmd", "loginGameCenter"},
                 {"Data",
                  {{"openId", kDevice},
                   {"device", kDevice},
                   {"key", UrlSafe(dh::UtilCrypt::EncodeAES(std::string(kDevice) + kDevice))}}}}
                .dump(),
            kDevice, "http://fuzz/"));
        if (login["ret"] != 200) std::abort();
        // Later calls carry a different key: the encrypted JSON of device, openId and the session
        // just received, so this has to follow a successful login.
        key = UrlSafe(dh::UtilCrypt::EncodeAES(
            Json{{"device", kDevice}, {"openId", kDevice}, {"session", login["session"]}}.dump()));
    }

    ~Peer() {
        std::error_code ec;
        std::filesystem::remove_all(site, ec);
    }

    std::filesystem::path site;
    Router router;
    ServerLimits limits;
    std::shared_ptr<GameCenterService> service;
    std::string key;
};

Peer& ThePeer() {
    static Peer peer;
    return peer;
}

// Parsing without exceptions turns bad JSON into a discarded value, which fails is_object. The
// value of "ret" is not judged, so refusals pass as long as they are well formed.
void CheckAnswerText(const std::string& text) {
    const Json answer = Json::parse(text, nullptr, false);
    if (!answer.is_object() || !answer.contains("ret") || !answer["ret"].is_number_integer())
        std::abort();
}

void CheckHead(const ProtocolStep& step) {
    const std::string head = ResponseHead(step.answer.response, step.connectionHeader);
    if (!head.starts_with("HTTP/1.1 ") || !head.ends_with("\r\n\r\n")) std::abort();
    const bool saysClose = head.find("\r\nConnection: close\r\n") != std::string::npos;
    const bool saysKeep = head.find("\r\nConnection: keep-alive\r\n") != std::string::npos ||
                          head.find("\r\nKeep-Alive:") != std::string::npos;
    // The header and the step must agree both ways: closing without announcing it aborts just like
    // announcing it and staying open.
    if ((saysClose && saysKeep) || saysClose != step.close) std::abort();
    if (step.answer.response.file && step.answer.response.file->length == 0 &&
        step.answer.response.status == 206)
        std::abort();
}

// Raw HTTP bytes, delivered `chunk` bytes at a time, through one connection's exchange.
void FeedConnection(std::string_view bytes, size_t chunk) {
    Peer& peer = ThePeer();
    ConnectionProtocol protocol(peer.router, peer.limits, "127.0.0.1");
    boost::beast::flat_buffer input;
    for (int steps = 0; steps < 10000; ++steps) {
        const ProtocolStep step = protocol.Next(input);
        switch (step.kind) {
            case ProtocolStep::Kind::Read: {
                // Running out of input in the middle of a request is a normal end.
                if (bytes.empty()) return;
                const size_t n = std::min(chunk, bytes.size());
                // Bytes become readable to the protocol only after commit. Here n is at least 1,
                // as chunk and the remaining bytes are both nonzero.
                auto room = input.prepare(n);
                std::memcpy(room.data(), bytes.data(), n);
                input.commit(n);
                bytes.remove_prefix(n);
                break;
            }
            case ProtocolStep::Kind::SendContinue:
                break;
            case ProtocolStep::Kind::Answer:
                CheckHead(step);
                // After a kept connection's answer the loop goes on with whatever is left in the
                // buffer, so one input can hold several requests.
                if (step.close) return;
                break;
            case ProtocolStep::Kind::TakeOver:
                return;  // no upgrade routes here
        }
    }
    std::abort();  // the exchange must always make progress
}

void CallService(std::string_view text) {
    Peer& peer = ThePeer();
    CheckAnswerText(peer.service->Handle(std::string(text), kDevice, "http://fuzz/"));
    CheckAnswerText(peer.service->Pay(std::string(text)));
}

void CallWithKey(uint8_t command, std::string_view text) {
    static constexpr const char* kCommands[] = {"checkSession",    "checkOrdId",
                                                "buyItemFormShop", "getRewardCode",
                                                "loginGameCenter", "loginSDK"};
    Peer& peer = ThePeer();
    Json data = Json::parse(text, nullptr, false);
    // Assigning a string key to an array, number or string would throw, so anything but an object
    // becomes an empty one.
    if (!data.is_object()) data = Json::object();
    // Overwrites any "key" from the input, so the call gets past the key check and reaches the
    // command itself.
    data["key"] = peer.key;
    const Json envelope = {{"Cmd", kCommands[command % std::size(kCommands)]}, {"Data", data}};
    // The replace handler keeps dump from throwing on invalid UTF-8. The command byte wraps around
    // the table: 200 % 6 = 2 picks "buyItemFormShop".
    CheckAnswerText(peer.service->Handle(
        envelope.dump(-1, ' ', false, Json::error_handler_t::replace), kDevice, "http://fuzz/"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    switch (data[0] & 3) {
        case 0:
            // Adding 1 gives chunks of 1 to 256 bytes; a chunk of 0 would never deliver anything.
            FeedConnection(rest, size_t(data[1]) + 1);
            break;
        case 1:
            CallService(rest);
            break;
        default:
            CallWithKey(data[1], rest);
            break;
    }
    return 0;
}
