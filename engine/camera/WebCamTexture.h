#pragma once
// The device camera stand-in: a device plays a list of image files as its frames, one after
// another at its frame rate (on the engine's unscaled clock, looping), from the moment Play()
// is called. The device list belongs to the current engine and is empty until set (a device
// without cameras). A frame file that cannot be read or is not an image is logged once as an
// error ("camera frame <path>: <reason>") and skipped: the texture keeps its last good frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Texture2D.h"

namespace dh::engine {

struct WebCamDevice {
    std::string name;
    std::vector<std::string> frames;  // image files, in play order
    float framesPerSecond = 30;
    int rotationAngle = 0;  // degrees clockwise the image must turn to stand upright
    bool verticallyMirrored = false;
};

class WebCamTexture {
  public:
    static const std::vector<WebCamDevice>& Devices();
    static void SetDevices(std::vector<WebCamDevice> devices);

    // An unknown name plays nothing.
    WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight);

    const std::string& DeviceName() const { return deviceName_; }
    int RequestedWidth() const { return requestedWidth_; }
    int RequestedHeight() const { return requestedHeight_; }

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }

    // The current frame's size; 16 x 16 before a first frame was shown, as real cameras report.
    int Width();
    int Height();
    int VideoRotationAngle() const;
    bool VideoVerticallyMirrored() const;
    // The frame for the current engine time; null before a first good frame.
    std::shared_ptr<Texture2D> CurrentFrame();

  private:
    const WebCamDevice* Device() const;
    void Advance();
    std::shared_ptr<Texture2D> Load(size_t index);

    std::string deviceName_;
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
    bool playing_ = false;
    double startTime_ = 0;
    size_t shownIndex_ = static_cast<size_t>(-1);
    std::shared_ptr<Texture2D> frame_;
    std::vector<std::shared_ptr<Texture2D>> decoded_;
    std::vector<bool> failed_;
};

}  // namespace dh::engine
