#pragma once
// Names an object under an alias while it is enabled, so code anywhere can find well-known
// anchors (GlobalNode::Get). A second object under the same alias replaces the first (logged).
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace dh {

class GlobalNode : public engine::Component {
  public:
    static constexpr const char* FirstBook_CloseAnchor = "FirstBook_CloseAnchor";
    static constexpr const char* SlaveBook_CloseAnchor = "SlaveBook_CloseAnchor";
    static constexpr const char* SwitchMode = "SwitchMode";
    static constexpr const char* EnterLayer_Pumpkin = "EnterLayer_Pumpkin";
    static constexpr const char* PVP_UIRoot = "PVP_UIRoot";
    static constexpr const char* Pig_TipAnchor = "Pig_TipAnchor";

    // The object registered under the alias, or null.
    static engine::GameObject* Get(const std::string& path);

    const std::string& AliasPath() const { return _aliasPath; }
    // While enabled, the object moves to the new alias at once (templates set it after the
    // component was enabled).
    void SetAliasPath(std::string alias);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Register();
    static std::map<std::string, engine::Ref<engine::GameObject>>& _path2Obj();

    engine::Ref<engine::GameObject> _goCache;
    std::string _aliasPath;
};

}  // namespace dh
