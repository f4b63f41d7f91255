// The nine-sliced, filled image's geometry and its hits.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/testsupport/EngineFixture.h"
#include "ui/SlicedFilledImage.h"

using namespace dh;

namespace {

// The geometry is asked for directly through OnPopulateMesh, with no canvas or renderer, so
// positions are in the bar's own pixels.
class SlicedFilledImageTest : public dh::test::EngineFixture {
  protected:
    // A 200 x 40 bar at the origin (pivot lower-left) with a 30 x 30 sprite, 10 px borders.
    SlicedFilledImage* Bar() {
        auto* go = Engine().CreateGameObject("Bar");
        auto& rect = engine::EnsureRectTransform(*go);
        rect.SetPivot({0, 0});
        rect.SetLayout({0, 0}, {0, 0}, {200, 40}, {0, 0});
        auto* bar = go->AddComponent<SlicedFilledImage>();
        texture = std::make_shared<engine::Texture2D>(30, 30);
        // Borders of 10 on all sides split the bar into columns at x 10 and 190 and rows at y 10
        // and 30, and the texture at one and two thirds.
        bar->m_Sprite = engine::Sprite::Create(texture, glm::vec4(10));
        return bar;
    }
    // Slices share no vertices, so four vertices make one quad.
    static size_t Quads(const UIMesh& mesh) { return mesh.vertices.size() / 4; }
    // Starts from 0, so an empty mesh gives the 0 that the unfilled case expects.
    static float MaxX(const UIMesh& mesh) {
        float x = 0;
        for (const auto& v : mesh.vertices) x = std::max(x, v.position.x);
        return x;
    }
    std::shared_ptr<engine::Texture2D> texture;
};

TEST_F(SlicedFilledImageTest, FillCutsTheSlicesAlongItsDirection) {
    auto* bar = Bar();
    UIMesh mesh;
    struct Case {
        float amount;
        bool centre;
        size_t quads;
        float maxX;
    };
    // Full: 3 x 3 slices, or 8 without the centre. Half: the cut at 100 leaves two columns of
    // three. At 0.02 the 4 px lie within the left border, so one column remains.
    for (const Case c : {Case{1, true, 9, 200}, Case{1, false, 8, 200}, Case{0.5f, true, 6, 100},
                         Case{0.02f, true, 3, 4}, Case{0, true, 0, 0}}) {
        bar->m_FillAmount = c.amount;
        bar->m_FillCenter = c.centre;
        // The same mesh serves all the cases, so each call has to replace the earlier geometry.
        bar->OnPopulateMesh(mesh);
        EXPECT_EQ(Quads(mesh), c.quads) << c.amount;
        EXPECT_FLOAT_EQ(MaxX(mesh), c.maxX) << c.amount;
        EXPECT_EQ(mesh.TriangleCount(), 2 * c.quads);
    }
}

TEST_F(SlicedFilledImageTest, CutSliceKeepsTheTextureOfThePartItCovers) {
    auto* bar = Bar();
    bar->m_FillAmount = 0.5f;
    UIMesh mesh;
    bar->OnPopulateMesh(mesh);
    // The cut centre slice runs from the border (u 1/3) halfway to the far border (u 2/3).
    float cutU = 0;
    for (const auto& v : mesh.vertices)
        if (v.position.x == 100) cutU = v.uv.x;
    // The cut at 100 is 90 of the centre's 180 px, so u is 1/3 + 1/2 x 1/3.
    EXPECT_NEAR(cutU, 0.5f, 1e-5);
    // Borders keep 10 px; a multiplier of 2 halves them.
    bar->m_FillAmount = 1;
    bar->m_PixelsPerUnitMultiplier = 2;
    bar->OnPopulateMesh(mesh);
    // The fourth vertex lies on the right edge of the first slice: 10 / 2 = 5.
    EXPECT_FLOAT_EQ(mesh.vertices[3].position.x, 5);
}

TEST_F(SlicedFilledImageTest, LeftwardFillHitsOnlyTheFilledOpaquePart) {
    auto* bar = Bar();
    bar->m_FillDirection = FillDirection::Left;
    // A quarter of 200 filled from the right covers x 150 to 200, so 190 hits and 100 misses.
    bar->m_FillAmount = 0.25f;
    EXPECT_TRUE(bar->IsRaycastLocationValid({190, 20}));
    EXPECT_FALSE(bar->IsRaycastLocationValid({100, 20}));
    bar->alphaHitTestMinimumThreshold = 0.5f;  // the texture is transparent
    EXPECT_FALSE(bar->IsRaycastLocationValid({190, 20}));
    // The sprite shares this texture, so the new alpha takes effect without rebuilding the bar.
    std::fill(texture->Pixels().begin(), texture->Pixels().end(), 255);  // opaque white
    EXPECT_TRUE(bar->IsRaycastLocationValid({190, 20}));
}

}  // namespace
