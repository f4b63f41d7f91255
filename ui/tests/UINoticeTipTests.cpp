// The notice tip on a dialog built like the scripts' one, answered with real pointer clicks.
#include <gtest/gtest.h>

#include "engine/platform/Device.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "ui/UINoticeTip.h"

using namespace dh;
using dh::engine::LogLevel;

// Checks which buttons a notice tip shows, which callbacks an answer runs and what state it leaves
// behind. The constructor builds a canvas, an event system and the dialog tree on a 300 x 100
// screen, so a click at a known point reaches a button through the raycaster. The tip comes from
// Instance() and LastClickIndex is static, so neither belongs to the fixture. A test must
// therefore bind its freshly built dialog with SetUIGameObject before a Show call can display
// anything.
class UINoticeTipTest : public dh::test::EngineFixture {
  protected:
    UINoticeTipTest() {
        engine::Device::SetScreenSize(300, 100);
        engine::Input::Reset();
        auto* canvas = Engine().CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        Engine().CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
        dialog = Node(canvas, "NoticeTip", 0, 0, 300, 100);
        auto* bgParent = Node(Node(dialog, "BgRoot", 0, 0, 300, 100), "BgParent", 0, 0, 300, 100);
        Node(bgParent, "WinTitle", 0, 80, 300, 20)->AddComponent<engine::Text>();
        auto* content = Node(dialog, "ContentRoot", 0, 0, 300, 100);
        Node(content, "NoticeInfo", 0, 40, 300, 40)->AddComponent<engine::Text>();
        const char* names[] = {"ButtonOne", "ButtonTwo", "ButtonThree"};
        // Centres lie at x = 50, 150 and 250 with y = 20, which are the points the tests click.
        for (int i = 0; i < 3; ++i) {  // side by side, 100 px each
            auto* button =
                Node(Node(content, names[i], 100.0f * i, 0, 100, 40), "Button", 0, 0, 100, 40);
            button->AddComponent<engine::Image>();
            button->AddComponent<engine::Button>();
            // The label covers the whole button, so it must not be a raycast target or it would be
            // hit in place of the button's image.
            Node(button, "text", 0, 0, 100, 40)
                ->AddComponent<engine::Text>()
                ->SetRaycastTarget(false);
        }
        tip = UINoticeTip::Instance();
    }

    // The pivot and anchors sit at the parent's lower-left corner, so x and y are plain pixel
    // offsets from it and nested nodes add up to screen positions.
    engine::GameObject* Node(engine::GameObject* parent, const char* name, float x, float y,
                             float w, float h) {
        auto* go = Engine().CreateGameObject(name);
        go->GetTransform().SetParent(&parent->GetTransform(), false);
        auto& rect = engine::EnsureRectTransform(*go);
        rect.SetPivot({0, 0});
        rect.SetLayout({0, 0}, {0, 0}, {w, h}, {x, y});
        return go;
    }
    // The path is relative to the dialog and must exist, because the result of Find is
    // dereferenced unchecked.
    engine::Text* TextAt(const char* path) {
        return dialog->GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>();
    }
    // Reads the container's own active flag, so the answer does not depend on whether the dialog
    // itself is hidden.
    bool Shown(const char* container) {
        return dialog->GetTransform().Find(container)->GetGameObject().ActiveSelf();
    }
    // A click is queued as separate actions played over several frames. The loop drains them, and
    // the extra frame lets their effects settle before a test looks.
    void Click(glm::vec2 at) {
        engine::Input::ClickPointer(at);
        while (engine::Input::HasPendingActions()) Step();
        Step();
    }

    engine::GameObject* dialog = nullptr;
    UINoticeTip* tip = nullptr;
};

TEST_F(UINoticeTipTest, TwoButtonDialogAnsweredOnTheRightRunsItsCallbackThenTheCloseCallback) {
    tip->SetUIGameObject(dialog);
    std::vector<std::string> calls;
    tip->RegisterCloseCallback([&] { calls.push_back("close"); });
    tip->ShowTwoButtonTip(
        "标题", "Really?", "No", "Yes", [&] { calls.push_back("left"); },
        [&] { calls.push_back("right"); });
    EXPECT_TRUE(tip->IsShowing());
    // Showing a tip resets the index to -1, so a value left by an earlier answer cannot be taken
    // for this one's.
    EXPECT_EQ(UINoticeTip::LastClickIndex, -1);
    EXPECT_FALSE(tip->isDone());
    EXPECT_EQ(TextAt("BgRoot/BgParent/WinTitle")->GetText(), "标题");
    EXPECT_EQ(TextAt("ContentRoot/NoticeInfo")->GetText(), "Really?");
    EXPECT_EQ(TextAt("ContentRoot/ButtonThree/Button/text")->GetText(), "Yes");
    EXPECT_TRUE(Shown("ContentRoot/ButtonOne"));
    EXPECT_FALSE(Shown("ContentRoot/ButtonTwo"));
    EXPECT_TRUE(Shown("ContentRoot/ButtonThree"));
    Click({150, 20});  // where the hidden middle button would be: nothing
    EXPECT_TRUE(calls.empty());
    Click({250, 20});
    // The button's own callback comes first and the close callback second.
    EXPECT_EQ(calls, (std::vector<std::string>{"right", "close"}));
    EXPECT_EQ(UINoticeTip::LastClickIndex, 1);
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_FALSE(tip->IsShowing());
    EXPECT_TRUE(tip->isDone());
}

TEST_F(UINoticeTipTest, OneAndThreeButtonFormsUseTheirButtonsAndIndices) {
    tip->SetUIGameObject(dialog);
    int answered = 0;
    tip->ShowOneButtonTip("t", "c", "OK", [&] { ++answered; });
    EXPECT_TRUE(Shown("ContentRoot/ButtonTwo"));
    EXPECT_FALSE(Shown("ContentRoot/ButtonOne"));
    Click({150, 20});
    EXPECT_EQ(answered, 1);
    // The index counts the buttons of the form in use, not the containers: ButtonTwo gives 0 here
    // as the only button, but 1 in the three-button form below.
    EXPECT_EQ(UINoticeTip::LastClickIndex, 0);
    std::vector<int> pressed;
    tip->ShowThreeButtonTip(
        "t", "c", "A", "B", "C", [&] { pressed.push_back(0); }, [&] { pressed.push_back(1); },
        [&] { pressed.push_back(2); });
    EXPECT_EQ(TextAt("ContentRoot/ButtonTwo/Button/text")->GetText(), "B");
    Click({150, 20});
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    EXPECT_EQ(UINoticeTip::LastClickIndex, 1);
}

TEST_F(UINoticeTipTest, WaitForResponseEndsAtTheFirstCheckAfterThePress) {
    tip->SetUIGameObject(dialog);
    // A null button callback is allowed; the press still answers the tip and ends the wait.
    tip->ShowOneButtonTip("t", "c", "OK", nullptr);
    auto wait = tip->StartCoroutine(tip->WaitForResponse());
    StepFrames(5);
    EXPECT_TRUE(wait.IsRunning());
    engine::Input::ClickPointer({150, 20});
    Step();  // press
    Step();  // release: the click answers before the routines run
    EXPECT_FALSE(wait.IsRunning());
}

TEST_F(UINoticeTipTest, HideTipAndANewShowDoNotRunTheCloseCallback) {
    tip->SetUIGameObject(dialog);
    int closed = 0;
    tip->ShowOneButtonTip("t", "c", "OK", nullptr);
    tip->RegisterCloseCallback([&] { ++closed; });
    tip->HideTip();
    EXPECT_FALSE(dialog->ActiveSelf());
    // Hiding only takes the dialog off the screen. The tip still counts as showing because nobody
    // has answered it.
    EXPECT_TRUE(tip->IsShowing());
    tip->ShowTwoButtonTip("t", "c", "a", "b", nullptr, nullptr);  // replaces the waiting one
    EXPECT_EQ(closed, 0);
    Click({50, 20});
    // The callback registered before HideTip is still in force for the replacing tip, and runs
    // once when that one is answered.
    EXPECT_EQ(closed, 1);
    tip->RemoveCloseCallback();
    tip->RegisterCloseCallback(nullptr);  // ignored
    tip->ShowOneButtonTip("t", "c", "OK", nullptr);
    Click({150, 20});
    // Still 1: the earlier callback was removed and the null one put nothing in its place.
    EXPECT_EQ(closed, 1);
}

TEST_F(UINoticeTipTest, ShowingWithoutADialogLogsAndShowsNothing) {
    UINoticeTip::LastClickIndex = 0;  // as in a fresh process
    tip->ShowOneButtonTip("t", "c", "OK", nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "You should set UIGameObject first!"));
    EXPECT_FALSE(tip->IsShowing());
    // A refused show leaves both flags false, so isDone is not simply the opposite of IsShowing.
    EXPECT_FALSE(tip->isDone());
    tip->SetUIGameObject(dialog);  // binding resets the view: hidden, nothing waits
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_TRUE(tip->isDone());
    EXPECT_EQ(tip->progress(), 0);
    tip->Dispose();
    // The lookup below comes one frame after Dispose, when the dialog can no longer be found under
    // the canvas.
    Step();
    EXPECT_EQ(Engine().Find("Canvas/NoticeTip"), nullptr);
    EXPECT_EQ(tip->UIGameObject(), nullptr);
}
