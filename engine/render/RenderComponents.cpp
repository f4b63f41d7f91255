/*
 * Connects JSON templates to the render components by registering a reader for each component
 * name. A reader receives the component and its fields, returns true when they are acceptable, and
 * otherwise returns false with a message in `error`. Absent sorting fields, material and bursts
 * leave the component's present values alone. Both renderer types share one reader, and the
 * sorting fields go through one template.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"
#include "engine/render/MaterialJson.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SortingGroup.h"

namespace dh::engine {
namespace {

using nlohmann::json;
using namespace fields;

bool ReadLayerName(const json& f, std::string& out, std::string& error) {
    if (!f.contains("sortingLayerName")) return true;
    if (!f["sortingLayerName"].is_string()) {
        error = "sortingLayerName must be a string";
        return false;
    }
    out = f["sortingLayerName"].get<std::string>();
    return true;
}

// A template because Renderer and SortingGroup share accessor names but no sorting base class.
// Both fields are read into locals first, so a bad order does not leave a new layer behind.
template <class T>
bool ReadSorting(T& target, const json& f, std::string& error) {
    std::string layer = target.SortingLayerName();
    int order = target.SortingOrder();
    if (!ReadLayerName(f, layer, error) || !ReadInt(f, "sortingOrder", order, error)) return false;
    target.SetSortingLayerName(layer);
    target.SetSortingOrder(order);
    return true;
}

bool ReadRenderer(Component& c, const json& f, const ReferenceResolver&, std::string& error) {
    // The cast relies on registration: this reader is paired only with types derived from
    // Renderer.
    auto& renderer = static_cast<Renderer&>(c);
    if (f.contains("material")) {
        auto material = ReadMaterial(f["material"]);
        if (!material) {
            error = material.Error();
            return false;
        }
        renderer.SetSharedMaterial(material.Value());
    }
    return ReadSorting(renderer, f, error);
}

bool ReadSortingGroup(Component& c, const json& f, const ReferenceResolver&, std::string& error) {
    return ReadSorting(static_cast<SortingGroup&>(c), f, error);
}

// Entries collect in a local list that replaces `out` only when all are valid. An empty list is
// valid and clears the bursts.
bool ReadBursts(const json& f, std::vector<ParticleBurst>& out, std::string& error) {
    if (!f.contains("bursts")) return true;
    std::vector<ParticleBurst> bursts;
    bool ok = f["bursts"].is_array();
    for (size_t i = 0; ok && i < f["bursts"].size(); ++i) {
        const json& b = f["bursts"][i];
        // The order matters: shape and types are tested before get, which throws on a wrong type,
        // and the count is range-checked as 64 bits before it is narrowed to int. So [0.5, 20] is
        // accepted, while [0.5, 2.5] and [-1, 20] are not.
        ok = b.is_array() && b.size() == 2 && b[0].is_number() && b[1].is_number_integer() &&
             b[0].get<double>() >= 0 && b[0].get<double>() <= 86400 && b[1].get<int64_t>() >= 0 &&
             b[1].get<int64_t>() <= 1000000;
        if (ok) bursts.push_back({b[0].get<float>(), b[1].get<int>()});
    }
    if (!ok) {
        error = "bursts must be a list of [time, count]";
        return false;
    }
    out = std::move(bursts);
    return true;
}

bool ReadParticleSystem(Component& c, const json& f, const ReferenceResolver&, std::string& error) {
    auto& ps = static_cast<ParticleSystem&>(c);
    // The chain stops at the first reader that fails, so `error` describes that field and later
    // ones are not read.
    return ReadNumber(f, "duration", ps.Duration, error) && ReadBool(f, "loop", ps.Loop, error) &&
           ReadBool(f, "playOnAwake", ps.PlayOnAwake, error) &&
           ReadNumber(f, "startLifetime", ps.StartLifetime, error) &&
           ReadInt(f, "maxParticles", ps.MaxParticles, error) &&
           ReadNumber(f, "rateOverTime", ps.RateOverTime, error) && ReadBursts(f, ps.Bursts, error);
}

}  // namespace

void RegisterRenderComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<MeshRenderer>("MeshRenderer", ReadRenderer);
    registry.Register<ParticleSystemRenderer>("ParticleSystemRenderer", ReadRenderer);
    registry.Register<SortingGroup>("SortingGroup", ReadSortingGroup);
    registry.Register<ParticleSystem>("ParticleSystem", ReadParticleSystem);
}

}  // namespace dh::engine
