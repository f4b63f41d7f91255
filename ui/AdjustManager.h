#pragma once
// What the UI asks about the device screen: its size and class (wide or not), how far its
// aspect ratio departs from the UI's reference resolution, and the phone build's variant of a
// template path. One per engine.
#include <string>

namespace dh {

enum class ScreenType : int32_t { NormalScreen = 0, FullScreen = 1, WideScreen = 2, PCScreen = 3 };

class AdjustManager {
  public:
    static AdjustManager& Instance();

    int32_t ScreenWidth() const;
    int32_t ScreenHeight() const;
    // (screen width / height) / (reference width / height), the reference being that of the
    // canvas scaler on the scene object "Canvas"; computed on first use and kept until
    // ResetAdjustScaleX. 1 (not kept) while there is no such scaler.
    float AdjustScaleX();
    void ResetAdjustScaleX() { mAdjustScaleX = 0; }
    bool isPC() const { return false; }
    // Screen height / width.
    float ScreenRatio() const;
    // A portrait screen less tall than StandScreenRatio.
    bool IsWideScreen() const;
    bool HasNotch() const { return false; }
    bool IsFullScreen() const { return false; }
    // Whether an adaptation rule for that screen class applies on this screen.
    bool Matches(ScreenType screenType) const;
    // On the phone build a path ending in "_PC" loses every "_PC"; other paths stay.
    std::string GetPrefabPath(std::string path) const;

    float StandScreenRatio = 1.77f;

  private:
    float mAdjustScaleX = 0;
};

}  // namespace dh
