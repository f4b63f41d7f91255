/*
 * Tests for three components that set the sorting order of renderers and canvases. Each test
 * builds a small object tree, lets the component act and reads the resulting orders back from the
 * engine components. PvPUIEffectOrder acts when its methods are called, MeshRendererSortingLayer
 * when its object becomes active, and ParticleOverrideCanvas during the frames stepped around a
 * change of parent. Fields and enabled states are therefore set before the call, activation or
 * step that uses them.
 */
#include <gtest/gtest.h>

#include "effects/MeshRendererSortingLayer.h"
#include "effects/ParticleOverrideCanvas.h"
#include "effects/PvPUIEffectOrder.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::GameObject;
using SortingOrderTest = test::EngineFixture;

GameObject* Child(GameObject* parent, const char* name) {
    auto* go = GameObject::Create(name);
    go->GetTransform().SetParent(&parent->GetTransform(), false);
    return go;
}

TEST_F(SortingOrderTest, EffectOrdersAreRebasedOnTheView) {
    auto* fx = GameObject::Create("Fx");
    auto* high = Child(fx, "High")->AddComponent<engine::MeshRenderer>();
    auto* low = Child(fx, "Low")->AddComponent<engine::MeshRenderer>();
    auto* hidden = Child(fx, "Hidden");
    hidden->SetActive(false);
    // This group sits on an inactive object, so the 1997 expected from SetMinOrder shows that
    // inactive children are reached too.
    auto* negative = hidden->AddComponent<engine::SortingGroup>();
    auto* canvas = Child(fx, "Canvas")->AddComponent<engine::Canvas>();
    struct Case {
        const char* op;
        int high, low, negative, canvas;
    };
    // SetOrder(2000) moves 1005 to 2005 and 1042 to 2042 but leaves 300 and -13 alone. The
    // SetMinOrder results equal 2000 plus the remainder of the old order divided by ten, with its
    // sign kept: 1042 gives 2002 and -13 gives 1997.
    for (const Case& c :
         {Case{"SetOrder", 2005, 300, -13, 2042}, Case{"SetMinOrder", 2005, 2000, 1997, 2002}}) {
        // The previous round overwrote the orders, so each round starts again from the same four
        // values.
        high->SetSortingOrder(1005);
        low->SetSortingOrder(300);
        negative->SetSortingOrder(-13);
        canvas->SetSortingOrder(1042);
        auto* order = fx->AddComponent<PvPUIEffectOrder>();
        if (std::string(c.op) == "SetOrder")
            order->SetOrder(2000);
        else
            order->SetMinOrder(2000);
        EXPECT_EQ(high->SortingOrder(), c.high) << c.op;
        EXPECT_EQ(low->SortingOrder(), c.low) << c.op;
        EXPECT_EQ(negative->SortingOrder(), c.negative) << c.op;
        EXPECT_EQ(canvas->SortingOrder(), c.canvas) << c.op;
        GameObject::Destroy(order);
        Step();
    }
}

TEST_F(SortingOrderTest, MeshRendererTakesItsLayerAndOrderWhenEnabled) {
    auto* go = GameObject::Create("Mesh");
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    auto* layer = go->AddComponent<MeshRendererSortingLayer>();
    layer->sortingLayerName = "Effect";
    layer->sortingOrder = 7;
    go->SetActive(true);
    EXPECT_EQ(renderer->SortingLayerName(), "Effect");
    EXPECT_EQ(renderer->SortingOrder(), 7);
}

TEST_F(SortingOrderTest, ParticlesTakeTheSortingOfTheCanvasTheyAreMovedUnder) {
    auto* panel = GameObject::Create("Panel");
    auto* canvas = panel->AddComponent<engine::Canvas>();
    canvas->SetSortingLayerName("UI");
    canvas->SetSortingOrder(40);
    auto* slot = Child(panel, "Slot");
    for (bool containDisable : {false, true}) {
        auto* fx = GameObject::Create("Fx");
        auto* on = Child(fx, "On")->AddComponent<engine::ParticleSystemRenderer>();
        auto* off = Child(fx, "Off")->AddComponent<engine::ParticleSystemRenderer>();
        off->SetEnabled(false);
        fx->AddComponent<ParticleOverrideCanvas>()->isContainDisable = containDisable;
        Step();
        EXPECT_EQ(on->SortingOrder(), 0);
        // The canvas is on the panel, two levels above fx, so it has to be found through the slot
        // between them.
        fx->GetTransform().SetParent(&slot->GetTransform());
        Step();
        EXPECT_EQ(on->SortingLayerName(), "UI");
        EXPECT_EQ(on->SortingOrder(), 40);
        // A disabled renderer keeps order 0 unless isContainDisable is set.
        EXPECT_EQ(off->SortingOrder(), containDisable ? 40 : 0);
    }
}

}  // namespace
}  // namespace dh
