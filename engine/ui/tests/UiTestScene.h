#pragma once
// Small builders for UI tests: a screen-sized root canvas and rectangles placed in it by their
// lower-left corner and size (canvas units = screen pixels without a scaler).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"

namespace dh::test {

inline engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    auto* go = engine::Engine::Current().CreateGameObject(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return canvas;
}

// A child of `parent` anchored at the parent's lower-left corner.
inline engine::GameObject* MakeRect(engine::Transform& parent, const std::string& name, float x,
                                    float y, float w, float h) {
    auto* go = engine::Engine::Current().CreateGameObject(name);
    go->GetTransform().SetParent(&parent, false);
    auto& rect = engine::EnsureRectTransform(*go);
    rect.SetPivot({0, 0});
    rect.SetLayout({0, 0}, {0, 0}, {w, h}, {x, y});
    return go;
}

// Component-wise equality within float rounding.
inline ::testing::AssertionResult Near(glm::vec2 a, glm::vec2 b) {
    if (glm::all(glm::lessThan(glm::abs(a - b), glm::vec2(1e-3f))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

}  // namespace dh::test
