// Object templates: trees, references across the tree, refusals.
#include <gtest/gtest.h>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RectTransform.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;

namespace {

class Pointer : public Component {
  public:
    Ref<GameObject> target;
    int value = 0;
};
// Has no data; its presence on an object tells ReadPointer that the object's components were
// already added.
class Marker : public Component {};

// Fills a Pointer from its template fields; the registry pairs it with that type, which the
// static_cast relies on. A missing "value" becomes 0 and a missing "target" leaves the reference
// empty. On failure it returns false with the reason in `error`, and the template code puts the
// node and component name before it.
bool ReadPointer(Component& c, const nlohmann::json& fields, const ReferenceResolver& resolve,
                 std::string& error) {
    auto& p = static_cast<Pointer&>(c);
    p.value = fields.value("value", 0);
    if (fields.contains("target")) {
        auto* go = dynamic_cast<GameObject*>(resolve(fields["target"].get<std::string>()));
        // A path that resolves to nothing and an object without a Marker end in the same message.
        // For a target further down the tree this passes only if the whole tree has its components
        // before fields are read.
        if (!go || !go->GetComponent<Marker>()) {
            error = "target has no Marker";
            return false;
        }
        p.target = go;
    }
    return true;
}

class ObjectTemplateTest : public dh::test::EngineFixture {
  protected:
    // Runs again for each test on the one shared registry, so registering the same name repeatedly
    // has to be accepted. Marker has no fields and needs no reader.
    ObjectTemplateTest() {
        ComponentRegistry::Instance().Register<Pointer>("Pointer", ReadPointer);
        ComponentRegistry::Instance().Register<Marker>("Marker");
    }
};

TEST_F(ObjectTemplateTest, BuildsTheTreeAndResolvesReferencesToLaterComponents) {
    // "A/B" is a path of child names. B comes after the Pointer that refers to it, so references
    // cannot be resolved while nodes are still being read in order.
    auto tpl = nlohmann::json::parse(R"({"name": "Root", "position": [1, 2, 3],
        "components": [{"type": "Pointer", "fields": {"target": "A/B", "value": 7}}],
        "children": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Marker"}]}]}]})");
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    auto* pointer = root->GetComponent<Pointer>();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->value, 7);
    EXPECT_EQ(pointer->target->Name(), "B");
    EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
}

TEST_F(ObjectTemplateTest, AnInactiveNodeStartsInactiveWithItsReferencesResolved) {
    // The target is inactive, so the path lookup must reach inactive objects too, or ReadPointer
    // would refuse the template.
    auto tpl = nlohmann::json::parse(R"({"name": "Root",
        "components": [{"type": "Pointer", "fields": {"target": "Hidden"}}],
        "children": [{"name": "Hidden", "active": false, "components": [{"type": "Marker"}]}]})");
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    GameObject* hidden = root->GetComponent<Pointer>()->target.Get();
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_TRUE(root->ActiveSelf());
}

TEST_F(ObjectTemplateTest, RectGivesARectangleTransformPlacedInItsParent) {
    auto tpl = nlohmann::json::parse(R"({"name": "Panel",
        "rect": {"pivot": [0, 0], "sizeDelta": [400, 200], "anchoredPosition": [0, 0]},
        "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                      "offsetMin": [10, 20], "offsetMax": [-10, -20]}}]})");
    std::string error;
    GameObject* root = ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(root) << error;
    auto* fill = dynamic_cast<RectTransform*>(root->GetTransform().Find("Fill"));
    ASSERT_TRUE(fill);
    const auto corners = fill->GetWorldCorners();
    // Fill's anchors span the whole 400 by 200 panel, whose lower left corner is at the origin.
    // The offsets then move the corners inwards: 0+10 and 0+20 give (10, 20), 400-10 and 200-20
    // give (390, 180).
    EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(10, 20));
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(390, 180));
}

TEST_F(ObjectTemplateTest, RefusesBadTemplatesAndLeavesNothingBehind) {
    // Messages start with the node's name, followed by the component type when its reader failed;
    // a node without a name has none to show.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"components": []})", "template node without a name"},
        {R"({"name": "R", "components": [{"type": "Nope"}]})", "R: unknown component type Nope"},
        {R"({"name": "R", "components": [{"type": "Pointer", "fields": {"target": "Missing"}}]})",
         "R/Pointer: target has no Marker"},
        {R"({"name": "R", "position": [1]})", "R: position must be three numbers"},
        {R"({"name": "R", "children": {}})", "R: children must be an array"},
        {R"({"name": "R", "rect": {"pivot": [1, "x"]}})", "R: rect pivot must be two numbers"},
        {R"({"name": "R", "rect": 3})", "R: rect must be an object"},
        {R"({"name": "R", "active": 0})", "R: active must be true or false"},
    };
    for (const auto& [text, expected] : cases) {
        const size_t before = Engine().ObjectCount();
        std::string error;
        EXPECT_FALSE(ObjectTemplate::Instantiate(nlohmann::json::parse(text), nullptr, error))
            << text;
        EXPECT_EQ(error, expected);
        // Objects made before the fault was found must be gone when Instantiate returns, as no
        // frame is stepped in between.
        EXPECT_EQ(Engine().ObjectCount(), before);
    }
}

}  // namespace
