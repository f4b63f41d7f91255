#pragma once
// Makes the UI components available to object templates: "Canvas", "CanvasScaler",
// "GraphicRaycaster", "RectMask2D", "Image", "RawImage", "Text", "RichTextLabel" (a Text with
// a font material), "Button", "Toggle",
// "Slider", "Dropdown", "InputField", "ScrollRect" and "EventSystem".
namespace dh::engine {

void RegisterUiComponents();

}  // namespace dh::engine
