// bench-deps: dh_audio dh_config dh_content dh_engine_audio dh_engine_content mpg123
// The audio's costs, each beside a baseline in the same run:
//   - one second of audio (48 kHz stereo, in blocks of 800 frames as 60 frames a second give)
//     from 20 playing looped voices through the engine's mixer, against a plain loop that sums
//     the same decoded buffers with the same gains. "ratio" is mixer time over plain time, the
//     median of 5 paired runs measured back to back;
//   - one frame of the audio manager with 20 voices of a looped event playing (the voices'
//     end checks, the manager's refresh, the mix of the frame), loaded from packed content and
//     sound tables like the game's, vs a frame of an empty engine; and the manager's refresh
//     alone;
//   - decoding the demo's longest MP3 (its main music) through the engine's decoder vs libmpg123
//   called
//     directly, feeding the same bytes and reading float samples into memory.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "config/ConfigManager.h"
#include "content/ContentPackNames.h"
#include "core/CoroutineManager.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentPacker.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Ed25519.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"

namespace {

using dh::engine::AudioMixer;

constexpr int kVoices = 20;
constexpr int64_t kBlock = 800;
constexpr int64_t kSecond = AudioMixer::kSampleRate;

struct Scene {
    dh::engine::Engine engine;
    std::vector<dh::engine::AudioClipPtr> clips;
    std::vector<float> gains;
    std::vector<float> out = std::vector<float>(kBlock * 2);

    Scene() {
        for (int v = 0; v < kVoices; ++v) {
            // Clips of different lengths (0.5 to 1.45 s), so the voices wrap at different places.
            const int64_t frames = kSecond / 2 + v * 2400;
            std::vector<float> data(static_cast<size_t>(frames * 2));
            for (int64_t i = 0; i < frames; ++i)
                data[2 * i] = data[2 * i + 1] = std::sin(0.01f * static_cast<float>(i * (v + 1)));
            clips.push_back(std::make_shared<dh::engine::AudioClip>("v", AudioMixer::kSampleRate, 2,
                                                                    std::move(data)));
            gains.push_back(0.05f + 0.01f * static_cast<float>(v));
            auto* source =
                engine.CreateGameObject("voice")->AddComponent<dh::engine::AudioSource>();
            source->SetClip(clips.back());
            source->SetLoop(true);
            source->SetVolume(gains.back());
            source->Play();
        }
    }

    void MixerSecond() {
        for (int64_t done = 0; done < kSecond; done += kBlock) {
            AudioMixer::Instance().Render(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }

    std::vector<int64_t> positions = std::vector<int64_t>(kVoices, 0);
    void PlainSecond() {
        for (int64_t done = 0; done < kSecond; done += kBlock) {
            std::fill(out.begin(), out.end(), 0.f);
            for (int v = 0; v < kVoices; ++v) {
                const std::vector<float>& data = clips[static_cast<size_t>(v)]->Data();
                const int64_t length = clips[static_cast<size_t>(v)]->Samples();
                int64_t& pos = positions[static_cast<size_t>(v)];
                const float gain = gains[static_cast<size_t>(v)];
                for (int64_t i = 0; i < kBlock; ++i) {
                    out[static_cast<size_t>(2 * i)] += data[static_cast<size_t>(2 * pos)] * gain;
                    out[static_cast<size_t>(2 * i + 1)] +=
                        data[static_cast<size_t>(2 * pos + 1)] * gain;
                    if (++pos == length) pos = 0;
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
};

void BM_Mixer20VoicesOneSecond(benchmark::State& state) {
    Scene s;  // an engine of its own: the other benchmarks make and end engines too
    for (auto _ : state) s.MixerSecond();
}
BENCHMARK(BM_Mixer20VoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_PlainSum20VoicesOneSecond(benchmark::State& state) {
    Scene s;  // an engine of its own: the other benchmarks make and end engines too
    for (auto _ : state) s.PlainSecond();
}
BENCHMARK(BM_PlainSum20VoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_MixerOverPlainRatio(benchmark::State& state) {
    Scene s;  // an engine of its own: the other benchmarks make and end engines too
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        ratios.clear();
        for (int r = 0; r < 5; ++r) {
            const auto t0 = Clock::now();
            s.MixerSecond();
            const auto t1 = Clock::now();
            s.PlainSecond();
            const auto t2 = Clock::now();
            ratios.push_back(std::chrono::duration<double>(t1 - t0).count() /
                             std::chrono::duration<double>(t2 - t1).count());
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[2];
}
BENCHMARK(BM_MixerOverPlainRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(DH_SOURCE_DIR) / "demo";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sound tables with one looped event that may play 30 times at once, the demo's audio
// templates and a demo clip packed into a built-in bundle, the manager initialised from them.
struct ManagerScene {
    fs::path root =
        fs::temp_directory_path() / ("deckhand-audio-bench-" + std::to_string(::getpid()));
    dh::engine::Engine engine;

    ManagerScene() {
        using namespace dh;
        engine::Log::SetConsoleEnabled(false);
        engine::Device::SetPersistentDataPath((root / "device").string());
        const fs::path config = root / "Game/Config";
        WriteFile(
            config / "SoundAudioClip.csv",
            "id\nClipID;AssetsName;ClipTypeValue;Volume;Pitch;IsLoop;Priority;DelayTime;"
            "EarlyTime;FadeInTime;FadeOutTime;ExtraHandleIds\n1;ui_click;5;0.5;1;1;50;0;0;0;0;\n");
        WriteFile(config / "SoundGroup.csv", "id\nGroupID;GroupType;AudioClipsIds\n1;2;1\n");
        WriteFile(config / "SoundEvent.csv",
                  "id\nEventName;CanBeBreak;TogetherPlayMaxCount;GroupID1;EventHandleType1;"
                  "EventHandleType1_Value;GroupID2;EventHandleType2;EventHandleType2_Value\n"
                  "Loop;0;30;1;0;;0;0;\n");
        WriteFile(config / "SoundExtraHandle.csv",
                  "id\nHandleID;ExtraHandleType;ExtraHandleParam1;ExtraHandleParam2;"
                  "ExtraHandleParam3;ExtraHandleParam4\n");
        WriteFile(config / "SoundState.csv", "id\nStateName;StateGroupName;GroupID\n");
        ConfigManager::Instance().SetIsEditorRead(true);
        ConfigManager::Instance().SetFilePath((root / "Game").string());
        ConfigManager::Instance().Init();

        const fs::path src = root / "src";
        WriteFile(src / "pack.json",
                  R"({"platform": "Android", "catalogId": "main", "remoteBase": ")" +
                      (root / "out/Package").string() + R"(/",
            "bundles": [{"name": "audio.bundle", "builtIn": true, "assets": [
              {"src": "Audio", "address": "Audio/{path}", "type": "AudioClip"},
              {"src": "Perfab", "address": "Perfab/{path}", "type": "GameObject"}]}]})");
        for (const char* t : {"GlobalAudioObject.prefab", "AudioSourceContainerItem.prefab"})
            WriteFile(src / "Perfab/Audio" / t, ReadFile(kDemo / "Perfab/Audio" / t));
        WriteFile(src / "Audio/ui_click.mp3", ReadFile(kDemo / "Sounds/Audio/ui_click.mp3"));
        const auto key = *engine::Ed25519::Generate();
        const auto packed =
            engine::PackContent({src, root / "out", key.privatePem, {}, ContentPackNames()});
        if (!packed.ok) throw std::runtime_error(packed.error);
        auto& cs = engine::ContentSystem::Instance();
        cs.SetBuiltInRoot((root / "out/Package").string());
        cs.SetCacheFolder((root / "cache").string());
        cs.SetPublicKey(key.publicHex);
        auto init = cs.InitializeAsync();
        StepWhile([&] { return !init->IsDone(); });
        auto handle = CoroutineManager::StartCoroutine(AudioManager::Instance().Init());
        StepWhile([&] { return handle.IsRunning(); });
        for (int i = 0; i < kVoices; ++i) AudioManager::Instance().PlaySound("Loop");
        StepWhile([&] {  // until every voice has its clip
            for (int32_t index : AudioManager::Instance().GetActiveItemIndexList())
                if (!AudioManager::Instance()
                         .GetAudiosourceContrainerItem(index)
                         ->IsTargetPlayState(AudioPlayState::Playing))
                    return true;
            return false;
        });
    }
    ~ManagerScene() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    template <class F>
    void StepWhile(F more) {
        for (int i = 0; i < 600 && more(); ++i) engine.Step(1.0 / 60.0);
    }
};

void BM_AudioManagerFrame20Voices(benchmark::State& state) {
    ManagerScene scene;
    const int32_t voices = dh::AudioManager::Instance().GetCurPlayingClipCount();
    for (auto _ : state) scene.engine.Step(1.0 / 60.0);
    state.counters["voices"] = voices;
    if (voices != kVoices) state.SkipWithError("the voices did not all start");
}
BENCHMARK(BM_AudioManagerFrame20Voices)->Unit(benchmark::kMicrosecond);

// The manager's own share of a frame: the refresh that checks every voice's end.
void BM_AudioManagerRefresh20Voices(benchmark::State& state) {
    ManagerScene scene;
    for (auto _ : state) dh::AudioManager::Instance().Refresh();
    state.counters["voices"] = dh::AudioManager::Instance().GetCurPlayingClipCount();
}
BENCHMARK(BM_AudioManagerRefresh20Voices)->Unit(benchmark::kMicrosecond);

void BM_BaselineEmptyEngineFrame(benchmark::State& state) {
    dh::engine::Log::SetConsoleEnabled(false);
    dh::engine::Engine engine;
    for (auto _ : state) engine.Step(1.0 / 60.0);
}
BENCHMARK(BM_BaselineEmptyEngineFrame)->Unit(benchmark::kMicrosecond);

const std::string& LongestDemoMp3() {
    static const std::string bytes = ReadFile(kDemo / "Sounds/Audio/bgm_main.mp3");
    return bytes;
}

void BM_DecodeMp3Engine(benchmark::State& state) {
    const std::string& bytes = LongestDemoMp3();
    for (auto _ : state) {
        dh::engine::DecodedAudio out;
        std::string error;
        if (!dh::engine::AudioDecoder::DecodeMp3(bytes, out, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.interleaved.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeMp3Engine)->Unit(benchmark::kMicrosecond);

// libmpg123 on its own: the bytes fed at once, float samples read into a growing buffer.
void BM_DecodeMp3Mpg123Direct(benchmark::State& state) {
    const std::string& bytes = LongestDemoMp3();
    mpg123_init();
    for (auto _ : state) {
        mpg123_handle* mh = mpg123_new(nullptr, nullptr);
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
        mpg123_format_none(mh);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_open_feed(mh);
        mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::vector<float> samples;
        std::vector<float> chunk(16384);
        for (;;) {
            size_t done = 0;
            const int code = mpg123_read(mh, chunk.data(), chunk.size() * sizeof(float), &done);
            samples.insert(samples.end(), chunk.begin(),
                           chunk.begin() + static_cast<long>(done / sizeof(float)));
            if (code != MPG123_OK && code != MPG123_NEW_FORMAT) break;
        }
        benchmark::DoNotOptimize(samples.data());
        mpg123_delete(mh);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeMp3Mpg123Direct)->Unit(benchmark::kMicrosecond);

}  // namespace
