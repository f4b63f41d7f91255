#pragma once
// A selectable showing one option of a list (its text in the caption text, its image in the
// caption image); a click opens the list below it, drawn above everything else, one item per
// option; picking an item sets the value and selects the dropdown again, and a click anywhere
// else cancels (the dropdown hears Cancel) and closes the list.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace dh::engine {

class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };
    // The list draws with this sorting order, above the panels.
    static constexpr int kListSortingOrder = 30000;

    UiEvent<int32_t> onValueChanged;

    const std::vector<OptionData>& Options() const { return options_; }
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::shared_ptr<Sprite>>& images);
    void ClearOptions();

    int32_t Value() const { return value_; }
    // Clamped to the options; listeners hear a change.
    void SetValue(int32_t value);
    void SetValueWithoutNotify(int32_t value);
    void RefreshShownValue();

    Text* CaptionText() const { return captionText_.Get(); }
    void SetCaptionText(Text* text);
    Image* CaptionImage() const { return captionImage_.Get(); }
    void SetCaptionImage(Image* image);

    void Show();
    void Hide();
    bool IsExpanded() const { return !list_.IsNull(); }
    // The open list's object ("Dropdown List"), or null.
    GameObject* List() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void OnDisable() override;

  private:
    int32_t Clamped(int32_t value) const;
    GameObject* MakeBlocker();

    std::vector<OptionData> options_;
    int32_t value_ = 0;
    Ref<Text> captionText_;
    Ref<Image> captionImage_;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace dh::engine
