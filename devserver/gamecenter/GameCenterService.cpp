/*
 * Answers a game client's login, session, order, shop and reward-code commands, and takes payment
 * notices from the SDK's side; accounts, sessions, items and orders live in the store. Handle
 * reads an envelope of Cmd and Data: the two logins create a session, and the other commands run
 * only after Authenticate has matched the request key, the device cookie and that session. Pay
 * only records an order as paid; its goods are granted when the client asks with checkOrdId. Open
 * must succeed before the routes are used, and the service must be owned by a shared_ptr because
 * the handlers share it.
 */
#include "devserver/gamecenter/GameCenterService.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ctime>
#include <string_view>

#include "core/UtilCrypt.h"
#include "devserver/http/Router.h"
#include "engine/core/Log.h"

namespace dh::devserver {
namespace {

using Json = GameCenterService::Json;

// Codes of the service's answers.
constexpr int32_t kOk = 200;
constexpr int32_t kParamErr = 10000;
// Answers every command but the two logins when authentication fails, unknown commands included.
constexpr int32_t kRelogin = 10002;
constexpr int32_t kOrderWait = 10003;  // paid, not granted yet: check again later
constexpr int32_t kGoldNotEnough = 10006;
constexpr int32_t kOrderNotExist = 10008;
constexpr int32_t kUserAlreadyBound = 10011;  // the open id's account belongs to another device
constexpr int32_t kCfgNotExist = 10015;
constexpr int32_t kRewardCodeErr = 10017;  // the code's goods cannot be granted now
constexpr int32_t kWrongRewardCode = 20001;
constexpr int32_t kRewardCodeUsed = 20002;
// The most units one purchase may ask for.
constexpr int32_t kMaxAmount = 1000;
// Device and SDK accounts live apart: the stored open id carries its kind.
const std::string kDevicePrefix = "device:";
const std::string kSdkPrefix = "sdk:";

Json Ret(int32_t code) {
    return Json{{"ret", code}};
}

// A missing member and one of another type both give "", so callers only test for emptiness.
std::string Str(const Json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole decimal number in text form, within [lo, hi].
std::optional<int64_t> IntText(const std::string& text, int64_t lo, int64_t hi) {
    // At most 18 characters keeps stoll from overflowing, since 18 digits always fit in 64 bits.
    // Only a leading "-" is allowed; "+5", " 5" and "5.0" are refused.
    if (text.empty() || text.size() > 18) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits, and stoll would throw on it.
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    int64_t v = std::stoll(text);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// A member read as a whole number within [lo, hi]: a JSON integer or its decimal text. An
// absent member or empty text gives `absent`; any other value is refused.
std::optional<int64_t> IntMember(const Json& data, const char* key, int64_t lo, int64_t hi,
                                 std::optional<int64_t> absent) {
    auto it = data.find(key);
    if (it == data.end() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return absent;
    if (it->is_string()) return IntText(it->get<std::string>(), lo, hi);
    // The unsigned case is tested first because is_number_integer() holds for unsigned values too.
    // A value above INT64_MAX would turn negative when read as signed, so it is refused. Fractions
    // such as 2.0 match neither branch and leave the value empty.
    std::optional<int64_t> value;
    if (it->is_number_unsigned())
        value = it->get<uint64_t>() <= uint64_t(INT64_MAX)
                    ? std::optional<int64_t>(it->get<int64_t>())
                    : std::nullopt;
    else if (it->is_number_integer())
        value = it->get<int64_t>();
    return value && *value >= lo && *value <= hi ? value : std::nullopt;
}

// A member that must be a JSON integer within [lo, hi].
std::optional<int64_t> IntegerMember(const Json& data, const char* key, int64_t lo, int64_t hi) {
    auto it = data.find(key);
    // Text is refused here although IntMember would accept it: 5 passes, "5" does not.
    if (it == data.end() || !it->is_number_integer()) return std::nullopt;
    return IntMember(data, key, lo, hi, std::nullopt);
}

// Whether no array or object of the JSON text lies deeper than `limit`.
bool NestingWithin(std::string_view text, int limit) {
    // Brackets inside strings do not count, so {"a":["[["]} has depth 2. The check runs on the raw
    // text, before a value is built, because writing a Json out again recurses once per level.
    // Unbalanced closing brackets can make the depth negative; such text is malformed, and the
    // parser refuses it afterwards.
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// The JSON value of a text from a client; discarded when malformed or nested too deep.
Json ParseClientJson(std::string_view text) {
    // Too deep looks the same to callers as malformed: both fail their is_object() test.
    if (!NestingWithin(text, GameCenterService::kMaxNesting)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

// CRYPTO_memcmp takes the same time wherever the texts differ, so the time of an answer does not
// tell how much of a guessed signature was right. The lengths must match first, as it reads the
// same number of bytes from both.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Json ItemsJson(const std::vector<StoredItem>& items) {
    // Starting from an array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const StoredItem& i : items)
        list.push_back({{"id", i.id},
                        {"num", i.num},
                        {"date", i.date},
                        {"time", i.time},
                        {"deltanum", i.deltanum}});
    return list;
}

// For "lang=en; device=abc" the second part is matched after its leading space and gives "abc".
// The name must start the part, so "mydevice=abc" does not count. The first match wins, and no
// match gives "", which Handle refuses.
std::string CookieDevice(const std::string& cookie) {
    size_t start = 0;
    while (start < cookie.size()) {
        size_t end = cookie.find(';', start);
        if (end == std::string::npos) end = cookie.size();
        std::string part = cookie.substr(start, end - start);
        size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos && part.compare(first, 7, "device=") == 0)
            return part.substr(first + 7);
        start = end + 1;
    }
    return {};
}

// HMAC-SHA256 in lower-case hex: 32 bytes become 64 characters, high half first, so the byte 0xa5
// is written "a5". Signatures to compare must be in lower case as well.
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

// These four are all the whitespace JSON allows between tokens.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

// End of the value of valid JSON text starting at text[i].
size_t ValueEnd(std::string_view text, size_t i) {
    // Depth counts the brackets opened since the start. In {"a":1},2 the closing brace brings it
    // back to 0 and the result is 7, just past the brace. A number or a word such as true has no
    // closing mark, so it ends before the next comma, colon, blank or enclosing bracket.
    int depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
                if (depth == 0) return i + 1;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;  // the end of the enclosing value
            if (--depth == 0) return i + 1;
        } else if (depth == 0 && (c == ',' || c == ':' || IsBlank(c))) {
            return i;
        }
    }
    return i;
}

// The exact text of the value of member `name` of the object starting at text[i], in text
// already checked to be valid JSON; nullopt when it has none. Of a name given twice the last,
// the one the parsed value holds.
std::optional<std::string_view> MemberText(std::string_view text, size_t i, std::string_view name) {
    // Text that does not start with an object has no members to look for, which is not an error
    // here.
    i = SkipBlanks(text, i);
    if (i >= text.size() || text[i] != '{') return std::nullopt;
    std::optional<std::string_view> found;
    for (i = SkipBlanks(text, i + 1); i < text.size() && text[i] == '"';) {
        const size_t nameEnd = ValueEnd(text, i);
        const Json key = Json::parse(text.substr(i, nameEnd - i), nullptr, false);
        // The 1 steps over the colon, which is not checked; this is why the text must already be
        // known to be valid JSON.
        const size_t value = SkipBlanks(text, SkipBlanks(text, nameEnd) + 1);
        const size_t end = ValueEnd(text, value);
        if (key.is_string() && key.get_ref<const std::string&>() == name)
            found = text.substr(value, end - value);
        i = SkipBlanks(text, end);
        // After the last member the next character is "}", which ends the loop because it is not a
        // quote.
        if (i < text.size() && text[i] == ',') i = SkipBlanks(text, i + 1);
    }
    return found;
}

// The exact text of the envelope's Data.entity.
std::optional<std::string_view> EntityText(std::string_view envelope) {
    // The result is a view into the envelope, so it is only good for as long as the request body
    // exists.
    const auto data = MemberText(envelope, 0, "Data");
    return data ? MemberText(*data, 0, "entity") : std::nullopt;
}

// Strings come without their quotes and other values as compact JSON, so 7 and "7" give the same
// text.
std::string ValueText(const Json& v) {
    return v.is_string() ? v.get<std::string>()
                         : v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Turns a request's key back into its plain text: base64 is decoded, then AES-CBC decrypted with
// the cipher key. If either step fails the result is nullopt, which callers treat as a refused
// request.
std::optional<std::string> DecodeRequestKey(const std::string& key, const std::string& cipherKey) {
    std::string base64 = key;
    // Maps the URL form of base64 to the standard alphabet that the decoder is given; keys already
    // written with "+" and "/" pass unchanged.
    for (char& c : base64) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    // A key the service cannot read is an ordinary refusal, not worth a warning per call.
    std::string error;
    std::optional<std::string> bytes = UtilCrypt::Base64Decode(base64, &error);
    if (bytes) bytes = UtilCrypt::AesCbcDecrypt(*bytes, cipherKey, &error);
    return bytes;
}

// Takes the text and not a parsed value: parsing and writing it again could change blanks, escapes
// or the form of numbers, and each of these changes the digest.
std::string GameCenterService::SignLoginEntity(std::string_view entityText,
                                               const std::string& key) {
    return HmacHex(key, std::string(entityText));
}

// Signs the members as name=value joined by "&", in the order the object iterates: {"a":1,"b":"x"}
// is signed as a=1&b=x.
std::string GameCenterService::SignEntity(const Json& entity, const std::string& key) {
    std::string message;
    for (auto it = entity.begin(); it != entity.end(); ++it) {
        if (!message.empty()) message += '&';
        message += it.key() + "=" + ValueText(it.value());
    }
    return HmacHex(key, message);
}

GameCenterService::GameCenterService(GameCenterOptions options) : options_(std::move(options)) {}

// An empty cipher key is refused before the database is touched, since every login and session
// check depends on decrypting a request key.
bool GameCenterService::Open(std::string& error) {
    if (options_.cipherKey.empty()) {
        error = "no cipher key for the request keys";
        return false;
    }
    return store_.Open(options_.database, error);
}

// Uses the clock from the options when one is set, otherwise the system time in seconds.
int64_t GameCenterService::Now() const {
    return options_.clock ? options_.clock() : static_cast<int64_t>(std::time(nullptr));
}

void GameCenterService::Mount(Router& router) {
    Mount(router, options_.baseRoute);
}

void GameCenterService::Mount(Router& router, const std::string& baseRoute) {
    // shared_from_this() throws unless a shared_ptr already owns the service. Each handler keeps a
    // share, so the service lives as long as the routes do. The base route is copied into the
    // handler because the reference would not outlast this call, and it must end in "/", as "user"
    // is appended directly.
    router.Post(
        baseRoute + "user",
        [self = shared_from_this(), baseRoute](const Request& req, Response& res) {
            // The address is built from the Host header, so a login answer names the server the
            // way this client reached it.
            const std::string base = "http://" + req.Header("Host") + baseRoute;
            res.SetContent(self->Handle(req.body, CookieDevice(req.Header("Cookie")), base),
                           "application/json");
        },
        kBodyLimit);
    router.Post(
        baseRoute + "sdk/pay",
        [self = shared_from_this()](const Request& req, Response& res) {
            res.SetContent(self->Pay(req.body), "application/json");
        },
        kBodyLimit);
}

std::string GameCenterService::Pay(const std::string& text) {
    const Json body = ParseClientJson(text);
    // Payments are refused altogether until both the shared key and the offer lookup are
    // configured: the signature needs the first, the shop id the second.
    if (!body.is_object() || options_.sdkSharedKey.empty() || !options_.findOffer)
        return Ret(kParamErr).dump();
    const auto uid = IntegerMember(body, "uid", 1, INT64_MAX);
    const auto shopId = IntegerMember(body, "shopId", 1, INT32_MAX);
    // A transaction that is present but empty or not a string is refused. Treating it as absent
    // would record a separate order instead of one tied to the transaction.
    const bool hasTransaction = body.contains("transaction");
    const std::string transaction = Str(body, "transaction");
    if (!uid || !shopId || (hasTransaction && transaction.empty())) return Ret(kParamErr).dump();
    // The signed text is rebuilt from the parsed values, so the body's layout does not matter.
    // User 42 buying shop id 3 in transaction t9 gives uid=42&shopId=3&transaction=t9. Without a
    // transaction the last part is left out, so adding or dropping one breaks the signature.
    std::string signedText = "uid=" + std::to_string(*uid) + "&shopId=" + std::to_string(*shopId);
    if (hasTransaction) signedText += "&transaction=" + transaction;
    if (!SameText(Str(body, "sign"), HmacHex(options_.sdkSharedKey, signedText)) ||
        !options_.findOffer(static_cast<int32_t>(*shopId)))
        return Ret(kParamErr).dump();
    // Only the transaction form can come back without an order, and the notice is then refused.
    // The goods are not granted here; CheckOrdId does that when the client asks.
    const std::optional<std::string> order =
        hasTransaction
            ? store_.AddPaidTransaction(transaction, *uid, static_cast<int32_t>(*shopId))
            : std::optional<std::string>(store_.AddPaidOrder(*uid, static_cast<int32_t>(*shopId)));
    if (!order) return Ret(kParamErr).dump();
    return Json{{"ret", kOk}, {"order_id", *order}, {"shopId", *shopId}}.dump();
}

std::string GameCenterService::Handle(const std::string& body, const std::string& cookieDevice,
                                      const std::string& baseUrl) {
    const Json envelope = ParseClientJson(body);
    // This answer stands for a malformed envelope, for a request without a device cookie, and for
    // an unknown command from an authenticated caller.
    Answer answer = Ret(kParamErr);
    if (envelope.is_object() && envelope.contains("Cmd") && envelope["Cmd"].is_string() &&
        envelope.contains("Data") && envelope["Data"].is_object() && !cookieDevice.empty()) {
        const std::string cmd = envelope["Cmd"].get<std::string>();
        const Json& data = envelope["Data"];
        Caller caller;
        // The logins come before the session check because they create the session that the other
        // commands must present.
        if (cmd == "loginGameCenter") {
            answer = LoginGameCenter(data, cookieDevice, baseUrl);
        } else if (cmd == "loginSDK") {
            // The raw body goes along because the SDK's signature covers the text as sent, which
            // the parsed data no longer holds.
            answer = LoginSDK(data, body, cookieDevice, baseUrl);
        } else if (!Authenticate(data, cookieDevice, caller)) {
            answer = Ret(kRelogin);
        } else if (cmd == "checkSession") {
            answer = CheckSession(caller);
        } else if (cmd == "checkOrdId") {
            answer = CheckOrdId(caller, data);
        } else if (cmd == "buyItemFormShop") {
            answer = BuyItemFormShop(caller, data);
        } else if (cmd == "getRewardCode") {
            answer = GetRewardCode(caller, data);
        }
    }
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool GameCenterService::Authenticate(const Json& data, const std::string& device, Caller& caller) {
    // Here the key decrypts to a JSON object with the device, the open id and the session. The
    // caller is filled in along the way, so it may only be used when the result is true.
    auto plain = DecodeRequestKey(Str(data, "key"), options_.cipherKey);
    if (!plain) return false;
    const Json key = ParseClientJson(*plain);
    if (!key.is_object()) return false;
    caller.device = Str(key, "device");
    caller.openId = Str(key, "openId");
    caller.session = Str(key, "session");
    // The device must agree in three places: the cookie, the key and, below, the stored session. A
    // session taken to another device is therefore refused.
    if (caller.device != device || caller.openId.empty() || caller.session.empty()) return false;
    std::string accountKey, sessionDevice;
    if (!store_.FindSession(caller.session, caller.uid, accountKey, sessionDevice)) return false;
    // The key does not say which login made the session, so either kind of account is accepted, as
    // long as it belongs to the same open id.
    return sessionDevice == device && (accountKey == kDevicePrefix + caller.openId ||
                                       accountKey == kSdkPrefix + caller.openId);
}

// Adds the fields that a login and a session check have in common. The two gold values are fixed
// at 0; what BuyItemFormShop spends is the player's item 1.
void GameCenterService::AddBase(Answer& answer, int64_t uid, const std::string& session) {
    answer["svrTime"] = Now();
    answer["session"] = session;
    answer["isTrueName"] = 1;
    answer["gold"] = 0;
    answer["batGold"] = 0;
    answer["nick"] = "player" + std::to_string(uid);
    answer["gameitems"] = ItemsJson(store_.Items(uid));
}

GameCenterService::Answer GameCenterService::LoginAnswer(int64_t uid, const std::string& openId,
                                                         const std::string& session,
                                                         const std::string& baseUrl) {
    // Both logins answer through here. On top of the common fields a login gets the uid, the open
    // id and the address to use for the game.
    Answer answer = Ret(kOk);
    answer["uid"] = uid;
    answer["openId"] = openId;
    AddBase(answer, uid, session);
    answer["ip"] = Json{{"game", baseUrl}};
    return answer;
}

GameCenterService::Answer GameCenterService::LoginGameCenter(const Json& data,
                                                             const std::string& device,
                                                             const std::string& baseUrl) {
    const std::string openId = Str(data, "openId");
    const std::string claimedDevice = Str(data, "device");
    // For this login the key is plain text and not JSON: the open id followed directly by the
    // device. Open id "u1" on device "d1" must decrypt to "u1d1", which ties the key to this
    // request.
    auto plain = DecodeRequestKey(Str(data, "key"), options_.cipherKey);
    if (openId.empty() || claimedDevice != device || !plain ||
        !SameText(*plain, openId + claimedDevice))
        return Ret(kParamErr);
    int64_t uid = 0;
    // The uid is filled in by the store and only used after Granted. An open id claimed by another
    // device has its own code, so the client can tell it from a bad request.
    switch (store_.ClaimDeviceAccount(kDevicePrefix + openId, device, options_.initialItems, uid)) {
        case AccountClaim::Granted:
            break;
        case AccountClaim::OtherDevice:
            return Ret(kUserAlreadyBound);
        case AccountClaim::Failed:
            return Ret(kParamErr);
    }
    // The new session is stored with the device, which Authenticate compares on later requests.
    return LoginAnswer(uid, openId, store_.NewSession(uid, device), baseUrl);
}

GameCenterService::Answer GameCenterService::LoginSDK(const Json& data, std::string_view body,
                                                      const std::string& device,
                                                      const std::string& baseUrl) {
    // The signature covers the entity's exact text, as the SDK wrote it.
    auto entity = data.find("entity");
    // Found in the raw body and not in the parsed data. Where a name is given twice, both take the
    // last one, so the text that is signed is also the entity that is used.
    const auto entityText = EntityText(body);
    if (options_.sdkSharedKey.empty() || entity == data.end() || !entity->is_object())
        return Ret(kParamErr);
    // The open id may be a number or a string, and 7 and "7" lead to the same account.
    const std::string openId = entity->contains("openId") ? ValueText((*entity)["openId"]) : "";
    auto plain = DecodeRequestKey(Str(data, "key"), options_.cipherKey);
    // A key that cannot be decrypted becomes a null value and fails the is_object() test below.
    // Unlike in the device login, the key here is a JSON object that must name the device.
    const Json key = plain ? ParseClientJson(*plain) : Json();
    if (openId.empty() || Str(data, "device") != device || !key.is_object() ||
        Str(key, "device") != device || !entityText ||
        !SameText(Str(data, "sign"), SignLoginEntity(*entityText, options_.sdkSharedKey)))
        return Ret(kParamErr);
    // A uid of 0 means the account could neither be found nor created.
    int64_t uid = store_.FindOrCreateAccount(kSdkPrefix + openId, options_.initialItems);
    if (!uid) return Ret(kParamErr);
    return LoginAnswer(uid, openId, store_.NewSession(uid, device), baseUrl);
}

// Authenticate has already done the checking, so this only reports the current state and hands
// back the same session.
GameCenterService::Answer GameCenterService::CheckSession(const Caller& caller) {
    Answer answer = Ret(kOk);
    AddBase(answer, caller.uid, caller.session);
    return answer;
}

GameCenterService::Answer GameCenterService::CheckOrdId(const Caller& caller, const Json& data) {
    const std::string orderId = Str(data, "ordId");
    int64_t owner = 0;
    int32_t shopId = 0;
    OrderState state = store_.GetOrder(orderId, owner, shopId);
    // Another player's order gets the same answer as a missing one, so the answer does not reveal
    // that it exists.
    if (state == OrderState::Missing || owner != caller.uid) return Ret(kOrderNotExist);
    // Stays empty for an order that was granted before: asking again succeeds with an empty item
    // list and gives nothing twice.
    std::vector<StoredItem> changed;
    if (state == OrderState::Paid) {
        // Unless granted now the order stays paid, to be checked again.
        auto offer = options_.findOffer ? options_.findOffer(shopId) : std::nullopt;
        if (!offer) return Ret(kCfgNotExist);
        // When the store cannot grant the goods, the client is told to wait and not that the order
        // is lost, so it can ask again later.
        switch (store_.GrantOrder(orderId, caller.uid, offer->goods, changed)) {
            case OrderGrant::Granted:
                break;
            case OrderGrant::NotPaid:
                break;  // granted meanwhile: nothing more to give
            case OrderGrant::Overflow:
                return Ret(kOrderWait);
            case OrderGrant::Failed:
                return Ret(kOrderWait);
        }
    }
    Answer answer = Ret(kOk);
    answer["gameitems"] = ItemsJson(changed);
    return answer;
}

GameCenterService::Answer GameCenterService::BuyItemFormShop(const Caller& caller,
                                                             const Json& data) {
    // Both values may arrive as numbers or as text. A missing or empty amount means 1, while 0 or
    // anything above the limit is refused.
    const auto shopId = IntMember(data, "purchaseID", 1, INT32_MAX, std::nullopt);
    const auto amount = IntMember(data, "amount", 1, kMaxAmount, 1);
    if (!shopId || !amount) return Ret(kParamErr);
    auto offer =
        options_.findOffer ? options_.findOffer(static_cast<int32_t>(*shopId)) : std::nullopt;
    // An offer without a positive candy price cannot be bought this way; at price 0 its goods
    // would be free.
    if (!offer || offer->candyPrice <= 0) return Ret(kCfgNotExist);
    // Worked out in 64 bits: a price of 3,000,000 times 1000 is 3,000,000,000, more than 32 bits
    // can hold.
    const int64_t price = int64_t(offer->candyPrice) * *amount;
    // Item 1 is what the player pays with. The store can still report BelowZero further down,
    // should the count drop between this check and the change.
    if (store_.ItemCount(caller.uid, 1) < price) return Ret(kGoldNotEnough);
    // The price and the goods go to the store in one call. With a price of 5, an amount of 3 and a
    // good of 2 units, the list holds -15 of item 1 and +6 of that good.
    std::vector<ItemGrant> deltas{{1, static_cast<int32_t>(-price), 0}};
    for (const ItemGrant& g : offer->goods) {
        const int64_t count = int64_t(g.num) * *amount;
        if (count > INT32_MAX) return Ret(kParamErr);  // more than an item's count can hold
        deltas.push_back({g.id, static_cast<int32_t>(count), g.date});
    }
    std::vector<StoredItem> changed;
    switch (store_.ApplyItems(caller.uid, deltas, changed)) {
        case ItemChange::Applied:
            break;
        case ItemChange::BelowZero:
            return Ret(kGoldNotEnough);
        case ItemChange::Overflow:
            return Ret(kParamErr);
        case ItemChange::Failed:
            return Ret(kParamErr);
    }
    Answer answer = Ret(kOk);
    answer["gameitems"] = ItemsJson(changed);
    return answer;
}

GameCenterService::Answer GameCenterService::GetRewardCode(const Caller& caller, const Json& data) {
    std::vector<StoredItem> changed;
    // The store checks the code and grants its goods in the same call, so only the Granted case
    // has items to report. A missing code reaches it as an empty text.
    switch (store_.ClaimRewardCode(Str(data, "code"), caller.uid, changed)) {
        case GameCenterStore::CodeState::Unknown:
            return Ret(kWrongRewardCode);
        case GameCenterStore::CodeState::Used:
            return Ret(kRewardCodeUsed);
        case GameCenterStore::CodeState::Overflow:
            return Ret(kRewardCodeErr);
        case GameCenterStore::CodeState::Granted:
            break;
    }
    Answer answer = Ret(kOk);
    // Must be set before the signature, which is computed from the dump of this very member.
    answer["gameitems"] = ItemsJson(changed);
    // The digest the client checks: MD5 of the compact items text followed by the session.
    answer["sign"] =
        UtilCrypt::MD5Hash(std::string_view(answer["gameitems"].dump() + caller.session));
    return answer;
}

// Opens the store before adding any route, so a failure returns null with the error text and
// leaves the router untouched. The routes keep the service alive even if the caller drops the
// returned pointer.
std::shared_ptr<GameCenterService> MountGameCenter(Router& router, const GameCenterOptions& options,
                                                   std::string& error) {
    auto service = std::make_shared<GameCenterService>(options);
    if (!service->Open(error)) return nullptr;
    service->Mount(router);
    return service;
}

}  // namespace dh::devserver
