/*
 * Steps the engine by fixed frames and compares the captured mix sample by sample, which works
 * because positions follow the stepped clock and not real time. Most cases build a clip in memory,
 * attach it to a new source, step, and then index the capture by block number times 800. Together
 * they cover timing, gain ramps, looping, pausing, resampling, extreme pitches and the removal of
 * sources. A separate reference interpolator in double precision supplies the expected values for
 * resampled clips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "AudioTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;  // 800 samples at 48 kHz
constexpr int64_t kBlock = 800;

class AudioMixerTest : public EngineFixture {
  protected:
    engine::AudioSource* Source(engine::AudioClipPtr clip) {
        auto* source = engine::GameObject::Create("source")->AddComponent<engine::AudioSource>();
        source->SetClip(std::move(clip));
        return source;
    }
    // Initialised after the base fixture is constructed and before the test body runs, so index 0
    // of the capture is the first sample of the test's first step.
    std::shared_ptr<CapturedOutput> mix = CaptureMix();
};

// The length is deliberately not a multiple of a block: 12345 = 15 × 800 + 345, so the clip ends
// 345 samples into its sixteenth block and the rest of that block must stay silent.
TEST_F(AudioMixerTest, AClipPlaysForExactlyItsLengthFromTheFirstSampleOfItsFrame) {
    engine::AudioSource* source = Source(ConstantClip(12345, 0.5f));
    Step(kFrame);  // one block of silence first
    source->Play();
    StepFrames(17, kFrame);
    ASSERT_EQ(mix->Frames(), 18 * kBlock);
    for (int64_t i = 0; i < mix->Frames(); ++i) {
        const float expected = i >= kBlock && i < kBlock + 12345 ? 0.5f : 0.f;
        ASSERT_EQ(mix->Left(i), expected) << i;
        ASSERT_EQ(mix->Right(i), expected) << i;
    }
    EXPECT_FALSE(source->IsPlaying());
    // A natural end goes through Stop(), which also rewinds.
    EXPECT_EQ(source->TimeSamples(), 0);
}

// Play() on a stopped source makes its first block start at the current gain, so block 0 is flat
// at 1. The new volume is the ramp's target for block 1, whose sample 400 is at 0.75; block 2 is
// the first one wholly at 0.5.
TEST_F(AudioMixerTest, AVolumeChangeRampsLinearlyOverOneBlock) {
    engine::AudioSource* source = Source(ConstantClip(48000, 1.0f));
    source->SetLoop(true);
    source->Play();
    Step(kFrame);
    source->SetVolume(0.5f);
    StepFrames(2, kFrame);
    for (int64_t i = 0; i < kBlock; ++i) ASSERT_EQ(mix->Left(i), 1.0f);
    for (int64_t i = 0; i < kBlock; ++i)  // no jump: 1 down to 0.5 by 0.5/800 a sample
        ASSERT_NEAR(mix->Left(kBlock + i), 1.0f - 0.5f * static_cast<float>(i) / kBlock, 1e-6f)
            << i;
    for (int64_t i = 2 * kBlock; i < 3 * kBlock; ++i) ASSERT_EQ(mix->Left(i), 0.5f);
    // A mute is a change of gain like any other.
    source->SetMute(true);
    Step(kFrame);
    // Halfway through the ramp from 0.5 to 0.
    EXPECT_NEAR(mix->Left(3 * kBlock + kBlock / 2), 0.25f, 1e-6f);
    Step(kFrame);
    EXPECT_EQ(mix->Left(4 * kBlock + 1), 0.f);
}

// A 1000-sample clip and 800-sample blocks make the wraps fall inside blocks, the first one 200
// samples into block 1. After 3200 samples the position is 200.
TEST_F(AudioMixerTest, ALoopedClipWrapsWithoutAGap) {
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.f;
    engine::AudioSource* source =
        Source(std::make_shared<engine::AudioClip>("ramp", 48000, 1, ramp));
    source->SetLoop(true);
    source->Play();
    StepFrames(4, kFrame);
    for (int64_t i = 0; i < 4 * kBlock; ++i)
        ASSERT_EQ(mix->Left(i), ramp[static_cast<size_t>(i % 1000)]) << i;
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->TimeSamples(), (4 * kBlock) % 1000);
}

TEST_F(AudioMixerTest, PlayingSourcesAreSummed) {
    Source(ConstantClip(48000, 0.25f))->Play();
    // Half a block long, so this source drops out at sample 400 while the other plays on.
    engine::AudioSource* louder = Source(ConstantClip(400, 0.5f));
    louder->Play();
    Step(kFrame);
    EXPECT_EQ(mix->Left(0), 0.75f);
    EXPECT_EQ(mix->Left(399), 0.75f);
    EXPECT_EQ(mix->Left(400), 0.25f);
}

// Paused blocks are silent and leave the position at 1600. UnPause() restarts without a ramp, so
// the first sample back is already at full gain.
TEST_F(AudioMixerTest, PauseKeepsThePositionAndUnPauseGoesOnFromIt) {
    std::vector<float> ramp(48000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 48000.f;
    engine::AudioSource* source =
        Source(std::make_shared<engine::AudioClip>("ramp", 48000, 1, ramp));
    source->Play();
    StepFrames(2, kFrame);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    StepFrames(3, kFrame);
    EXPECT_EQ(source->TimeSamples(), 2 * kBlock);
    EXPECT_DOUBLE_EQ(source->Time(), 1600.0 / 48000.0);
    source->UnPause();
    Step(kFrame);
    for (int64_t i = 2 * kBlock; i < 5 * kBlock; ++i) ASSERT_EQ(mix->Left(i), 0.f);
    EXPECT_EQ(mix->Left(5 * kBlock), ramp[1600]);
    EXPECT_EQ(mix->Left(6 * kBlock - 1), ramp[2399]);
}

// The clip lasts 2 s. One second at pitch 1 and a quarter second at pitch 2 bring it to 1.5 s; the
// remaining half second takes 0.25 s at pitch 2, so stepping 0.26 s passes the end.
TEST_F(AudioMixerTest, AClipOfAnotherRateAndPitchAdvancesInClipTime) {
    engine::AudioSource* source = Source(
        std::make_shared<engine::AudioClip>("slow", 44100, 2, std::vector<float>(2 * 88200, 0.1f)));
    source->Play();
    StepSeconds(1.0, 0.01);
    EXPECT_NEAR(source->Time(), 1.0, 1e-6);
    source->SetPitch(2.f);
    StepSeconds(0.25, 0.01);
    EXPECT_NEAR(source->Time(), 1.5, 1e-6);
    EXPECT_EQ(source->IsPlaying(), true);
    StepSeconds(0.26, 0.01);
    EXPECT_FALSE(source->IsPlaying());
}

// What a clip at another rate or pitch should sound like: linear interpolation at positions
// stepped in double precision, the last frame's neighbour the first again (looped) or itself,
// the clip over once a position passes its end.
std::vector<float> InterpolatedReference(const engine::AudioClip& clip, double step, bool loop,
                                         int64_t frames) {
    // Starts as silence, so output after the end of an unlooped clip needs no further writes.
    std::vector<float> out(static_cast<size_t>(2 * frames), 0.f);
    const int64_t length = clip.Samples();
    double position = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const auto index = static_cast<int64_t>(position);
        const double frac = position - static_cast<double>(index);
        const int64_t next = index + 1 < length ? index + 1 : (loop ? 0 : index);
        for (int c = 0; c < 2; ++c) {
            const double a = clip.Sample(index, c);
            out[static_cast<size_t>(2 * i + c)] =
                static_cast<float>(a + (clip.Sample(next, c) - a) * frac);
        }
        position += step;
        if (position < static_cast<double>(length)) continue;
        if (!loop) break;
        // A remainder, not a single subtraction, also covers a step longer than the clip.
        position = std::fmod(position, static_cast<double>(length));
    }
    return out;
}

// In the last case the step is 3 × 44100 / 48000 = 2.75625 clip frames. Output frame 181 reads at
// 498.88, between frames 498 and 499, and the next position, 501.64, is already past the 500-frame
// clip, so it ends without a sample taken at frame 499.
TEST_F(AudioMixerTest, AResampledClipMixesToTheInterpolatedSamples) {
    struct Case {
        int rate;
        int channels;
        int64_t length;
        float pitch;
        bool loop;
    };
    // Upsampled mono looping over block ends, stereo ending mid-block, a pitch looping, and
    // steps of almost three frames whose last one jumps past the final frame.
    const Case cases[] = {{22050, 1, 1000, 1.f, true},
                          {44100, 2, 3000, 1.f, false},
                          {22050, 1, 777, 1.5f, true},
                          {44100, 1, 500, 3.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s), pitch "
                                        << c.pitch << (c.loop ? ", looped" : ""));
        std::vector<float> data(static_cast<size_t>(c.length * c.channels));
        for (size_t i = 0; i < data.size(); ++i) data[i] = std::sin(0.37f * static_cast<float>(i));
        auto clip = std::make_shared<engine::AudioClip>("wave", c.rate, c.channels, data);
        engine::AudioSource* source = Source(clip);
        source->SetLoop(c.loop);
        source->SetPitch(c.pitch);
        // The capture runs on across the cases, so each one compares from its own starting offset.
        const int64_t first = mix->Frames();
        source->Play();
        StepFrames(8, kFrame);
        const std::vector<float> expected = InterpolatedReference(
            *clip, c.rate * static_cast<double>(c.pitch) / 48000.0, c.loop, 8 * kBlock);
        for (int64_t i = 0; i < 8 * kBlock; ++i) {
            ASSERT_NEAR(mix->Left(first + i), expected[static_cast<size_t>(2 * i)], 1e-5f) << i;
            ASSERT_NEAR(mix->Right(first + i), expected[static_cast<size_t>(2 * i + 1)], 1e-5f)
                << i;
        }
        // Eight blocks outlast both unlooped clips, so only the looped ones may still be playing.
        EXPECT_EQ(source->IsPlaying(), c.loop);
        // A looped source would otherwise go on sounding in the next case's mix.
        source->Stop();
    }
}

// The stop has to come before any mixing: wrapping the position of a looped clip takes a remainder
// by its length, which is zero here.
TEST_F(AudioMixerTest, AnEmptyClipStopsAtOnceEvenWhenLooped) {
    for (int rate : {48000, 22050}) {
        engine::AudioSource* source =
            Source(std::make_shared<engine::AudioClip>("empty", rate, 1, std::vector<float>{}));
        source->SetLoop(true);
        source->Play();
        Step(kFrame);
        EXPECT_FALSE(source->IsPlaying()) << rate;
    }
    for (float sample : mix->samples) ASSERT_EQ(sample, 0.f);
}

// A huge pitch is capped at one clip length per output frame: the first sample is read at frame 0,
// then the position becomes 3 and the clip ends. A negative or NaN pitch gives a step of 0, so the
// source keeps playing but holds frame 0, which is 0.25.
TEST_F(AudioMixerTest, AnOutOfRangePitchEndsOrHoldsTheClipWithoutLeavingIt) {
    struct Case {
        float pitch;
        bool playing;
        float first;  // the first mixed sample
    };
    const Case cases[] = {{1e30f, false, 0.25f},
                          {-2.f, true, 0.25f},
                          {std::numeric_limits<float>::quiet_NaN(), true, 0.25f}};
    for (const Case& c : cases) {
        engine::AudioSource* source = Source(std::make_shared<engine::AudioClip>(
            "short", 22050, 1, std::vector<float>{0.25f, 0.5f, 0.75f}));
        source->SetPitch(c.pitch);
        const int64_t first = mix->Frames();
        source->Play();
        Step(kFrame);
        EXPECT_EQ(source->IsPlaying(), c.playing) << c.pitch;
        EXPECT_EQ(mix->Left(first), c.first) << c.pitch;
        source->Stop();
    }
}

// Disabling stops `a` before the first block is rendered, whereas `b` still sounds in it. Sample 0
// is therefore 0.5 and not 0.75, and the second block is silent.
TEST_F(AudioMixerTest, DisablingOrDestroyingASourceSilencesIt) {
    engine::AudioSource* a = Source(ConstantClip(48000, 0.25f));
    engine::AudioSource* b = Source(ConstantClip(48000, 0.5f));
    a->Play();
    b->Play();
    a->GetGameObject().SetActive(false);
    engine::GameObject::Destroy(&b->GetGameObject());
    Step(kFrame);  // b's destruction completes at the end of this frame
    Step(kFrame);
    EXPECT_EQ(mix->Left(0), 0.5f);
    EXPECT_EQ(mix->Left(kBlock + 1), 0.f);
}

TEST_F(AudioMixerTest, SdlOutputTakesBlocksEvenWithoutADevice) {
    // Must be set before Open(), because SDL chooses its driver when the audio subsystem starts.
    // It also makes the test behave the same on a machine that has a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto sdl = engine::SdlAudioOutput::Open(error);
    ASSERT_TRUE(sdl) << error;
    EXPECT_EQ(sdl->DriverName(), "dummy");
    engine::AudioMixer::Instance().AddOutput(sdl);
    Source(ConstantClip(4800, 0.5f))->Play();
    // Three blocks are 2400 frames, far below the 24000-frame queue limit, so none is dropped for
    // a full queue.
    StepFrames(3, kFrame);
    // Drops the mixer's share of the output, leaving `sdl` to close the device when it goes out of
    // scope.
    engine::AudioMixer::Instance().RemoveOutput(sdl);
    EXPECT_EQ(mix->Frames(), 3 * kBlock);
}

}  // namespace
}  // namespace dh::test
