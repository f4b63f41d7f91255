/*
 * Loads a TrueType file into memory and has stb_truetype measure and rasterise its glyphs.
 * Advance, Kerning and Glyph first find the face that has the code point, this font or a fallback,
 * and then use that face's own scale and metrics. Glyph renders the regular outline, widens it for
 * bold, then slants it for italic, and caches the result in the font that was asked, not in the
 * fallback.
 */
#include "engine/ui/Font.h"

#include <fmt/format.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace dh::engine {

// stb_truetype keeps a pointer to the file's bytes in this structure, so `data_` must stay
// unchanged for as long as it is used.
struct Font::Info {
    stbtt_fontinfo font;
};

namespace {

constexpr float kItalicSlant = 0.21f;  // about 12 degrees
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkFallbackPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Each output pixel takes the largest coverage among itself and the `by` pixels to its left, so
// strokes grow rightwards and `left` stays as it was. A row 0 255 0 widened by 1 becomes 0 255 255
// 0.
void Widen(GlyphBitmap& g, int by) {
    GlyphBitmap out = g;
    out.width = g.width + by;
    out.coverage.assign(static_cast<size_t>(out.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint8_t v = 0;
            for (int j = 0; j <= by; ++j)
                if (x - j >= 0 && x - j < g.width) v = std::max(v, g.coverage[y * g.width + x - j]);
            out.coverage[y * out.width + x] = v;
        }
    g = std::move(out);
}

// Shifts each row by its height above the baseline: rows above go right, rows below go left. With
// top 10 and height 15, row 0 shifts by 2 and row 14 by -1, so the bitmap gets 3 columns wider and
// `left` drops by 1.
void Slant(GlyphBitmap& g) {
    auto shift = [&](int row) {
        return static_cast<int>(std::lround((g.top - row) * kItalicSlant));
    };
    const int low = std::min(shift(0), shift(g.height - 1));
    const int high = std::max(shift(0), shift(g.height - 1));
    GlyphBitmap out = g;
    out.width = g.width + (high - low);
    out.left = g.left + low;
    out.coverage.assign(static_cast<size_t>(out.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        // Taking `low` off keeps the offset within 0..high - low, so the copied row fits the wider
        // one.
        const int dx = shift(y) - low;
        std::copy_n(&g.coverage[y * g.width], g.width, &out.coverage[y * out.width + dx]);
    }
    g = std::move(out);
}

}  // namespace

// Defined here because unique_ptr needs the complete Info to destroy it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string& error, int index) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font " + path;
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    font->data_.assign(std::istreambuf_iterator<char>(in), {});
    font->info_ = std::make_unique<Info>();
    // stb_truetype is given no length, so a file under 12 bytes is refused before it reads
    // anything. A negative offset also marks an index the file does not have.
    const int offset =
        font->data_.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(font->data_.data(), index);
    if (offset < 0 || !stbtt_InitFont(&font->info_->font, font->data_.data(), offset)) {
        error =
            "not a TrueType font: " + path + (index ? " (font " + std::to_string(index) + ")" : "");
        return nullptr;
    }
    // These stay in unscaled font units; Scale turns them into pixels on request.
    stbtt_GetFontVMetrics(&font->info_->font, &font->ascent_, &font->descent_, &font->lineGap_);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // A failed load is kept too: later calls return the same null without trying again.
    static const std::shared_ptr<Font> font = [] {
        std::string error;
        auto loaded = Load(kDefaultFontPath, error);
        if (!loaded) {
            Log::Error(error);
            return loaded;
        }
        if (auto cjk = Load(kCjkFallbackPath, error))
            loaded->AddFallback(std::move(cjk));
        else
            Log::Warning(error + ": CJK text draws nothing");
        return loaded;
    }();
    return font;
}

void Font::AddFallback(std::shared_ptr<Font> fallback) {
    // Refusing itself keeps FaceFor from recursing into the same font without end.
    if (fallback && fallback.get() != this) fallbacks_.push_back(std::move(fallback));
}

float Font::Scale(float size) const {
    return stbtt_ScaleForMappingEmToPixels(&info_->font,
                                           std::min(size, static_cast<float>(kMaxPixelSize)));
}

// A sixteenth of the size, but at least one pixel: 16 gives 1, 40 gives 3 (2.5 rounds up), and 512
// or more gives 32.
int Font::BoldWidening(float size) {
    return std::max(1, static_cast<int>(
                           std::lround(std::min(size, static_cast<float>(kMaxPixelSize)) / 16.0f)));
}

bool Font::HasOwnGlyph(char32_t codepoint) const {
    // Glyph index 0 is TrueType's missing-glyph entry.
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)) != 0;
}

const Font* Font::FaceFor(char32_t codepoint) const {
    if (HasOwnGlyph(codepoint)) return this;
    // Depth first: a fallback's own fallbacks are tried before the next one in the list.
    for (const auto& fallback : fallbacks_)
        if (const Font* face = fallback->FaceFor(codepoint)) return face;
    return nullptr;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return FaceFor(codepoint) != nullptr;
}

float Font::OwnAdvance(char32_t codepoint, float size, bool bold) const {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(codepoint), &advance, &lsb);
    // The bold extra equals the columns Widen adds at the same size, so thickened glyphs do not
    // run into their neighbours.
    return advance * Scale(size) + (bold ? static_cast<float>(BoldWidening(size)) : 0.0f);
}

// A code point no font has keeps this font's advance (its missing-glyph width), so the text
// around it is laid out the same.
float Font::Advance(char32_t codepoint, float size, bool bold) const {
    const Font* face = FaceFor(codepoint);
    return (face ? face : this)->OwnAdvance(codepoint, size, bold);
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    const Font* face = FaceFor(left);
    // A font's kerning covers only its own glyphs, so a pair drawn from two faces gets none.
    if (!face || face != FaceFor(right)) return 0;
    return stbtt_GetCodepointKernAdvance(&face->info_->font, static_cast<int>(left),
                                         static_cast<int>(right)) *
           face->Scale(size);
}

GlyphBitmap Font::RenderGlyph(char32_t codepoint, int pixelSize, bool bold) const {
    GlyphBitmap g;
    const float scale = Scale(static_cast<float>(pixelSize));
    const int cp = static_cast<int>(codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the pen on the baseline with y growing downwards, hence the sign
    // change for `top`: y0 = -12 and y1 = 3 give top 12 and height 15.
    stbtt_GetCodepointBitmapBox(&info_->font, cp, scale, scale, &x0, &y0, &x1, &y1);
    g.width = std::max(0, x1 - x0);
    g.height = std::max(0, y1 - y0);
    g.left = x0;
    g.top = -y0;
    g.advance = OwnAdvance(codepoint, static_cast<float>(pixelSize), bold);
    g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
    // A blank such as the space has an empty box and carries only its advance.
    if (g.width > 0 && g.height > 0)
        stbtt_MakeCodepointBitmap(&info_->font, g.coverage.data(), g.width, g.height, g.width,
                                  scale, scale, cp);
    return g;
}

const GlyphBitmap& Font::Glyph(char32_t codepoint, int pixelSize, bool bold, bool italic) {
    // Clamped before the key is built, so all sizes above the limit share one entry.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    const auto key = std::make_tuple(codepoint, pixelSize, bold, italic);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    GlyphBitmap g;
    if (const Font* face = FaceFor(codepoint)) {
        g = face->RenderGlyph(codepoint, pixelSize, bold);
    } else {
        g.advance = OwnAdvance(codepoint, static_cast<float>(pixelSize), bold);
        // Control characters such as newline are not reported; insert succeeds only the first
        // time, which limits the warning to one per code point.
        if (codepoint >= 0x20 && reportedMissing_.insert(codepoint).second)
            Log::Warning(fmt::format("no font has a glyph for U+{:04X}: it draws nothing",
                                     static_cast<uint32_t>(codepoint)));
    }
    if (bold && g.width > 0) Widen(g, BoldWidening(static_cast<float>(pixelSize)));
    if (italic && g.height > 0) Slant(g);
    // Map nodes do not move, so the returned reference stays valid as more glyphs are cached.
    return glyphs_.emplace(key, std::move(g)).first->second;
}

}  // namespace dh::engine
