#pragma once
// The typed assets a bundle delivers. Each asset keeps the name it was loaded under.
//   TextAsset      raw bytes (scripts, tables, any text)
//   Texture2D      a PNG decoded to RGBA pixels
//   Sprite         a texture shown whole
//   Material       a shader name and a property bag (JSON)
//   AnimationClip  a clip description (JSON): length, loop, curves
//   GameObject     an object template (JSON object tree), built with Instantiate
//   AudioClip      encoded audio bytes (decoded by the audio system)
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/Texture2D.h"

namespace dh::engine {

class Asset {
  public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& Name() const { return name_; }
    // The type name a location carries ("TextAsset", "Sprite", ...).
    virtual std::string_view TypeName() const = 0;

  private:
    std::string name_;
};
using AssetPtr = std::shared_ptr<Asset>;

class TextAsset : public Asset {
  public:
    TextAsset(std::string name, std::string bytes)
        : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    std::string_view TypeName() const override { return "TextAsset"; }
    const std::string& Bytes() const { return bytes_; }
    const std::string& Text() const { return bytes_; }

  private:
    std::string bytes_;
};

class TextureAsset : public Asset {
  public:
    TextureAsset(std::string name, Texture2D texture)
        : Asset(std::move(name)), texture_(std::move(texture)) {}
    std::string_view TypeName() const override { return "Texture2D"; }
    const Texture2D& Texture() const { return texture_; }

  private:
    Texture2D texture_;
};

class SpriteAsset : public Asset {
  public:
    SpriteAsset(std::string name, std::shared_ptr<TextureAsset> texture)
        : Asset(std::move(name)), texture_(std::move(texture)) {}
    std::string_view TypeName() const override { return "Sprite"; }
    const std::shared_ptr<TextureAsset>& Texture() const { return texture_; }

  private:
    std::shared_ptr<TextureAsset> texture_;
};

// Materials, animation clips and templates: JSON documents with a type of their own.
class JsonAsset : public Asset {
  public:
    JsonAsset(std::string name, std::string type, nlohmann::json data)
        : Asset(std::move(name)), type_(std::move(type)), data_(std::move(data)) {}
    std::string_view TypeName() const override { return type_; }
    const nlohmann::json& Data() const { return data_; }

  private:
    std::string type_;
    nlohmann::json data_;
};

class AudioClipAsset : public Asset {
  public:
    AudioClipAsset(std::string name, std::string bytes)
        : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    std::string_view TypeName() const override { return "AudioClip"; }
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Builds the asset a location of type `type` describes from its bytes. "Object" (any type)
// takes the location's own type. Null with `error` set when the bytes do not decode or a
// location's type cannot be delivered as the requested one.
AssetPtr DecodeAsset(std::string_view requestedType, std::string_view locationType,
                     std::string name, std::string bytes, std::string& error);

}  // namespace dh::engine
