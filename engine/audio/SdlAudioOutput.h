#pragma once
// Plays the mix on an SDL2 audio device. Opens the system's default device; when there is
// none, SDL's "dummy" driver takes the blocks (and discards them), so a headless machine runs
// the same code. Blocks are queued; when more than half a second is waiting (frames stepped
// faster than real time) new blocks are dropped rather than piling up.
#include <memory>
#include <string>

#include "engine/audio/IAudioOutput.h"

namespace dh::engine {

class SdlAudioOutput : public IAudioOutput {
  public:
    // Null with `error` set when not even the dummy driver opens.
    static std::shared_ptr<SdlAudioOutput> Open(std::string& error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void Write(const float* interleaved, int64_t frames) override;
    const std::string& DriverName() const { return driver_; }

  private:
    SdlAudioOutput(uint32_t device, std::string driver)
        : device_(device), driver_(std::move(driver)) {}
    uint32_t device_;
    std::string driver_;
};

}  // namespace dh::engine
