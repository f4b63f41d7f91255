#pragma once
// Writes the mix to a WAV file (32-bit float, the mixer's rate and channels). The header is
// completed on Close() or destruction.
#include <memory>
#include <string>

#include "engine/audio/IAudioOutput.h"

namespace dh::engine {

class WavWriter : public IAudioOutput {
  public:
    // Null with `error` set when the file cannot be created.
    static std::shared_ptr<WavWriter> Open(const std::string& path, std::string& error);
    ~WavWriter() override;

    void Write(const float* interleaved, int64_t frames) override;
    void Close();
    int64_t FramesWritten() const { return written_; }

  private:
    explicit WavWriter(void* file) : file_(file) {}
    void* file_;  // SNDFILE*
    int64_t written_ = 0;
};

}  // namespace dh::engine
