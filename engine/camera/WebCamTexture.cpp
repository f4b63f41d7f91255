/*
 * Plays a device's image files as camera frames. Nothing runs in the background: asking for the
 * size or the current frame calls Advance, which works out the frame due from the engine clock and
 * has Load decode it on first use. The decoded images and the failures are remembered per texture,
 * by frame index.
 */
#include "engine/camera/WebCamTexture.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace dh::engine {
namespace {

struct WebCamDevices {
    std::vector<WebCamDevice> list;
};

WebCamDevices& DeviceList() {
    return Services::Current().Get<WebCamDevices>();
}

double Now() {
    return Engine::Current().GetTime().unscaledTime;
}

}  // namespace

const std::vector<WebCamDevice>& WebCamTexture::Devices() {
    return DeviceList().list;
}

void WebCamTexture::SetDevices(std::vector<WebCamDevice> devices) {
    DeviceList().list = std::move(devices);
}

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight)
    : deviceName_(std::move(deviceName)),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight) {
    if (const WebCamDevice* device = Device()) {
        // One slot per frame of the device as it is now; Advance relies on these sizes matching.
        decoded_.resize(device->frames.size());
        failed_.resize(device->frames.size());
    }
}

const WebCamDevice* WebCamTexture::Device() const {
    for (const WebCamDevice& device : Devices())
        if (device.name == deviceName_) return &device;
    return nullptr;
}

void WebCamTexture::Play() {
    // A second call while playing does not restart the clock.
    if (playing_) return;
    playing_ = true;
    startTime_ = Now();
    // No index matches this value, so the next Advance loads frame 0 even if it was the last one
    // shown before Stop.
    shownIndex_ = static_cast<size_t>(-1);
}

void WebCamTexture::Stop() {
    playing_ = false;
}

int WebCamTexture::Width() {
    Advance();
    return frame_ ? frame_->Width() : 16;
}

int WebCamTexture::Height() {
    Advance();
    return frame_ ? frame_->Height() : 16;
}

int WebCamTexture::VideoRotationAngle() const {
    const WebCamDevice* device = Device();
    return device ? device->rotationAngle : 0;
}

bool WebCamTexture::VideoVerticallyMirrored() const {
    const WebCamDevice* device = Device();
    return device && device->verticallyMirrored;
}

std::shared_ptr<Texture2D> WebCamTexture::CurrentFrame() {
    Advance();
    return frame_;
}

void WebCamTexture::Advance() {
    const WebCamDevice* device = Device();
    // The size check covers a device list set after construction: an index must fit decoded_ and
    // failed_ as well as the device's frames.
    if (!playing_ || !device || device->frames.empty() || decoded_.size() != device->frames.size())
        return;
    const double fps = device->framesPerSecond > 0 ? device->framesPerSecond : 30;
    // At 10 frames per second, 0.25 s gives step 2, which is index 0 for a device with two frames.
    // Frames that fell due between two calls are passed over without being decoded.
    const auto step = static_cast<size_t>(std::floor((Now() - startTime_) * fps));
    const size_t index = step % device->frames.size();
    if (index == shownIndex_) return;
    shownIndex_ = index;
    // A failed load leaves frame_ alone, which is how the last good image stays up.
    if (auto frame = Load(index)) frame_ = std::move(frame);
}

std::shared_ptr<Texture2D> WebCamTexture::Load(size_t index) {
    // For a failed frame the decoded slot is null, so this returns null without reading or logging
    // again.
    if (decoded_[index] || failed_[index]) return decoded_[index];
    // Device() is not null here, since Advance has just checked it.
    const std::string& path = Device()->frames[index];
    std::ifstream in(path, std::ios::binary);
    std::string error = "cannot be read";
    std::shared_ptr<Texture2D> frame;
    if (in) {
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        frame = Texture2D::Decode(bytes, error);
    }
    if (!frame) {
        failed_[index] = true;
        Log::Error("camera frame " + path + ": " + error);
        return nullptr;
    }
    decoded_[index] = frame;
    return frame;
}

}  // namespace dh::engine
