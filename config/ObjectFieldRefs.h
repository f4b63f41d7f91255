#pragma once
// Readers of template fields that name objects of the template (paths from its root): one
// object or component, or a list of them. Each leaves `out` alone when the field is absent and
// returns false with `error` set when the field is malformed or names nothing fitting.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"

namespace dh::fieldrefs {

// The object at `path` as a T: the object itself or its component.
template <class T>
T* Resolve(const nlohmann::json& path, const engine::ReferenceResolver& resolve) {
    if (!path.is_string() || !resolve) return nullptr;
    auto* go = dynamic_cast<engine::GameObject*>(resolve(path.get<std::string>()));
    if (!go) return nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>) {
        return go;
    } else {
        return go->template GetComponent<T>();
    }
}

template <class T>
bool ReadRef(const nlohmann::json& fields, const char* key,
             const engine::ReferenceResolver& resolve, engine::Ref<T>& out, std::string& error) {
    if (!fields.contains(key) || fields[key].is_null()) return true;
    T* found = Resolve<T>(fields[key], resolve);
    if (!found) {
        error = std::string(key) + " must name an object of the template that fits";
        return false;
    }
    out = found;
    return true;
}

// An object with a rectangle transform.
inline bool ReadRectRef(const nlohmann::json& fields, const char* key,
                        const engine::ReferenceResolver& resolve,
                        engine::Ref<engine::GameObject>& out, std::string& error) {
    engine::Ref<engine::GameObject> found;
    if (!ReadRef(fields, key, resolve, found, error)) return false;
    if (found && !dynamic_cast<engine::RectTransform*>(&found->GetTransform())) {
        error = std::string(key) + " must name an object of the template with a rectangle";
        return false;
    }
    if (found) out = found;
    return true;
}

template <class T>
bool ReadRefList(const nlohmann::json& fields, const char* key,
                 const engine::ReferenceResolver& resolve, std::vector<engine::Ref<T>>& out,
                 std::string& error) {
    if (!fields.contains(key)) return true;
    const nlohmann::json& paths = fields[key];
    std::vector<engine::Ref<T>> found;
    if (paths.is_array()) {
        for (const nlohmann::json& path : paths) {
            T* object = Resolve<T>(path, resolve);
            if (!object) break;
            found.emplace_back(object);
        }
    }
    if (!paths.is_array() || found.size() != paths.size()) {
        error = std::string(key) + " must list objects of the template that fit";
        return false;
    }
    out = std::move(found);
    return true;
}

}  // namespace dh::fieldrefs
