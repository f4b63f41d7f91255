/*
 * Writes and reads the clipboard through a Java helper object. Both operations first pass through
 * Ready, which obtains the activity and the helper once and keeps them for later calls. A failure
 * is logged as a warning and leaves the caller with nothing copied or an empty text.
 */
#include "sdk/ClipBoardManager.h"

#include "core/LogUtility.h"

namespace dh {

ClipBoardManager& ClipBoardManager::Instance() {
    return engine::Services::Current().Get<ClipBoardManager>();
}

bool ClipBoardManager::Ready() {
    // The helper is stored last, so having it means the activity is there too; after a failure the
    // next call tries again.
    if (tools_) return true;
    std::string error;
    if (!engine::JavaClasses::CallStatic(PlayerClass, "currentActivity", {}, activity_, error)) {
        LogUtility::LogWarning("ClipBoardManager: ", error);
        return false;
    }
    tools_ = engine::JavaClasses::New(ToolsClass, {}, error);
    if (!tools_) LogUtility::LogWarning("ClipBoardManager: ", error);
    return tools_ != nullptr;
}

void ClipBoardManager::CopyToClipboard(const std::string& contentStr) {
    if (!Ready()) return;
    engine::JavaValue ignored;
    std::string error;
    if (!tools_->Call("copyTextToClipboard", {activity_, contentStr}, ignored, error))
        LogUtility::LogWarning("ClipBoardManager: ", error);
}

std::string ClipBoardManager::GetClipboard() {
    if (!Ready()) return {};
    engine::JavaValue text;
    std::string error;
    if (!tools_->Call("getTextFromClipboard", {activity_}, text, error)) {
        LogUtility::LogWarning("ClipBoardManager: ", error);
        return {};
    }
    return engine::JavaText(text);
}

}  // namespace dh
