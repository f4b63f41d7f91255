#pragma once
// Turns the pointer (Input) into UI events, once per frame at the frame start: raycasts the
// pointer position against the graphics of canvases that carry a GraphicRaycaster, top-most
// first, and delivers enter/exit as the object under the pointer changes, down on press, up
// and click (when released over the object that took the press) on release, and
// begin-drag/drag/end-drag once the pointer has moved `DragThreshold` pixels from the press.
// A press also selects the nearest selectable handler under the pointer. Only the current
// event system (the first enabled one) delivers.
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

namespace dh::engine {

class EventSystem : public Component {
  public:
    // The enabled event system of the current engine, or null.
    static EventSystem* Current();

    int PixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int pixels) { dragThreshold_ = pixels; }

    // Every raycast target under `screen`, top-most first.
    static std::vector<RaycastResult> RaycastAll(glm::vec2 screen);
    // Whether the pointer is over a UI object that a raycast hits.
    bool IsPointerOverGameObject() const { return data_.pointerEnter.Get() != nullptr; }

    GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    // Sends deselect to the old and select to the new object.
    void SetSelectedGameObject(GameObject* go);
    const PointerEventData& PointerData() const { return data_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Process();
    void ProcessMove(GameObject* over);
    void ProcessPress(GameObject* over);
    void ProcessDrag();
    void ProcessRelease(GameObject* over);

    int dragThreshold_ = 10;
    int hook_ = 0;
    PointerEventData data_;
    Ref<GameObject> selected_;
};

}  // namespace dh::engine
