#pragma once
// Where the mixer's blocks go: interleaved stereo float frames at the mixer's rate.
#include <cstdint>

namespace dh::engine {

class IAudioOutput {
  public:
    virtual ~IAudioOutput() = default;
    virtual void Write(const float* interleaved, int64_t frames) = 0;
};

}  // namespace dh::engine
