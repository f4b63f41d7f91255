#pragma once
// What the event system tells a handler about the pointer: where it is, what it hits, what
// it pressed and what it drags. Object references are weak handles (null once destroyed).
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace dh::engine {

class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    glm::vec2 screenPosition{0};
    int sortingOrder = 0;
    bool IsValid() const { return !gameObject.IsNull(); }
};

class PointerEventData {
  public:
    glm::vec2 position{0};
    glm::vec2 delta{0};
    glm::vec2 pressPosition{0};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;     // the object the pointer is over (its enter handler)
    Ref<GameObject> pointerPress;     // the object that took the press (or its click handler)
    Ref<GameObject> rawPointerPress;  // the object hit by the press, handler or not
    Ref<GameObject> pointerDrag;      // the object that receives drag events
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
    double clickTime = 0;  // real time of the last press

    // A handler may mark the event as used; the mark is cleared with Reset.
    void Use() { used_ = true; }
    bool Used() const { return used_; }
    void Reset() { used_ = false; }

  private:
    bool used_ = false;
};

}  // namespace dh::engine
