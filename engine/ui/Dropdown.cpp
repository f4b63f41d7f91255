/*
 * Keeps a list of options with a chosen index, and builds a temporary popup of UI objects to pick
 * another. Changes to options, value or captions go through RefreshShownValue, so the caption
 * follows them. A click reaches Show, which makes the blocker and the list; a click on an item
 * goes through SetValue and then Hide.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"

namespace dh::engine {
namespace {

GameObject* Child(Transform& parent, const std::string& name) {
    GameObject* go = Engine::Current().CreateGameObject(name);
    go->GetTransform().SetParent(&parent, false);
    EnsureRectTransform(*go);
    return go;
}

// A canvas of its own, drawn at `order` and hit by raycasts.
void OwnCanvas(GameObject& go, int order) {
    auto* canvas = go.AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(order);
    go.AddComponent<GraphicRaycaster>();
}

}  // namespace

// Listeners are not told. Options added to an empty list show option 0 at once, because value_ is
// then 0.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options_.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::shared_ptr<Sprite>>& images) {
    for (const auto& i : images) options_.push_back({"", i});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    // Keeps the index valid for the next AddOptions, whose refresh reads options_[value_].
    value_ = 0;
    RefreshShownValue();
}

// With three options, 7 gives 2 and -1 gives 0. The empty case comes first because std::clamp
// needs an upper bound no lower than 0.
int32_t Dropdown::Clamped(int32_t value) const {
    return options_.empty() ? 0 : std::clamp(value, 0, static_cast<int32_t>(options_.size()) - 1);
}

void Dropdown::SetValue(int32_t value) {
    const int32_t v = Clamped(value);
    // Compared after clamping: with three options and value 2, SetValue(9) only refreshes the
    // caption and no listener runs.
    if (v == value_) return RefreshShownValue();
    SetValueWithoutNotify(v);
    onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int32_t value) {
    value_ = Clamped(value);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const OptionData* shown = options_.empty() ? nullptr : &options_[value_];
    if (Text* t = captionText_.Get()) t->SetText(shown ? shown->text : "");
    if (Image* i = captionImage_.Get()) {
        i->SetSprite(shown ? shown->image : nullptr);
        // The canvas walk skips disabled graphics, so an option without a sprite draws no caption
        // image.
        i->SetEnabled(shown && shown->image);
    }
}

void Dropdown::SetCaptionText(Text* text) {
    captionText_ = text;
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* image) {
    captionImage_ = image;
    RefreshShownValue();
}

// A screen-covering transparent image under the list: a click on it cancels the choice (the
// dropdown hears Cancel) and closes the list.
GameObject* Dropdown::MakeBlocker() {
    Canvas* canvas = GetGameObject().GetComponentInParent<Canvas>();
    // Under the root canvas the stretched anchors span the screen; under a nested canvas they
    // would span only that one.
    Transform& root = canvas ? canvas->RootCanvas()->GetTransform() : GetTransform();
    GameObject* blocker = Child(root, "Blocker");
    EnsureRectTransform(*blocker).SetLayout({0, 0}, {1, 1}, {0, 0}, {0, 0});
    // One below the list (29999 against 30000), so raycasts meet the items before the blocker.
    OwnCanvas(*blocker, kListSortingOrder - 1);
    blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0});
    // The Ref is tested again after Execute, since a Cancel handler may destroy the dropdown.
    blocker->AddComponent<Button>()->onClick.AddListener([self = Ref<Dropdown>(this)] {
        if (!self) return;
        PointerEventData data;
        ExecuteEvents::Execute(&self->GetGameObject(), data, UiEventKind::Cancel);
        if (self) self->Hide();
    });
    return blocker;
}

// The list hangs below the dropdown, as wide as it, one item of its height per option.
void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || options_.empty()) return;
    const Rect own = EnsureRectTransform(GetGameObject()).GetRect();
    blocker_ = MakeBlocker();
    GameObject* list = Child(GetTransform(), "Dropdown List");
    OwnCanvas(*list, kListSortingOrder);
    auto& listRect = EnsureRectTransform(*list);
    listRect.SetPivot({0.5f, 1});
    // The anchors span the dropdown's bottom edge and the pivot is the list's top, so it grows
    // downwards. Four options on a dropdown 30 high make a list 120 high.
    listRect.SetLayout({0, 0}, {1, 0}, {0, own.height * static_cast<float>(options_.size())},
                       {0, 0});
    list->AddComponent<Image>()->SetColor({1, 1, 1, 1});
    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject* item =
            Child(list->GetTransform(), "Item " + std::to_string(i) + ": " + options_[i].text);
        auto& rect = EnsureRectTransform(*item);
        rect.SetPivot({0.5f, 1});
        // Measured from the list's top edge: with a height of 30, item 2 sits at -60.
        rect.SetLayout({0, 1}, {1, 1}, {0, own.height}, {0, -own.height * static_cast<float>(i)});
        auto* background = item->AddComponent<Image>();
        background->SetColor(static_cast<int32_t>(i) == value_ ? glm::vec4(0.85f, 0.9f, 1, 1)
                                                               : glm::vec4(1));
        auto* button = item->AddComponent<Button>();
        // The item keeps its index from when the list was opened; SetValue clamps it to the
        // options present at the click.
        button->onClick.AddListener([self = Ref<Dropdown>(this), index = static_cast<int32_t>(i)] {
            if (!self) return;
            self->SetValue(index);
            self->Hide();
            // The choice made, the dropdown is the selected object again.
            if (EventSystem* events = EventSystem::Current())
                events->SetSelectedGameObject(&self->GetGameObject());
        });
        GameObject* label = Child(item->GetTransform(), "Item Label");
        EnsureRectTransform(*label).SetLayout({0, 0}, {1, 1}, {-20, 0}, {0, 0});
        auto* text = label->AddComponent<Text>();
        text->SetText(options_[i].text);
        text->SetColor({0.2f, 0.2f, 0.2f, 1});
        text->SetAlignment(TextAnchor::MiddleLeft);
        // Lets the raycast pass the label and land on the item's background.
        text->SetRaycastTarget(false);
        if (Text* caption = captionText_.Get()) text->SetFontSize(caption->FontSize());
    }
    list_ = list;
}

// A part that is not open is skipped, so this can be called with the list closed. Reset makes
// IsExpanded false at once, without waiting for Destroy to take effect.
void Dropdown::Hide() {
    for (Ref<GameObject>* part : {&list_, &blocker_})
        if (GameObject* go = part->Get()) {
            GameObject::Destroy(go);
            part->Reset();
        }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    Show();
}

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, not under the dropdown, so disabling the dropdown
    // alone would leave it covering the screen.
    Hide();
    Selectable::OnDisable();
}

}  // namespace dh::engine
