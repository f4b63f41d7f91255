#pragma once
// Types that assets author by name with fields: higher layers register a factory per type name
// (Register), and an asset's loader makes one from its fields (Create). `T` names what it makes
// in errors with `T::kAuthoredKind`, e.g. "clip asset".
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dh::engine {

template <class T>
class NamedFactories {
  public:
    // Reads the type's fields; null with `error` set for a field it rejects.
    using Factory =
        std::function<std::shared_ptr<T>(const nlohmann::json& fields, std::string& error)>;

    static void Register(std::string typeName, Factory factory) {
        Factories()[std::move(typeName)] = std::move(factory);
    }
    // Null when the type is not registered (`error` says so) or a field is rejected.
    static std::shared_ptr<T> Create(std::string_view typeName, const nlohmann::json& fields,
                                     std::string& error) {
        auto it = Factories().find(typeName);
        if (it == Factories().end()) {
            error = std::string("unknown ") + T::kAuthoredKind + " type \"" +
                    std::string(typeName) + "\"";
            return nullptr;
        }
        return it->second(fields, error);
    }

  private:
    static std::map<std::string, Factory, std::less<>>& Factories() {
        static std::map<std::string, Factory, std::less<>> factories;
        return factories;
    }
};

}  // namespace dh::engine
