/*
 * Streams the mixer's blocks into a float WAV through libsndfile; a null `file_` marks the writer
 * as closed, whether by Close() or by a failed write.
 */
#include "engine/audio/WavWriter.h"

#include <sndfile.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace dh::engine {

std::shared_ptr<WavWriter> WavWriter::Open(const std::string& path, std::string& error) {
    SF_INFO info{};
    info.samplerate = AudioMixer::kSampleRate;
    info.channels = AudioMixer::kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // No handle exists after a failed open, so libsndfile is asked for its global error.
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::shared_ptr<WavWriter>(new WavWriter(file));
}

WavWriter::~WavWriter() {
    Close();
}

void WavWriter::Write(const float* interleaved, int64_t frames) {
    if (!file_) return;
    const sf_count_t done = sf_writef_float(static_cast<SNDFILE*>(file_), interleaved, frames);
    // Frames that did reach the file are counted even when the write falls short.
    written_ += done;
    if (done != frames) {
        Log::Error(std::string("WAV output stopped: ") + sf_strerror(static_cast<SNDFILE*>(file_)));
        // After a short write later blocks are ignored, so the error is logged once.
        Close();
    }
}

void WavWriter::Close() {
    if (file_) sf_close(static_cast<SNDFILE*>(file_));
    // Clearing the handle lets the destructor run after an explicit Close() without closing twice.
    file_ = nullptr;
}

}  // namespace dh::engine
