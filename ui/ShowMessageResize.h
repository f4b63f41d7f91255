#pragma once
// The framework's message box panel: a content text in a resizable box and confirm, cancel
// and close buttons, each with a handler. A pressed button hides the box first and then runs
// its handler once (so the handler may open the box again).
#include <functional>
#include <string>

#include "engine/core/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/UIBase.h"

namespace dh {

class ShowMessageResize : public UIBase {
  public:
    using Handle = std::function<void()>;

    // Template paths of the parts, relative to the panel's root.
    static constexpr const char* kAnchorPath = "Anchor";
    static constexpr const char* kContentPath = "Anchor/Content";
    static constexpr const char* kSurePath = "Anchor/Btn/SureBtn";
    static constexpr const char* kCancelPath = "Anchor/Btn/CancelBtn";
    static constexpr const char* kClosePath = "CloseBtn";
    static constexpr float kMinSize = 400;

    // Shows the panel `panelEnum`; once it is there, sets its content and calls `callback`
    // with it. Neither happens when the panel cannot be loaded.
    static void Show(const std::string& content, UIPanelEnum panelEnum,
                     std::function<void(ShowMessageResize*)> callback);

    void Show() override;
    void Hide() override;
    void SetContent(const std::string& text);
    void SetContentAlign(engine::TextAnchor alignment);
    // Each side at least 400.
    void SetSize(float width, float height);
    void SetSureHandle(Handle action, bool isShow);
    void SetCancelHandle(Handle action, bool isShow);
    void SetCloseHandle(Handle action) { closeHandle = std::move(action); }
    void SetSureLang(const std::string& text);
    void SetCancelLang(const std::string& text);

    engine::RectTransform* AnchorRect() const { return anchorRect; }
    engine::Text* ContentText() const { return contentText.Get(); }

  protected:
    void Awake() override { InitBind(); }
    void OnEnable() override { AddListener(); }
    void OnDisable() override { RemoveListener(); }

    virtual void InitBind();
    virtual void AddListener();
    virtual void RemoveListener();
    virtual bool OperateHidePanel() { return true; }

    void OnSure();
    void OnCancel();
    // The close handler, then the panel hides.
    void OnClose();

  private:
    // Takes the handler, hides the box when it hides itself, then runs the taken handler.
    void Answer(Handle& handle);

    engine::RectTransform* anchorRect = nullptr;
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::GameObject> sureBtn, cancelBtn, closeBtn;
    engine::Ref<engine::Text> sureBtnText, cancelBtnText;
    Handle sureHandle, cancelHandle, closeHandle;
};

}  // namespace dh
