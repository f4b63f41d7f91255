#include "effects/CaptureComponents.h"

#include <string>

#include "effects/CaptureTextureToMeshCtrl.h"
#include "effects/CreateQR.h"
#include "effects/DownImage.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"

namespace dh {
namespace {

using nlohmann::json;

// The object a path field names; false with `error` set when it names none.
bool ReadObject(const json& fields, const char* key, const engine::ReferenceResolver& resolve,
                engine::GameObject*& out, std::string& error) {
    const json& value = fields[key];
    out = value.is_string() ? dynamic_cast<engine::GameObject*>(resolve(value.get<std::string>()))
                            : nullptr;
    if (!out) error = std::string(key) + " must name an object of the template";
    return out != nullptr;
}

bool ReadCapturePng(engine::Component& component, const json& fields,
                    const engine::ReferenceResolver& resolve, std::string& error) {
    auto& capture = static_cast<CapturePng&>(component);
    if (fields.contains("captureCamera")) {
        engine::GameObject* go = nullptr;
        if (!ReadObject(fields, "captureCamera", resolve, go, error)) return false;
        if (!go->GetComponent<engine::Camera>()) {
            error = "captureCamera must name an object with a Camera";
            return false;
        }
        capture.captureCamera = go->GetComponent<engine::Camera>();
    }
    if (fields.contains("captureRectTrans")) {
        engine::GameObject* go = nullptr;
        if (!ReadObject(fields, "captureRectTrans", resolve, go, error)) return false;
        capture.captureRectTrans = go;
    }
    return engine::fields::ReadBool(fields, "_isReverseY", capture._isReverseY, error);
}

bool ReadCaptureTextureToMesh(engine::Component& component, const json& fields,
                              const engine::ReferenceResolver& resolve, std::string& error) {
    if (!ReadCapturePng(component, fields, resolve, error)) return false;
    auto& capture = static_cast<CaptureTextureToMesh&>(component);
    if (fields.contains("EventParentName")) {
        if (!fields["EventParentName"].is_string()) {
            error = "EventParentName must be a string";
            return false;
        }
        capture.EventParentName = fields["EventParentName"].get<std::string>();
    }
    if (fields.contains("CaptureObjs")) {
        if (!fields["CaptureObjs"].is_array()) {
            error = "CaptureObjs must be a list of objects";
            return false;
        }
        capture.CaptureObjs.clear();
        for (const json& path : fields["CaptureObjs"]) {
            auto* go = path.is_string()
                           ? dynamic_cast<engine::GameObject*>(resolve(path.get<std::string>()))
                           : nullptr;
            if (!go) {
                error = "CaptureObjs must name objects of the template";
                return false;
            }
            capture.CaptureObjs.emplace_back(go);
        }
    }
    return true;
}

bool ReadCaptureTextureToMeshCtrl(engine::Component& component, const json& fields,
                                  const engine::ReferenceResolver& resolve, std::string& error) {
    if (!fields.contains("m_captureTextureToMesh")) return true;
    engine::GameObject* go = nullptr;
    if (!ReadObject(fields, "m_captureTextureToMesh", resolve, go, error)) return false;
    auto* capture = go->GetComponent<CaptureTextureToMesh>();
    if (!capture) {
        error = "m_captureTextureToMesh must name an object with a CaptureTextureToMesh";
        return false;
    }
    static_cast<CaptureTextureToMeshCtrl&>(component).m_captureTextureToMesh = capture;
    return true;
}

bool ReadCreateQR(engine::Component& component, const json& fields,
                  const engine::ReferenceResolver& resolve, std::string& error) {
    auto& qr = static_cast<CreateQR&>(component);
    if (fields.contains("m_EncodeText")) {
        if (!fields["m_EncodeText"].is_string()) {
            error = "m_EncodeText must be a string";
            return false;
        }
        qr.m_EncodeText = fields["m_EncodeText"].get<std::string>();
    }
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
    registry.Register<CapturePng>("CapturePng", ReadCapturePng);
    registry.Register<CaptureTextureToMesh>("CaptureTextureToMesh", ReadCaptureTextureToMesh);
    registry.Register<CaptureTextureToMeshCtrl>("CaptureTextureToMeshCtrl",
                                                ReadCaptureTextureToMeshCtrl);
}

}  // namespace dh
