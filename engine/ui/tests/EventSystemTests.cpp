// Scripted pointer input, raycasts in draw order, and the events the event system delivers.
#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/tests/UiTestScene.h"

using namespace dh::engine;
using dh::test::MakeCanvas;
using dh::test::MakeRect;

namespace {

// Shared by all recorders, so the order of events across objects can be checked. Events() takes
// the entries out.
std::vector<std::string> g_events;

// Writes "Object:event" for every pointer event it receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    void OnPointerDown(PointerEventData&) override { Log("down"); }
    void OnPointerUp(PointerEventData&) override { Log("up"); }
    void OnPointerClick(PointerEventData&) override { Log("click"); }
    void OnPointerEnter(PointerEventData&) override { Log("enter"); }
    void OnPointerExit(PointerEventData&) override { Log("exit"); }
    void OnBeginDrag(PointerEventData&) override { Log("begin-drag"); }
    void OnDrag(PointerEventData&) override { Log("drag"); }
    void OnEndDrag(PointerEventData&) override { Log("end-drag"); }

  private:
    void Log(const char* what) { g_events.push_back(GetGameObject().Name() + ":" + what); }
};

}  // namespace

// Sets up a 200 by 200 screen with one raycastable canvas and one event system. Tests queue
// pointer and text actions through Input, step frames with Play() and compare what the recorders
// logged.
class EventSystemTest : public dh::test::EngineFixture {
  protected:
    // The screen size is set before the canvas is created. The event log and Input are static
    // state that outlives a test, so both are cleared here.
    EventSystemTest() {
        Device::SetScreenSize(200, 200);
        g_events.clear();
        Input::Reset();
        canvas = MakeCanvas("Canvas");
        canvas->GetGameObject().AddComponent<GraphicRaycaster>();
        Engine().CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    }

    // A recorder with an image over the rectangle.
    GameObject* Target(Transform& parent, const std::string& name, float x, float y, float w,
                       float h) {
        // The image gives rays something to hit, and the recorder on the same object logs what is
        // delivered there.
        auto* go = MakeRect(parent, name, x, y, w, h);
        go->AddComponent<Image>();
        go->AddComponent<Recorder>();
        return go;
    }
    // Steps frames until every scripted action has been applied.
    void Play() {
        while (Input::HasPendingActions()) Step();
    }
    // Returns the log and leaves it empty, so each check sees only the events since the previous
    // call.
    std::vector<std::string> Events() { return std::exchange(g_events, {}); }

    Canvas* canvas = nullptr;
};

TEST_F(EventSystemTest, PressTakesEffectForExactlyOneFrame) {
    // Only queues the press; nothing changes until the next frame is stepped.
    Input::PressPointer({10, 20});
    EXPECT_FALSE(Input::GetMouseButton(0));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10, 20));
    // With nothing queued the button stays held: the "down" flag lasts for one frame, while
    // GetMouseButton remains true.
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Both actions are queued at once but applied one per frame, so the next step shows the move
    // alone (30 - 10 = 20 pixels) and the one after it the release.
    Input::MovePointer({30, 20});
    Input::ReleasePointer({30, 20});
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(20, 0));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The ended touch is still reported in the frame of the release and is gone one frame later.
    Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(EventSystemTest, ClickGoesToTheTopMostGraphicInDrawOrder) {
    // Sorting order 5 puts this canvas above the fixture's, although graphics are added to the
    // fixture's canvas both before and after its own.
    Canvas* over = MakeCanvas("Over", 5);
    over->GetGameObject().AddComponent<GraphicRaycaster>();
    Target(canvas->GetTransform(), "Below", 0, 0, 100, 100);
    Target(over->GetTransform(), "Above", 50, 50, 100, 100);
    Target(canvas->GetTransform(), "LaterSibling", 0, 0, 60, 60);
    Input::ClickPointer({75, 75});  // under Above and Below
    Input::ClickPointer({25, 25});  // under LaterSibling and Below
    Input::ClickPointer({90, 10});  // under Below only
    Play();
    Step();
    // An exit comes only when the pointer reaches the next object. "Below" is the last one clicked
    // and the pointer stays on it, so the list ends without its exit. "Below" also gets nothing
    // from the first two clicks, even though it lies under both points.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "Above:enter", "Above:down", "Above:up", "Above:click", "Above:exit",
                            "LaterSibling:enter", "LaterSibling:down", "LaterSibling:up",
                            "LaterSibling:click", "LaterSibling:exit", "Below:enter", "Below:down",
                            "Below:up", "Below:click"}));
}

TEST_F(EventSystemTest, RaycastSkipsNonTargetsMaskedPartsAndCanvasesWithoutRaycaster) {
    Target(canvas->GetTransform(), "Below", 0, 0, 200, 200);
    auto* glass = MakeRect(canvas->GetTransform(), "Glass", 0, 0, 200, 200)->AddComponent<Image>();
    // Lies above "Below" over the whole screen, so it would head both lists if it were still a
    // target.
    glass->SetRaycastTarget(false);
    auto* viewport = MakeRect(canvas->GetTransform(), "Viewport", 0, 0, 100, 200);
    viewport->AddComponent<RectMask2D>();
    // Twice as wide as its viewport: the part from x = 100 to 200 is masked. That is why it is hit
    // at x = 50 and missing at x = 150.
    Target(viewport->GetTransform(), "Clipped", 0, 0, 200, 200);
    Canvas* bare = MakeCanvas("Bare", 9);  // no raycaster: never hit
    Target(bare->GetTransform(), "Unreachable", 0, 0, 200, 200);
    // Names of the hit objects, topmost first.
    auto names = [](glm::vec2 p) {
        std::vector<std::string> out;
        for (const auto& hit : EventSystem::RaycastAll(p)) out.push_back(hit.gameObject->Name());
        return out;
    };
    EXPECT_EQ(names({50, 100}), (std::vector<std::string>{"Clipped", "Below"}));
    EXPECT_EQ(names({150, 100}), (std::vector<std::string>{"Below"}));
}

TEST_F(EventSystemTest, RaycastOverACanvasMatchesEachGraphicsOwnRaycast) {
    // Rotated, scaled and stretched rectangles, masks at several depths (one on an object that
    // draws too, one above a nested batch), a plain transform in between and a disabled mask.
    auto* frame = MakeRect(canvas->GetTransform(), "Frame", 20, 10, 160, 170);
    // The rotation and the uneven scale carry over to everything below the frame, so the positions
    // compared later are not simple sums of offsets.
    frame->GetTransform().SetLocalEulerAngles({0, 0, 17});
    frame->GetTransform().SetLocalScale({1.3f, 0.8f, 1});
    frame->AddComponent<Image>();
    frame->AddComponent<RectMask2D>();
    auto* stretched = Target(frame->GetTransform(), "Stretched", 0, 0, 0, 0);
    EnsureRectTransform(*stretched).SetLayout({0.1f, 0.2f}, {0.9f, 0.7f}, {-8, 6}, {3, -2});
    EnsureRectTransform(*stretched).SetPivot({0.3f, 0.6f});
    // Made without MakeRect, so the chain of rectangles is interrupted between "Stretched" and
    // "Deep".
    auto* plain = Engine().CreateGameObject("Plain");
    plain->GetTransform().SetParent(&stretched->GetTransform(), false);
    plain->GetTransform().SetLocalPosition({12, -7, 0});
    auto* deep = Target(plain->GetTransform(), "Deep", 0, 0, 0, 0);
    EnsureRectTransform(*deep).SetLayout({0, 0}, {0, 0}, {70, 40}, {5, 5});
    deep->GetTransform().SetLocalEulerAngles({0, 0, -40});
    auto* off = MakeRect(frame->GetTransform(), "OffMask", 0, 0, 10, 10);
    // A disabled mask must not clip. The child added next spans -30 to 60 around this 10 by 10
    // rectangle, so clipping by mistake would change its clip box.
    off->AddComponent<RectMask2D>()->SetEnabled(false);
    Target(off->GetTransform(), "UnderOffMask", -30, -30, 90, 90);
    auto* nested = MakeRect(frame->GetTransform(), "Nested", 40, 40, 120, 60);
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    // Overriding the sorting makes the nested canvas a batch of its own, while the frame's mask is
    // still among its ancestors.
    nestedCanvas->SetOverrideSorting(true);
    nestedCanvas->SetSortingOrder(3);
    Target(nested->GetTransform(), "InNested", -20, -10, 150, 90)->AddComponent<RectMask2D>();

    std::vector<Canvas*> batches = Canvas::BatchesInDrawOrder();
    // The fixture's canvas and the nested one; "OffMask" and "Plain" do not open batches.
    ASSERT_EQ(batches.size(), 2u);
    for (Canvas* batch : batches) {
        // The same list obtained in two ways: placed for the whole batch at once, and asked of
        // each graphic on its own. Order, boxes and clips have to agree.
        const auto placed = batch->PlacedGraphicsInDrawOrder();
        const auto graphics = batch->GraphicsInDrawOrder();
        ASSERT_EQ(placed.size(), graphics.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            const std::string name = graphics[i]->GetGameObject().Name();
            EXPECT_EQ(placed[i].graphic, graphics[i]) << name;
            // Compared exactly rather than with a tolerance, so the two ways must round alike.
            // Otherwise a point on an edge could hit in one and miss in the other.
            EXPECT_EQ(placed[i].box.min, graphics[i]->ScreenRect().min) << name;  // to the bit
            EXPECT_EQ(placed[i].box.max, graphics[i]->ScreenRect().max) << name;
            const auto clip = graphics[i]->ClipBox();
            // Ends the test when only one side has a clip, since the lines below dereference both.
            ASSERT_EQ(placed[i].clip.has_value(), clip.has_value()) << name;
            if (clip) {
                EXPECT_EQ(placed[i].clip->min, clip->min) << name;
                EXPECT_EQ(placed[i].clip->max, clip->max) << name;
            }
        }
    }
    // Counts the points where at least two graphics are hit, the only ones where the order of hits
    // matters.
    int hitPoints = 0;
    // Steps of 7 from 0 to 196 make 29 values per axis, 841 points in all.
    for (float y = 0; y < 200; y += 7)
        for (float x = 0; x < 200; x += 7) {
            std::vector<Graphic*> expected;
            // Draw order runs from bottom to top, so both loops go backwards to list the topmost
            // hit first, as RaycastAll does.
            for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
                const auto graphics = (*b)->GraphicsInDrawOrder();
                for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
                    if ((*g)->Raycast({x, y})) expected.push_back(*g);
            }
            std::vector<Graphic*> got;
            for (const auto& hit : EventSystem::RaycastAll({x, y}))
                got.push_back(hit.graphic.Get());
            EXPECT_EQ(got, expected) << x << "," << y;
            hitPoints += expected.size() > 1;
        }
    EXPECT_GT(hitPoints, 50);  // the points cover the overlaps
}

TEST_F(EventSystemTest, EnterAndExitFollowTheHierarchyUnderThePointer) {
    auto* panel = Target(canvas->GetTransform(), "Panel", 0, 0, 200, 100);
    Target(panel->GetTransform(), "Item", 0, 0, 50, 50);
    // The first move lands on "Item" and enters it and then its parent. The second leaves the item
    // but is still on the panel, which gets neither an exit nor a second enter. The third is above
    // both.
    Input::MovePointer({25, 25});
    Input::MovePointer({150, 50});
    Input::MovePointer({150, 150});
    Play();
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"Item:enter", "Panel:enter", "Item:exit", "Panel:exit"}));
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressedObjectIsNoClick) {
    Target(canvas->GetTransform(), "A", 0, 0, 100, 100);
    Target(canvas->GetTransform(), "B", 100, 0, 100, 100);
    Input::PressPointer({50, 50});
    Input::MovePointer({150, 50});
    Input::ReleasePointer({150, 50});
    Play();
    const auto events = Events();
    // Counted instead of comparing the whole list, because the move also causes other events. "A"
    // hears the release since it was the one pressed, but a click needs the pointer to be still on
    // it, and "B" was never pressed.
    EXPECT_EQ(std::count(events.begin(), events.end(), "A:up"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "A:click"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "B:click"), 0);
}

TEST_F(EventSystemTest, DragStartsOnlyPastTheThreshold) {
    Target(canvas->GetTransform(), "Card", 0, 0, 200, 200);
    // Set explicitly so that the distances below do not depend on the default.
    EventSystem::Current()->SetPixelDragThreshold(10);
    Input::PressPointer({50, 50});
    Input::MovePointer({56, 50});  // 6 px: still a press
    Play();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Card:enter", "Card:down"}));
    // 12 pixels from the press, past the threshold: this one move begins the drag and also
    // delivers the first "drag"; the move to 70 delivers the second.
    Input::MovePointer({62, 50});
    Input::MovePointer({70, 50});
    Input::ReleasePointer({70, 50});
    Play();
    // The click still arrives after a drag here, because the dragged object is the pressed one and
    // the pointer is released over it. The next test shows the case where they differ.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Card:begin-drag", "Card:drag", "Card:drag",
                                                  "Card:up", "Card:click", "Card:end-drag"}));
}

TEST_F(EventSystemTest, DraggingTheParentCancelsTheChildsPressAndClick) {
    auto* list = Target(canvas->GetTransform(), "List", 0, 0, 200, 200);
    // The button handles presses but not drags, so the press goes to it and the drag to the list
    // around it.
    auto* button = MakeRect(list->GetTransform(), "Button", 0, 0, 100, 100)->AddComponent<Button>();
    button->GetGameObject().AddComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Input::PressPointer({50, 50});
    Input::MovePointer({50, 80});
    Input::ReleasePointer({50, 80});
    Play();
    EXPECT_EQ(clicks, 0);
    // No "List:down" or "List:up": the press belonged to the button, and beginning the drag on the
    // list took it away. A single move of 30 pixels gives both the begin and one drag.
    EXPECT_EQ(Events(), (std::vector<std::string>{"List:enter", "List:begin-drag", "List:drag",
                                                  "List:end-drag"}));
    // The cancellation holds for that one press; a fresh click without movement counts again.
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ButtonTintsItsGraphicAndClicksOnlyWhileInteractable) {
    auto* go = MakeRect(canvas->GetTransform(), "Button", 0, 0, 100, 100);
    auto* image = go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Input::PressPointer({50, 50});
    Play();
    EXPECT_EQ(button->CurrentSelectionState(), Selectable::SelectionState::Pressed);
    // Compared exactly once the queue has been played, so the pressed colour must have been
    // reached by then.
    EXPECT_EQ(image->Tint(), button->Colors().pressedColor);
    Input::ReleasePointer({50, 50});
    Play();
    EXPECT_EQ(clicks, 1);
    // A press also selects the button, and the selection remains after the release.
    EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), go);
    button->SetInteractable(false);
    // No frame is stepped in between: turning interactability off has to change the tint at once.
    EXPECT_EQ(image->Tint(), button->Colors().disabledColor);
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ToggleFlipsOnClickAndShowsItsCheckMarkWhileOn) {
    auto* go = MakeRect(canvas->GetTransform(), "Toggle", 0, 0, 100, 100);
    go->AddComponent<Image>();
    auto* check = MakeRect(go->GetTransform(), "Check", 10, 10, 20, 20)->AddComponent<Image>();
    auto* toggle = go->AddComponent<Toggle>();
    toggle->SetGraphic(check);
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Input::ClickPointer({50, 50});
    Play();
    // A new toggle starts on, so the first click turns it off and hides the check mark.
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(check->Enabled());
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_TRUE(check->Enabled());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(EventSystemTest, SliderFollowsThePointerAlongItsTrack) {
    auto* go = MakeRect(canvas->GetTransform(), "Slider", 0, 0, 200, 20);
    go->AddComponent<Image>();
    auto* fillArea = MakeRect(go->GetTransform(), "FillArea", 0, 0, 200, 20);
    auto* fill = MakeRect(fillArea->GetTransform(), "Fill", 0, 0, 0, 0);
    auto* slider = go->AddComponent<Slider>();
    slider->SetRange(0, 10);
    slider->SetFillRect(&EnsureRectTransform(*fill));
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // Pressing the track already moves the value, before any drag: 150 of 200 pixels on a range of
    // 0 to 10 is 7.5. The drag to 170 then gives 8.5.
    Input::PressPointer({150, 10});
    Input::MovePointer({170, 10});  // past the threshold: drags
    Input::MovePointer({250, 10});  // beyond the end: clamped
    Play();
    EXPECT_EQ(values, (std::vector<float>{7.5f, 8.5f, 10}));
    slider->SetWholeNumbers(true);
    slider->SetDirection(Slider::Direction::RightToLeft);
    // The press from above was never released, so this move continues the same drag with the new
    // settings.
    Input::MovePointer({61, 10});
    Play();
    EXPECT_EQ(slider->Value(), 7);  // 6.95 from the right, rounded
    // The value 7 is 0.7 of the range, and from right to left the fill covers 0.3 to 1. Writing 1
    // - 0.7f repeats the float arithmetic, as the comparison is exact.
    EXPECT_EQ(EnsureRectTransform(*fill).AnchorMin(), glm::vec2(1 - 0.7f, 0));
    EXPECT_EQ(EnsureRectTransform(*fill).AnchorMax(), glm::vec2(1, 1));
}

TEST_F(EventSystemTest, ScrollViewDragsItsContentWithinTheViewport) {
    auto* view = MakeRect(canvas->GetTransform(), "Scroll", 0, 0, 100, 100);
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    // The content is 400 tall in a view of 100, so its position can range from -300 (top edges
    // aligned) to 0 (bottom edges aligned).
    auto* content =
        MakeRect(view->GetTransform(), "Content", 0, -300, 100, 400);  // top aligned with the view
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(&EnsureRectTransform(*content));
    scroll->SetHorizontal(false);
    auto* button =
        MakeRect(content->GetTransform(), "Item", 0, 300, 100, 100)->AddComponent<Button>();
    button->GetGameObject().AddComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 1);
    Input::PressPointer({50, 50});
    Input::MovePointer({80, 80});   // past the threshold: the drag starts here
    Input::MovePointer({80, 500});  // far beyond: the content's bottom stops at the view's
    Play();
    // The upward drag would carry the content far past 0 and stops there. The x position stays 0
    // too, although the pointer moved sideways, because horizontal scrolling is off.
    EXPECT_EQ(EnsureRectTransform(*content).AnchoredPosition(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0);
    Input::MovePointer({80, 350});
    Input::ReleasePointer({80, 350});
    Play();
    // 350 - 500 = -150, counted from the clamped position of 0. The distance dragged beyond the
    // end is not kept, so the content follows as soon as the pointer turns back.
    EXPECT_EQ(EnsureRectTransform(*content).AnchoredPosition(), glm::vec2(0, -150));
    // Halfway between -300 and 0; 1 stands for the top and 0 for the bottom.
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0.5f);
    EXPECT_EQ(clicks, 0);  // the drag took the press from the item
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_EQ(EnsureRectTransform(*content).AnchoredPosition(), glm::vec2(0, -300));
}

TEST_F(EventSystemTest, DropdownOpensItsListAndAPickSetsTheValue) {
    auto* go = MakeRect(canvas->GetTransform(), "Dropdown", 0, 160, 100, 40);
    go->AddComponent<Image>();
    auto* caption = MakeRect(go->GetTransform(), "Label", 0, 0, 100, 40)->AddComponent<Text>();
    // Keeps the label out of raycasts, so a click on it meets the dropdown's own image.
    caption->SetRaycastTarget(false);
    auto* dropdown = go->AddComponent<Dropdown>();
    dropdown->SetCaptionText(caption);
    dropdown->AddOptions(std::vector<std::string>{"zero", "one", "two"});
    std::vector<int32_t> values;
    dropdown->onValueChanged.AddListener([&](int32_t v) { values.push_back(v); });
    // The first option is shown without any pick, and adding options reports no change: the list
    // of values checked below holds only the pick.
    EXPECT_EQ(caption->GetText(), "zero");
    Input::ClickPointer({50, 180});
    Play();
    Step();
    // Ends the test if the list did not open, since the next line uses it.
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->List()->GetTransform().ChildCount(), 3);
    // The dropdown's bottom is at y = 160, so the rows cover 120 to 160, 80 to 120 and 40 to 80; y
    // = 60 is in the third, which has index 2.
    Input::ClickPointer({50, 60});  // the third item: 40 px rows below the dropdown
    Play();
    Step();
    EXPECT_EQ(values, (std::vector<int32_t>{2}));
    EXPECT_EQ(caption->GetText(), "two");
    EXPECT_FALSE(dropdown->IsExpanded());
    Input::ClickPointer({50, 180});
    // The list is open again after the click before this one. This point is right of its 100
    // pixels, so it closes and the value remains 2.
    Input::ClickPointer({190, 10});  // outside the list: closes it, nothing picked
    Play();
    Step();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->Value(), 2);
    dropdown->ClearOptions();
    EXPECT_EQ(caption->GetText(), "");
}

TEST_F(EventSystemTest, InputFieldTakesTypedTextWhileFocused) {
    auto* go = MakeRect(canvas->GetTransform(), "Input", 0, 0, 200, 40);
    go->AddComponent<Image>();
    auto* label = MakeRect(go->GetTransform(), "Text", 0, 0, 200, 40)->AddComponent<Text>();
    // Like the placeholder below, the label covers the whole field and must not take the click
    // from it.
    label->SetRaycastTarget(false);
    auto* placeholder =
        MakeRect(go->GetTransform(), "Placeholder", 0, 0, 200, 40)->AddComponent<Text>();
    placeholder->SetRaycastTarget(false);
    auto* field = go->AddComponent<InputField>();
    field->SetTextComponent(label);
    field->SetPlaceholder(placeholder);
    field->SetCharacterLimit(6);
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    Input::TypeText("ignored");  // not focused yet
    Input::ClickPointer({50, 20});
    Input::TypeText("牌ab");
    // "c" is typed and erased again, then "def" brings the text to six characters and "gh" is
    // dropped.
    Input::TypeText("c\bdefgh");  // the limit of six stops at "牌abdef"
    Play();
    Step();
    EXPECT_TRUE(field->IsFocused());
    // The limit counts characters, not bytes: the first one takes three bytes in UTF-8, so these
    // six characters are eight bytes long.
    EXPECT_EQ(field->GetText(), "牌abdef");
    EXPECT_EQ(label->GetText(), "牌abdef");
    EXPECT_FALSE(placeholder->Enabled());
    // One change for each piece of typed text, not for each character. The text typed before the
    // focus and the erased "c" leave no trace.
    EXPECT_EQ(changes, (std::vector<std::string>{"牌ab", "牌abdef"}));
    // A line break is not inserted; it ends the edit, which drops the focus and reports the final
    // text once.
    Input::TypeText("\n");
    Play();
    Step();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"牌abdef"}));

    field->SetText("");
    field->SetContentType(InputField::ContentType::IntegerNumber);
    Input::ClickPointer({50, 20});
    // The letter is refused, and so is the second minus, as it is not at the start: "-123"
    // remains.
    Input::TypeText("-1a2-3");
    Input::ClickPointer({150, 150});  // elsewhere: the edit ends
    Play();
    Step();
    EXPECT_EQ(field->GetText(), "-123");
    EXPECT_EQ(ends.back(), "-123");
    field->SetContentType(InputField::ContentType::Password);
    // One star for each of the four characters of "-123". Changing the content type redraws the
    // label without a frame being stepped.
    EXPECT_EQ(label->GetText(), "****");
}

TEST_F(EventSystemTest, EveryHandlerHearsAClickThatDeactivatesTheObject) {
    GameObject* dialog = MakeRect(canvas->GetTransform(), "Dialog", 0, 0, 100, 100);
    dialog->AddComponent<Image>();
    // The button is added before the recorder, and its listener deactivates the object while the
    // click is still being delivered.
    dialog->AddComponent<Button>()->onClick.AddListener([dialog] { dialog->SetActive(false); });
    dialog->AddComponent<Recorder>();
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_FALSE(dialog->ActiveSelf());
    const auto events = Events();
    // The recorder has to hear the click even though its object is already inactive by then.
    EXPECT_NE(std::find(events.begin(), events.end(), "Dialog:click"), events.end());
}

TEST_F(EventSystemTest, OnlyTheFirstEventSystemDelivers) {
    // Added after the fixture's event system. If it delivered as well, each event in the list
    // below would appear twice.
    Engine().CreateGameObject("SecondEventSystem")->AddComponent<EventSystem>();
    Target(canvas->GetTransform(), "Target", 0, 0, 100, 100);
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Target:enter", "Target:down", "Target:up",
                                                  "Target:click"}));
}

TEST_F(EventSystemTest, CanvasesOfEqualOrderStackInHierarchyOrder) {
    Canvas* later = MakeCanvas("Later");  // a root after the fixture's canvas
    later->GetGameObject().AddComponent<GraphicRaycaster>();
    Target(canvas->GetTransform(), "First", 0, 0, 100, 100);
    Target(later->GetTransform(), "Second", 0, 0, 100, 100);
    auto* nested = MakeRect(canvas->GetTransform(), "Nested", 0, 0, 100, 100);
    auto* own = nested->AddComponent<Canvas>();
    own->SetOverrideSorting(true);  // order 0 too, but a child of the first root
    Input::ClickPointer({50, 50});
    Play();
    // The nested canvas has no graphics yet, so this settles only the two roots: with equal order,
    // the later one is on top.
    EXPECT_EQ(Events().back(), "Second:click");
    Target(nested->GetTransform(), "Inner", 0, 0, 100, 100);
    // The nested canvas is a batch of its own and needs its own raycaster before "Inner" can be
    // hit.
    nested->AddComponent<GraphicRaycaster>();
    // Throws away the log so far, so the next check cannot pass on the earlier "Second:click".
    Events();
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_EQ(Events().back(), "Second:click");  // the later root still comes after it
    // Takes the upper root away, which leaves "Inner" and "First" under the pointer and shows how
    // those two stack.
    later->GetGameObject().SetActive(false);
    Input::ClickPointer({50, 50});
    Play();
    EXPECT_EQ(Events().back(), "Inner:click");  // the nested batch above its parent's graphics
}
