/*
 * Registers the camera with the component registry, together with the reader that fills it from
 * template fields.
 */
#include "engine/camera/CameraComponents.h"

#include <array>

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"

namespace dh::engine {
namespace {

bool ReadCamera(Component& component, const nlohmann::json& fields, const ReferenceResolver&,
                std::string& error) {
    auto& camera = static_cast<Camera&>(component);
    const glm::vec4 b = camera.BackgroundColor();
    // Starting from the current colour means a template that does not name the field leaves it
    // unchanged.
    std::array<float, 4> c{b.r, b.g, b.b, b.a};
    if (!fields::ReadFloats(fields, "backgroundColor", c, error)) {
        error = "backgroundColor must be four numbers";
        return false;
    }
    camera.SetBackgroundColor({c[0], c[1], c[2], c[3]});
    int mask = static_cast<int>(camera.CullingMask());  // stored as its 32 bits, -1 for all
    if (!fields::ReadInt(fields, "cullingMask", mask, error)) return false;
    // The cast keeps the bit pattern: -1 becomes 0xFFFFFFFF, and 36 (32 + 4) selects layers 5 and
    // 2.
    camera.SetCullingMask(static_cast<uint32_t>(mask));
    return true;
}

}  // namespace

void RegisterCameraComponents() {
    ComponentRegistry::Instance().Register<Camera>("Camera", ReadCamera);
}

}  // namespace dh::engine
