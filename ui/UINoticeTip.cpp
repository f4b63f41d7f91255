/*
 * Fills a bound dialog with texts and one to three buttons and reports the answer through
 * LastClickIndex. SetUIGameObject has to bind a dialog first; each Show method then runs
 * BeginShow, which clears the previous state, and UseButton for its buttons. A click runs the
 * button's callback, stores its index and closes the view through ResetView, which also runs the
 * close callback.
 */
#include "ui/UINoticeTip.h"

#include "core/LogUtility.h"

namespace dh {
namespace {

engine::GameObject* Part(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetGameObject() : nullptr;
}

// Gives null for a missing object as well as a missing component; users of the parts test for
// that, so a dialog may lack some.
template <class T>
T* PartComponent(engine::GameObject& root, std::string_view path) {
    engine::GameObject* part = Part(root, path);
    return part ? part->GetComponent<T>() : nullptr;
}

}  // namespace

void UINoticeTip::SetUIGameObject(engine::GameObject* dialog) {
    if (dialog == go.Get()) return;
    go = dialog;
    // Null only unbinds: the part references and the showing state stay as they were.
    if (!dialog) return;
    titleText = PartComponent<engine::Text>(*dialog, "BgRoot/BgParent/WinTitle");
    noticeText = PartComponent<engine::Text>(*dialog, "ContentRoot/NoticeInfo");
    const std::pair<ButtonUse*, std::string> buttons[] = {
        {&buttonOne, "ContentRoot/ButtonOne"},
        {&buttonTwo, "ContentRoot/ButtonTwo"},
        {&buttonThree, "ContentRoot/ButtonThree"}};
    for (const auto& [use, path] : buttons) {
        use->container = Part(*dialog, path);
        use->button = PartComponent<engine::Button>(*dialog, path + "/Button");
        use->label = PartComponent<engine::Text>(*dialog, path + "/Button/text");
    }
    // Carries the current state over to the new object: while showing, it is activated with its
    // buttons hidden and LastClickIndex returns to -1.
    ResetView(isShowing_);
}

void UINoticeTip::ResetView(bool showing) {
    isShowing_ = showing;
    if (showing) LastClickIndex = -1;
    if (engine::GameObject* dialog = go.Get()) {
        dialog->SetActive(showing);
        // Buttons start hidden and without listeners, or a click would also run callbacks added
        // for the previous dialog.
        for (ButtonUse* use : {&buttonOne, &buttonTwo, &buttonThree}) {
            if (use->container) use->container->SetActive(false);
            if (use->button) use->button->onClick.RemoveAllListeners();
        }
    }
    if (!showing && closeCallback) {
        // The copy keeps the function alive while it runs, even if it calls RemoveCloseCallback.
        Callback cb = closeCallback;
        cb();
        closeCallback = nullptr;
    }
}

bool UINoticeTip::BeginShow(const std::string& title, const std::string& content) {
    if (go.IsNull()) {
        LogUtility::LogError("You should set UIGameObject first!");
        return false;
    }
    ResetView(true);
    if (titleText) titleText->SetText(title);
    if (noticeText) noticeText->SetText(content);
    return true;
}

// Shows the button, labels it and makes a click run `callback`, record `index` and close the
// dialog.
void UINoticeTip::UseButton(const ButtonUse& use, const std::string& text, int32_t index,
                            Callback callback) {
    if (use.container) use.container->SetActive(true);
    if (use.label) use.label->SetText(text);
    if (!use.button) return;
    // The index is stored even when the callback is empty, so a waiting routine still ends.
    use.button->onClick.AddListener(
        [self = engine::Ref<UINoticeTip>(this), index, callback = std::move(callback)] {
            if (callback) callback();
            LastClickIndex = index;
            if (self) self->ResetView(false);
        });
}

void UINoticeTip::ShowOneButtonTip(const std::string& title, const std::string& content,
                                   const std::string& btnText, Callback callback) {
    if (!BeginShow(title, content)) return;
    // A single button takes the ButtonTwo slot but reports 0: indexes follow the order of the
    // shown buttons, not the slots.
    UseButton(buttonTwo, btnText, 0, std::move(callback));
}

void UINoticeTip::ShowTwoButtonTip(const std::string& title, const std::string& content,
                                   const std::string& btnText1, const std::string& btnText2,
                                   Callback callback1, Callback callback2) {
    if (!BeginShow(title, content)) return;
    UseButton(buttonOne, btnText1, 0, std::move(callback1));
    // ButtonTwo stays hidden, so ButtonThree reports 1 here but 2 in a three-button dialog.
    UseButton(buttonThree, btnText2, 1, std::move(callback2));
}

void UINoticeTip::ShowThreeButtonTip(const std::string& title, const std::string& content,
                                     const std::string& btnText1, const std::string& btnText2,
                                     const std::string& btnText3, Callback callback1,
                                     Callback callback2, Callback callback3) {
    if (!BeginShow(title, content)) return;
    UseButton(buttonOne, btnText1, 0, std::move(callback1));
    UseButton(buttonTwo, btnText2, 1, std::move(callback2));
    UseButton(buttonThree, btnText3, 2, std::move(callback3));
}

void UINoticeTip::HideTip() {
    if (engine::GameObject* dialog = go.Get()) dialog->SetActive(false);
}

// Start it after a Show method has set the index to -1; with an earlier answer such as 0 still
// stored it ends at once. HideTip leaves the index alone and so does not end the wait.
engine::Routine UINoticeTip::WaitForResponse() {
    while (LastClickIndex == -1) co_await engine::Wait::NextFrame();
}

void UINoticeTip::RegisterCloseCallback(Callback cb) {
    // An empty callback is ignored and keeps the registered one; RemoveCloseCallback clears it.
    if (cb) closeCallback = std::move(cb);
}

void UINoticeTip::Dispose() {
    // Destroying comes before the reset, which drops the reference to the dialog.
    if (engine::GameObject* dialog = go.Get()) engine::Engine::Current().Destroy(dialog);
    go.Reset();
    ComponentSingleton<UINoticeTip>::Dispose();
}

}  // namespace dh
