#pragma once
// The local scale of one object on the phone and on the desktop build.
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"

namespace dh {

struct TransformPcScale {
    engine::Ref<engine::GameObject> transform;
    glm::vec3 phoneScale{1};
    glm::vec3 pcScale{1};
};

}  // namespace dh
