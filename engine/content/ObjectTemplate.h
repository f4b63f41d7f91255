#pragma once
// Object templates: JSON object trees turned into live objects.
//
//   {"name": "Launch", "active": true, "position": [0, 0, 0],
//    "components": [{"type": "GameLaunch", "fields": {"slider": "Canvas/Bar"}}],
//    "children": [ ...same form... ]}
//
// A node with "rect" gets a rectangle transform: {"anchorMin": [0, 0], "anchorMax": [1, 1],
// "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0], "offsetMin": [0, 0],
// "offsetMax": [0, 0]} (each optional).
//
// An object with "active": false starts inactive (its components wake when it is activated).
// Component types come from the ComponentRegistry; a field that names another object gives
// its path from the template's root ("" is the root itself).
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/GameObject.h"

namespace dh::engine {

class ObjectTemplate {
  public:
    // Builds the tree in the active scene, under `parent` when given. Objects are created and
    // placed first; components are added and their fields applied afterwards, so references
    // may point anywhere in the tree. Null with `error` set (and nothing left behind) when the
    // template is malformed or names an unregistered component.
    static GameObject* Instantiate(const nlohmann::json& tpl, Transform* parent,
                                   std::string& error);
};

}  // namespace dh::engine
