#pragma once
// A TrueType font read with stb_truetype: vertical metrics, advances and kerning at a pixel
// size (the em size), and glyph coverage bitmaps cached per code point, size and style.
// Bold and italic are drawn from the regular face: bold widens strokes, italic slants them.
// A font may have fallbacks: a code point it has no glyph for is measured and drawn from the
// first fallback that has one; a code point no font has draws nothing (logged once).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace dh::engine {

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    float advance = 0;
    std::vector<uint8_t> coverage;  // width * height, top row first
};

class Font {
  public:
    // Sizes above this draw and measure at it: a glyph's bitmap stays a few hundred kilobytes
    // whatever size a text asks for.
    static constexpr int kMaxPixelSize = 512;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null with `error` set when the file is missing or not a TrueType font. `index` picks a
    // font of a collection (.ttc).
    static std::shared_ptr<Font> Load(const std::string& path, std::string& error, int index = 0);
    // DejaVu Sans from the system's fonts, loaded once, with WenQuanYi Micro Hei as its fallback
    // for CJK text; null (after logging) when DejaVu is missing; without the fallback (logged)
    // when that is missing.
    static std::shared_ptr<Font> Default();

    // Appended to the chain consulted for code points this font lacks.
    void AddFallback(std::shared_ptr<Font> fallback);

    float Ascent(float size) const { return ascent_ * Scale(size); }
    float Descent(float size) const {
        return descent_ * Scale(size);
    }  // negative: below the baseline
    float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * Scale(size); }
    float Advance(char32_t codepoint, float size, bool bold) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    // Whether this font or one of its fallbacks has a glyph for the code point.
    bool HasGlyph(char32_t codepoint) const;
    const GlyphBitmap& Glyph(char32_t codepoint, int pixelSize, bool bold, bool italic);

    // Extra advance of synthetic bold at a size.
    static int BoldWidening(float size);

  private:
    Font() = default;
    float Scale(float size) const;
    bool HasOwnGlyph(char32_t codepoint) const;
    // The font that draws the code point: this one, the first fallback that has it, or null.
    const Font* FaceFor(char32_t codepoint) const;
    GlyphBitmap RenderGlyph(char32_t codepoint, int pixelSize, bool bold) const;
    float OwnAdvance(char32_t codepoint, float size, bool bold) const;

    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::map<std::tuple<char32_t, int, bool, bool>, GlyphBitmap> glyphs_;
    std::vector<std::shared_ptr<Font>> fallbacks_;
    std::set<char32_t> reportedMissing_;
};

}  // namespace dh::engine
