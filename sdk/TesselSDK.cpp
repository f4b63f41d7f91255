/*
 * Carries calls from the game to the SDK's native library and results back. Going out, each facade
 * method asks Entry for a function pointer and calls it only when one was found. Coming back, the
 * library calls the functions of the host table, which queue a message to the holder object;
 * OnMessage receives it and TesselSDKListener routes it to TesselSDKEngine. SetListener has to run
 * before results can arrive, because until then no engine is registered and messages are dropped.
 * The registered engine is shared between threads and is touched only under its mutex.
 */
#include "sdk/TesselSDK.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/LogUtility.h"
#include "core/Settings.h"
#include "engine/core/Engine.h"
#include "engine/platform/JavaInterop.h"
#include "sdk/NativeCallbackUtils.h"
#include "sdk/NativeLibrary.h"
#include "sdk/TesselSDKEngine.h"
#include "sdk/TesselSDKHost.h"

namespace dh {

namespace {

using C = const char*;

// The engine whose holder receives the library's messages; messages for a gone engine are dropped.
std::mutex gEngineMutex;
// Null until SetListener runs and again after OnDestroy; read and written only with gEngineMutex
// held.
engine::Engine* gEngine = nullptr;

// The lock is held through SendMessage, so OnDestroy cannot unregister the engine between the test
// and the call. The mutex is not recursive: this works because delivery happens in a later frame,
// not inside SendMessage, where a handler reaching SetListener would block on itself.
void QueueToHolder(const std::string& object, const std::string& method, const std::string& text) {
    std::lock_guard lock(gEngineMutex);
    if (gEngine) gEngine->SendMessage(object, method, text);
}

// Called by the library, so null pointers are turned into empty text first; building a std::string
// from null is undefined.
extern "C" void HostSendMessage(C object, C method, C message) {
    QueueToHolder(object ? object : "", method ? method : "", message ? message : "");
}

// The Java result is discarded and a failure is only logged, so the library does not learn whether
// the call worked.
extern "C" void HostCallJavaStatic(C className, C method, C argument) {
    engine::JavaValue ignored;
    std::string error;
    if (!engine::JavaClasses::CallStatic(className ? className : "", method ? method : "",
                                         {std::string(argument ? argument : "")}, ignored, error))
        engine::Log::Error(error);
}

// Copies as much of the setting as fits, always terminated, and returns the full length in bytes.
// With the value "landscape" and size 5, out receives "land" and the result is 9; a result of size
// or more therefore tells the caller that the text was cut. A null out or a size of 0 only asks
// for the length.
extern "C" int HostGetSetting(C key, char* out, int size) {
    const nlohmann::json& value = Settings::Instance().Get(key ? key : "");
    // Strings are taken raw, since dump would put JSON quotes around them; other values become
    // their JSON text, such as true or 12.
    std::string text = value.is_null()     ? ""
                       : value.is_string() ? value.get<std::string>()
                                           : value.dump();
    if (out && size > 0) {
        // One byte is kept back for the terminator. The cut counts bytes, so it can fall inside a
        // multi-byte character.
        size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<int>(std::min(text.size(), static_cast<size_t>(INT_MAX)));
}

// Has static storage, so the address given to the library stays good after the attach call
// returns.
const TesselSDKHost kHost{&HostSendMessage, &HostCallJavaStatic, &HostGetSetting};

// Falls back to ".", the working directory, when the link cannot be read.
std::string ExecutableFolder() {
    char path[PATH_MAX];
    // readlink does not terminate its result; the byte held back here takes the terminator written
    // below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    return std::filesystem::path(path).parent_path().string();
}

// Fn is the caller's claim about the native signature and nothing checks it, so it must match the
// library's export exactly. Entry<void(int, C)>("Login") looks up TesselSDK_nativeLogin.
template <class Fn>
Fn* Entry(const char* name) {
    return TesselSDK::Library().Get<Fn>(std::string("TesselSDK_native") + name);
}

// Copies the text, so the result no longer depends on the library's buffer; null becomes empty.
std::string Text(C result) {
    return result ? std::string(result) : std::string();
}

}  // namespace

// The setting is read on each call, so a change made during the run selects another library from
// the next operation on.
std::string TesselSDK::LibraryPath() {
    std::string configured = Settings::Instance().GetString("sdkLibrary");
    if (!configured.empty()) return configured;
    return ExecutableFolder() + "/lib" + TesselSDKUtil::TESSELSDK_PLATFORM + ".so";
}

NativeLibrary& TesselSDK::Library() {
    // One per path for the process: a library stays loaded once opened.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<NativeLibrary>> libraries;
    const std::string path = LibraryPath();
    std::lock_guard lock(mutex);
    // Creates an empty slot for a new path. The map owns the libraries through pointers and
    // removes none, so returned references stay valid.
    auto& slot = libraries[path];
    if (!slot) {
        slot = std::make_unique<NativeLibrary>(path);
        using Attach = void(const TesselSDKHost*);
        // Runs once per path, before any other entry point of that library is called, so the host
        // functions are in place first. The lookup allows for a library without this export. The
        // mutex is held during attach, so attach must not lead back into Library.
        if (auto* attach =
                reinterpret_cast<Attach*>(slot->TryResolve("TesselSDK_nativeAttachHost")))
            attach(&kHost);
    }
    return *slot;
}

// Returns false for a method it does not handle. The views are copied into strings before being
// passed on.
bool TesselSDK::OnMessage(std::string_view method, std::string_view argument) {
    if (method == ListenerMethod) {
        TesselSDKListener(std::string(argument));
        return true;
    }
    if (method == ImmediateMethod) {
        TesselSDKEngine::ImmediateMessage(std::string(argument));
        return true;
    }
    return false;
}

void TesselSDK::OnDestroy() {
    std::lock_guard lock(gEngineMutex);
    // Clears the registration only if it is still this engine's. If a second engine has called
    // SetListener since, destroying the first one's holder leaves the second receiving messages.
    if (gEngine == &engine::Engine::Current()) gEngine = nullptr;
}

// Registers the current engine before telling the library where to send, so a message sent during
// Register already finds its target.
void TesselSDK::SetListener(const std::string& functionName) {
    {
        // The inner scope releases the lock before the library is called. A library that sent a
        // message from within Register would otherwise block in QueueToHolder on the same mutex.
        std::lock_guard lock(gEngineMutex);
        gEngine = &engine::Engine::Current();
    }
    if (auto f = Entry<void(C, C)>("Register"))
        f(GetGameObject().Name().c_str(), functionName.c_str());
}

void TesselSDK::InitQuenSDK(const std::string& gameId, const std::string& gameName,
                            bool isLandScape) {
    // Java-route messages come on a Java thread: they go to the main thread as a message to
    // this holder, delivered next frame.
    const std::string holder = GetGameObject().Name();
    // The lambda owns a copy of the name and does not touch this object, since it runs on a Java
    // thread.
    NativeCallbackUtils::Register(
        [holder](const std::string& text) { QueueToHolder(holder, ImmediateMethod, text); });
    // Both return routes are set up before Init, so no result of the initialisation can come too
    // early.
    SetListener(ListenerMethod);
    if (auto f = Entry<void(C, C, int)>("Init")) f(gameId.c_str(), gameName.c_str(), isLandScape);
}

void TesselSDK::EnableDebugQuen() {
    if (auto f = Entry<void()>("DebugMode")) f();
}
void TesselSDK::Login(bool isAutologin, const std::string& extra) {
    if (auto f = Entry<void(int, C)>("Login")) f(isAutologin, extra.c_str());
}
void TesselSDK::SwitchUser() {
    if (auto f = Entry<void()>("SwitchUser")) f();
}
void TesselSDK::UserCenter() {
    if (auto f = Entry<void()>("UserCenter")) f();
}
void TesselSDK::ScanCodeLogin() {
    if (auto f = Entry<void()>("ScanCodeLogin")) f();
}
bool TesselSDK::IsLogined() {
    auto f = Entry<int()>("IsLogined");
    return f && f() != 0;
}
bool TesselSDK::HasOfflineLogin() {
    // The text is the lookup key and differs from the method's name; changing its spelling changes
    // which export is resolved.
    auto f = Entry<int()>("HasOffelineLogin");
    return f && f() != 0;
}
void TesselSDK::OfflineLogin() {
    if (auto f = Entry<void()>("OfflineLogin")) f();
}
bool TesselSDK::HasRealNameAuth() {
    auto f = Entry<int()>("HasRealNameAuth");
    return f && f() != 0;
}
void TesselSDK::RealNameAuth() {
    if (auto f = Entry<void()>("RealNameAuth")) f();
}
std::string TesselSDK::GetUserInfo() {
    auto f = Entry<C()>("GetUserInfo");
    return f ? Text(f()) : std::string();
}
// Nothing is returned here: the outcome arrives later as a listener message with what 3 and goes
// to PayResult.
void TesselSDK::Pay(const TesselPayInfo& p) {
    if (auto f = Entry<void(C, C, C, int, int, C)>("Pay"))
        f(p.zoneId.c_str(), p.productId.c_str(), p.productName.c_str(), p.productPrice,
          p.exchangeRate, p.extra.c_str());
}
void TesselSDK::ShowToolBar() {
    if (auto f = Entry<void()>("ShowToolbar")) f();
}
void TesselSDK::HideToolBar() {
    if (auto f = Entry<void()>("HideToolbar")) f();
}
int32_t TesselSDK::GetPlatformId() {
    auto f = Entry<int()>("GetPlatformId");
    return f ? f() : 0;
}
void TesselSDK::SetZoneId(const std::string& id) {
    if (auto f = Entry<void(C)>("SetZoneId")) f(id.c_str());
}
void TesselSDK::SetActivity() {
    if (auto f = Entry<void()>("SetActivity")) f();
}
void TesselSDK::OnQuenEvent(const std::string& gameId, const std::string& eventType,
                            const std::string& eventData, int32_t policyType,
                            bool isCollectBaseData) {
    if (auto f = Entry<void(C, C, C, int, int)>("OnEvent"))
        f(gameId.c_str(), eventType.c_str(), eventData.c_str(), policyType, isCollectBaseData);
}
bool TesselSDK::HasUserCenter() {
    auto f = Entry<int()>("HasUserCenter");
    return f && f() != 0;
}
bool TesselSDK::HasSwitchUser() {
    auto f = Entry<int()>("HasSwitchUser");
    return f && f() != 0;
}
bool TesselSDK::HasQuitDialog() {
    auto f = Entry<int()>("HasQuitDialog");
    return f && f() != 0;
}
void TesselSDK::QuitGameBtn() {
    if (auto f = Entry<void()>("QuitGameBtn")) f();
}
// The map travels as one flattened string. That temporary lives until the native call ends, so its
// pointer is valid for the call but not after it.
void TesselSDK::LoginOkKorvane(const std::string& roleId, const std::string& roleName,
                               const std::string& roleLevel, const std::string& zoneId,
                               const std::string& zoneName, const StringMap& maps) {
    if (auto f = Entry<void(C, C, C, C, C, C)>("LoginOkKorvane"))
        f(roleId.c_str(), roleName.c_str(), roleLevel.c_str(), zoneId.c_str(), zoneName.c_str(),
          TesselSDKUtil::dictionaryToString(maps).c_str());
}
void TesselSDK::CreateRoleKorvane(const std::string& roleId, const std::string& roleName,
                                  const std::string& roleLevel, const std::string& zoneId,
                                  const std::string& zoneName, const StringMap& maps) {
    if (auto f = Entry<void(C, C, C, C, C, C)>("CreateRoleKorvane"))
        f(roleId.c_str(), roleName.c_str(), roleLevel.c_str(), zoneId.c_str(), zoneName.c_str(),
          TesselSDKUtil::dictionaryToString(maps).c_str());
}
// The level comes last here, while the two methods above pass it third. All six arguments are C
// strings, so the compiler would not notice a swap.
void TesselSDK::RoleLevelUpKorvane(const std::string& roleId, const std::string& roleName,
                                   const std::string& zoneId, const std::string& zoneName,
                                   const std::string& level, const StringMap& maps) {
    if (auto f = Entry<void(C, C, C, C, C, C)>("RoleLevelUpKorvane"))
        f(roleId.c_str(), roleName.c_str(), zoneId.c_str(), zoneName.c_str(), level.c_str(),
          TesselSDKUtil::dictionaryToString(maps).c_str());
}
bool TesselSDK::isHasJoinQQGroup() {
    auto f = Entry<int()>("isHasJoinQQGroup");
    return f && f() != 0;
}
void TesselSDK::joinQQGroup() {
    if (auto f = Entry<void()>("joinQQGroup")) f();
}
void TesselSDK::LoginExtend(int32_t type, const StringMap& maps) {
    if (auto f = Entry<void(int, C)>("LoginExtend"))
        f(type, TesselSDKUtil::dictionaryToString(maps).c_str());
}
void TesselSDK::SendMobileCode(const std::string& mobile, const StringMap& maps) {
    if (auto f = Entry<void(C, C)>("SendMobileCode"))
        f(mobile.c_str(), TesselSDKUtil::dictionaryToString(maps).c_str());
}
std::string TesselSDK::GetQuenAccountList() {
    auto f = Entry<C()>("GetQuenAccountList");
    return f ? Text(f()) : std::string();
}
void TesselSDK::CheckActived(const std::string& userId, const std::string& channelId,
                             const std::string& account) {
    if (auto f = Entry<void(C, C, C)>("CheckActived"))
        f(userId.c_str(), channelId.c_str(), account.c_str());
}
void TesselSDK::ShowActivieView() {
    if (auto f = Entry<void()>("ShowActivieView")) f();
}
void TesselSDK::CloseActiveView() {
    if (auto f = Entry<void()>("CloseActiveView")) f();
}
// False covers both a missing entry point and a native result of 0.
bool TesselSDK::CallFunction(const std::string& functionName, const StringMap& maps) {
    auto f = Entry<int(C, C)>("CallFunction");
    return f && f(functionName.c_str(), TesselSDKUtil::dictionaryToString(maps).c_str()) != 0;
}
void TesselSDK::Share(int32_t platName, const std::string& shareParams, int32_t type) {
    if (auto f = Entry<void(int, C, int)>("Share")) f(platName, shareParams.c_str(), type);
}
void TesselSDK::ShareWithUI(const std::string& shareParams, int32_t type) {
    if (auto f = Entry<void(C, int)>("ShareWithUI")) f(shareParams.c_str(), type);
}
// An empty id is logged and not forwarded.
void TesselSDK::PushBindAccount(const std::string& openId) {
    if (openId.empty()) {
        LogUtility::Log("openId is null ");
        return;
    }
    if (auto f = Entry<void(C)>("PushBindAccount")) f(openId.c_str());
}
void TesselSDK::FunLogin(const StringMap& maps) {
    if (auto f = Entry<void(C)>("FunLogin")) f(TesselSDKUtil::dictionaryToString(maps).c_str());
}
void TesselSDK::SetLocalLanguage(const std::string& language) {
    if (auto f = Entry<void(C)>("SetLocalLanguage")) f(language.c_str());
}
void TesselSDK::OpenBaseWeb(const std::string& url) {
    if (auto f = Entry<void(C)>("OpenBaseWeb")) f(url.c_str());
}
void TesselSDK::BindLocalNotification(const StringMap& maps) {
    if (auto f = Entry<void(C)>("BindLocalNotification"))
        f(TesselSDKUtil::dictionaryToString(maps).c_str());
}
std::string TesselSDK::CallFuncWithSync(const std::string& functionName, const StringMap& maps) {
    auto f = Entry<C(C, C)>("CallFuncWithSync");
    // Text copies the result while the argument strings still exist, as they end with this
    // statement.
    return f ? Text(f(functionName.c_str(), TesselSDKUtil::dictionaryToString(maps).c_str()))
             : std::string();
}

namespace {

// A decimal integer text, whole; false otherwise.
bool ParseDecimal(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    size_t used = 0;
    try {
        long value = std::stol(text, &used, 10);
        // stol stops at the first non-digit: "12x" gives 12 with used 2, but the size is 3, so it
        // is rejected. The range test matters where long is 64 bits wide.
        if (used != text.size() || value < INT32_MIN || value > INT32_MAX) return false;
        out = static_cast<int32_t>(value);
        return true;
    } catch (const std::exception&) {
        // stol throws when there are no digits or the value does not fit a long; both count as not
        // a number, and out keeps its old value.
        return false;
    }
}

}  // namespace

void TesselSDK::TesselSDKListener(const std::string& message) {
    auto map = TesselSDKUtil::stringToDictionary(message.c_str());
    int32_t code = 0, what = 0;
    // A missing or malformed code or what drops the whole message, even for kinds that do not use
    // the code.
    if (!ParseDecimal(map["code"], code) || !ParseDecimal(map["what"], what)) return;
    const std::string& msg = map["msg"];
    // For example, what "3" with code "0" becomes PayResult(0, msg).
    switch (what) {
        case 1:
        case 25:
        case 33:
        case 34:
        case 38:
            // Five kinds share one handler, so what is passed along to tell them apart.
            TesselSDKEngine::LoginResult(code, msg, what);
            break;
        case 3:
            TesselSDKEngine::PayResult(code, msg);
            break;
        case 4:
            // Receives its own kind number instead of the message's code, as LogoutResult does
            // below.
            TesselSDKEngine::QuitGameResult(4);
            break;
        case 7:
            TesselSDKEngine::LogoutResult(7);
            break;
        case 8:
            TesselSDKEngine::InitResult(code);
            break;
        case 32:
            TesselSDKEngine::OfflineLoginResult(code, msg);
            break;
        case 48:
            TesselSDKEngine::CheckActivedResult(code);
            break;
        case 49:
            TesselSDKEngine::ActivedResult(code, msg);
            break;
        case 53:
            TesselSDKEngine::MobileCodeResult(code, msg);
            break;
        case 81:
            TesselSDKEngine::CallFunctionResult(code, msg);
            break;
        case 82:
            TesselSDKEngine::ShareResult(code, msg);
            break;
        case 83:
            TesselSDKEngine::RecordResult(code, msg);
            break;
        case 84:
            TesselSDKEngine::VoiceResult(code, msg);
            break;
        case 85:
            TesselSDKEngine::BarrageResult(code, msg);
            break;
        case 97:
            TesselSDKEngine::PushResult(code, msg);
            break;
        case 100:
            // The same destination as the Java route in OnMessage, reached here with the msg part
            // only.
            TesselSDKEngine::ImmediateMessage(msg);
            break;
        // Unknown kinds are ignored without a log entry.
        default:
            break;
    }
}

}  // namespace dh
