#pragma once
// A selectable text entry: pressing it focuses it; while focused, the text typed each frame
// (Input::InputString) is appended as far as the content type and the character limit allow,
// "\b" deletes the last character, "\n" ends the edit. Losing the selection ends the edit too.
// The text shows in the text component (as '*' for passwords); the placeholder shows while
// the text is empty. Characters are Unicode code points.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace dh::engine {

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password };

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Listeners hear a change; the limit and content type are not applied to set text.
    void SetText(std::string text);
    int32_t CharacterLimit() const { return characterLimit_; }
    // 0: no limit.
    void SetCharacterLimit(int32_t limit) { characterLimit_ = limit; }
    ContentType GetContentType() const { return contentType_; }
    void SetContentType(ContentType type);
    Text* TextComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* placeholder);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect(PointerEventData& data) override;
    void OnDeselect(PointerEventData& data) override;
    void OnUpdateSelected(PointerEventData& data) override;

  protected:
    void OnDisable() override;

  private:
    // Whether `c` may follow the characters `before`.
    bool Accepts(char32_t c, const std::u32string& before) const;
    void Type(const std::string& typed);
    void UpdateLabel();

    std::string text_;
    int32_t characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    bool focused_ = false;
};

}  // namespace dh::engine
