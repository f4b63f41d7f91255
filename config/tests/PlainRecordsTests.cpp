// The plain records read from template fields: references to objects of the template (and a
// clear error for one that names nothing fitting), numbers with their defaults, profiles.
#include <gtest/gtest.h>

#include "config/CardCollegeItem.h"
#include "config/MaskInfos.h"
#include "config/Profiles2.h"
#include "config/UIInfoList.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiComponents.h"

namespace dh::test {
namespace {

using nlohmann::json;

// Builds one small object tree for each test, with a child for each kind of thing a record can
// refer to. "Plain" has no rectangle and serves as the object that does not fit where one is
// required.
class PlainRecordsTest : public EngineFixture {
  protected:
    void SetUp() override {
        // Both registrations come before a template is built, because the JSON names component
        // types by string: Image and Text here, CardCollegeTable and CardCollegeItem in the last
        // test.
        engine::RegisterUiComponents();
        RegisterConfigComponents();
        std::string error;
        root = engine::ObjectTemplate::Instantiate(json::parse(R"({
            "name": "View", "rect": {},
            "children": [
                {"name": "Mask", "rect": {}},
                {"name": "Icon", "rect": {}, "components": [{"type": "Image"}]},
                {"name": "Title", "rect": {}, "components": [{"type": "Text"}]},
                {"name": "Rich", "rect": {}},
                {"name": "Skin", "rect": {}},
                {"name": "Plain"}
            ]})"),
                                                   nullptr, error);
        // A fatal failure here keeps the test body from running, so the tests can use root without
        // checking it.
        ASSERT_NE(root, nullptr) << error;
        Child("Rich")->AddComponent<engine::RichTextLabel>();
        Child("Skin")->AddComponent<engine::SkeletonGraphic>();
    }
    // Turns a path into an object of the tree: the empty path is the root itself, and an unknown
    // path gives null, which leaves it to the reader to report the error. The function captures
    // this fixture and must not outlive it.
    engine::ReferenceResolver Resolver() const {
        return [this](std::string_view path) -> engine::Object* {
            if (path.empty()) return root;
            engine::Transform* t = root->GetTransform().Find(path);
            return t ? &t->GetGameObject() : nullptr;
        };
    }
    // The name must be one of the template's children, since the result of Find is used without a
    // null check.
    engine::GameObject* Child(const char* name) const {
        return &root->GetTransform().Find(name)->GetGameObject();
    }
    engine::GameObject* root = nullptr;
};

TEST_F(PlainRecordsTest, AMaskNamesItsObjectAndRectangleAndKeepsItsDefaults) {
    // MaskObject and MaskRect name the same child, once as an object and once for its transform.
    // m_MaskRectOffset and m_MaskTex are not in the JSON, so they show the defaults.
    MaskInfos mask;
    std::string error;
    ASSERT_TRUE(MaskInfos::Read(
        json{{"MaskObject", "Mask"}, {"MaskRect", "Mask"}, {"uvRect", {0, 0.5, 1, 0.5}}},
        Resolver(), mask, error))
        << error;
    EXPECT_EQ(mask.MaskObject.Get(), Child("Mask"));
    EXPECT_EQ(mask.MaskRectTransform(), &Child("Mask")->GetTransform());
    EXPECT_EQ(mask.uvRect, glm::vec4(0, 0.5f, 1, 0.5f));
    EXPECT_EQ(mask.m_MaskRectOffset, glm::vec4(0));
    EXPECT_EQ(mask.m_MaskTex, nullptr);

    // "Plain" does exist, so this refusal is about the missing rectangle and not about an unknown
    // path. The message names the field at fault, as does the next one for two numbers in place of
    // four.
    EXPECT_FALSE(MaskInfos::Read(json{{"MaskRect", "Plain"}}, Resolver(), mask, error));
    EXPECT_EQ(error, "MaskRect must name an object of the template with a rectangle");
    EXPECT_FALSE(MaskInfos::Read(json{{"uvRect", {1, 2}}}, Resolver(), mask, error));
    EXPECT_EQ(error, "uvRect must be 4 numbers");
}

TEST_F(PlainRecordsTest, AViewListsItsElementsByKind) {
    UIInfoList list;
    std::string error;
    // The JSON holds object paths throughout, but what is stored depends on the list:
    // DynamicObjects keeps the object itself and takes "Plain" too, while images, rich_texts and
    // skeleton keep the component of their kind found on the object. skeleton is a single
    // reference, not a list.
    ASSERT_TRUE(UIInfoList::Read(json{{"DynamicObjects", {"Mask", "Plain"}},
                                      {"images", {"Icon"}},
                                      {"texts", {"Title"}},
                                      {"rich_texts", {"Rich"}},
                                      {"skeleton", "Skin"}},
                                 Resolver(), list, error))
        << error;
    ASSERT_EQ(list.DynamicObjects.size(), 2u);
    EXPECT_EQ(list.DynamicObjects[1].Get(), Child("Plain"));
    ASSERT_EQ(list.images.size(), 1u);
    EXPECT_EQ(list.images[0].Get(), Child("Icon")->GetComponent<engine::Image>());
    // A list the JSON does not mention stays empty and is no error.
    EXPECT_TRUE(list.mimages.empty());
    EXPECT_EQ(list.rich_texts[0].Get(), Child("Rich")->GetComponent<engine::RichTextLabel>());
    EXPECT_EQ(list.skeleton.Get(), Child("Skin")->GetComponent<engine::SkeletonGraphic>());

    // An element that is not of its list's kind refuses the whole list.
    UIInfoList untouched;
    // "Icon" alone would fit, but "Title" carries a Text and no Image. The list that stays empty
    // shows that the good entry before the bad one is not kept either.
    EXPECT_FALSE(
        UIInfoList::Read(json{{"images", {"Icon", "Title"}}}, Resolver(), untouched, error));
    EXPECT_EQ(error, "images must list objects of the template that fit");
    EXPECT_TRUE(untouched.images.empty());
}

TEST_F(PlainRecordsTest, ProfilesKeepTheirDefaultsWhereTheDataIsSilent) {
    Profiles2 profiles;
    std::string error;
    // The first profile is an empty object and shows each default. The second sets three fields,
    // and they must not leak into the first.
    ASSERT_TRUE(Profiles2::Read(
        json::parse(R"({"m_Profiles": [{}, {"m_EdgeWidth": 0.2, "m_EdgeColor": [1, 0, 0, 0.5],
                                          "m_NoiseTex_ST": [2, 2, 0.5, 0]}]})"),
        profiles, error))
        << error;
    ASSERT_EQ(profiles.m_Profiles.size(), 2u);
    const PropertiesProfile& plain = *profiles.m_Profiles[0];
    EXPECT_EQ(plain.TypeName(), "PropertiesProfile");
    EXPECT_EQ(plain.m_NoiseTex_ST, glm::vec4(1, 1, 0, 0));
    EXPECT_FLOAT_EQ(plain.m_EdgeWidth, 0.4010939f);
    EXPECT_EQ(plain.m_EdgeColor, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(plain.m_MainColor, glm::vec4(1, 1, 1, 1));
    const PropertiesProfile& edged = *profiles.m_Profiles[1];
    EXPECT_FLOAT_EQ(edged.m_EdgeWidth, 0.2f);
    EXPECT_EQ(edged.m_EdgeColor, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(edged.m_NoiseTex_ST, glm::vec4(2, 2, 0.5f, 0));

    // The message gives the position of the bad profile, counted from 0. The read goes into the
    // object filled above, so its two profiles prove that a failed read replaces nothing.
    EXPECT_FALSE(Profiles2::Read(json::parse(R"({"m_Profiles": [{"m_MainColor": "white"}]})"),
                                 profiles, error));
    EXPECT_EQ(error, "profile 0: m_MainColor must be 4 numbers");
    EXPECT_EQ(profiles.m_Profiles.size(), 2u);  // left as it was
}

TEST_F(PlainRecordsTest, ACardCollegeCellComesFromATemplateWithItsTable) {
    std::string error;
    // Paths in fields start at the root of the template, not at the object that holds the
    // component, so the cell writes "Cell/Slot1" for its own child. The empty path in cardTable is
    // the root "College", whose CardCollegeTable the cell is then bound to.
    engine::GameObject* table = engine::ObjectTemplate::Instantiate(json::parse(R"({
        "name": "College", "components": [{"type": "CardCollegeTable"}],
        "children": [{"name": "Cell", "components": [
            {"type": "CardCollegeItem", "fields": {"pos": ["Cell/Slot1", "Cell/Slot2"], "cardTable": ""}}],
            "children": [{"name": "Slot1"}, {"name": "Slot2"}]}]})"),
                                                                    nullptr, error);
    ASSERT_NE(table, nullptr) << error;
    auto* cell =
        table->GetTransform().Find("Cell")->GetGameObject().GetComponent<CardCollegeItem>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->cardTable.Get(), table->GetComponent<CardCollegeTable>());
    ASSERT_EQ(cell->pos.size(), 2u);
    EXPECT_EQ(cell->pos[1]->Name(), "Slot2");

    // The empty path still resolves, to "Lone" itself, but that object has no CardCollegeTable.
    // One reference that does not fit makes the whole template fail: the result is null and error
    // tells why.
    EXPECT_EQ(engine::ObjectTemplate::Instantiate(json::parse(R"({"name": "Lone", "components": [
                      {"type": "CardCollegeItem", "fields": {"cardTable": ""}}]})"),
                                                  nullptr, error),
              nullptr);
    EXPECT_NE(error.find("cardTable must name an object of the template that fits"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace dh::test
