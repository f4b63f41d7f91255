#pragma once
// Scans QR codes with the device camera: StartScan waits up to 300 frames for a camera to
// appear (the callback gets the empty string when none does), then shows the first camera in
// the raw image and tries to decode its current frame every 0.1 s of game time until a code
// is read; the callback gets the decoded text and the scan stops.
#include <ZXing/DecodeHints.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/WebCamTexture.h"
#include "engine/core/Routine.h"
#include "engine/ui/RawImage.h"

namespace dh {

class QRCodeScan {
  public:
    static constexpr int kCameraWaitFrames = 300;

    static QRCodeScan& Instance();

    std::unique_ptr<engine::WebCamTexture> webCamTexture;
    // The last frame's pixels, RGBA, top row first.
    std::vector<uint8_t> data;
    std::optional<ZXing::DecodeHints> barcodeReader;
    float scanInterval = 0.1f;
    float scanTime = 0;
    bool isScanning = false;
    engine::Ref<engine::RawImage> showRect;
    std::function<void(const std::string&)> scanCallback;
    bool isInitWebCam = false;

    void StartScan(engine::RawImage* raw, std::function<void(const std::string&)> callback);
    void StopScan();

    // The text of a QR code in `frame`, if one can be read; `buffer` receives its pixels top
    // row first, as the reader takes them.
    static std::optional<std::string> DecodeFrame(const engine::Texture2D& frame,
                                                  const ZXing::DecodeHints& hints,
                                                  std::vector<uint8_t>& buffer);

  private:
    engine::Routine Scan();
    void InitWebCam();
    void AdjustView();
    // The text of a QR code in the camera's current frame, if one can be read.
    std::optional<std::string> Decode();
    // Ends the scan and hands `text` to the callback.
    void Report(const std::string& text);

    engine::RoutineHandle routine_;
};

}  // namespace dh
