// The panel manager on panels loaded from real bundles: loading, show modes, the shared
// mask, sorting orders and the signals.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiRenderer.h"
#include "ui/PanelSignals.h"
#include "ui/tests/PanelFixture.h"

using namespace dh;
using dh::engine::LogLevel;
using dh::test::PanelTemplate;

namespace {

// Drives the panel manager through Show, Hide and Clear and checks what each leaves in its queue,
// stack, mask and sorting orders. Each fixture test passes Start a map from panel ids to JSON
// templates, then shows panels and waits for them, since a first show loads over several frames.
// The form, show, penetrate and sorting types written by Fields decide which path the manager
// takes. Panels stay registered after Hide, so later steps of a test reuse the same UIBase. The
// ids below are only keys: the template stored under one sets the panel's object name and
// behaviour.
constexpr UIPanelEnum kMessage = UIPanelEnum::ShowMessageResize;
constexpr UIPanelEnum kBuy = UIPanelEnum::ShowMessagePvPBuy;
constexpr UIPanelEnum kCandy = UIPanelEnum::PurchaseCandyBuyPanel;

// Builds the JSON object for a panel's UIBase component. The arguments are pasted in unescaped, so
// they must be the exact enum spellings, including "UnTransparencey". The defaults give a
// fixed-order panel that does not close on a mask click.
std::string Fields(const std::string& form, const std::string& show,
                   const std::string& penetrate = "Transparency",
                   const std::string& sorting = "FixedType", bool clickClose = false) {
    return R"({"baseType": {"UI_FormType": ")" + form + R"(", "UI_ShowType": ")" + show +
           R"(", "UI_PenetrateType": ")" + penetrate + R"(", "UI_SortingOrderType": ")" + sorting +
           R"("}, "isClickClose": )" + (clickClose ? "true" : "false") + "}";
}

// Records the ids the two panel signals carry, for the life of the recorder.
class SignalLog {
  public:
    // The signals come from a shared factory and would outlive this object, so the destructor has
    // to take out the same two handlers that are added here.
    SignalLog() {
        SignalFactory::Create<PanelShowSignal>().AddListener(show_);
        SignalFactory::Create<PanelHideSignal>().AddListener(hide_);
    }
    ~SignalLog() {
        SignalFactory::Create<PanelShowSignal>().RemoveListener(show_);
        SignalFactory::Create<PanelHideSignal>().RemoveListener(hide_);
    }
    std::vector<std::string> events;

  private:
    // The handlers capture this, so a recorder must stay where it was constructed and not be
    // copied while it is listening.
    Handler<UIPanelEnum> show_{
        [this](UIPanelEnum id) { events.push_back(std::string("show ") + UIPanelEnumName(id)); }};
    Handler<UIPanelEnum> hide_{
        [this](UIPanelEnum id) { events.push_back(std::string("hide ") + UIPanelEnumName(id)); }};
};

// A panel whose root canvas has the authored order `order` (a nested canvas below it), with
// effects under it: a mesh, a particle system nested in it, an inactive mesh and a mesh "Off".
std::string PanelWithEffects(const std::string& name, const std::string& uiBaseFields, int order) {
    return R"({"name": ")" + name + R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
        "components": [{"type": "UIBase", "fields": )" +
           uiBaseFields +
           R"(}, {"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": )" +
           std::to_string(order) + R"(}}],
        "children": [
          {"name": "Inner", "rect": {}, "components": [{"type": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": )" +
           std::to_string(order - 5) + R"(}}]},
          {"name": "Fx", "components": [{"type": "MeshRenderer", "fields": {"sortingOrder": 3}}],
           "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem"}, {"type": "ParticleSystemRenderer"}]}]},
          {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer", "fields": {"sortingOrder": 7}}]},
          {"name": "Off", "components": [{"type": "MeshRenderer"}]}]})";
}

}  // namespace

class UIPanelManagerTest : public dh::test::PanelFixture {
  protected:
    UIPanelManager& Manager() { return UIPanelManager::Instance(); }
};

TEST(UIPanelPathTest, PathsFollowThePanelNames) {
    // The two message panels share the Item folder, while the candy panel has a folder of its own
    // name.
    EXPECT_EQ(UIPanelPath::Get(kMessage), "Prefabs/Item/ShowMessageResize");
    EXPECT_EQ(UIPanelPath::Get(kBuy), "Prefabs/Item/ShowMessagePvPBuy");
    EXPECT_EQ(UIPanelPath::Get(kCandy), "Prefabs/PurchaseCandyBuyPanel/PurchaseCandyBuyPanel");
}

TEST_F(UIPanelManagerTest, FirstShowLoadsOverFramesAndTheSecondIsImmediate) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Normal"))}});
    UIBase* shown = nullptr;
    Manager().Show(kMessage, [&](UIBase* ui) { shown = ui; });
    // Show returns before the bundle load is finished, so the callback cannot have run yet.
    EXPECT_EQ(shown, nullptr);
    ASSERT_TRUE(dh::test::PumpUntil(Engine(), [&] { return shown != nullptr; }));
    EXPECT_EQ(shown->PanelEnum(), kMessage);
    EXPECT_TRUE(shown->isActive);
    EXPECT_TRUE(shown->GetGameObject().ActiveSelf());
    EXPECT_EQ(shown->GetTransform().Parent()->GetGameObject().Name(), "NormalLayer");
    Manager().Hide(kMessage);
    UIBase* again = nullptr;
    Manager().Show(kMessage, [&](UIBase* ui) { again = ui; });
    // Hide kept the instance, so the callback has already run by the time Show returns, with no
    // frame pumped in between.
    EXPECT_EQ(again, shown);  // registered: shown at once, not reloaded
}

TEST_F(UIPanelManagerTest, MissingTemplateLogsAndCallsBackWithNothing) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Normal"))}});
    bool called = false;
    // A non-null start value that is never dereferenced. It lets the test tell a callback that
    // passed null from one that left the result untouched.
    UIBase* result = reinterpret_cast<UIBase*>(1);
    Manager().Show(kBuy, [&](UIBase* ui) {
        called = true;
        result = ui;
    });
    ASSERT_TRUE(dh::test::PumpUntil(Engine(), [&] { return called; }));
    EXPECT_EQ(result, nullptr);
    // The panel name in this message is fixed text, whichever panel was asked for. Only the asset
    // path at the end identifies the one that failed.
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "LoadAssetAsync PurchaseCandyBuyPanel err : "
                             "Assets/Game/Prefabs/Item/ShowMessagePvPBuy.prefab"));
    EXPECT_EQ(Manager().GetUI(kBuy), nullptr);
    Manager().Hide(kBuy);  // never loaded: ignored
}

// The show queue holds one entry per show, not one per panel, so two shows need two hides to empty
// it.
TEST_F(UIPanelManagerTest, NormalPanelShownTwiceIsListedTwiceAndEachHideRemovesOne) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Normal"))}});
    SignalLog signals;
    UIBase* ui = ShowAndWait(kMessage);
    ASSERT_TRUE(ui);
    Manager().Show(kMessage);
    EXPECT_EQ(Manager().ShowQueue(), (std::vector<UIBase*>{ui, ui}));
    Manager().Hide(kMessage);
    EXPECT_EQ(Manager().ShowQueue(), (std::vector<UIBase*>{ui}));
    // The object is already inactive after the first hide, although one entry is still queued.
    // Being listed does not mean being visible.
    EXPECT_FALSE(ui->GetGameObject().ActiveSelf());
    Manager().Hide(kMessage);
    EXPECT_TRUE(Manager().ShowQueue().empty());
    // The signals follow the calls: the second show and the second hide are announced too, even
    // though the panel's visibility did not change with them.
    EXPECT_EQ(signals.events,
              (std::vector<std::string>{"show ShowMessageResize", "show ShowMessageResize",
                                        "hide ShowMessageResize", "hide ShowMessageResize"}));
}

TEST_F(UIPanelManagerTest, HidingTheUpperPopUpPutsTheMaskBackUnderTheLowerOne) {
    // The lower panel covers the lower-left quarter; the mask beside it takes clicks elsewhere.
    Start({{kMessage, R"({"name": "Message", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 0.5]},
                         "components": [{"type": "Image"}, {"type": "UIBase", "fields": )" +
                          Fields("PopUp", "Normal", "HalfTransparency", "FixedType", true) + "}]}"},
           {kBuy, PanelTemplate("Buy", Fields("PopUp", "Normal", "UnTransparencey"))}});
    UIBase* lower = ShowAndWait(kMessage);
    UIBase* upper = ShowAndWait(kBuy);
    ASSERT_TRUE(lower && upper);
    engine::Transform* mask = Manager().GetMask();
    EXPECT_TRUE(Manager().IsExistMask());
    // The mask sits directly below the panel it serves among the siblings, so it covers the lower
    // panel but not the upper one.
    EXPECT_EQ(mask->GetSiblingIndex() + 1, upper->GetTransform().GetSiblingIndex());
    // The opacity follows the penetrate type of the panel the mask serves: 0.8 for UnTransparencey
    // here, 0.5 for HalfTransparency once the lower panel has it back.
    EXPECT_FLOAT_EQ(Manager().GetMaskImage()->Color().a, 0.8f);
    Manager().Hide(kBuy);
    EXPECT_TRUE(Manager().IsExistMask());
    EXPECT_EQ(mask->GetSiblingIndex() + 1, lower->GetTransform().GetSiblingIndex());
    EXPECT_FLOAT_EQ(Manager().GetMaskImage()->Color().a, 0.5f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Remove Mask"));
    // The panel's object name is appended to "Add Mask" without a space, hence "MaskMessage".
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Add MaskMessage"));
    // The lower panel closes on a click on the mask: a real press and release over it.
    auto click = [&](glm::vec2 at) {
        engine::Input::ClickPointer(at);
        dh::test::PumpUntil(Engine(), [&] { return !engine::Input::HasPendingActions(); });
        Step();
    };
    click({25, 50});  // on the panel: it stays
    EXPECT_TRUE(lower->isActive);
    click({80, 150});  // on the mask: it closes the topmost panel
    EXPECT_FALSE(lower->isActive);
    // No masked panel is left under the closed one, so the mask goes as well.
    EXPECT_FALSE(Manager().IsExistMask());
}

TEST_F(UIPanelManagerTest, UnTransparenceyMaskDimsWhatIsBelowAndPenetrateShowsNone) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Normal"))},
           {kBuy, R"({"name": "Buy", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 0.5]},
                     "components": [{"type": "UIBase", "fields": )" +
                      Fields("PopUp", "Normal", "UnTransparencey") + R"(}]})"}});
    ASSERT_TRUE(ShowAndWait(kMessage));  // white, over the whole screen
    ASSERT_TRUE(ShowAndWait(kBuy));      // no graphic of its own: only the mask dims
    engine::Texture2D frame = engine::UiRenderer::RenderScreen();
    // A black layer at 0.8 leaves a fifth of the white: 255 * 0.2 = 51, which is 0x33 in each
    // colour channel.
    EXPECT_EQ(frame.GetPixel(50, 100), 0x333333FFu);  // white under black at 0.8
    Manager().Hide(kBuy);
    auto* buy = Manager().GetUI(kBuy);
    // The type is changed on the live instance. The next Show reads it again, so the same panel
    // now comes up without a mask.
    buy->baseType.UI_PenetrateType = UIPenetrateType::Penetrate;
    Manager().Show(kBuy);
    EXPECT_FALSE(Manager().IsExistMask());
    frame = engine::UiRenderer::RenderScreen();
    EXPECT_EQ(frame.GetPixel(50, 100), 0xFFFFFFFFu);
}

// Open-order panels get their canvas orders assigned when shown, each starting above the highest
// one in use, instead of keeping authored values. Normal panels here end at 200 at most and
// pop-ups at 400.
TEST_F(UIPanelManagerTest, OpenOrderPanelsStackAboveEffectsAndStayInTheirRange) {
    Start(
        {{kMessage,
          PanelTemplate("Message", Fields("Normal", "Normal", "Transparency", "OpenOrder"), 1)},
         {kBuy, PanelTemplate("Buy", Fields("Normal", "Normal", "Transparency", "OpenOrder"), 150)},
         {kCandy,
          PanelTemplate("Candy", Fields("PopUp", "Normal", "Transparency", "OpenOrder"), 300)}});
    UIBase* first = ShowAndWait(kMessage);
    ASSERT_TRUE(first);
    // base 80 (40 above the effect floor of 40): root 81, then root 82 and the nested canvas 83
    EXPECT_EQ(first->GetGameObject().GetComponent<engine::Canvas>()->SortingOrder(), 82);
    EXPECT_EQ(first->GetTransform()
                  .GetChild(0)
                  ->GetGameObject()
                  .GetComponent<engine::Canvas>()
                  ->SortingOrder(),
              83);
    EXPECT_EQ(first->CurrentPanelMaxSortingOrder(), 83);
    // The manager's maximum for this form and sorting type matches the highest order the panel
    // just received.
    EXPECT_EQ(Manager().GetUITypeMaxSortingOrder(UIFormType::Normal, UISortingOrderType::OpenOrder),
              83);
    UIBase* second = ShowAndWait(kBuy);
    // The first panel's maximum of 83 is the base here, so the root becomes 84 and then 85, the
    // same double step as 81 and 82 above.
    EXPECT_EQ(second->GetGameObject().GetComponent<engine::Canvas>()->SortingOrder(), 85);
    EXPECT_EQ(second->CurrentPanelMaxSortingOrder(), 200);
    // Measuring the canvases under the transform gives the same figure as the one recorded on the
    // panel.
    EXPECT_EQ(Manager().GetTransMaxSortingOrder(&second->GetTransform()), 200);
    UIBase* popUp = ShowAndWait(kCandy);
    EXPECT_EQ(popUp->CurrentPanelMaxSortingOrder(), 400);
    Manager().Hide(kBuy);
    // Hiding resets the recorded maximum to 0, so a hidden panel does not push later ones higher.
    EXPECT_EQ(second->CurrentPanelMaxSortingOrder(), 0);
}

// One panel sits in the show queue and one on the reverse stack, so the exclusive panel has to
// freeze and later restore both kinds.
TEST_F(UIPanelManagerTest, HideOtherFreezesTheOthersAndHidingItReShowsThem) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Normal"))},
           {kCandy, PanelTemplate("Candy", Fields("Normal", "Reverse"))},
           {kBuy, PanelTemplate("Buy", Fields("Normal", "HideOther"))}});
    UIBase* normal = ShowAndWait(kMessage);
    UIBase* stacked = ShowAndWait(kCandy);
    UIBase* exclusive = ShowAndWait(kBuy);
    EXPECT_FALSE(normal->isActive);
    EXPECT_FALSE(stacked->isActive);
    // Freezing clears isActive but leaves the game object on, so the two flags have to be checked
    // separately.
    EXPECT_TRUE(normal->GetGameObject().ActiveSelf());  // frozen, still visible
    EXPECT_EQ(Manager().GetTop(), exclusive);
    Manager().Hide(kBuy);
    EXPECT_TRUE(normal->isActive);
    EXPECT_TRUE(stacked->isActive);
    EXPECT_FALSE(exclusive->GetGameObject().ActiveSelf());
}

// Reverse panels form a stack: a push freezes the one below, and a hide pops the top and wakes the
// next.
TEST_F(UIPanelManagerTest, ReverseHidePopsTheTopAndReShowsTheOneBelow) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Reverse"))},
           {kBuy, PanelTemplate("Buy", Fields("Normal", "Reverse"))},
           {kCandy, PanelTemplate("Candy", Fields("Normal", "Reverse"))}});
    UIBase* a = ShowAndWait(kMessage);
    UIBase* b = ShowAndWait(kBuy);
    UIBase* c = ShowAndWait(kCandy);
    EXPECT_FALSE(b->isActive);  // frozen by the panel pushed above it
    EXPECT_EQ(Manager().ReverseStack(), (std::vector<UIBase*>{a, b, c}));
    Manager().Hide(kMessage);  // the top goes, whatever id was named
    EXPECT_EQ(Manager().ReverseStack(), (std::vector<UIBase*>{a, b}));
    EXPECT_FALSE(c->GetGameObject().ActiveSelf());
    EXPECT_TRUE(b->isActive);
    Manager().Hide(kBuy);
    // The first of these two calls pops b. The second names the same id but pops a, the only panel
    // left.
    Manager().Hide(kBuy);
    EXPECT_TRUE(Manager().ReverseStack().empty());
    EXPECT_FALSE(a->GetGameObject().ActiveSelf());
}

// Unlike Hide, Clear drops the registration, so GetUI finds nothing and a later Show has to load
// the panel again.
TEST_F(UIPanelManagerTest, ClearForgetsAPanelAndClearAllEmptiesEverything) {
    Start({{kMessage, PanelTemplate("Message", Fields("PopUp", "Normal", "HalfTransparency"))},
           {kBuy, PanelTemplate("Buy", Fields("Normal", "Normal"))}});
    UIBase* message = ShowAndWait(kMessage);
    ASSERT_TRUE(ShowAndWait(kBuy));
    Manager().Clear(message);
    EXPECT_EQ(Manager().GetUI(kMessage), nullptr);
    // The mask served the cleared pop-up and must not stay behind to block the panel still
    // showing.
    EXPECT_FALSE(Manager().IsExistMask());
    EXPECT_EQ(Manager().ShowQueue().size(), 1u);
    Step();
    EXPECT_EQ(Engine().Find("UIRoot/ClassicLayer/Message"), nullptr);
    Manager().ClearAll();
    EXPECT_EQ(Manager().GetUI(kBuy), nullptr);
    EXPECT_EQ(Manager().GetTop(), nullptr);
    EXPECT_TRUE(Manager().ShowQueue().empty());
    // Waiting is needed again because ClearAll dropped the instance that would have made this show
    // immediate.
    EXPECT_TRUE(ShowAndWait(kBuy));  // loads again
}

// Item templates are handed out as pointers to parsed JSON and not as panels. The pointers are
// read after the routines have ended, so the cached data must outlive them.
TEST_F(UIPanelManagerTest, ItemTemplatesLoadOnceAndMissingOnesCallBackWithNothing) {
    Start({{kMessage, PanelTemplate("Message", Fields("Normal", "Normal"))}});
    std::vector<const nlohmann::json*> got;
    auto collect = [&](const nlohmann::json* tpl) { got.push_back(tpl); };
    ASSERT_TRUE(
        RunRoutine(Manager().loadUIItemTemplate("Prefabs/Item/ShowMessageResize", collect)));
    ASSERT_TRUE(
        RunRoutine(Manager().loadUIItemTemplate("Prefabs/Item/ShowMessageResize", collect)));
    // A missing template still completes the routine and calls back, so a waiting caller is not
    // left hanging.
    ASSERT_TRUE(RunRoutine(Manager().loadUIItemTemplate("Prefabs/Item/Nothing", collect)));
    ASSERT_EQ(got.size(), 3u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ((*got[0])["name"], "Message");
    EXPECT_EQ(got[1], got[0]);  // the cached one
    EXPECT_EQ(got[2], nullptr);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "LoadAssetAsync PurchaseCandyBuyPanel err : Assets/Game/Prefabs/Item/Nothing.prefab"));
}

TEST_F(UIPanelManagerTest, EffectsSortJustAboveTheShownFixedNormalPanels) {
    // Comes before Start because the templates name mesh and particle components that have to be
    // known when the panels are built.
    engine::RegisterRenderComponents();
    Start({{kMessage, PanelWithEffects("Message", Fields("Normal", "Normal"), 60)},
           {kCandy, PanelWithEffects("Candy", Fields("PopUp", "Normal"), 300)},
           {kBuy, PanelTemplate("Buy", Fields("Normal", "Normal", "Transparency", "OpenOrder"))}});
    Manager().EffectOrderCtrl(nullptr);  // ignored
    // A renderer outside the panel tree, used to see which base order effects get when no fixed
    // Normal panel is showing.
    auto* sceneFx = Engine().CreateGameObject("SceneFx")->AddComponent<engine::MeshRenderer>();
    Manager().EffectOrderCtrl(&sceneFx->GetGameObject());
    EXPECT_EQ(sceneFx->SortingOrder(), 40);  // no fixed panel shown: the effect floor

    UIBase* message = ShowAndWait(kMessage);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->CurrentPanelMaxSortingOrder(), 60);  // its authored orders, kept
    auto order = [&](const char* path) {
        return message->GetTransform()
            .Find(path)
            ->GetGameObject()
            .GetComponent<engine::Renderer>()
            ->SortingOrder();
    };
    // The renderer component is switched off here while its object stays active, which is a
    // different case from "Hidden", where the object is inactive.
    message->GetTransform()
        .Find("Off")
        ->GetGameObject()
        .GetComponent<engine::Renderer>()
        ->SetEnabled(false);
    Manager().EffectOrderCtrl(&message->GetGameObject());
    // Numbering starts one above the highest shown fixed Normal panel: 60 + 1 = 61, then 62 for
    // the next active renderer.
    EXPECT_EQ(order("Fx"), 61);
    EXPECT_EQ(order("Fx/Sparks"), 62);  // the particle system's renderer, next in hierarchy order
    EXPECT_EQ(order("Hidden"), 7);      // inactive and disabled renderers keep their orders
    EXPECT_EQ(order("Off"), 0);

    ASSERT_TRUE(ShowAndWait(kCandy));  // a fixed pop-up does not lift the effects
    Manager().EffectOrderCtrl(&message->GetGameObject());
    // Still 61 after a second pass: the numbers are worked out afresh from the panel's order and
    // do not build on the previous result.
    EXPECT_EQ(order("Fx"), 61);
    // An open-order panel shown now goes above the fixed panel and its band of effects.
    UIBase* buy = ShowAndWait(kBuy);
    // The band of 40 above the fixed panel's 60 makes the base 100, so the root goes to 101 and
    // then 102.
    EXPECT_EQ(buy->GetGameObject().GetComponent<engine::Canvas>()->SortingOrder(), 102);

    Manager().Hide(kMessage);
    Manager().EffectOrderCtrl(&sceneFx->GetGameObject());
    // With the only fixed Normal panel hidden, the base falls back to the floor. The open-order
    // panel still showing does not raise it.
    EXPECT_EQ(sceneFx->SortingOrder(), 40);
}
