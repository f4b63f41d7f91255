/*
 * Keeps one tree per root name and hands out references to them. Each tree sits behind its own
 * pointer, so a reference from GetOrCreate stays valid while other trees come and go, until Remove
 * erases that tree.
 */
#include "ui/RedPointManager.h"

#include "core/LogUtility.h"
#include "engine/core/Services.h"

namespace dh {

RedPointManager& RedPointManager::Instance() {
    return engine::Services::Current().Get<RedPointManager>();
}

std::string RedPointManager::GetRoot(const std::string& path) {
    // Without a slash find yields npos and substr takes everything: "a/b/c" gives "a", and "a"
    // gives "a" too.
    return path.substr(0, path.find('/'));
}

RedPointControl& RedPointManager::GetOrCreate(const std::string& name) {
    if (auto it = redPointControls.find(name); it != redPointControls.end()) return *it->second;
    LogUtility::LogWarning("GetOrCreate:" + name);
    return *redPointControls.emplace(name, std::make_unique<RedPointControl>()).first->second;
}

void RedPointManager::Remove(const std::string& name) {
    auto it = redPointControls.find(name);
    if (it == redPointControls.end()) return;
    it->second->Clear();
    redPointControls.erase(it);
}

void RedPointManager::ChangeNodeValue(const std::string& name, const std::string& path,
                                      int32_t delta) {
    if (auto it = redPointControls.find(name); it != redPointControls.end())
        it->second->ChangeValue(path, delta);
}

}  // namespace dh
