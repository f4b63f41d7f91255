/*
 * Draws UI graphics on the CPU into an RGBA texture. Render fills the target, brings the canvas
 * layouts up to date, then walks the graphics in draw order and hands each to a mesh, image, raw
 * image or text routine. Those routines work out which pixel centres they cover and a colour for
 * each, and they meet in Rasterizer::Blend, which mixes the colour into what earlier graphics
 * left, so the order of drawing decides the result. Rows stay bottom-up throughout; WritePng turns
 * them over on the way to the file.
 */
#include "engine/ui/UiRenderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace dh::engine {
namespace {

// The culling-mask bit of a layer (layers count modulo 32).
uint32_t LayerBit(int layer) {
    // Layer 33 shares bit 1 with layer 1. Without the mask a shift by 32 or more would be
    // undefined.
    return 1u << (static_cast<uint32_t>(layer) & 31u);
}

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The clamp
// keeps sums slightly above 1 from wrapping round.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Maps a screen coordinate along one axis of a rectangle to a texture coordinate: the two
// borders keep their texture size (scaled to the screen), the middle stretches. Without
// borders it is a plain stretch.
struct AxisMap {
    float min = 0, max = 1;            // screen span
    float borderLo = 0, borderHi = 0;  // screen size of the borders
    float texStart = 0, texSize = 1;   // texture span
    float texLo = 0, texHi = 0;        // texture size of the borders

    // With a span of 0..100, screen borders of 10, texture borders of 5 and a texture size of 20,
    // s = 5 reads texel 2.5 and s = 50 reads 5 + 40 / 80 * 10 = 10. A border of size zero is never
    // divided by as long as s lies within min..max, which Cover ensures for the pixels it returns.
    float operator()(float s) const {
        if (s < min + borderLo) return texStart + (s - min) / borderLo * texLo;
        if (s > max - borderHi) return texStart + texSize - (max - s) / borderHi * texHi;
        const float middle = max - min - borderLo - borderHi;
        return texStart + texLo + (s - min - borderLo) / middle * (texSize - texLo - texHi);
    }
};

AxisMap MakeAxis(float min, float max, float texStart, float texSize, float texLo, float texHi,
                 float scale) {
    AxisMap a{min, max, texLo * scale, texHi * scale, texStart, texSize, texLo, texHi};
    const float span = max - min;
    // Borders of 20 and 40 on a span of 30 get k = 0.5 and become 10 and 20. Only the screen sizes
    // shrink; texLo and texHi stay, so the whole border art is squeezed in rather than cut off.
    // The second condition keeps the division away from a zero sum.
    if (a.borderLo + a.borderHi > span &&
        a.borderLo + a.borderHi > 0) {  // borders larger than the rectangle
        const float k = span / (a.borderLo + a.borderHi);
        a.borderLo *= k;
        a.borderHi *= k;
    }
    return a;
}

// Holds the target by reference, so the texture must outlive it and keep its size while drawing
// goes on.
class Rasterizer {
  public:
    explicit Rasterizer(Texture2D& target) : target_(target) {}

    // Pixels (as integer bounds) whose centres lie in `box` and in the clip.
    struct Span {
        // Half-open: x1 and y1 are one past the last pixel, and equal bounds mean nothing to draw.
        int x0, y0, x1, y1;
    };
    Span Cover(const ScreenBox& box, const std::optional<ScreenBox>& clip) const {
        ScreenBox b = clip ? box.Intersect(*clip) : box;
        // Blend does no bounds check of its own, so this intersection is what keeps its pixel
        // index inside the target.
        b = b.Intersect(
            {{0, 0}, {static_cast<float>(target_.Width()), static_cast<float>(target_.Height())}});
        if (b.Empty()) return {0, 0, 0, 0};
        // A pixel's centre is at its index plus 0.5. A box from 0.5 to 2.5 gives 0 and 2, so
        // pixels 0 and 1: a centre on the low edge counts and one on the high edge does not. Boxes
        // that touch therefore never both draw the pixels along their shared edge.
        return {static_cast<int>(std::ceil(b.min.x - 0.5f)),
                static_cast<int>(std::ceil(b.min.y - 0.5f)),
                static_cast<int>(std::ceil(b.max.x - 0.5f)),
                static_cast<int>(std::ceil(b.max.y - 0.5f))};
    }

    // Straight-alpha "over" blending of one pixel.
    void Blend(int x, int y, const float rgba[4]) {
        const float a = std::clamp(rgba[3], 0.0f, 1.0f);
        if (a <= 0) return;
        uint8_t* p = &target_.Pixels()[(static_cast<size_t>(y) * target_.Width() + x) * 4];
        // Half-transparent white over opaque black gives 0.5 + 0 = 128 in each colour channel, and
        // the alpha below becomes 0.5 + 0.5 = 255.
        for (int k = 0; k < 3; ++k) p[k] = ToByte(rgba[k] * a + p[k] / 255.0f * (1 - a));
        p[3] = ToByte(a + p[3] / 255.0f * (1 - a));
    }

    Texture2D& target_;
};

// Takes the nearest texel with no filtering; u and v are in texels, not 0..1. The clamp repeats
// the edge texels, so u = 64 on a texture 64 wide reads column 63. The texture must have at least
// one texel.
void Sample(const Texture2D& tex, float u, float v, float out[4]) {
    const int x = std::clamp(static_cast<int>(u), 0, tex.Width() - 1);
    const int y = std::clamp(static_cast<int>(v), 0, tex.Height() - 1);
    const uint8_t* p = &tex.Pixels()[(static_cast<size_t>(y) * tex.Width() + x) * 4];
    for (int k = 0; k < 4; ++k) out[k] = p[k] / 255.0f;
}

// Whether the pixel centre at (fx, fy), as fractions 0..1 of the rectangle, is in the filled part.
bool InFill(const Image& image, float fx, float fy) {
    const float amount = image.FillAmount();
    const int origin = image.GetFillOrigin();
    switch (image.GetFillMethod()) {
        case Image::FillMethod::Horizontal:
            // With an amount of 0.25, origin 1 fills fx from 0.75 up, and any other origin fills
            // fx below 0.25.
            return origin == 1 ? fx >= 1 - amount : fx < amount;
        case Image::FillMethod::Vertical:
            return origin == 1 ? fy >= 1 - amount : fy < amount;
        case Image::FillMethod::Radial360: {
            constexpr float kTau = 2 * std::numbers::pi_v<float>;
            static constexpr float kStart[] = {-kTau / 4, 0, kTau / 4,
                                               kTau / 2};  // bottom, right, top, left
            // The angle is measured from the starting side, counter-clockwise with y up. From the
            // bottom (origin 0), the lower left corner is at -135 + 90 = -45 degrees; clockwise
            // filling negates that to 45, so an amount of 0.25 (90 degrees) includes it.
            float angle = std::atan2(fy - 0.5f, fx - 0.5f) - kStart[std::clamp(origin, 0, 3)];
            if (image.FillClockwise()) angle = -angle;
            // The angle can be as low as minus one turn here. Adding two turns first keeps fmod's
            // operand positive, and with it the result in 0 up to one turn.
            angle = std::fmod(angle + 2 * kTau, kTau);
            return angle < amount * kTau;
        }
    }
    // A fill method without a case above shows the whole image.
    return true;
}

void DrawImage(Rasterizer& r, const Image& image) {
    const ScreenBox box = image.ScreenRect();
    const auto span = r.Cover(box, image.ClipBox());
    const glm::vec4 tint = image.Color() * image.Tint();
    const Sprite* sprite = image.GetSprite().get();
    // Without a usable texture the image is drawn as a plain rectangle of its tint.
    const Texture2D* tex =
        sprite && sprite->texture && sprite->texture->Width() > 0 ? sprite->texture.get() : nullptr;
    AxisMap mx, my;
    if (tex) {
        const float scale = image.GetTransform().LossyScale().x;
        const bool sliced = image.ImageType() == Image::Type::Sliced;
        // Zero borders turn AxisMap into a plain stretch, so simple and filled images share the
        // sliced path.
        const glm::vec4 border = sliced ? sprite->border : glm::vec4(0);
        mx = MakeAxis(box.min.x, box.max.x, sprite->rect.x, sprite->rect.width, border.x, border.z,
                      scale);
        my = MakeAxis(box.min.y, box.max.y, sprite->rect.y, sprite->rect.height, border.y, border.w,
                      scale);
    }
    const bool filled = image.ImageType() == Image::Type::Filled;
    const glm::vec2 size = box.max - box.min;
    for (int y = span.y0; y < span.y1; ++y)
        for (int x = span.x0; x < span.x1; ++x) {
            const float sx = x + 0.5f, sy = y + 0.5f;
            // The fractions refer to the whole rectangle, not the clipped span, so a mask hides
            // part of the fill without shifting it. The size cannot be zero here, as such a box
            // yields no pixels.
            if (filled && !InFill(image, (sx - box.min.x) / size.x, (sy - box.min.y) / size.y))
                continue;
            float rgba[4] = {tint.r, tint.g, tint.b, tint.a};
            if (tex) {
                float texel[4];
                Sample(*tex, mx(sx), my(sy), texel);
                for (int k = 0; k < 4; ++k) rgba[k] *= texel[k];
            }
            r.Blend(x, y, rgba);
        }
}

void DrawRawImage(Rasterizer& r, const RawImage& raw) {
    const ScreenBox box = raw.ScreenRect();
    const auto span = r.Cover(box, raw.ClipBox());
    const glm::vec4 tint = raw.Color() * raw.Tint();
    const Texture2D* tex =
        raw.GetTexture() && raw.GetTexture()->Width() > 0 ? raw.GetTexture().get() : nullptr;
    const Rect uv = raw.UvRect();
    const glm::vec2 size = box.max - box.min;
    for (int y = span.y0; y < span.y1; ++y)
        for (int x = span.x0; x < span.x1; ++x) {
            float rgba[4] = {tint.r, tint.g, tint.b, tint.a};
            if (tex) {
                // The UV rectangle is a fraction of the texture. Where it reaches beyond 0..1,
                // Sample's clamp repeats the edge texels instead of tiling.
                const float u = uv.x + (x + 0.5f - box.min.x) / size.x * uv.width;
                const float v = uv.y + (y + 0.5f - box.min.y) / size.y * uv.height;
                float texel[4];
                Sample(*tex, u * tex->Width(), v * tex->Height(), texel);
                for (int k = 0; k < 4; ++k) rgba[k] *= texel[k];
            }
            r.Blend(x, y, rgba);
        }
}

// Twice the signed area of a, b, p: positive when p is to the left of the line from a to b.
float Edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Pixels on an edge belong to the triangle on its top or left side only, so triangles that
// share an edge blend its pixels once (the triangle is counter-clockwise, y up).
bool Covers(float w, glm::vec2 a, glm::vec2 b) {
    // Going counter-clockwise with y up, a top edge runs leftwards (b.x < a.x) and a left edge
    // runs downwards (b.y < a.y).
    return w > 0 || (w == 0 && ((a.y == b.y && b.x < a.x) || b.y < a.y));
}

// Triangles of the graphic's mesh: colours and texture coordinates interpolated across each,
// the texture sampled, tinted and clipped like the other graphics.
void DrawMesh(Rasterizer& r, const Graphic& graphic, const UiMesh& mesh) {
    const Texture2D* tex = graphic.MainTexture();
    if (tex && tex->Width() <= 0) tex = nullptr;
    const glm::vec4 tint = graphic.Tint();
    const auto clip = graphic.ClipBox();
    std::vector<glm::vec2> screen;
    screen.reserve(mesh.vertices.size());
    for (const UiVertex& v : mesh.vertices)
        screen.emplace_back(graphic.GetTransform().TransformPoint({v.position, 0}));
    // Leftover indices that do not make up a full triple are ignored.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        int ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        const auto count = static_cast<int>(screen.size());
        // An index out of range drops its own triangle only; the rest of the mesh is still drawn.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
        float area = Edge(screen[ia], screen[ib], screen[ic]);
        // A triangle without area covers nothing and would make the weights below divide by zero.
        if (std::abs(area) < 1e-9f) continue;
        if (area < 0) {
            // Covers expects counter-clockwise corners. Swapping the indices rather than the
            // points keeps colours and texture coordinates with their corners, and lets triangles
            // of either winding be drawn.
            std::swap(ib, ic);
            area = -area;
        }
        const glm::vec2 a = screen[ia], b = screen[ib], c = screen[ic];
        const ScreenBox box{glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))};
        const auto span = r.Cover(box, clip);
        const UiVertex &va = mesh.vertices[ia], &vb = mesh.vertices[ib], &vc = mesh.vertices[ic];
        for (int y = span.y0; y < span.y1; ++y)
            for (int x = span.x0; x < span.x1; ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                // Each weight comes from the edge opposite its corner: at p = a, wa equals the
                // area and the other two are 0. Divided by the area the three sum to 1.
                const float wa = Edge(b, c, p), wb = Edge(c, a, p), wc = Edge(a, b, p);
                if (!Covers(wa, b, c) || !Covers(wb, c, a) || !Covers(wc, a, b)) continue;
                const float ka = wa / area, kb = wb / area, kc = wc / area;
                const glm::vec4 color = (glm::vec4(va.color) * ka + glm::vec4(vb.color) * kb +
                                         glm::vec4(vc.color) * kc) /
                                        255.0f * tint;
                float rgba[4] = {color.r, color.g, color.b, color.a};
                if (tex) {
                    const glm::vec2 uv = va.uv * ka + vb.uv * kb + vc.uv * kc;
                    float texel[4];
                    Sample(*tex, uv.x * tex->Width(), uv.y * tex->Height(), texel);
                    for (int k = 0; k < 4; ++k) rgba[k] *= texel[k];
                }
                r.Blend(x, y, rgba);
            }
    }
}

void DrawText(Rasterizer& r, const Text& text) {
    const auto font = text.GetFont();
    if (!font) return;
    const TextLayout layout = text.Layout();
    const float scale = text.GetTransform().LossyScale().x;
    const auto clip = text.ClipBox();
    const ScreenBox all{
        {0, 0}, {static_cast<float>(r.target_.Width()), static_cast<float>(r.target_.Height())}};
    const ScreenBox bounds = clip ? clip->Intersect(all) : all;
    for (const PlacedGlyph& pg : layout.glyphs) {
        // Glyphs are rasterised at their size on screen, so a size of 20 at scale 1.5 asks for 30
        // pixels. The limit is applied before rounding, and tiny text still gets one pixel.
        const int pixelSize =
            std::max(1, static_cast<int>(std::lround(std::min(
                            pg.style.size * scale, static_cast<float>(Font::kMaxPixelSize)))));
        const glm::vec3 pen = text.GetTransform().TransformPoint({pg.pen, 0});
        const float reach = 2.0f * static_cast<float>(pixelSize);  // a glyph's extent at most
        if (pen.x - reach > bounds.max.x || pen.x + reach < bounds.min.x ||
            pen.y - reach > bounds.max.y || pen.y + reach < bounds.min.y)
            continue;  // wholly outside what is drawn: not rasterised
        const GlyphBitmap& g =
            font->Glyph(pg.style.codepoint, pixelSize, pg.style.bold, pg.style.italic);
        const int left = static_cast<int>(std::lround(pen.x)) + g.left;
        const int top =
            static_cast<int>(std::lround(pen.y)) + g.top;  // row above the top row's bottom edge
        for (int row = 0; row < g.height; ++row) {
            // Bitmap rows run downwards while the target's run upwards. With the pen at y = 50 and
            // g.top = 12, top is 62 and row 0 lands on y = 61.
            const int y = top - 1 - row;
            // The same half-open centre test as in Cover. As the bounds lie within the target, it
            // also keeps Blend's index valid.
            if (y + 0.5f < bounds.min.y || y + 0.5f >= bounds.max.y) continue;
            for (int col = 0; col < g.width; ++col) {
                const int x = left + col;
                if (x + 0.5f < bounds.min.x || x + 0.5f >= bounds.max.x) continue;
                const uint8_t coverage = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (!coverage) continue;
                const glm::vec4 c = pg.style.color * text.Tint();
                const float rgba[4] = {c.r, c.g, c.b, c.a * (coverage / 255.0f)};
                r.Blend(x, y, rgba);
            }
        }
    }
}

}  // namespace

void UiRenderer::Render(Texture2D& target, glm::vec4 clear, uint32_t cullingMask) {
    const uint8_t c[4] = {ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a)};
    auto& pixels = target.Pixels();
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy_n(c, 4, &pixels[i]);
    // Has to come before the loop, since the drawing routines read screen rectangles and clips
    // that depend on the layout.
    Canvas::UpdateScreenLayouts();
    Rasterizer r(target);
    UiMesh mesh;
    for (Graphic* g : Canvas::AllGraphicsInDrawOrder()) {
        if (!(cullingMask & LayerBit(g->GetGameObject().Layer()))) continue;
        // Tested before the type, so an image or text that builds a mesh is drawn from its
        // triangles and skips its own routine. A graphic that builds none and matches no type
        // draws nothing.
        if (g->BuildMesh(mesh)) {
            DrawMesh(r, *g, mesh);
        } else if (auto* image = dynamic_cast<Image*>(g)) {
            DrawImage(r, *image);
        } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
            DrawRawImage(r, *raw);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            DrawText(r, *text);
        }
    }
}

Texture2D UiRenderer::RenderScreen() {
    Texture2D frame(Device::ScreenWidth(), Device::ScreenHeight());
    Render(frame);
    return frame;
}

bool UiRenderer::WritePng(const Texture2D& image, const std::string& path, std::string& error) {
    if (image.Width() <= 0 || image.Height() <= 0) {
        error = "cannot write an empty image to " + path;
        return false;
    }
    const size_t row = static_cast<size_t>(image.Width()) * 4;
    // The first row written is the top of the picture, which is the last one in the texture: with
    // a height of 3, y = 0 copies row 2.
    std::vector<uint8_t> topDown(image.Pixels().size());
    for (int y = 0; y < image.Height(); ++y)
        std::copy_n(&image.Pixels()[static_cast<size_t>(image.Height() - 1 - y) * row], row,
                    &topDown[y * row]);
    // The last argument is the length of a row in bytes. The call returns 0 on failure, and
    // `error` is touched only then.
    if (!stbi_write_png(path.c_str(), image.Width(), image.Height(), 4, topDown.data(),
                        static_cast<int>(row))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool UiRenderer::CaptureScreenshot(const std::string& path, std::string& error) {
    return WritePng(RenderScreen(), path, error);
}

}  // namespace dh::engine
