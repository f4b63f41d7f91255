#pragma once
// Makes the UI components available to object templates: "Canvas", "CanvasScaler",
// "GraphicRaycaster", "RectMask2D", "Image", "RawImage", "Text", "RichTextLabel" (a Text with
// a font material), "Button", "Toggle" (with "group" naming an object with a "ToggleGroup"),
// "ToggleGroup", "Slider", "Dropdown", "InputField", "ScrollRect", "EventSystem" and
// "EventTrigger".
namespace dh::engine {

void RegisterUiComponents();

}  // namespace dh::engine
