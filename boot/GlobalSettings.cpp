/*
 * Loads one template from a configured list asynchronously and places the resulting object in the
 * world. ReadFields fills the list from the component's template, and Click picks an entry by
 * elapsed time, so calls within the same second pick the same one.
 */
#include "boot/GlobalSettings.h"

#include "core/LogUtility.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/Engine.h"

namespace dh {

void GlobalSettings::Click() {
    // Also keeps the modulo below from dividing by zero. With three addresses, a call at 7.9
    // seconds truncates to 7, and 7 mod 3 picks index 1.
    if (list.empty()) return;
    const auto seconds =
        static_cast<int64_t>(engine::Engine::Current().GetTime().realtimeSinceStartup);
    const std::string& address =
        list[static_cast<size_t>(seconds % static_cast<int64_t>(list.size()))];
    auto op = engine::ContentSystem::Instance().LoadAssetAsync(address, "GameObject");
    op->OnCompleted([op](engine::AsyncOperation&) {
        auto tpl = std::dynamic_pointer_cast<engine::JsonAsset>(op->Result());
        if (op->Status() != engine::OperationStatus::Succeeded || !tpl) return;
        std::string error;
        engine::GameObject* go = engine::ObjectTemplate::Instantiate(tpl->Data(), nullptr, error);
        if (!go) {
            LogUtility::LogError("Instantiate " + tpl->Name() + " failed: " + error);
            return;
        }
        go->GetTransform().SetPosition({70.0f, 60.0f, 40.0f});
        go->GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        LogUtility::LogWarning("Instantiate from addresabe complete");
    });
}

bool GlobalSettings::ReadFields(engine::Component& component, const nlohmann::json& fields,
                                const engine::ReferenceResolver&, std::string& error) {
    auto& settings = static_cast<GlobalSettings&>(component);
    if (!fields.contains("list")) return true;
    if (!fields["list"].is_array()) {
        error = "list must be an array of addresses";
        return false;
    }
    for (const auto& a : fields["list"]) {
        if (!a.is_string()) {
            error = "list must be an array of addresses";
            return false;
        }
        // Entries are appended as they are checked, so those before a bad one are already in the
        // list when the read fails.
        settings.list.push_back(a.get<std::string>());
    }
    return true;
}

}  // namespace dh
