#pragma once
// Maps component type names to factories and field readers, so that object templates (JSON
// object trees) can be turned into live objects.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"

namespace dh::engine {

// Resolves a reference written in a template (a path from the template's root) to an object.
using ReferenceResolver = std::function<Object*(std::string_view path)>;

class ComponentRegistry {
  public:
    // Applies a component's template fields; false with `error` set for a field it rejects.
    using FieldReader = std::function<bool(Component& component, const nlohmann::json& fields,
                                           const ReferenceResolver& resolve, std::string& error)>;
    struct Entry {
        std::string typeName;
        std::function<Component*(GameObject&)> create;
        FieldReader readFields;
    };

    static ComponentRegistry& Instance();

    template <class T>
    void Register(std::string typeName, FieldReader readFields = {}) {
        Entry entry{typeName, [](GameObject& go) -> Component* { return go.AddComponent<T>(); },
                    std::move(readFields)};
        entries_[std::move(typeName)] = std::move(entry);
    }

    const Entry* Find(std::string_view typeName) const;

  private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace dh::engine
