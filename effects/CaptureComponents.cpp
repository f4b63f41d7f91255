/*
 * Registers two components under the names templates use for them. CreateQR comes with a reader
 * that copies its JSON fields into the new component and reports a bad field through `error` and a
 * false result; DownImage is registered without one.
 */
#include "effects/CaptureComponents.h"

#include <string>

#include "effects/CreateQR.h"
#include "effects/DownImage.h"
#include "engine/core/ComponentRegistry.h"

namespace dh {
namespace {

using nlohmann::json;

bool ReadCreateQR(engine::Component& component, const json& fields,
                  const engine::ReferenceResolver& resolve, std::string& error) {
    // The cast is unchecked and relies on this reader being registered for CreateQR alone.
    auto& qr = static_cast<CreateQR&>(component);
    if (fields.contains("m_EncodeText")) {
        if (!fields["m_EncodeText"].is_string()) {
            error = "m_EncodeText must be a string";
            return false;
        }
        qr.m_EncodeText = fields["m_EncodeText"].get<std::string>();
    }
    // A missing field is left as it was, but a JSON null counts as present and is refused. A value
    // that isn't a string, a path that doesn't lead to a GameObject and an object without a
    // RawImage all end in the same error.
    if (fields.contains("m_QRCode")) {
        auto* go =
            fields["m_QRCode"].is_string()
                ? dynamic_cast<engine::GameObject*>(resolve(fields["m_QRCode"].get<std::string>()))
                : nullptr;
        engine::RawImage* raw = go ? go->GetComponent<engine::RawImage>() : nullptr;
        if (!raw) {
            error = "m_QRCode must name an object of the template with a RawImage";
            return false;
        }
        qr.m_QRCode = raw;
    }
    return true;
}

}  // namespace

void RegisterCaptureComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<CreateQR>("CreateQR", ReadCreateQR);
    registry.Register<DownImage>("DownImage");
}

}  // namespace dh
