/*
 * Takes pictures of the UI by rendering the capture camera into a temporary render texture and
 * copying a rectangle of it into a Texture2D, and makes scaled copies of textures. ScreenRect and
 * PageRect work out the rectangles and Shot does the rendering; CombineTexture renders by itself
 * because it needs a target of another size. The public shots store their pixel format in
 * textureFormat before rendering, and Shot reads it from there. Failed captures and resizes are
 * logged and give a null texture.
 */
#include "effects/CapturePng.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/RenderTexture.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"

namespace dh {
namespace {

using engine::Rect;
using engine::Texture2D;

// Each piece is appended with +=, so numbers must go through std::to_string first: a bare int
// would be added as a single character.
template <class... A>
void LogError(const A&... pieces) {
    std::string line;
    ((line += pieces), ...);
    engine::Log::Error(line);
}

// Gives null both for a null object and for one whose transform is not a RectTransform, so callers
// need just one test.
const engine::RectTransform* RectOf(const engine::GameObject* go) {
    return go ? dynamic_cast<const engine::RectTransform*>(&go->GetTransform()) : nullptr;
}

// Rounds half to even, as the sizes of a filtered resize do (2.5 gives 2).
int RoundEven(float v) {
    // nearbyint follows the current floating-point rounding mode; half to even is the default one.
    return static_cast<int>(std::nearbyint(v));
}

// The source pixel for one output pixel of a filtered resize, at source point (sx, sy).
glm::vec4 Filtered(const Texture2D& src, CapturePng::ImageFilterMode mode, float sx, float sy,
                   float rx, float ry) {
    const int W = src.Width(), H = src.Height();
    switch (mode) {
        case CapturePng::ImageFilterMode::Nearest:
            return src.GetPixelColor(RoundEven(sx), RoundEven(sy));
        case CapturePng::ImageFilterMode::Biliner: {
            // At sx = 2.25 this mixes three quarters of column 2 with one quarter of column 3. At
            // a whole number both columns are the same and tx is 0.
            const int x0 = static_cast<int>(std::floor(sx)), x1 = static_cast<int>(std::ceil(sx));
            const int y0 = static_cast<int>(std::floor(sy)), y1 = static_cast<int>(std::ceil(sy));
            const float tx = std::clamp(sx - static_cast<float>(x0), 0.0f, 1.0f);
            const float ty = std::clamp(sy - static_cast<float>(y0), 0.0f, 1.0f);
            const glm::vec4 bottom =
                glm::mix(src.GetPixelColor(x0, y0), src.GetPixelColor(x1, y0), tx);
            const glm::vec4 top =
                glm::mix(src.GetPixelColor(x0, y1), src.GetPixelColor(x1, y1), tx);
            return glm::mix(bottom, top, ty);
        }
        case CapturePng::ImageFilterMode::Average: {
            // The window is cut at the texture's edges and its upper ends are exclusive. Going
            // from 4 columns to 2, rx is 1: output column 1 has sx = 2 and averages source columns
            // 1 and 2, while column 0 has sx = 0 and keeps only source column 0.
            const int xs = std::max(static_cast<int>(std::floor(sx - rx)), 0);
            const int xe = std::min(static_cast<int>(std::ceil(sx + rx)), W);
            const int ys = std::max(static_cast<int>(std::floor(sy - ry)), 0);
            const int ye = std::min(static_cast<int>(std::ceil(sy + ry)), H);
            glm::vec4 sum(0);
            for (int y = ys; y < ye; ++y)
                for (int x = xs; x < xe; ++x) sum += src.GetPixelColor(x, y);
            // Divides by the pixels really summed, so windows cut at an edge don't turn darker.
            const int count = (xe - xs) * (ye - ys);
            return count > 0 ? sum / static_cast<float>(count) : glm::vec4(0);
        }
    }
    return glm::vec4(0);
}

// The tests go from cause to effect, so the log names the first reason: an empty source or a bad
// scale would also give a size of 0. A 3 x 3 texture at 0.1 passes the first two and fails the
// last, as 0.3 becomes 0.
bool CheckResize(const Texture2D& source, float scale, int w, int h) {
    if (source.Width() <= 0 || source.Height() <= 0) {
        LogError("ResizeTexture: the source texture is empty (",
                 std::to_string(source.Width()) + " x " + std::to_string(source.Height()), ")");
        return false;
    }
    if (!(scale > 0)) {
        LogError("ResizeTexture: the scale must be above 0, not ", std::to_string(scale));
        return false;
    }
    if (w <= 0 || h <= 0) {
        LogError("ResizeTexture: scaling ",
                 std::to_string(source.Width()) + " x " + std::to_string(source.Height()),
                 " by " + std::to_string(scale) + " leaves no pixels");
        return false;
    }
    return true;
}

}  // namespace

void CapturePng::Awake() {
    if (!parentCanvas) parentCanvas = GetGameObject().GetComponentInParent<engine::Canvas>();
}

Rect CapturePng::ScreenRect() {
    // Looked up again because this can be called before Awake has run or found a canvas.
    if (!parentCanvas) parentCanvas = GetGameObject().GetComponentInParent<engine::Canvas>();
    if (engine::Canvas* canvas = parentCanvas.Get()) {
        // The layout must be applied before the corners are read, or they could still describe an
        // earlier screen size.
        if (engine::Canvas* root = canvas->RootCanvas()) root->ApplyScreenLayout();
        if (const auto* rect = RectOf(&canvas->GetGameObject())) {
            const auto corners = rect->GetWorldCorners();
            return {corners[0].x, corners[0].y, corners[2].x - corners[0].x,
                    corners[2].y - corners[0].y};
        }
    }
    return {0, 0, static_cast<float>(engine::Device::ScreenWidth()),
            static_cast<float>(engine::Device::ScreenHeight())};
}

Rect CapturePng::PageRect(engine::GameObject* trans) {
    // Without an argument the choice is captureRectTrans, then this component's own object.
    if (!trans) trans = captureRectTrans ? captureRectTrans.Get() : &GetGameObject();
    const engine::RectTransform* rt = RectOf(trans);
    engine::Camera* camera = captureCamera.Get();
    if (!rt || !camera) return ScreenRect();
    const Rect r = rt->GetRect();
    const glm::vec3 scale = rt->LocalScale();
    const float hw = r.width / 2 * scale.x, hh = r.height / 2 * scale.y;
    // `a` and `b` are opposite corners, projected to screen points by the capture camera; their
    // difference is the size in pixels.
    const glm::vec3 a = camera->WorldToScreenPoint(rt->TransformPoint({-hw, -hh, 0}));
    const glm::vec3 b = camera->WorldToScreenPoint(rt->TransformPoint({hw, hh, 0}));
    // The reversed form measures from the other edge of the screen: with a height of 1080 and b.y
    // at 900, y is 180.
    const float y = _isReverseY ? ScreenRect().height - b.y : a.y;
    return {a.x, y, b.x - a.x, b.y - a.y};
}

// Renders the full screen size and copies only `target` out of it, so the camera's view stays the
// same whatever part is wanted. The result has the format held in textureFormat, which callers set
// beforehand.
std::shared_ptr<Texture2D> CapturePng::Shot(Rect target, int depth) {
    engine::Camera* camera = captureCamera.Get();
    if (!camera) {
        LogError("CapturePng: no capture camera on ", GetGameObject().Name());
        return nullptr;
    }
    const Rect s = ScreenRect();
    const int sw = static_cast<int>(s.width), sh = static_cast<int>(s.height);
    // Position and size are limited separately: on a 1920 x 1080 screen an x of -20 becomes 0 and
    // a width of 2000 becomes 1920.
    target.x = std::clamp(target.x, 0.0f, s.width);
    target.y = std::clamp(target.y, 0.0f, s.height);
    target.width = std::min(target.width, s.width);
    target.height = std::min(target.height, s.height);
    const int w = static_cast<int>(target.width), h = static_cast<int>(target.height);
    // Sizes were cut to whole pixels, so a width of 0.6 counts as nothing. Negative sizes, from
    // corners projected in reverse order, are stopped here too.
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) {
        LogError("CapturePng: nothing to capture on ", GetGameObject().Name(),
                 " (" + std::to_string(w) + " x " + std::to_string(h) + ")");
        return nullptr;
    }
    auto rt = engine::RenderTexture::GetTemporary(sw, sh, depth);
    // Must be read before SetActive below, so that the caller's active texture can be put back.
    engine::RenderTexture* previous = engine::RenderTexture::Active();
    camera->SetTargetTexture(rt);
    camera->Render();
    engine::RenderTexture::SetActive(rt.get());
    auto texture = std::make_shared<Texture2D>(w, h, textureFormat);
    (void)engine::RenderTexture::ReadPixels(*texture, target, 0, 0);
    // The camera and the active slot let go of the temporary texture before it is released, since
    // a released one may be handed out again. The camera is left with no target, not with the one
    // it had before.
    camera->SetTargetTexture(nullptr);
    engine::RenderTexture::SetActive(previous);
    engine::RenderTexture::ReleaseTemporary(rt);
    return texture;
}

std::shared_ptr<Texture2D> CapturePng::GetScreenshot(engine::TextureFormat format) {
    textureFormat = format;
    // Switched on before PageRect and Shot, so that the object is measured and rendered while
    // active. Afterwards it is off, even if it was on before the call.
    GetGameObject().SetActive(true);
    auto texture = Shot(PageRect(), 0);
    GetGameObject().SetActive(false);
    return texture;
}

// Differs in name from GetScreenshot only by one capital, but takes the whole canvas with a 24-bit
// depth buffer and leaves the object's active state alone.
std::shared_ptr<Texture2D> CapturePng::GetScreenShot() {
    textureFormat = engine::TextureFormat::RGB24;
    return Shot(ScreenRect(), 24);
}

// Renders the screen at a scale where the page comes out as high as the capture rectangle, then
// reads from the middle of that picture. This gives a result of the rectangle's size instead of
// the page's size on screen.
std::shared_ptr<Texture2D> CapturePng::CombineTexture() {
    engine::Camera* camera = captureCamera.Get();
    const engine::RectTransform* capture = RectOf(captureRectTrans.Get());
    if (!camera || !capture) {
        LogError("CapturePng: CombineTexture needs a capture camera and rectangle on ",
                 GetGameObject().Name());
        return nullptr;
    }
    textureFormat = engine::TextureFormat::RGBA32;
    engine::Transform& self = GetTransform();
    const glm::vec3 position = self.Position();
    // Moved to the canvas position before PageRect measures it; the old position is put back at
    // the end on both branches.
    if (parentCanvas) self.SetPosition(parentCanvas->GetTransform().Position());

    const Rect p = PageRect();
    Rect r = ScreenRect();
    const Rect c = capture->GetRect();
    std::shared_ptr<Texture2D> result;
    // Keeps the division below from a zero height and makes the result at least 1 x 1 once its
    // size is cut to whole pixels.
    if (p.height > 0 && c.width >= 1 && c.height >= 1) {
        // With a 1920 x 1080 screen at the origin, a page 540 high on it, a 1920 x 1080 capture
        // rectangle and a scale of 1, k is 2: the render is 3840 x 2160 and reading starts at
        // (960, 540).
        const float k = c.height / p.height;
        const glm::vec3 scale = capture->LocalScale();
        r.width *= k * scale.x;
        r.height *= k * scale.y;
        r.x += (r.width - c.width) / 2;
        r.y += (r.height - c.height) / 2;
        auto rt = engine::RenderTexture::GetTemporary(static_cast<int>(r.width),
                                                      static_cast<int>(r.height), 24);
        engine::RenderTexture* previous = engine::RenderTexture::Active();
        camera->SetTargetTexture(rt);
        camera->Render();
        engine::RenderTexture::SetActive(rt.get());
        result = std::make_shared<Texture2D>(static_cast<int>(c.width), static_cast<int>(c.height),
                                             textureFormat);
        (void)engine::RenderTexture::ReadPixels(*result, r, 0, 0);
        // On iOS the picture is reduced to 0.8 of each side, so 1000 pixels become 800.
        if (engine::Device::Platform() == engine::RuntimePlatform::IPhonePlayer)
            result = ResizeTexture(*result, ImageFilterMode::Biliner, 0.8f);
        camera->SetTargetTexture(nullptr);
        engine::RenderTexture::SetActive(previous);
        engine::RenderTexture::ReleaseTemporary(rt);
    } else {
        LogError("CapturePng: the capture rectangle of ", GetGameObject().Name(), " is empty");
    }
    self.SetPosition(position);
    return result;
}

std::shared_ptr<Texture2D> CapturePng::GetScreenshotWithAdd(engine::GameObject* add) {
    if (!add) return GetScreenshot(engine::TextureFormat::RGBA32);
    // Hidden for the first shot so that it appears only in the second, which is pasted over the
    // page. Shot takes its format from textureFormat, which GetScreenshot has just set to RGBA32,
    // so both pictures match.
    add->SetActive(false);
    auto shot = GetScreenshot(engine::TextureFormat::RGBA32);
    add->SetActive(true);
    const Rect addRect = PageRect(add);
    auto pasted = Shot(addRect, 0);
    GetGameObject().SetActive(false);
    // If only the second shot failed, the plain page is still returned; if the first failed, the
    // result is null.
    if (!shot || !pasted) return shot;
    const int x0 = static_cast<int>(addRect.x);
    for (int y = 0; y < pasted->Height(); ++y)
        for (int x = 0; x < pasted->Width(); ++x) shot->SetPixel(x0 + x, y, pasted->GetPixel(x, y));
    return shot;
}

std::shared_ptr<Texture2D> CapturePng::ResizeTexture(const Texture2D& pSource,
                                                     ImageFilterMode pFilterMode, float pScale) {
    const float W = static_cast<float>(pSource.Width()), H = static_cast<float>(pSource.Height());
    // Sizes round half to even here, while the other overload rounds down: 7 pixels at 0.5 give 4
    // here and 3 there.
    const int w = RoundEven(W * pScale), h = RoundEven(H * pScale);
    if (!CheckResize(pSource, pScale, w, h)) return nullptr;
    auto result = std::make_shared<Texture2D>(w, h, engine::TextureFormat::RGBA32);
    // Half the number of source pixels that one output pixel covers; only the Average mode uses
    // it.
    const float rx = W / static_cast<float>(w) / 2, ry = H / static_cast<float>(h) / 2;
    for (int i = 0; i < w * h; ++i) {
        const float sx = static_cast<float>(i % w) / static_cast<float>(w) * W;
        const float sy = static_cast<float>(i / w) / static_cast<float>(h) * H;
        result->SetPixelColor(i % w, i / w, Filtered(pSource, pFilterMode, sx, sy, rx, ry));
    }
    return result;
}

std::shared_ptr<Texture2D> CapturePng::ResizeTexture(const Texture2D& pSource, float pScale) {
    const int w = static_cast<int>(std::floor(static_cast<float>(pSource.Width()) * pScale));
    const int h = static_cast<int>(std::floor(static_cast<float>(pSource.Height()) * pScale));
    if (!CheckResize(pSource, pScale, w, h)) return nullptr;
    // Keeps the source's format, unlike the filtered overload, whose result is RGBA32.
    auto result = std::make_shared<Texture2D>(w, h, pSource.Format());
    for (int i = 0; i < w * h; ++i) {
        // u and v start at 0 and stay below 1: a width of 4 samples at 0, 0.25, 0.5 and 0.75.
        const float u = static_cast<float>(i % w) / static_cast<float>(w);
        const float v = static_cast<float>(i / w) / static_cast<float>(h);
        result->SetPixelColor(i % w, i / w, pSource.GetPixelBilinear(u, v));
    }
    return result;
}

}  // namespace dh
