/*
 * Opens the sinks chosen on the command line and attaches them to the shared mixer until the
 * owning object is destroyed. Open tries the WAV file before the device; if the device fails, it
 * returns false with the WAV file still attached, and the destructor detaches whatever was opened.
 */
#include "app/AudioOutputs.h"

#include <cstdio>

#include "engine/audio/AudioMixer.h"

namespace dh::app {

void AddAudioOptions(CLI::App& cli, BootOptions& options) {
    cli.add_option("--wav", options.wavPath,
                   "write the mix of the whole run to this WAV file (48 kHz stereo float)");
    cli.add_option("--audio", options.audioOutput,
                   "sound output: sdl (the default device, or SDL's dummy driver) or none")
        ->check(CLI::IsMember({"sdl", "none"}))
        ->capture_default_str();
}

bool AudioOutputs::Open(const BootOptions& options) {
    auto& mixer = engine::AudioMixer::Instance();
    std::string error;
    if (!options.wavPath.empty()) {
        wav_ = engine::WavWriter::Open(options.wavPath, error);
        if (!wav_) {
            std::fprintf(stderr, "deckhand: %s\n", error.c_str());
            return false;
        }
        mixer.AddOutput(wav_);
    }
    if (options.audioOutput == "sdl") {
        device_ = engine::SdlAudioOutput::Open(error);
        if (!device_) {
            std::fprintf(stderr, "deckhand: %s\n", error.c_str());
            return false;
        }
        std::printf("sound output: SDL driver %s\n", device_->DriverName().c_str());
        mixer.AddOutput(device_);
    }
    return true;
}

AudioOutputs::~AudioOutputs() {
    auto& mixer = engine::AudioMixer::Instance();
    // The writer leaves the mixer before it is closed, so the mixer no longer holds it as an
    // output by then. Either pointer is null when its output was not chosen or failed to open.
    if (wav_) {
        mixer.RemoveOutput(wav_);
        wav_->Close();
    }
    if (device_) mixer.RemoveOutput(device_);
}

}  // namespace dh::app
