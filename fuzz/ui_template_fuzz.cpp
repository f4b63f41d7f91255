// Builds objects from arbitrary text as an object template of UI components (canvases,
// images, texts, selectables, layouts), then lays the canvases out and raycasts them. A
// template either builds or is refused with an error; nothing is left half-built.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dh::engine;
    static const bool registered = (RegisterUiComponents(), true);
    (void)registered;
    const auto tpl = nlohmann::json::parse(data, data + size, nullptr, false);
    if (tpl.is_discarded()) return 0;
    Engine engine;
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    if (!root && error.empty()) std::abort();  // a refusal always says why
    if (root) {
        EventSystem::RaycastAll({10, 10});
        engine.Destroy(root);
    }
    engine.Step(1.0 / 60.0);
    return 0;
}
