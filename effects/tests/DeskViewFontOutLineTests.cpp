/*
 * Feeds small vertex lists to DeskViewFontOutLine::ModifyMesh and checks the geometry it leaves in
 * the same list. The effect first puts two shadow steps beneath the text, which triples the
 * vertices, then puts four shifted copies of that whole set beneath it. Order matters, because
 * later vertices are drawn over earlier ones and the text has to come last.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/DeskViewFontOutLine.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

class DeskViewFontOutLineTest : public test::EngineFixture {
  protected:
    DeskViewFontOutLineTest() {
        outline = engine::GameObject::Create("label")->AddComponent<DeskViewFontOutLine>();
        outline->effectColor = {1, 0, 0, 1};
    }
    DeskViewFontOutLine* outline;
};

UIVertex At(float x, float y, uint8_t alpha = 255) {
    UIVertex v;
    v.position = {x, y};
    v.color = {255, 255, 255, alpha};
    return v;
}

// Three layers (two shadow steps and the text) times five (four outline copies and the layers
// themselves) make 15, so 6 vertices become 90.
TEST_F(DeskViewFontOutLineTest, ATextOfNVerticesEndsWithFifteenN) {
    std::vector<UIVertex> vertices(6, At(0, 0));
    outline->ModifyMesh(vertices);
    EXPECT_EQ(vertices.size(), 90u);
}

TEST_F(DeskViewFontOutLineTest, ShadowStepsAndOutlineCopiesLieBeneathTheText) {
    // The two shadow steps split this distance: one takes only x = 2, the other only y = -3.
    outline->m_EffectDistance_2 = {2, -3};
    // The four copies use both signs of each component, in the order (1, -1), (1, 1), (-1, -1),
    // (-1, 1).
    outline->m_EffectDistance_outline = {1, -1};
    std::vector<UIVertex> vertices{At(10, 10)};
    outline->ModifyMesh(vertices);
    ASSERT_EQ(vertices.size(), 15u);
    // c1: the sideways shadow step, c2: the downward one, o: the text itself.
    const glm::vec2 c1{12, 10}, c2{10, 7}, o{10, 10};
    const glm::vec2 expected[15] = {c1 + glm::vec2(1, -1),
                                    c2 + glm::vec2(1, -1),
                                    o + glm::vec2(1, -1),
                                    c1 + glm::vec2(1, 1),
                                    c2 + glm::vec2(1, 1),
                                    o + glm::vec2(1, 1),
                                    c1 + glm::vec2(-1, -1),
                                    c2 + glm::vec2(-1, -1),
                                    o + glm::vec2(-1, -1),
                                    c1 + glm::vec2(-1, 1),
                                    c2 + glm::vec2(-1, 1),
                                    o + glm::vec2(-1, 1),
                                    c1,
                                    c2,
                                    o};
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(vertices[i].position, expected[i]) << i;
        // Only the last vertex is the text and stays white; the unshifted shadow steps at 12 and
        // 13 take the effect colour too.
        const glm::u8vec4 colour = i == 14 ? glm::u8vec4(255) : glm::u8vec4(255, 0, 0, 255);
        EXPECT_EQ(vertices[i].color, colour) << i;
    }
}

TEST_F(DeskViewFontOutLineTest, EffectColourRoundsToEightBitsAndTakesTheTextAlpha) {
    outline->effectColor = {0.5f, 1.5f, -1, 1};
    std::vector<UIVertex> vertices{At(0, 0, 128)};
    outline->ModifyMesh(vertices);
    // Components are clamped to 0..1 and then rounded: 0.5 * 255 = 127.5 becomes 128, 1.5 becomes
    // 255 and -1 becomes 0.
    EXPECT_EQ(outline->EffectColor32(), glm::u8vec4(128, 255, 0, 255));
    // With an effect alpha of 1, the text's 128 comes through unchanged.
    EXPECT_EQ(vertices[0].color, glm::u8vec4(128, 255, 0, 128));
    outline->useGraphicAlpha = false;
    std::vector<UIVertex> opaque{At(0, 0, 128)};
    outline->ModifyMesh(opaque);
    // Without useGraphicAlpha the effect's own alpha of 255 is used, whatever the text has.
    EXPECT_EQ(opaque[0].color.a, 255);
}

TEST_F(DeskViewFontOutLineTest, AnInactiveEffectLeavesTheGeometry) {
    outline->SetEnabled(false);
    std::vector<UIVertex> vertices{At(1, 2), At(3, 4)};
    outline->ModifyMesh(vertices);
    EXPECT_EQ(vertices.size(), 2u);
    // An enabled effect has to cope with an empty list as well, and adds nothing to it.
    std::vector<UIVertex> none;
    outline->SetEnabled(true);
    outline->ModifyMesh(none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace dh
