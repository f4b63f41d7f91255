// The mirrored image's geometry.
#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/testsupport/EngineFixture.h"
#include "ui/Image2.h"

using namespace dh;

namespace {

class Image2Test : public dh::test::EngineFixture {};

// With the pivot in a corner, the centre is (50, 20) and a mirrored x is 100 - x. A centred pivot
// would make mirroring about the pivot and about the centre look the same.
TEST_F(Image2Test, FlipsMirrorTheQuadAboutTheRectangleCentre) {
    auto* go = Engine().CreateGameObject("Arrow");
    auto& rect = engine::EnsureRectTransform(*go);
    rect.SetPivot({0, 0});  // the rectangle runs from (0, 0) to (100, 40)
    rect.SetLayout({0, 0}, {0, 0}, {100, 40}, {0, 0});
    auto* image = go->AddComponent<Image2>();
    UIMesh plain, flipped;
    image->OnPopulateMesh(plain);
    image->SetFlipHorizontal(true);
    image->OnPopulateMesh(flipped);
    ASSERT_EQ(flipped.vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(flipped.vertices[i].position.x, 100 - plain.vertices[i].position.x);
        EXPECT_EQ(flipped.vertices[i].position.y, plain.vertices[i].position.y);
        EXPECT_EQ(flipped.vertices[i].uv, plain.vertices[i].uv);  // the picture is mirrored
    }
    image->SetFlipHorizontal(false);
    image->SetFlipVertical(true);
    // Reuses the mesh of the horizontal flip. If the call appended its vertices, the first four
    // would still be the old ones and the y checks would fail.
    image->OnPopulateMesh(flipped);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(flipped.vertices[i].position.y, 40 - plain.vertices[i].position.y);
}

}  // namespace
