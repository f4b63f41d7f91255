#pragma once
// Where `run` and `play` send the engine's mix: a WAV file of the whole run (--wav FILE) and
// the sound device (--audio sdl, SDL's dummy driver when there is none; --audio none: no
// device).
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "app/Boot.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/audio/WavWriter.h"

namespace dh::app {

void AddAudioOptions(CLI::App& cli, BootOptions& options);

class AudioOutputs {
  public:
    AudioOutputs() = default;
    // Completes the WAV file.
    ~AudioOutputs();
    AudioOutputs(const AudioOutputs&) = delete;
    AudioOutputs& operator=(const AudioOutputs&) = delete;

    // Adds the chosen outputs to the current engine's mixer; false after printing why not.
    bool Open(const BootOptions& options);

  private:
    std::shared_ptr<engine::WavWriter> wav_;
    std::shared_ptr<engine::SdlAudioOutput> device_;
};

}  // namespace dh::app
