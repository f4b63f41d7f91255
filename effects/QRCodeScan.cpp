/*
 * Runs a camera scan as a coroutine that shows the picture each frame and tries to decode it at
 * intervals. StartScan sets the state and starts Scan, which opens the camera and loops through
 * AdjustView and Decode. A result, or the lack of a camera, goes through Report, which tears
 * everything down with StopScan before the callback runs. StopScan can also be called from outside
 * and then drops the callback uncalled.
 */
#include "effects/QRCodeScan.h"

#include <ZXing/ReadBarcode.h>

#include <cstring>

#include "core/CoroutineManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh {

QRCodeScan& QRCodeScan::Instance() {
    return engine::Services::Current().Get<QRCodeScan>();
}

void QRCodeScan::StartScan(engine::RawImage* raw,
                           std::function<void(const std::string&)> callback) {
    if (isScanning) StopScan();
    showRect = raw;
    if (raw) {
        raw->GetTransform().SetLocalScale(glm::vec3(1));
        raw->GetTransform().SetLocalEulerAngles(glm::vec3(0));
    }
    scanCallback = std::move(callback);
    // Set before the coroutine starts, because Scan's loop runs only while this flag is true.
    isScanning = true;
    isInitWebCam = false;
    scanTime = 0;
    routine_ = CoroutineManager::StartCoroutine(Scan());
}

void QRCodeScan::StopScan() {
    isScanning = false;
    scanCallback = nullptr;
    showRect.Reset();
    if (webCamTexture) webCamTexture->Stop();
    webCamTexture.reset();
    data.clear();
    barcodeReader.reset();
    // Needed when the scan is cancelled from outside. Scan clears routine_ before it reports, so a
    // coroutine that is finishing does not stop itself here.
    if (routine_.IsRunning()) CoroutineManager::StopCoroutine(routine_);
    routine_ = {};
}

void QRCodeScan::Report(const std::string& text) {
    // Moved out first because StopScan clears scanCallback. Calling it last lets the callback
    // start a new scan without this teardown undoing it.
    auto callback = std::move(scanCallback);
    isScanning = false;
    StopScan();
    if (callback) callback(text);
}

engine::Routine QRCodeScan::Scan() {
    for (int waited = 0; engine::WebCamTexture::Devices().empty() && waited < kCameraWaitFrames;
         ++waited)
        co_await engine::Wait::NextFrame();
    if (engine::WebCamTexture::Devices().empty()) {
        routine_ = {};  // ending now: nothing to stop
        Report("");
        co_return;
    }
    InitWebCam();
    while (isScanning) {
        AdjustView();
        scanTime += engine::Engine::Current().GetTime().deltaTime;
        if (scanTime >= scanInterval) {
            // Restarts from zero instead of keeping the surplus: with 0.04 s frames the third one
            // reaches 0.12, decodes, and the extra 0.02 s is dropped.
            scanTime = 0;
            if (auto text = Decode()) {
                routine_ = {};
                Report(*text);
                co_return;
            }
        }
        co_await engine::Wait::NextFrame();
    }
}

void QRCodeScan::InitWebCam() {
    const engine::WebCamDevice& device = engine::WebCamTexture::Devices().front();
    webCamTexture = std::make_unique<engine::WebCamTexture>(device.name, 1024, 1024);
    webCamTexture->Play();
    // Creates the default hints. Decode dereferences this optional, so it must be filled before
    // the loop starts.
    barcodeReader.emplace();
    isInitWebCam = true;
}

void QRCodeScan::AdjustView() {
    engine::RawImage* raw = showRect.Get();
    // Without a raw image there is just no preview; decoding reads the camera texture directly and
    // goes on.
    if (!raw || !webCamTexture) return;
    raw->SetTexture(webCamTexture->CurrentFrame());
    engine::Transform& t = raw->GetTransform();
    t.SetLocalScale({1, webCamTexture->VideoVerticallyMirrored() ? -1.0f : 1.0f, 1});
    t.SetLocalEulerAngles({0, 0, -static_cast<float>(webCamTexture->VideoRotationAngle())});
}

std::optional<std::string> QRCodeScan::Decode() {
    auto frame = webCamTexture ? webCamTexture->CurrentFrame() : nullptr;
    if (!frame) return std::nullopt;
    return DecodeFrame(*frame, *barcodeReader, data);
}

std::optional<std::string> QRCodeScan::DecodeFrame(const engine::Texture2D& frame,
                                                   const ZXing::DecodeHints& hints,
                                                   std::vector<uint8_t>& buffer) {
    if (frame.Width() <= 0 || frame.Height() <= 0) return std::nullopt;
    const size_t row = static_cast<size_t>(frame.Width()) * 4;
    buffer.resize(frame.Pixels().size());
    // Flips the rows: in a frame 3 rows high, buffer row 0 is copied from frame row 2.
    for (int y = 0; y < frame.Height(); ++y)  // textures keep the bottom row first
        std::memcpy(&buffer[static_cast<size_t>(y) * row],
                    &frame.Pixels()[static_cast<size_t>(frame.Height() - 1 - y) * row], row);
    // RGBX has four bytes per pixel like the source, with the fourth ignored, so alpha plays no
    // part in decoding.
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(buffer.data(), frame.Width(), frame.Height(), ZXing::ImageFormat::RGBX),
        hints);
    if (!result.isValid()) return std::nullopt;
    return result.text();
}

}  // namespace dh
