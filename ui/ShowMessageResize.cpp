/*
 * Runs a message box whose parts are looked up by path and may be absent, so each use tests its
 * part first. The static Show opens the panel and fills it from the manager's callback; enabling
 * the object wires the three buttons and disabling it unhooks them. A confirm or cancel press goes
 * through Answer, a close press through OnClose. Hide drops the handlers, so they have to be set
 * again for each showing.
 */
#include "ui/ShowMessageResize.h"

#include <algorithm>

#include "ui/UIEventListener.h"
#include "ui/UIPanelManager.h"

namespace dh {
namespace {

engine::GameObject* Part(engine::GameObject& root, const std::string& path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetGameObject() : nullptr;
}

engine::Text* Label(engine::GameObject& root, const std::string& buttonPath) {
    engine::GameObject* label = Part(root, buttonPath + "/Text");
    return label ? label->GetComponent<engine::Text>() : nullptr;
}

void ShowPart(const engine::Ref<engine::GameObject>& part, bool show) {
    if (engine::GameObject* go = part.Get()) go->SetActive(show);
}

}  // namespace

void ShowMessageResize::Show(const std::string& content, UIPanelEnum panelEnum,
                             std::function<void(ShowMessageResize*)> callback) {
    UIPanelManager::Instance().Show(panelEnum, [content, callback](UIBase* panel) {
        // The cast also gives null for a panel of another class, and then neither the content nor
        // the callback is reached.
        auto* box = dynamic_cast<ShowMessageResize*>(panel);
        if (!box) return;
        box->SetContent(content);
        if (callback) callback(box);
    });
}

void ShowMessageResize::InitBind() {
    engine::GameObject& root = GetGameObject();
    engine::GameObject* anchor = Part(root, kAnchorPath);
    anchorRect = anchor ? &engine::EnsureRectTransform(*anchor) : nullptr;
    engine::GameObject* content = Part(root, kContentPath);
    contentText = content ? content->GetComponent<engine::Text>() : nullptr;
    sureBtn = Part(root, kSurePath);
    cancelBtn = Part(root, kCancelPath);
    closeBtn = Part(root, kClosePath);
    sureBtnText = Label(root, kSurePath);
    cancelBtnText = Label(root, kCancelPath);
}

void ShowMessageResize::AddListener() {
    const std::pair<const engine::Ref<engine::GameObject>*, void (ShowMessageResize::*)()>
        buttons[] = {{&sureBtn, &ShowMessageResize::OnSure},
                     {&cancelBtn, &ShowMessageResize::OnCancel},
                     {&closeBtn, &ShowMessageResize::OnClose}};
    // onClick is assigned, not added to, so enabling again does not double an answer. The lambda
    // holds a bare this pointer, which RemoveListener lets go on disable.
    for (const auto& [button, answer] : buttons)
        if (engine::GameObject* go = button->Get())
            UIEventListener::Get(*go)->onClick = [this, answer](engine::GameObject*) {
                (this->*answer)();
            };
}

void ShowMessageResize::RemoveListener() {
    for (const auto* button : {&sureBtn, &cancelBtn, &closeBtn})
        if (engine::GameObject* go = button->Get())
            if (auto* listener = go->GetComponent<UIEventListener>()) listener->onClick = nullptr;
}

// Templates add the root's components before those of its children, so the texts are bound
// again when the box shows.
void ShowMessageResize::Show() {
    // Comes before UIBase::Show, because that activates the object and AddListener then needs the
    // buttons bound.
    InitBind();
    UIBase::Show();
    // Both labels return to their defaults at each showing, so a custom label has to be set after
    // this call.
    SetSureLang("确 定");
    SetCancelLang("取 消");
}

void ShowMessageResize::Hide() {
    UIBase::Hide();
    sureHandle = nullptr;
    cancelHandle = nullptr;
    closeHandle = nullptr;
}

void ShowMessageResize::SetContent(const std::string& text) {
    // Resets the alignment as well, so SetContentAlign must follow this call, not precede it.
    SetContentAlign(engine::TextAnchor::UpperLeft);
    if (engine::Text* t = contentText.Get()) t->SetText(text);
}

void ShowMessageResize::SetContentAlign(engine::TextAnchor alignment) {
    if (engine::Text* t = contentText.Get()) t->SetAlignment(alignment);
}

void ShowMessageResize::SetSize(float width, float height) {
    // SetSize(300, 500) gives 400 by 500.
    if (anchorRect)
        anchorRect->SetSizeDelta({std::max(width, kMinSize), std::max(height, kMinSize)});
}

void ShowMessageResize::SetSureHandle(Handle action, bool isShow) {
    sureHandle = std::move(action);
    ShowPart(sureBtn, isShow);
}

void ShowMessageResize::SetCancelHandle(Handle action, bool isShow) {
    cancelHandle = std::move(action);
    ShowPart(cancelBtn, isShow);
}

void ShowMessageResize::SetSureLang(const std::string& text) {
    if (engine::Text* t = sureBtnText.Get()) t->SetText(text);
}

void ShowMessageResize::SetCancelLang(const std::string& text) {
    if (engine::Text* t = cancelBtnText.Get()) t->SetText(text);
}

void ShowMessageResize::Answer(Handle& handle) {
    // A copy, because Hide clears the handlers and the running handler may set new ones. It runs
    // last, so a box it opens again is not hidden by the same press. When OperateHidePanel returns
    // false, the handler stays in place and runs again at the next press.
    Handle taken = handle;
    if (OperateHidePanel()) {
        handle = nullptr;
        UIPanelManager::Instance().Hide(PanelEnum());
    }
    if (taken) taken();
}

void ShowMessageResize::OnSure() {
    Answer(sureHandle);
}
void ShowMessageResize::OnCancel() {
    Answer(cancelHandle);
}

void ShowMessageResize::OnClose() {
    // Unlike in Answer, the handler runs while the box is still up.
    if (closeHandle) closeHandle();
    UIPanelManager::Instance().Hide(PanelEnum());
}

}  // namespace dh
