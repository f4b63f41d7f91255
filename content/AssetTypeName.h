#pragma once
// The asset types that get a typed load of their own.
namespace dh {

struct AssetTypeName {
    static constexpr const char* TextAsset = "TextAsset";
    static constexpr const char* Sprite = "Sprite";
    static constexpr const char* Material = "Material";
    static constexpr const char* AnimationClip = "AnimationClip";
};

}  // namespace dh
