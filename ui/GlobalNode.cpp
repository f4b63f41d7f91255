/*
 * Keeps a map from alias to object, which nodes enter when enabled and leave when disabled.
 * Entries are written and erased by the current _aliasPath, so the name may change only while the
 * node has no entry under it.
 */
#include "ui/GlobalNode.h"

#include "core/LogUtility.h"
#include "engine/core/Services.h"

namespace dh {
namespace {

struct AliasTable {
    std::map<std::string, engine::Ref<engine::GameObject>> objects;
};

}  // namespace

// Kept per engine, so a new engine starts with no aliases.
std::map<std::string, engine::Ref<engine::GameObject>>& GlobalNode::_path2Obj() {
    return engine::Services::Current().Get<AliasTable>().objects;
}

engine::GameObject* GlobalNode::Get(const std::string& path) {
    auto& table = _path2Obj();
    auto it = table.find(path);
    return it == table.end() ? nullptr : it->second.Get();
}

void GlobalNode::OnEnable() {
    Register();
}

void GlobalNode::SetAliasPath(std::string alias) {
    const bool registered = IsActiveAndEnabled();
    // The old entry must go before _aliasPath changes, since OnDisable erases by that field. A
    // disabled node only stores the name, and OnEnable registers it later.
    if (registered) OnDisable();
    _aliasPath = std::move(alias);
    if (registered) Register();
}

void GlobalNode::Register() {
    _goCache = &GetGameObject();
    auto& table = _path2Obj();
    if (table.contains(_aliasPath)) LogUtility::LogError("重复命名：" + _aliasPath);
    table[_aliasPath] = _goCache;
}

void GlobalNode::OnDisable() {
    _path2Obj().erase(_aliasPath);
}

}  // namespace dh
