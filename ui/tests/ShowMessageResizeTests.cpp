// The message box from the demo's template, answered with real pointer clicks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/ui/Input.h"
#include "ui/ShowMessageResize.h"
#include "ui/tests/PanelFixture.h"

using namespace dh;

namespace {

// Reads the demo's own prefab from the source tree, so the paths and labels checked below are
// those of the real template. A file that cannot be opened yields an empty string.
std::string DemoTemplate() {
    std::ifstream in(dh::test::SourceDir() / "demo/Game/Prefabs/Item/ShowMessageResize.prefab");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShowMessageResizeTest : public dh::test::PanelFixture {
  protected:
    // Show delivers the box through its callback, so the engine is pumped until the callback has
    // run. If it never does, the expectation fails and null is returned, which is why each test
    // asserts on the result before using it.
    ShowMessageResize* Open(const std::string& content) {
        Start({{UIPanelEnum::ShowMessageResize, DemoTemplate()}});
        engine::Device::SetScreenSize(1080, 1920);
        engine::Input::Reset();
        ShowMessageResize* shown = nullptr;
        ShowMessageResize::Show(content, UIPanelEnum::ShowMessageResize,
                                [&](ShowMessageResize* box) { shown = box; });
        EXPECT_TRUE(dh::test::PumpUntil(Engine(), [&] { return shown != nullptr; }));
        return shown;
    }
    // Clicks the centre of the part's image on screen, so the answer travels through the input
    // path instead of a direct handler call.
    void ClickOn(ShowMessageResize& box, const std::string& path) {
        auto* part = box.GetTransform().Find(path);
        // This leaves only the helper when it fails; the calling test carries on.
        ASSERT_NE(part, nullptr) << path;
        const auto r = part->GetGameObject().GetComponent<engine::Image>()->ScreenRect();
        // The click is only queued here. Frames are stepped until the queue is empty, so callers
        // can check the outcome right after the helper returns.
        engine::Input::ClickPointer((r.min + r.max) * 0.5f);
        while (engine::Input::HasPendingActions()) Step();
    }
    engine::Text* Label(ShowMessageResize& box, const std::string& path) {
        return box.GetTransform()
            .Find(path + "/Text")
            ->GetGameObject()
            .GetComponent<engine::Text>();
    }
};

TEST_F(ShowMessageResizeTest, ShowsItsContentWithTheDefaultLabels) {
    ShowMessageResize* box = Open("背包已满");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ContentText()->GetText(), "背包已满");
    EXPECT_EQ(box->ContentText()->Alignment(), engine::TextAnchor::UpperLeft);
    EXPECT_EQ(Label(*box, ShowMessageResize::kSurePath)->GetText(), "确 定");
    EXPECT_EQ(Label(*box, ShowMessageResize::kCancelPath)->GetText(), "取 消");
    // The requested width of 300 comes out as 400, while the height of 800 is taken as given.
    box->SetSize(300, 800);
    EXPECT_EQ(box->AnchorRect()->SizeDelta(), glm::vec2(400, 800));
}

TEST_F(ShowMessageResizeTest, ConfirmHidesTheBoxBeforeItsHandlerRunsOnce) {
    ShowMessageResize* box = Open("Buy?");
    ASSERT_NE(box, nullptr);
    int runs = 0;
    bool hiddenWhenRun = false;
    // The handler notes whether the box was already hidden and then opens it again. If hiding came
    // after the handler, it would close the box the handler had just reopened.
    box->SetSureHandle(
        [&] {
            ++runs;
            hiddenWhenRun = !box->isActive;
            UIPanelManager::Instance().Show(UIPanelEnum::ShowMessageResize);  // opens it again
        },
        true);
    ClickOn(*box, ShowMessageResize::kSurePath);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hiddenWhenRun);
    EXPECT_TRUE(box->isActive);  // shown again by the handler, with no handler left
    // The first click used the handler up, so this one only hides the box and the run count stays
    // at 1.
    ClickOn(*box, ShowMessageResize::kSurePath);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(box->isActive);
}

TEST_F(ShowMessageResizeTest, CancelAndCloseRunTheirHandlersAndHide) {
    ShowMessageResize* box = Open("Leave?");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> answers;
    box->SetCancelHandle([&] { answers.push_back("cancel"); }, true);
    ClickOn(*box, ShowMessageResize::kCancelPath);
    EXPECT_FALSE(box->isActive);
    // The hidden box is shown again as the same object, so the pointer from Open stays usable for
    // the second answer.
    UIPanelManager::Instance().Show(UIPanelEnum::ShowMessageResize);
    box->SetCloseHandle([&] { answers.push_back("close"); });
    // With no handler and false, the confirm button's object is switched off, leaving the other
    // ways out.
    box->SetSureHandle(nullptr, false);
    EXPECT_FALSE(
        box->GetTransform().Find(ShowMessageResize::kSurePath)->GetGameObject().ActiveSelf());
    ClickOn(*box, ShowMessageResize::kClosePath);
    EXPECT_FALSE(box->isActive);
    EXPECT_EQ(answers, (std::vector<std::string>{"cancel", "close"}));
}

}  // namespace
