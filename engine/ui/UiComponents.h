#pragma once
// Makes the UI widgets available to object templates ("Image", "Text").
namespace dh::engine {

void RegisterUiComponents();

}  // namespace dh::engine
