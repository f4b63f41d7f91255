/*
 * Plays a platform SDK with scripted outcomes: requests are answered by texts sent through the
 * host to one registered object and method. A host and an object name must be set first, or
 * messages are dropped. Login stores the user info, the role set afterwards names the account a
 * payment is for, and switching user clears both. Settings are read on the caller's thread;
 * payments and Java posts then run on threads of their own with copied values, and the destructor
 * joins those threads.
 */
#include "sdkstub/StubSdk.h"

#include <curl/curl.h>
#include <openssl/hmac.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace dh::sdkstub {

namespace {

using Json = nlohmann::ordered_json;

// Each byte gives two lowercase digits, high half first: 0x3f becomes "3f", so the 32-byte SHA-256
// MAC becomes 64 characters.
std::string HmacHex(const std::string& key, const std::string& message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &len);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[mac[i] >> 4];
        out += kHex[mac[i] & 15];
    }
    return out;
}

// libcurl may deliver one body in several pieces, hence the append. Returning anything but the
// full byte count would make it abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The shop entry id of the game's pay extra {"extra":"-<id>"}; empty when there is none.
std::string ShopIdOf(const std::string& extra) {
    // With exceptions off, malformed text gives a discarded value, which fails the is_object test
    // below.
    Json parsed = Json::parse(extra, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("extra") || !parsed["extra"].is_string()) return {};
    std::string text = parsed["extra"].get<std::string>();
    // The last dash counts: "-1" gives "1" and "a-b-7" gives "7". A text ending in a dash gives an
    // empty id, handled like a missing one.
    size_t dash = text.rfind('-');
    return dash == std::string::npos ? std::string() : text.substr(dash + 1);
}

}  // namespace

StubSdk& StubSdk::Instance() {
    static StubSdk sdk;
    return sdk;
}

StubSdk::~StubSdk() {
    std::lock_guard lock(threadsMutex_);
    // Destroying a joinable std::thread ends the process. The join also keeps this object alive
    // for work that captured it; a running payment can hold it up until its request times out.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

std::string StubSdk::Setting(const char* key) const {
    if (!host_) return {};
    char buffer[1024];
    int n = host_->getSetting(key, buffer, sizeof buffer);
    // The result is used as the value's length without the terminator: 1023 characters still fit
    // the buffer, 1024 need the second call with room for 1025.
    if (n < static_cast<int>(sizeof buffer)) return buffer;
    std::string big(static_cast<size_t>(n) + 1, '\0');
    host_->getSetting(key, big.data(), n + 1);
    big.resize(static_cast<size_t>(n));
    return big;
}

void StubSdk::Answer(int what, int code, const std::string& msg) {
    Send(Setting("sdkStubFailure"), what, code, msg);
}

void StubSdk::Send(const std::string& failure, int what, int code, const std::string& msg) {
    if (!host_ || object_.empty() || failure == "silent") return;
    std::string text =
        "what=" + std::to_string(what) + "&code=" + std::to_string(code) + "&msg=" + msg;
    // Replaces the whole text, so the listener gets no what or code either.
    if (failure == "garbage") text = "garbage from the SDK stand-in";
    host_->sendMessage(object_.c_str(), method_.c_str(), text.c_str());
}

void StubSdk::Background(std::function<void()> work) {
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back(std::move(work));
}

void StubSdk::Register(const std::string& object, const std::string& method) {
    object_ = object;
    method_ = method;
}

void StubSdk::Init() {
    // Without a host each setting reads as empty, which selects the normal, successful path.
    const bool fails = Setting("sdkStubFailure") == "init";
    Answer(8, fails ? 1 : 0, fails ? "init failed" : "");
}

void StubSdk::Login() {
    if (Setting("sdkStubFailure") == "login") {
        Answer(1, 1, "login failed");
        return;
    }
    std::string openId = Setting("sdkStubOpenId");
    if (openId.empty()) openId = "stub-player";
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // ordered_json keeps insertion order, so the signed dump and the copy nested in the result
    // have the same key order and text.
    Json entity{
        {"openId", openId}, {"nickName", "Stub Player"}, {"loginTime", std::to_string(now)}};
    // The signature covers the entity's exact text, which the game sends on unchanged.
    Json result{{"entity", entity}, {"sign", HmacHex(Setting("sdkSharedKey"), entity.dump())}};
    // Stored before the answer goes out, so a listener that queries the login state during the
    // message already sees the new one.
    userInfo_ = result.dump();
    loggedIn_ = true;
    Answer(1, 0, userInfo_);
    PostImmediate(Json{{"event", "login"}, {"openId", openId}}.dump());
}

void StubSdk::SwitchUser() {
    loggedIn_ = false;
    userInfo_.clear();
    // Payments now fail with "no role logged in" until a role is set again.
    roleId_.clear();
    Answer(7, 0, "");
}

void StubSdk::Pay(const std::string& productId, const std::string& productName, int price,
                  const std::string& extra) {
    const std::string failure = Setting("sdkStubFailure");
    Json order{{"order_id", ""},
               {"product_id", productId},
               {"product_name", productName},
               {"price", price},
               {"extra", extra}};
    // Scripted failures answer at once on the caller's thread, with code 1 for "pay", 2 for
    // "payCancel" and an empty order_id.
    if (failure == "pay" || failure == "payCancel") {
        Answer(3, failure == "pay" ? 1 : 2, order.dump());
        return;
    }
    // The settings are read here, on the caller's thread; the payment runs on a thread of its own.
    PaymentCall call{roleId_, ShopIdOf(extra), Setting("sdkStubGameCenterUrl"),
                     Setting("sdkSharedKey")};
    // Captured by value because Pay returns before this runs; mutable because the copied order
    // receives its id or error here.
    Background([this, order, call, failure]() mutable {
        std::string error;
        std::string orderId = call.shopId.empty() ? std::string() : PayAtGameCenter(call, error);
        order["order_id"] = orderId;
        if (orderId.empty())
            order["error"] = call.shopId.empty() ? "no shop entry in the extra text" : error;
        // Uses the failure mode from the start of the payment, so changing the setting meanwhile
        // does not affect this answer.
        Send(failure, 3, orderId.empty() ? 1 : 0, order.dump());
    });
}

std::string StubSdk::PayAtGameCenter(const PaymentCall& call, std::string& error) const {
    const std::string& roleId = call.roleId;
    const std::string& shopId = call.shopId;
    const std::string& base = call.gameCenterUrl;
    if (base.empty() || roleId.empty()) {
        error = base.empty() ? "sdkStubGameCenterUrl is not set" : "no role logged in";
        return {};
    }
    const std::string transaction =
        "stub-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    // Role 7 and shop entry 1 sign "uid=7&shopId=1&transaction=stub-...". The body must carry the
    // same transaction text, or the signature would not match it.
    const std::string signedText =
        "uid=" + roleId + "&shopId=" + shopId + "&transaction=" + transaction;
    Json body;
    // stoll throws on text without a leading number and on values out of range. Uncaught on this
    // background thread, that would end the process.
    try {
        body = Json{{"uid", std::stoll(roleId)},
                    {"shopId", std::stoll(shopId)},
                    {"transaction", transaction},
                    {"sign", HmacHex(call.sharedKey, signedText)}};
    } catch (const std::exception&) {
        error = "role " + roleId + " or shop entry " + shopId + " is not a number";
        return {};
    }
    const std::string text = body.dump();
    std::string answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "no curl";
        return {};
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // Joined without a separator, so the setting has to end in a slash.
    const std::string url = base + "sdk/pay";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy these bytes; text has to outlive the transfer. Setting them also makes
    // the request a POST.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Covers transport errors only. An HTTP error status still arrives as CURLE_OK and is judged
    // by its body below.
    if (rc != CURLE_OK) {
        error = curl_easy_strerror(rc);
        return {};
    }
    Json parsed = Json::parse(answer, nullptr, false);
    // A missing ret counts as 0 and so as a refusal.
    if (!parsed.is_object() || parsed.value("ret", 0) != 200 || !parsed.contains("order_id")) {
        error = "game center refused the payment: " + answer;
        return {};
    }
    // A numeric id is turned into text: 42 becomes "42".
    return parsed["order_id"].is_string() ? parsed["order_id"].get<std::string>()
                                          : parsed["order_id"].dump();
}

void StubSdk::OnEvent(const std::string& gameId, const std::string& eventType,
                      const std::string& eventData, int policy, bool collect) {
    const std::string path = Setting("sdkStubEventLog");
    if (path.empty()) return;
    // Opened in append mode for each event and closed on return, leaving one JSON object per line.
    std::ofstream out(path, std::ios::app);
    out << Json{{"gameId", gameId},
                {"eventType", eventType},
                {"eventData", eventData},
                {"policyType", policy},
                {"isCollectBaseData", collect}}
               .dump()
        << '\n';
}

void StubSdk::PostImmediate(const std::string& text) {
    // Only "silent" stops a post; the other failure modes leave it alone.
    if (!host_ || Setting("sdkStubFailure") == "silent") return;
    Background([this, text] {
        host_->callJavaStatic("com.tessel.sdk.MessageUtils", "postMessage", text.c_str());
    });
}

}  // namespace dh::sdkstub
