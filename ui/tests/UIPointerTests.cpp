// The pointer gesture components under scripted pointer input, timed on the engine clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "ui/MouseDownDHandler.h"
#include "ui/UIEventListener.h"
#include "ui/UIPassEventHandler.h"
#include "ui/UIPointerGestures.h"
#include "ui/UIPointerHandler.h"
#include "ui/tests/PointerFixture.h"

using namespace dh;

namespace {

// Plays presses, moves and releases against image boxes and compares the callbacks that fire, in
// order, with an expected list. Note makes a listener that appends a label to the shared list, and
// Fired hands the list over and empties it, so each check covers only what happened since the
// previous one. Handler builds a box from 50 to 150 on both axes with four listeners already
// attached. Labels are kept as pointers until the callback runs, so they must outlive the
// listeners; string literals do.
class UIPointerTest : public dh::test::PointerFixture {
  protected:
    std::vector<std::string> fired;
    auto Note(const char* what) {
        return [this, what] { fired.push_back(what); };
    }
    std::vector<std::string> Fired() { return std::exchange(fired, {}); }

    UIPointerHandler* Handler() {
        auto* h = Box(canvas, "Target", 50, 50, 100, 100)->AddComponent<UIPointerHandler>();
        h->onLongPress.AddListener(Note("long-press"));
        h->onClick.AddListener(Note("click"));
        h->onPointerUp.AddListener(Note("up"));
        h->onLongUp.AddListener(Note("long-up"));
        return h;
    }
};

using Fires = std::vector<std::string>;

// The long press fires while the pointer is still down. The release then reports "up" before
// "long-up", with no click.
TEST_F(UIPointerTest, HoldingPastTheThresholdFiresOneLongPressAndNoClick) {
    Handler();
    Press({100, 100});
    StepSeconds(1.2);
    EXPECT_EQ(Fired(), (Fires{"long-press"}));
    Release({100, 100});
    EXPECT_EQ(Fired(), (Fires{"up", "long-up"}));
}

TEST_F(UIPointerTest, ShortPressIsAClick) {
    Handler();
    Press({100, 100});
    // Half a second is below the long-press threshold, so the release counts as a click.
    StepSeconds(0.5);
    Release({100, 100});
    EXPECT_EQ(Fired(), (Fires{"up", "click"}));
}

TEST_F(UIPointerTest, DragPastTheThresholdSuppressesLongPressAndClick) {
    auto* handler = Handler();
    handler->onDrag.AddListener(Note("drag"));
    Press({100, 100});
    Move({130, 100});  // 30 px: past the 10 px drag threshold
    StepSeconds(1.2);
    EXPECT_EQ(Fired(), (Fires{"drag"}));
    engine::Input::ReleasePointer({130, 100});
    Play();
    // The release still reports "up", but the drag has cancelled both the click and the long-press
    // ending.
    EXPECT_EQ(Fired(), (Fires{"up"}));
}

TEST_F(UIPointerTest, LeavingWhilePressedClearsThePress) {
    Handler();
    Press({100, 100});
    // This point is outside the box, so the hold is dropped and its timer must not fire although
    // the button stays down.
    Move({10, 10});
    StepSeconds(1.2);
    EXPECT_EQ(Fired(), Fires{});
}

TEST_F(UIPointerTest, HoveringPastTheEnterThresholdFiresOneLongEnter) {
    Handler()->onLongEnter.AddListener(Note("long-enter"));
    Move({100, 100});
    StepSeconds(0.9);
    EXPECT_EQ(Fired(), Fires{});
    // The hover time adds up across the two waits: 0.9 s is too short, 0.9 + 0.3 = 1.2 s is
    // enough.
    StepSeconds(0.3);
    EXPECT_EQ(Fired(), (Fires{"long-enter"}));
    // A further two seconds on the same spot add nothing, because a hover reports only once.
    StepSeconds(2);
    EXPECT_EQ(Fired(), Fires{});
}

TEST_F(UIPointerTest, DoubleClickWindowIsKeptFromTheFirstPressOfAPair) {
    auto* target = Box(canvas, "Target", 50, 50, 100, 100);
    int fires = 0;
    target->AddComponent<UIPointerDoubleClick>()->onClick.AddListener(
        [&](engine::PointerEventData&) { ++fires; });
    struct Case {
        double at;
        int firesAfter;
    };
    // First press at 1 s; 0.3 s and 0.45 s later fire (the first press stays in force); 0.6 s
    // after it starts a new pair, which a press 0.2 s later completes.
    const Case cases[] = {{1.0, 0}, {1.3, 1}, {1.45, 2}, {1.6, 2}, {1.8, 3}};
    for (const Case& c : cases) {
        // Presses are set at absolute times, so the gaps are exact: 1.45 is measured from the
        // press at 1.0 and not from the one at 1.3.
        PressAtRealTime({100, 100}, c.at);
        EXPECT_EQ(fires, c.firesAfter) << "press at " << c.at;
        engine::Input::ReleasePointer({100, 100});
        // A tiny step plays the release while keeping the clock well before the next press, the
        // closest being 0.15 s away.
        Step(0.01);
    }
}

TEST_F(UIPointerTest, EnterComponentFiresOneLongHoverPerHover) {
    auto* enter = Box(canvas, "Target", 50, 50, 100, 100)->AddComponent<UIPointerEnter>();
    enter->onLongEnter.AddListener(Note("long-enter"));
    enter->onPointerExit.AddListener(
        [this](engine::PointerEventData&) { fired.push_back("exit"); });
    Move({100, 100});
    StepSeconds(1.2);
    Move({10, 10});
    Move({100, 100});  // a new hover re-arms it
    StepSeconds(0.5);
    // Only the first hover's long enter is listed: the second has lasted just 0.5 s, and leaving
    // reset the earlier time.
    EXPECT_EQ(Fired(), (Fires{"long-enter", "exit"}));
    // Brings the second hover to 0.5 + 0.6 = 1.1 s, past the threshold.
    StepSeconds(0.6);
    EXPECT_EQ(Fired(), (Fires{"long-enter"}));
}

TEST_F(UIPointerTest, DragComponentListsEveryObjectUnderTheEventTopFirst) {
    Box(canvas, "Below", 0, 0, 200, 200);
    auto* drag = Box(canvas, "Top", 50, 50, 100, 100)->AddComponent<UIPointerDrag>();
    std::vector<std::string> hits;
    drag->onPointerClick.AddListener([&](engine::PointerEventData& e) {
        // "Below" has no pointer handler of its own and is still listed, since the list comes from
        // the raycast and not from who handles the event.
        for (auto* go : UIPointerDrag::GetPointerClickRaycastObjs(&e)) hits.push_back(go->Name());
    });
    Click({100, 100});
    EXPECT_EQ(hits, (std::vector<std::string>{"Top", "Below"}));
    EXPECT_TRUE(UIPointerDrag::GetPointerClickRaycastObjs(nullptr).empty());
}

TEST_F(UIPointerTest, LongPressComponentSkipsTheClickAfterALongPress) {
    auto* lp = Box(canvas, "Target", 50, 50, 100, 100)->AddComponent<UIPointerLongPress>();
    lp->onLongPress.AddListener(Note("long-press"));
    lp->onClick.AddListener(Note("click"));
    lp->onPointerUp.AddListener(Note("up"));
    Press({100, 100});
    StepSeconds(1.2);
    Release({100, 100});
    EXPECT_EQ(Fired(), (Fires{"long-press", "up"}));
    // A short click afterwards works normally, so the suppression belongs to one press and is
    // cleared for the next.
    Click({100, 100});
    EXPECT_EQ(Fired(), (Fires{"up", "click"}));
}

// The watcher reports the nearest object under the press that can handle it, looking past plain
// images. At {30, 30} the decoration is on top but has no handler, so the name is "Background".
TEST_F(UIPointerTest, ClickEmptyNamesTheObjectUnderEveryNewPress) {
    auto* background = Box(canvas, "Background", 0, 0, 200, 200);
    auto* watcher = background->AddComponent<UIPointerHandler>();
    watcher->CheckClickEmpty = true;
    Box(canvas, "OkButton", 120, 120, 60, 60)->AddComponent<engine::Button>();
    Box(canvas, "Decoration", 0, 0, 60, 60);  // an image with no handler, on top
    std::vector<std::string> names;
    watcher->ClickEmpty.AddListener([&] { names.push_back(watcher->clickName); });
    Click({150, 150});
    Click({30, 30});
    EXPECT_EQ(names, (std::vector<std::string>{"OkButton", "Background"}));

    // Over empty space (no handler anywhere under the pointer) the name is empty.
    background->GetComponent<engine::Image>()->SetRaycastTarget(false);
    // This point misses both the button, which starts at 120, and the decoration, which ends at
    // 60. The watcher still fires although its own image is no longer hit.
    Click({100, 100});
    EXPECT_EQ(names.back(), "");
}

TEST_F(UIPointerTest, EventListenerCallsThePlainCallbackBeforeTheEvent) {
    auto* target = Box(canvas, "Target", 50, 50, 100, 100);
    auto* listener = UIEventListener::Get(*target);
    // Get adds the listener on first use and returns the same one afterwards, so callbacks set
    // through different calls end up together.
    EXPECT_EQ(UIEventListener::Get(*target), listener);
    listener->clickEvent.AddListener(
        [&](engine::GameObject* go) { fired.push_back("event:" + go->Name()); });
    listener->onClick = [&](engine::GameObject* go) { fired.push_back("onClick:" + go->Name()); };
    listener->onPress = [&](engine::GameObject*, bool down) {
        fired.push_back(down ? "press" : "release");
    };
    Click({100, 100});
    EXPECT_EQ(Fired(), (Fires{"press", "release", "onClick:Target", "event:Target"}));
}

// The item lies inside the scroll content and receives the drag itself. Without the pass-on
// component the view would not move.
TEST_F(UIPointerTest, PassEventHandsDragsToTheEnclosingScrollView) {
    auto* view = Box(canvas, "View", 0, 0, 200, 200);
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    auto* content = Box(view, "Content", 0, 0, 200, 400);
    scroll->SetContent(&engine::EnsureRectTransform(*content));
    auto* item = Box(content, "Item", 50, 50, 100, 100);
    item->AddComponent<UIPassEventHandler>();
    const float before = engine::EnsureRectTransform(*content).AnchoredPosition().y;
    Press({100, 140});
    // The first 30 px move passes the drag threshold, and the second gives the view a further
    // distance to follow.
    Move({100, 110});
    Move({100, 80});
    Release({100, 80});
    // The pointer went down from y = 140 to 80, so the content's anchored y must have dropped with
    // it.
    EXPECT_LT(engine::EnsureRectTransform(*content).AnchoredPosition().y, before);
}

TEST_F(UIPointerTest, MouseDownHandlerCallsTheSharedListenerOnEveryNewPress) {
    // The watcher has no box on the canvas, so it counts presses anywhere on the screen, including
    // spots with nothing under them.
    Engine().CreateGameObject("Watcher")->AddComponent<MouseDownDHandler>();
    int presses = 0;
    // The listener is set on the class and not on the component, so it is shared by its instances.
    MouseDownDHandler::SetLuaListeners([&] { ++presses; });
    Press({10, 10});
    StepSeconds(0.5);  // holding is not a new press
    Release({10, 10});
    Click({190, 190});
    EXPECT_EQ(presses, 2);
}

}  // namespace
