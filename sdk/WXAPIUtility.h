#pragma once
// The mini-game platform's surface for the scripts. There is no such platform here: every
// operation does nothing and never calls its callback.
#include <functional>
#include <map>
#include <string>

namespace dh {

class WXAPIUtility {
  public:
    using Callback = std::function<void()>;

    static void AddWXWeakNet() {}
    static void RestartGame() {}
    static void ShowTips(const std::string& /*tips*/, const std::string& /*icon*/) {}
    static void ShowLoading(const std::string& /*title*/) {}
    static void HideLoading() {}
    static void OpenSetting(const Callback& /*callback*/) {}
    static void CheckHasTargetAuthorize(const std::string& /*scope*/,
                                        const Callback& /*callback*/) {}
    static void RequirePrivacyAuthorize(const Callback& /*callback*/) {}
    static void Authorize(const std::string& /*scope*/, const Callback& /*callback*/) {}
    static void ScanCode(const Callback& /*callback*/) {}
    static void GetFuzzyLocation(const Callback& /*callback*/) {}
    static void OnAudioInterruptionBegin(const Callback& /*callback*/) {}
    static void OnAudioInterruptionEnd(const Callback& /*callback*/) {}
    static void ShowNetErrorRestartGame(const std::string& /*error*/) {}
    static void OnHide(const Callback& /*callback*/) {}
    static void ShowOpenData(const void* /*texture*/, int /*x*/, int /*y*/, int /*width*/,
                             int /*height*/) {}
    static void PostMessageToOpenData(const std::string& /*jsonStr*/) {}
    static void HideOpenData() {}
    static void SetUserCloudStorage(const std::map<std::string, std::string>& /*kvTbl*/,
                                    const Callback& /*completeCallback*/,
                                    const Callback& /*successCallback*/,
                                    const Callback& /*failCallback*/) {}
    static std::string LoadFont(const std::string& /*path*/) { return {}; }
};

}  // namespace dh
