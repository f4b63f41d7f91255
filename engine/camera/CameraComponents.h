#pragma once
// Makes the camera available to object templates: "Camera" with "backgroundColor" (four
// numbers, 0..1).
namespace dh::engine {

void RegisterCameraComponents();

}  // namespace dh::engine
