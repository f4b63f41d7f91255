/*
 * Turns a JSON tree into live scene objects in three passes: BuildTree creates and places the
 * objects and queues their component arrays, AddComponents creates the components, and ReadFields
 * fills them in. Instantiate runs the passes in that order and hands the work on through the
 * Pending and Created lists. The passes report failure through one shared error string, which
 * Instantiate clears first. Both lists point into the template's JSON, so it must stay unchanged
 * until Instantiate returns.
 */
#include "engine/content/ObjectTemplate.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"

namespace dh::engine {
namespace {

struct Pending {
    GameObject* object;
    const nlohmann::json* components;
};

// Writes out element by element, so the caller must drop the value on false: [1, 2, "x"] fails
// with out.x and out.y already set to 1 and 2.
bool ReadVec3(const nlohmann::json& j, glm::vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool ReadVec2(const nlohmann::json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2) return false;
    for (int i = 0; i < 2; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// "rect": {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition", "offsetMin",
// "offsetMax"} makes the object's transform a rectangle; offsets apply last.
bool ReadRect(const nlohmann::json& j, GameObject& go, std::string& error) {
    if (!j.is_object()) {
        error = go.Name() + ": rect must be an object";
        return false;
    }
    RectTransform& rect = EnsureRectTransform(go);
    // Starts from the rectangle's current values, so a key absent from the JSON keeps what the
    // transform already has.
    glm::vec2 anchorMin = rect.AnchorMin(), anchorMax = rect.AnchorMax(), pivot = rect.Pivot();
    glm::vec2 sizeDelta = rect.SizeDelta(), anchored = rect.AnchoredPosition();
    glm::vec2 offsetMin{0}, offsetMax{0};
    const std::pair<const char*, glm::vec2*> keys[] = {
        {"anchorMin", &anchorMin}, {"anchorMax", &anchorMax},       {"pivot", &pivot},
        {"sizeDelta", &sizeDelta}, {"anchoredPosition", &anchored}, {"offsetMin", &offsetMin},
        {"offsetMax", &offsetMax}};
    // Every key is parsed into a local before rect is changed, so a malformed pair leaves the
    // layout as EnsureRectTransform gave it.
    for (auto [key, out] : keys)
        if (j.contains(key) && !ReadVec2(j[key], *out)) {
            error = go.Name() + ": rect " + key + " must be two numbers";
            return false;
        }
    rect.SetPivot(pivot);
    rect.SetLayout(anchorMin, anchorMax, sizeDelta, anchored);
    if (j.contains("offsetMin")) rect.SetOffsetMin(offsetMin);
    if (j.contains("offsetMax")) rect.SetOffsetMax(offsetMax);
    return true;
}

// Returns null when the node has no usable name, before anything is created for it. Later failures
// return the object with error set, so success needs both a non-null result and an empty error. An
// object is queued before its children, which gives pending a parent-first order.
GameObject* BuildTree(const nlohmann::json& node, Transform* parent, std::vector<Pending>& pending,
                      std::string& error) {
    if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
        error = "template node without a name";
        return nullptr;
    }
    GameObject* go = Engine::Current().CreateGameObject(node["name"].get<std::string>());
    if (parent) go->GetTransform().SetParent(parent, false);
    glm::vec3 position{0.f};
    if (node.contains("position") && !ReadVec3(node["position"], position)) {
        error = go->Name() + ": position must be three numbers";
        return go;
    }
    go->GetTransform().SetLocalPosition(position);
    if (node.contains("active")) {
        if (!node["active"].is_boolean()) {
            error = go->Name() + ": active must be true or false";
            return go;
        }
        go->SetActive(node["active"].get<bool>());
    }
    if (node.contains("rect") && !ReadRect(node["rect"], *go, error)) return go;
    if (node.contains("components")) {
        if (!node["components"].is_array()) {
            error = go->Name() + ": components must be an array";
            return go;
        }
        pending.push_back({go, &node["components"]});
    }
    if (node.contains("children")) {
        if (!node["children"].is_array()) {
            error = go->Name() + ": children must be an array";
            return go;
        }
        // A failing child stops its later siblings, and each level then returns its own object.
        // The root therefore still reaches Instantiate, which needs it to destroy the partial
        // tree.
        for (const auto& child : node["children"])
            if (!BuildTree(child, &go->GetTransform(), pending, error) || !error.empty()) return go;
    }
    return go;
}

struct Created {
    Component* component;
    const ComponentRegistry::Entry* entry;
    const nlohmann::json* fields;
};

// Every component of the tree is created before any fields are read, so a field may refer to
// a component anywhere in the tree.
bool AddComponents(const std::vector<Pending>& pending, std::vector<Created>& created,
                   std::string& error) {
    // Static because created keeps a pointer to it after this function returns. A component
    // without "fields" still goes through its reader, with this empty object.
    static const nlohmann::json kNoFields = nlohmann::json::object();
    for (const auto& p : pending)
        for (const auto& c : *p.components) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error = p.object->Name() + ": a component without a type";
                return false;
            }
            const std::string type = c["type"].get<std::string>();
            const ComponentRegistry::Entry* entry = ComponentRegistry::Instance().Find(type);
            if (!entry) {
                error = p.object->Name() + ": unknown component type " + type;
                return false;
            }
            created.push_back({entry->create(*p.object), entry,
                               c.contains("fields") ? &c["fields"] : &kNoFields});
        }
    return true;
}

// Stops at the first failure and puts the object and type before the reader's message: "bad
// slider" from GameLaunch on Launch becomes "Launch/GameLaunch: bad slider". An entry without a
// reader is skipped.
bool ReadFields(const std::vector<Created>& created, const ReferenceResolver& resolve,
                std::string& error) {
    for (const auto& c : created)
        if (c.entry->readFields && !c.entry->readFields(*c.component, *c.fields, resolve, error)) {
            error = c.component->GetGameObject().Name() + "/" + c.entry->typeName + ": " + error;
            return false;
        }
    return true;
}

}  // namespace

GameObject* ObjectTemplate::Instantiate(const nlohmann::json& tpl, Transform* parent,
                                        std::string& error) {
    error.clear();
    std::vector<Pending> pending;
    GameObject* root = BuildTree(tpl, parent, pending, error);
    bool ok = root && error.empty();
    if (ok) {
        // Paths are looked up below root, so its own name is not part of them. An unknown path
        // gives null and sets no error here.
        ReferenceResolver resolve = [root](std::string_view path) -> Object* {
            if (path.empty()) return root;
            Transform* t = root->GetTransform().Find(path);
            return t ? &t->GetGameObject() : nullptr;
        };
        // Built inactive: the components wake (Awake, OnEnable) once their fields are read.
        root->SetActive(false);
        std::vector<Created> created;
        ok = AddComponents(pending, created, error) && ReadFields(created, resolve, error);
        if (ok) root->SetActive(true);
    }
    // A null root means the top node was refused before creation, so there is nothing to destroy.
    if (!ok && root) {
        Engine::Current().DestroyImmediate(root);
        return nullptr;
    }
    return root;
}

}  // namespace dh::engine
