// The UI classes as scripts see them: pointer components with script listeners under real
// pointer input, and the notice dialog answered while a script coroutine waits for it.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "lua/LuaEnv.h"
#include "lua/bind/Bindings.h"
#include "lua/tests/LuaTestSupport.h"
#include "ui/tests/PointerFixture.h"

namespace dh::test {
namespace {

// Tests UI components through scripts while C++ supplies the pointer input and the passing of
// time. The fixture sets up the script environment and places one box, Target, that covers 50 to
// 150 on both axes, so a press at (100, 100) hits its centre. Listeners record what they receive
// in Lua globals, and the tests read these between input steps. Some tests call the bound methods
// directly and need no pointer at all.
class LuaUiBindingTest : public PointerFixture {
  protected:
    LuaUiBindingTest() {
        lua::SetUpScriptEnvironment(env);
        Box(canvas, "Target", 50, 50, 100, 100);
    }
    // An unset global reads as 0, because lua_tonumber returns 0 for nil.
    lua_Number Global(const char* name) {
        lua_getglobal(env.L(), name);
        const lua_Number v = lua_tonumber(env.L(), -1);
        lua_pop(env.L(), 1);
        return v;
    }

    lua::LuaEnv env;
};

TEST_F(LuaUiBindingTest, ScriptLongPressListenerFiresOnceAfterTheThreshold) {
    // The threshold is compared within a small range, since 1.2 has no exact binary form and may
    // be rounded on its way through the component.
    ASSERT_TRUE(RunLua(env, R"(
        longPresses, clicks = 0, 0
        local lp = UIPointerLongPress.Get(GameObject.Find('Target'))
        lp.durationThreshold = 1.2
        lp.onLongPress:AddListener(function() longPresses = longPresses + 1 end)
        local id = lp.onClick:AddListener(function() clicks = clicks + 1 end)
        assert(lp.durationThreshold > 1.19 and lp.durationThreshold < 1.21)
    )"));
    Press({100, 100});
    // 1.0 s is still below the threshold of 1.2 s. The further 0.3 s brings the hold to 1.3 s, so
    // the long press has fired before the release.
    StepSeconds(1.0);
    EXPECT_EQ(Global("longPresses"), 0);
    StepSeconds(0.3);
    Release({100, 100});
    EXPECT_EQ(Global("longPresses"), 1);
    // The release that ends a long press must not count as a click too; the short click that
    // follows does.
    EXPECT_EQ(Global("clicks"), 0);
    Click({100, 100});
    EXPECT_EQ(Global("clicks"), 1);
}

TEST_F(LuaUiBindingTest, ScriptClickListenerReceivesTheEventRecord) {
    ASSERT_TRUE(RunLua(env, R"(
        local click = UIPointerClick.Get(GameObject.Find('Target'))
        click.onClick:AddListener(function(e) clickX, clickY = e.position.x, e.position.y end)
        -- scripts may call the handler themselves with a record of their own
        local downUp = UIPointerDownUp.Get(GameObject.Find('Target'))
        downUp.onPressDown:AddListener(function(e) downX = e.position.x end)
        downUp:OnPointerDown({position = {x = 7, y = 8}})
    )"));
    // Read before the real click, because a press on Target could also reach the press-down
    // listener and replace the 7 from the script's own record.
    EXPECT_EQ(Global("downX"), 7);
    Click({120, 80});
    EXPECT_EQ(Global("clickX"), 120);
    EXPECT_EQ(Global("clickY"), 80);
}

// luaListeners is set on the class, not on the Watcher object, and takes a plain function that can
// be read back. Both clicks land outside Target, so the handler reacts to a press anywhere instead
// of a hit on one object.
TEST_F(LuaUiBindingTest, MouseDownListenerIsCalledOnEveryNewPress) {
    ASSERT_TRUE(RunLua(env, R"(
        presses = 0
        MouseDownDHandler.Get(GameObject.New('Watcher'))
        MouseDownDHandler.luaListeners = function() presses = presses + 1 end
        assert(type(MouseDownDHandler.luaListeners) == 'function')
    )"));
    Click({10, 10});
    Click({190, 190});
    EXPECT_EQ(Global("presses"), 2);
}

// Follows one answer from click to coroutine: the coroutine opens the dialog and yields on
// WaitForResponse, the click runs the button's callback, and the coroutine then resumes and stores
// LastClickIndex.
TEST_F(LuaUiBindingTest, ScriptCoroutineWaitsForTheNoticeDialogsAnswer) {
    // A two-button dialog: ButtonOne on the left, ButtonThree on the right.
    auto* dialog = Box(canvas, "NoticeTip", 0, 0, 200, 200);
    // The nested boxes recreate the named hierarchy that is handed to SetUIGameObject below, so
    // the names and the nesting matter as much as the sizes.
    Box(Box(dialog, "BgRoot", 0, 0, 200, 200), "BgParent", 0, 0, 200, 200);
    auto* content = Box(dialog, "ContentRoot", 0, 0, 200, 200);
    const std::pair<const char*, float> buttons[] = {
        {"ButtonOne", 0}, {"ButtonTwo", 70}, {"ButtonThree", 140}};
    for (const auto& [name, x] : buttons) {
        auto* button = Box(Box(content, name, x, 0, 60, 40), "Button", 0, 0, 60, 40);
        button->AddComponent<engine::Button>();
        // The text covers the whole button. With raycasts off it doesn't take the press meant for
        // the button beneath it.
        Box(button, "text", 0, 0, 60, 40)->AddComponent<engine::Text>()->SetRaycastTarget(false);
    }
    // answered starts at -2, a value that differs from the expected index 1, so it stands for a
    // coroutine that is still waiting.
    ASSERT_TRUE(RunLua(env, R"(
        answered, pressed = -2, 0
        local tip = UINoticeTip.Instance
        tip:SetUIGameObject(GameObject.Find('NoticeTip'))
        Coroutine.Start(function()
          tip:ShowTwoButtonTip('Update', 'Download now?', 'Later', 'Yes',
                               nil, function() pressed = pressed + 1 end)
          assert(tip.IsShowing and not tip.isDone)
          coroutine.yield(tip:WaitForResponse())
          answered = UINoticeTip.LastClickIndex
        end)
    )"));
    // Half a second without input shows that the wait doesn't end by itself.
    StepSeconds(0.5);
    EXPECT_EQ(Global("answered"), -2);
    // ButtonThree spans 140 to 200 across and 0 to 40 in height, so this point lies inside it.
    Click({170, 20});
    // The coroutine is resumed by the frame loop, so frames must pass after the click before the
    // answer is visible in Lua.
    StepFrames(2);
    EXPECT_EQ(Global("pressed"), 1);
    EXPECT_EQ(Global("answered"), 1);
}

TEST_F(LuaUiBindingTest, ListCellTellsTheScriptWhichRowToShow) {
    // RefreshCellView calls the script's function at once with both indices, and no frame needs to
    // pass.
    ASSERT_TRUE(RunLua(env, R"(
        local cell = LuaListScrollerCellView.Get(GameObject.New('Row'))
        cell:SetRefreshCellViewDele(function(dataIndex, cellIndex) shownRow, shownCell = dataIndex, cellIndex end)
        cell:RefreshCellView()
    )"));
    EXPECT_EQ(Global("shownRow"), -1);  // not placed in a list yet
    EXPECT_EQ(Global("shownCell"), -1);
}

// Sizes cross the bridge as tables with x and y and read back in the same form. MinFontSize is not
// set here, so 10 is its default.
TEST_F(LuaUiBindingTest, ScriptsSetTheBubbleLimitsAsTables) {
    EXPECT_TRUE(RunLua(env, R"(
        local adapt = UITextMeshAdapt.Get(GameObject.New('Bubble'))
        adapt.MaxSize = {x = 320, y = 200}
        adapt.MaxLineCount = 3
        assert(adapt.MaxSize.x == 320 and adapt.MaxSize.y == 200)
        assert(adapt.MaxLineCount == 3 and adapt.MinFontSize == 10)
        adapt:CalculateTextSize()  -- no text inside: nothing happens
    )"));
}

// The two calls add to the same list: two strings, then one option given as a table, make 3.
TEST_F(LuaUiBindingTest, ScriptsAddRichTextOptionsToADropdown) {
    EXPECT_TRUE(RunLua(env, R"(
        local dropdown = Dropdown.Get(GameObject.New('Choice'))
        dropdown:AddOptionsWithString({'<color=#FF0000>Red</color>', 'Blue'})
        dropdown:AddOptionsWithOptionData({{text = 'Green'}})
        assert(dropdown.optionCount == 3)
    )"));
}

TEST_F(LuaUiBindingTest, ScriptsPressWhereAnObjectIsAndMapScreenPoints) {
    // ClickPointer only queues the click, which is why HasPendingActions is true straight
    // afterwards. The local position counts from the corner of Target at (50, 50), so (60, 70)
    // maps to (10, 20). The camera argument may be nil or left out, with the same result.
    ASSERT_TRUE(RunLua(env, R"(
        local target = GameObject.Find('Target')
        UIPointerClick.Get(target).onClick:AddListener(function() clicked = true end)
        local x, y = Input.ScreenPointOf(target)
        assert(x == 100 and y == 100, x .. ',' .. y)
        Input.ClickPointer(x, y)
        assert(Input.HasPendingActions())
        local withCamera = UIUtilExt.ScreenPosToLocalPos(target, nil, {x = 60, y = 70})
        local without = UIUtilExt.ScreenPosToLocalPos(target, {x = 60, y = 70})
        assert(withCamera.x == 10 and withCamera.y == 20 and without.x == 10 and without.y == 20)
        assert(UIUtilExt.RectangleContainsScreenPoint(target, {x = 60, y = 70}, nil))
    )"));
    // The queued click is carried out here; until then the clicked global is still nil.
    Play();
    lua_getglobal(env.L(), "clicked");
    EXPECT_TRUE(lua_toboolean(env.L(), -1));
    lua_pop(env.L(), 1);
}

TEST_F(LuaUiBindingTest, ScriptsSwitchTheLayersACameraDraws) {
    auto* camera = Engine().CreateGameObject("Cam")->AddComponent<engine::Camera>();
    // Starting from an empty mask means that the bits left at the end come from the script alone.
    camera->SetCullingMask(0);
    // Layer 3 is added and removed again. Layer 40 wraps around the 32 bits of the mask: 40 - 32 =
    // 8, which leaves 1 << 8. A nil object and an object without a camera are ignored, while a
    // layer that isn't a number raises an error.
    ASSERT_TRUE(RunLua(env, R"(
        local cam = GameObject.Find('Cam')
        UIUtilExt.AddCameraCullingMask(cam, 3)
        UIUtilExt.AddCameraCullingMask(cam, 40)
        UIUtilExt.ReduceCameraCullingMask(cam, 3)
        UIUtilExt.AddCameraCullingMask(nil, 1)
        UIUtilExt.ReduceCameraCullingMask(GameObject.New('NoCamera'), 8)
        assert(not pcall(UIUtilExt.AddCameraCullingMask, cam, 'three'))
    )"));
    EXPECT_EQ(camera->CullingMask(), 1u << 8);
}

}  // namespace
}  // namespace dh::test
