#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>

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

}  // namespace

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string& error) {
    SDL_AudioDeviceID device = OpenDevice(error);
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
