#pragma once
// A renderer of a mesh (a quad unless told otherwise); its main texture is the material's
// "_MainTex".
#include "engine/render/Renderer.h"

namespace dh::engine {

class MeshRenderer : public Renderer {};

}  // namespace dh::engine
