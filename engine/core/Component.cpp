#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace dh::engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshEnabledState();
}

void Component::RunAwake() {
    if (awoken_ || !owner_->ActiveInHierarchy()) return;
    awoken_ = true;
    Awake();
}

void Component::RefreshEnabledState() {
    bool shouldBeEnabled = awoken_ && IsActiveAndEnabled();
    if (shouldBeEnabled == enabledNotified_) return;
    enabledNotified_ = shouldBeEnabled;
    if (shouldBeEnabled)
        OnEnable();
    else
        OnDisable();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (IsDestroying()) return {};
    return Engine::Current().Routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    Engine::Current().Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    Engine::Current().Routines().StopAll(this);
}

std::string Component::TypeName() const {
    return ShortTypeName(typeid(*this));
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments and function signatures, then namespaces and enclosing scopes.
    std::string flat;
    int depth = 0;
    for (char c : full) {
        if (c == '<' || c == '(') ++depth;
        if (depth == 0) flat += c;
        if ((c == '>' || c == ')') && depth > 0) --depth;
    }
    size_t colon = flat.rfind("::");
    return colon == std::string::npos ? flat : flat.substr(colon + 2);
}

}  // namespace dh::engine
