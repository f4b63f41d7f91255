#pragma once
// Makes the camera available to object templates: "Camera" with "backgroundColor" (four
// numbers, 0..1) and "cullingMask" (an integer of the layer bits, -1 for every layer).
namespace dh::engine {

void RegisterCameraComponents();

}  // namespace dh::engine
