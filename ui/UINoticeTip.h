#pragma once
// Drives a notice dialog the scripts hand over (title, message, one to three buttons): finds
// its parts by path, fills them, wires the buttons to the given callbacks, records which button
// was pressed (LastClickIndex, -1 while waiting) and lets a routine wait for the answer.
#include <functional>
#include <string>

#include "core/ComponentSingleton.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace dh {

class UINoticeTip : public ComponentSingleton<UINoticeTip> {
  public:
    using Callback = std::function<void()>;

    // Index of the last button pressed; -1 while a dialog waits (0 before the first dialog).
    static inline int32_t LastClickIndex = 0;

    engine::GameObject* UIGameObject() const { return go.Get(); }
    // Binds a dialog object and finds its parts; the same object again changes nothing.
    void SetUIGameObject(engine::GameObject* dialog);
    bool IsShowing() const { return isShowing_; }

    void ShowOneButtonTip(const std::string& title, const std::string& content,
                          const std::string& btnText, Callback callback);
    void ShowTwoButtonTip(const std::string& title, const std::string& content,
                          const std::string& btnText1, const std::string& btnText2,
                          Callback callback1, Callback callback2);
    void ShowThreeButtonTip(const std::string& title, const std::string& content,
                            const std::string& btnText1, const std::string& btnText2,
                            const std::string& btnText3, Callback callback1, Callback callback2,
                            Callback callback3);
    // Deactivates the dialog object; no callback runs and IsShowing stays as it is.
    void HideTip();
    // Ends at the first frame check after a button was pressed.
    engine::Routine WaitForResponse();
    bool isDone() const { return !go.IsNull() && LastClickIndex != -1; }
    float progress() const { return 0; }
    void RegisterCloseCallback(Callback cb);
    void RemoveCloseCallback() { closeCallback = nullptr; }
    // Destroys the bound dialog object.
    void Dispose() override;

  private:
    struct ButtonUse {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Text> label;
        engine::Ref<engine::GameObject> container;
    };

    void ResetView(bool showing);
    // False (after logging) when no dialog object is bound; else resets the view and fills the
    // texts.
    bool BeginShow(const std::string& title, const std::string& content);
    void UseButton(const ButtonUse& use, const std::string& text, int32_t index, Callback callback);

    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::Text> titleText, noticeText;
    ButtonUse buttonOne, buttonTwo, buttonThree;
    Callback closeCallback;
    bool isShowing_ = false;
};

}  // namespace dh
