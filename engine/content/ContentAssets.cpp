/*
 * Turns the raw bytes of a location into a typed asset. DecodeAsset settles which type to build,
 * refuses pairs that do not fit, then wraps the bytes, decodes an image or parses JSON. Failures
 * come back as null with the text in `error`.
 */
#include "engine/content/ContentAssets.h"

#include <stb_image.h>

#include <cstring>

namespace dh::engine {
namespace {

std::shared_ptr<TextureAsset> DecodePng(const std::string& name, const std::string& bytes,
                                        std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument forces four channels whatever the image holds, which the row size below
    // relies on; `channels` only receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = name + ": not a decodable image (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    Texture2D texture(w, h);
    // stb gives rows top-down; textures store them bottom-up.
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, source row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(texture.Pixels().data() + static_cast<size_t>(h - 1 - y) * row,
                    pixels + y * row, row);
    stbi_image_free(pixels);
    return std::make_shared<TextureAsset>(name, std::move(texture));
}

}  // namespace

AssetPtr DecodeAsset(std::string_view requestedType, std::string_view locationType,
                     std::string name, std::string bytes, std::string& error) {
    std::string_view type = requestedType == "Object" ? locationType : requestedType;
    // A text asset can be read from any location; other types must match (a texture location
    // may also be read as a sprite).
    bool compatible = type == locationType || type == "TextAsset" ||
                      (type == "Sprite" && locationType == "Texture2D");
    if (!compatible) {
        error =
            name + ": a " + std::string(locationType) + " cannot be loaded as " + std::string(type);
        return nullptr;
    }
    if (type == "TextAsset") return std::make_shared<TextAsset>(std::move(name), std::move(bytes));
    if (type == "AudioClip")
        return std::make_shared<AudioClipAsset>(std::move(name), std::move(bytes));
    if (type == "Texture2D") return DecodePng(name, bytes, error);
    if (type == "Sprite") {
        // The name is passed without a move because the sprite needs it afterwards; texture and
        // sprite carry the same one.
        auto texture = DecodePng(name, bytes, error);
        return texture ? std::make_shared<SpriteAsset>(std::move(name), std::move(texture))
                       : nullptr;
    }
    if (type == "Material" || type == "AnimationClip" || type == "GameObject") {
        // With exceptions turned off by the last argument, bad JSON gives a discarded value
        // instead of throwing. Valid JSON that is not an object, such as an array, is refused too.
        nlohmann::json data = nlohmann::json::parse(bytes, nullptr, false);
        if (data.is_discarded() || !data.is_object()) {
            error = name + ": not a JSON object";
            return nullptr;
        }
        return std::make_shared<JsonAsset>(std::move(name), std::string(type), std::move(data));
    }
    // Reached when the location's own type is unknown here and was asked for by that name or as
    // "Object".
    error = name + ": unknown asset type " + std::string(type);
    return nullptr;
}

}  // namespace dh::engine
