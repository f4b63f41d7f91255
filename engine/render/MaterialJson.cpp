/*
 * Turns a JSON object into a new material, stopping with a message at malformed input. The shader
 * comes first because it supplies the starting name and default values, which the explicit name
 * and the value groups then override. Values are written into the material as they are read, but a
 * failure returns only the error, so callers don't receive a half-filled material.
 */
#include "engine/render/MaterialJson.h"

#include <cmath>

namespace dh::engine {
namespace {

using nlohmann::json;

// On failure `out` may already hold the leading components, so callers use it only when this
// returns true.
bool ReadVec4(const json& v, glm::vec4& out) {
    if (!v.is_array() || v.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        // The limit is checked as a double, before narrowing to float. The type test must come
        // first, since get throws on a non-number.
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
            std::fabs(v[i].get<double>()) > 1e9)
            return false;
        out[static_cast<int>(i)] = v[i].get<float>();
    }
    return true;
}

// An absent group counts as success and sets nothing. Numbers travel in v.x, so one setter
// signature serves both kinds: 0.5 arrives as (0.5, 0, 0, 0).
template <class Set>
Result<void> ReadGroup(const json& j, const char* key, bool vectors, Set&& set) {
    if (!j.contains(key)) return {};
    if (!j[key].is_object()) return Failure{std::string("material ") + key + " must be an object"};
    for (auto it = j[key].begin(); it != j[key].end(); ++it) {
        const std::string& name = it.key();
        const json& value = it.value();
        glm::vec4 v(0);
        const bool ok = vectors ? ReadVec4(value, v)
                                : value.is_number() && std::isfinite(value.get<double>()) &&
                                      std::fabs(value.get<double>()) <= 1e9;
        if (!ok) return Failure{"material " + std::string(key) + " \"" + name + "\" is malformed"};
        if (!vectors) v.x = value.get<float>();
        set(name, v);
    }
    return {};
}

}  // namespace

Result<std::shared_ptr<Material>> ReadMaterial(const json& j) {
    if (!j.is_object()) return Failure{"a material must be an object"};
    std::shared_ptr<Material> m;
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return Failure{"material shader must be a name"};
        const std::string name = j["shader"].get<std::string>();
        // Looking up first keeps a registered shader's defaults; Register would replace it with
        // one that has none.
        auto shader = Shader::Find(name);
        m = std::make_shared<Material>(shader ? shader : Shader::Register(name));
    } else {
        m = std::make_shared<Material>();
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) return Failure{"material name must be a string"};
        m->SetName(j["name"].get<std::string>());
    }
    // A name listed in several groups ends up with the last kind set: vectors win over colors, and
    // colors over floats.
    auto floats = ReadGroup(j, "floats", false,
                            [&](const std::string& n, glm::vec4 v) { m->SetFloat(n, v.x); });
    auto colors =
        ReadGroup(j, "colors", true, [&](const std::string& n, glm::vec4 v) { m->SetColor(n, v); });
    auto vectors = ReadGroup(j, "vectors", true,
                             [&](const std::string& n, glm::vec4 v) { m->SetVector(n, v); });
    // All three groups have run by now; the first error in this order is the one reported.
    for (const auto* r : {&floats, &colors, &vectors})
        if (!*r) return Failure{r->Error()};
    if (j.contains("keywords")) {
        if (!j["keywords"].is_array()) return Failure{"material keywords must be a list"};
        for (const auto& k : j["keywords"]) {
            if (!k.is_string()) return Failure{"material keywords must be names"};
            m->EnableKeyword(k.get<std::string>());
        }
    }
    return m;
}

}  // namespace dh::engine
