/*
 * Builds the path from table rows to audible samples for the audio tests. SetUp writes the tables,
 * packs the content and attaches the capture but leaves the manager uninitialised, so a test can
 * store preferences or play a sound before it calls InitAudio. Time moves only while frames are
 * stepped, and the captured samples grow with it, so a position in the mix can be compared with
 * Now(). The tables are linked by ids: events and states name groups, groups list clips, clips
 * name files and handles, so one changed row can shift the expected numbers of several tests.
 */
#pragma once
// A fresh audio manager per test over real parts: the sound tables as local CSV files, the
// clips (constant-valued WAV files, so the mix shows each voice's gain) and the audio
// templates packed into a built-in bundle and loaded by address, the preferences store in the
// test's folder, and the engine mix captured block by block.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "config/ConfigManager.h"
#include "content/tests/ContentTestPeer.h"
#include "core/CoroutineManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/IAudioOutput.h"
#include "engine/content/ContentSystem.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {

// Keeps one channel for the whole test and drops nothing, so a sample's index divided by the
// sample rate is its time in seconds.
class MixCapture : public engine::IAudioOutput {
  public:
    void Write(const float* interleaved, int64_t frames) override {
        // Samples of two channels alternate, so the left one of frame 3 is at index 6.
        for (int64_t i = 0; i < frames; ++i) left.push_back(interleaved[2 * i]);
    }
    // The mix at `seconds` from start-up.
    float At(double seconds) const {
        // vector::at throws for a time that has not been rendered yet, so a test has to run past
        // the moment it asks about.
        return left.at(static_cast<size_t>(seconds * engine::AudioMixer::kSampleRate));
    }
    // Seconds from start-up of the first sample above `threshold` (-1: none).
    double Onset(float threshold = 1e-6f) const {
        // Only samples above the threshold count, which fits clips of positive constant value; the
        // silent clips never produce an onset.
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] > threshold)
                return static_cast<double>(i) / engine::AudioMixer::kSampleRate;
        return -1;
    }
    std::vector<float> left;
};

// The numbers here are the source of the expected gains and times. Clip 2 rises to 0.6 over 2 s;
// clip 4 fades over its last second and clip 5 asks to start 1 s early. Clips 6 and 13 name handle
// 7, while clip 14 plays the same file without it. Clips 9, 10 and 11 differ in priority (1, 5,
// 3), and clip 10 has a louder file that the mix can tell apart. Clip 15 loops in silence, taking
// up a voice without changing the mix.
inline constexpr const char* kClipTable =
    "片段ID\n"
    "ClipID;AssetsName;ClipTypeValue;Volume;Pitch;IsLoop;Priority;DelayTime;EarlyTime;FadeInTime;"
    "FadeOutTime;"
    "ExtraHandleIds\n"
    "1;music;1;1;1;1;100;0;0;0;0;\n"
    "2;fadein;5;0.6;1;1;50;0;0;2;0;\n"
    "3;fadeout;5;1;1;1;50;0;0;0;1.5;\n"
    "4;seqA;1;1;1;0;100;0;0;0;1;\n"
    "5;seqB;1;1;1;0;100;0;1;0;0;\n"
    "6;voiceline;4;1;1;0;80;0;0;0;0;7\n"
    "7;short;5;1;1;0;50;0;0;0;0;\n"
    "8;delayed;5;1;1;0;50;0.5;0;0;0;\n"
    "9;prio;5;1;1;1;1;0;0;0;0;\n"
    "10;prio5;5;1;1;1;5;0;0;0;0;\n"
    "11;prio;5;1;1;1;3;0;0;0;0;\n"
    "12;broken;5;1;1;0;50;0;0;0;0;\n"
    "13;voiceline;4;1;1;0;80;0;0;0;0;7\n"
    "14;voiceline;4;1;1;0;80;0;0;0;0;\n"
    "15;silentloop;5;1;1;1;50;0;0;0;0;\n"
    "16;music;2;0.5;1;1;100;0;0.5;0;0;\n";

// Clip ids are separated by a bar, and a sequence plays them in that order: group 104 plays clip
// 4, then clip 5. Groups 101 and 110 hold the same clip on purpose, so a test can tell them apart
// only by group id.
inline constexpr const char* kGroupTable =
    "组ID\nGroupID;GroupType;AudioClipsIds\n"
    "101;1;1\n102;2;2\n103;2;3\n104;1;4|5\n105;3;6\n106;2;7\n107;2;8\n108;2;9|10|11\n109;2;12\n"
    "110;1;1\n111;3;13|14\n112;2;15\n113;1;16\n";

// TogetherPlayMaxCount limits how often an event plays at once: 2 for Limited, 30 for Filler so
// that many can run together. Breakable allows one and has CanBeBreak set, so a repeat restarts
// it. Handle type 2 makes Seq and VoiceSeq play their clips one after another.
inline constexpr const char* kEventTable =
    "事件名\nEventName;CanBeBreak;TogetherPlayMaxCount;GroupID1;EventHandleType1;EventHandleType1_"
    "Value;GroupID2;"
    "EventHandleType2;EventHandleType2_Value\n"
    "Music;0;1;101;0;;0;0;\n"
    "FadeIn;0;1;102;0;;0;0;\n"
    "FadeOut;0;5;103;0;;0;0;\n"
    "Seq;0;1;104;2;;0;0;\n"
    "VoiceLine;0;1;105;0;;0;0;\n"
    "Short;0;30;106;0;;0;0;\n"
    "Delayed;0;1;107;0;;0;0;\n"
    "Trio;0;1;108;0;;0;0;\n"
    "Broken;0;1;109;0;;0;0;\n"
    "Limited;0;2;106;0;;0;0;\n"
    "Breakable;1;1;103;0;;0;0;\n"
    "VoiceSeq;0;1;111;2;;0;0;\n"
    "Filler;0;30;112;0;;0;0;\n"
    "Short_PC;0;30;106;0;;0;0;\n";

// Handle 7 lowers music by 0.5: the tests hear it go down over 1 s and come back over 2 s.
inline constexpr const char* kHandleTable =
    "处理ID\nHandleID;ExtraHandleType;ExtraHandleParam1;ExtraHandleParam2;ExtraHandleParam3;"
    "ExtraHandleParam4\n"
    "7;3;1;1;2;0.5\n";

// All three states share the group BGM, so setting one replaces another. Result leads to clip 16,
// whose EarlyTime of 0.5 makes the change a crossover; the clip behind Menu and Battle has none.
inline constexpr const char* kStateTable =
    "状态名\nStateName;StateGroupName;GroupID\nMenu;BGM;101\nBattle;BGM;110\nResult;BGM;113\n";

inline constexpr const char* kGlobalTemplate =
    R"({"name": "GlobalAudioObject", "components": [{"type": "GlobalSoundObj"}]})";
inline constexpr const char* kVoiceTemplate =
    R"({"name": "AudioSourceContainerItem", "components": [{"type": "AudioSource"}, {"type": "AudioSourceContainerItem"}]})";

class AudioFixture : public EngineFixture {
  protected:
    // InitAudio is not called here; the tests of the time before initialisation rely on that.
    void SetUp() override {
        ConfigManager::Instance().SetIsEditorRead(true);
        ConfigManager::Instance().SetFilePath((TempDir() / "Game").string());
        ConfigManager::Instance().Init();
        WriteTables();
        PackContent();
        engine::AudioMixer::Instance().AddOutput(mix);
    }
    void TearDown() override {
        StepFrames(10);    // clip loads still in flight complete, so nothing is left pending
        if (HasFailure())  // the warnings and errors explain most failures
            for (const auto& r : log.Records())
                if (r.level != engine::LogLevel::Info)
                    std::printf("  log: %s\n", r.message.c_str());
    }

    void WriteTables() {
        const auto config = TempDir() / "Game/Config";
        WriteBytes(config / "SoundAudioClip.csv", kClipTable);
        WriteBytes(config / "SoundGroup.csv", kGroupTable);
        WriteBytes(config / "SoundEvent.csv", kEventTable);
        WriteBytes(config / "SoundExtraHandle.csv", kHandleTable);
        WriteBytes(config / "SoundState.csv", kStateTable);
    }

    // A mono 8 kHz WAV clip of `seconds` at the constant `value`.
    void WriteClip(const std::filesystem::path& path, double seconds, float value) {
        // Float samples store the constant without rounding to integer steps, which lets tests
        // compare parts of the mix for exact equality.
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // sf_open does not create missing folders.
        std::filesystem::create_directories(path.parent_path());
        SNDFILE* f = sf_open(path.string().c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f);
        // One value per sample: 0.5 s gives 4000 samples.
        std::vector<float> samples(static_cast<size_t>(seconds * 8000), value);
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
    }

    void PackContent() {
        const auto src = TempDir() / "src";
        // Built-in bundles live in the package tree; the catalog names them there directly.
        WriteBytes(src / "pack.json",
                   R"({"platform": "Android", "catalogId": "main", "remoteBase": ")" +
                       (TempDir() / "out/Package").string() + R"(/",
          "bundles": [{"name": "audio.bundle", "builtIn": true, "assets": [
            {"src": "Audio", "address": "Audio/{path}", "type": "AudioClip"},
            {"src": "Perfab", "address": "Perfab/{path}", "type": "GameObject"}]}]})");
        WriteBytes(src / "Perfab/Audio/GlobalAudioObject.prefab", kGlobalTemplate);
        WriteBytes(src / "Perfab/Audio/AudioSourceContainerItem.prefab", kVoiceTemplate);
        const auto audio = src / "Audio";
        // The names end in .mp3 but the bytes are WAV; the clips still load, so the name does not
        // decide the format.
        WriteClip(audio / "music.mp3", 1.0, 1.0f);
        WriteClip(audio / "fadein.mp3", 1.0, 1.0f);
        WriteClip(audio / "fadeout.mp3", 1.0, 1.0f);
        WriteClip(audio / "seqA.mp3", 4.0, 0.25f);
        WriteClip(audio / "seqB.mp3", 3.0, 0.5f);
        WriteClip(audio / "voiceline.mp3", 2.0, 0.0f);  // silent: the mix shows what it lowers
        WriteClip(audio / "short.mp3", 0.5, 1.0f);
        WriteClip(audio / "delayed.mp3", 1.0, 1.0f);
        WriteClip(audio / "prio.mp3", 1.0, 0.125f);
        WriteClip(audio / "prio5.mp3", 1.0, 0.5f);
        WriteClip(audio / "silentloop.mp3", 1.0, 0.0f);
        // These are 17 bytes, a count that the expected error message of the Broken test repeats.
        WriteBytes(audio / "broken.mp3", "this is not audio");
        auto packed = PackTestContent(src, TempDir() / "out");
        ASSERT_TRUE(packed.ok) << packed.error;
        auto& cs = engine::ContentSystem::Instance();
        // The roots and the key are set before InitializeAsync starts, and frames are then pumped
        // until it is done.
        cs.SetBuiltInRoot((TempDir() / "out/Package").string());
        cs.SetCacheFolder((TempDir() / "cache").string());
        cs.SetPublicKey(TestKey().publicHex);
        auto init = cs.InitializeAsync();
        ASSERT_TRUE(PumpUntil(Engine(), [&] { return init->IsDone(); }));
    }

    AudioManager& Manager() { return AudioManager::Instance(); }

    void InitAudio() {
        // Init is a coroutine and advances only as frames are pumped. A failed ASSERT leaves just
        // this helper, not the test that called it.
        auto handle = CoroutineManager::StartCoroutine(Manager().Init());
        ASSERT_TRUE(PumpUntil(Engine(), [&] { return !handle.IsRunning(); }));
        ASSERT_TRUE(Manager().IsInitialized());
    }

    // Steps frames of 1/60 s until `seconds` more have passed.
    void Run(double seconds) { StepSeconds(seconds - 1e-9, 1.0 / 60.0); }
    // Steps until the voices of the id have loaded and started (at most a second).
    void UntilPlaying(uint32_t playingId) {
        // An empty list does not count as playing, so an id whose voices have already ended runs
        // into the failure below. A voice still waiting out its delay does count, since loading is
        // all that is asked for.
        for (int i = 0; i < 60; ++i) {
            bool all = true;
            const auto items = Manager().GetPlayingAudioItemListByPlayingId(playingId);
            for (auto* item : items)
                all = all && item->IsTargetPlayState(AudioPlayState::LoadFinish);
            if (!items.empty() && all) return;
            Step();
        }
        FAIL() << "voices of " << playingId << " never loaded";
    }
    // Unscaled seconds, used by the tests as positions in the captured mix.
    double Now() { return Engine().GetTime().unscaledTime; }

    // Shared with the mixer, which writes to it while the test reads it.
    std::shared_ptr<MixCapture> mix = std::make_shared<MixCapture>();
};

}  // namespace dh::test
