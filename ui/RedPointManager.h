#pragma once
// The red-point trees side by side, one per root name (the first segment of every path in
// that tree). Whoever owns a tree decides when to flush it (RedPointControl::OnUpdate).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/RedPointControl.h"

namespace dh {

class RedPointManager {
  public:
    static RedPointManager& Instance();

    // "" for an empty path, else the text before the first "/" (the whole path without one).
    static std::string GetRoot(const std::string& path);
    // The tree for `name`, created (with the warning "GetOrCreate:<name>") when absent.
    RedPointControl& GetOrCreate(const std::string& name);
    void Remove(const std::string& name);
    // ChangeValue on the tree `name` when it exists.
    void ChangeNodeValue(const std::string& name, const std::string& path, int32_t delta);

  private:
    std::map<std::string, std::unique_ptr<RedPointControl>> redPointControls;
};

}  // namespace dh
