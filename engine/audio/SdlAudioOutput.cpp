#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/audio/AudioMixer.h"

namespace dh::engine {

namespace {

constexpr uint32_t kMaxQueuedBytes =
    AudioMixer::kSampleRate / 2 * AudioMixer::kChannels * sizeof(float);

// The default device of the first driver that initialises; 0 when none does.
SDL_AudioDeviceID OpenDevice(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

// Runs `f` with stderr pointed at /dev/null: a machine without a sound card makes ALSA print
// a page of configuration errors while SDL looks for a device, before SDL reports the failure.
template <class F>
auto WithoutStderr(F f) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    auto result = f();
    std::fflush(stderr);
    if (saved >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return result;
}

}  // namespace

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& error) {
    SDL_AudioDeviceID device = WithoutStderr([&] { return OpenDevice(error); });
    if (device == 0) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        std::string dummyError;
        device = OpenDevice(dummyError);
        if (device == 0) {
            error = "no audio device (" + error + "), and the dummy driver fails: " + dummyError;
            return nullptr;
        }
    }
    SDL_PauseAudioDevice(device, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::shared_ptr<SdlAudioOutput>(new SdlAudioOutput(device, driver ? driver : "unknown"));
}

SdlAudioOutput::~SdlAudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Write(const float* interleaved, int64_t frames) {
    if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedBytes) return;
    SDL_QueueAudio(device_, interleaved,
                   static_cast<uint32_t>(frames * AudioMixer::kChannels * sizeof(float)));
}

}  // namespace dh::engine
