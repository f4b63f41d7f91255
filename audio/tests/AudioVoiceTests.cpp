// Voices and extra handles: pause, volume and pitch changes, stacked and mixed lowerings,
// stopping handles.
#include <gtest/gtest.h>

#include "audio/AudioCtrl.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayExtraHandler.h"
#include "audio/tests/AudioFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Plays sounds through the manager and checks them in two places: the voice's own state and the
// samples of the mixed output. SetUp initialises the audio, so a test starts with PlaySound, waits
// in UntilPlaying and moves time on with Run or Step before it reads the mix. Extra handles are
// reached in two ways: through sounds that carry one, such as VoiceLine, and through RunHandle,
// which builds a table row by hand and calls the handler directly. The expected volumes rest on
// Music alone mixing to 1 at full volume.
class AudioVoiceTest : public AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        InitAudio();
    }
    // Looks the voice up afresh on every call and gives null once no voice is listed under the id,
    // so a null result is how the tests see that a voice has ended.
    AudioSourceContainerItem* VoiceOf(uint32_t id) {
        const auto items = Manager().GetPlayingAudioItemListByPlayingId(id);
        return items.empty() ? nullptr : items.front();
    }
    // The newest mixed sample of the left channel. Something must have been mixed first, since
    // back() on an empty buffer is undefined.
    float MixNow() const { return mix->left.back(); }
    // A handle row of the extra-handle table, run for `playingId`.
    void RunHandle(int32_t type, std::string p1, std::string p2, std::string p3, std::string p4,
                   uint32_t playingId) {
        SoundExtraHandleData data{99,           type, std::move(p1), std::move(p2), std::move(p3),
                                  std::move(p4)};
        auto& h = AudioPlayExtraHandler::Instance();
        // The type goes into the row and also picks the handler here. A type without a case runs
        // nothing, so a mistyped number shows up as a missing effect, not as an error.
        switch (static_cast<SoundExtraHandelType>(type)) {
            case SoundExtraHandelType::ReduceVolumeByClipType:
                h.HandleReduceVolumeByClipType(data, playingId);
                break;
            case SoundExtraHandelType::StopPlayByClipType:
                h.HandleStopPlayByClipType(data, playingId);
                break;
            case SoundExtraHandelType::ReduceVolumeByGroupType:
                h.HandleReduceVolumeByGroupType(data, playingId);
                break;
            case SoundExtraHandelType::StopPlayByGroupType:
                h.HandleStopPlayByGroupType(data, playingId);
                break;
            default:
                break;
        }
    }
};

TEST_F(AudioVoiceTest, PauseAllKeepsEveryPositionAndUnPauseAllGoesOn) {
    const uint32_t id = Manager().PlaySound("Music");
    UntilPlaying(id);
    Run(0.3);
    AudioSourceContainerItem* voice = VoiceOf(id);
    // Read with no step before PauseAll, which is why the paused position can be compared for
    // exact equality below.
    const double position = voice->audioSource->Time();
    Manager().PauseAll();
    Run(0.5);
    EXPECT_EQ(MixNow(), 0.f);
    EXPECT_EQ(voice->audioSource->Time(), position);
    EXPECT_EQ(VoiceOf(id), voice);  // a paused voice is not ended
    Manager().UnPauseAll();
    Run(0.2);
    EXPECT_EQ(MixNow(), 1.f);
    EXPECT_NEAR(voice->audioSource->Time(), position + 0.2, 0.02);
}

TEST_F(AudioVoiceTest, TheApplicationPausePausesTheVoices) {
    const uint32_t id = Manager().PlaySound("Music");
    UntilPlaying(id);
    Run(0.2);
    // The manager is not called here: the voices must follow the engine's application pause by
    // themselves.
    Engine().SetApplicationPause(true);
    Run(0.2);
    EXPECT_EQ(MixNow(), 0.f);
    Engine().SetApplicationPause(false);
    Run(0.2);
    EXPECT_EQ(MixNow(), 1.f);
}

TEST_F(AudioVoiceTest, PauseOfAVoiceThatIsNotPlayingDoesNothingAndUnPauseStartsIt) {
    const uint32_t id = Manager().PlaySound("Delayed");
    // UntilPlaying returns while the voice is still in its start delay, so it does not promise a
    // source that sounds.
    UntilPlaying(id);
    AudioSourceContainerItem* voice = VoiceOf(id);
    voice->Pause();  // still in its start delay: the source is not playing
    EXPECT_FALSE(voice->IsTargetPlayState(AudioPlayState::Pause));
    voice->UnPause();  // never reached Playing: starts the source
    // Checked without a step in between: UnPause starts the source itself and cuts the rest of the
    // delay short.
    EXPECT_TRUE(voice->audioSource->IsPlaying());
}

TEST_F(AudioVoiceTest, VolumeByPlayingIdFadesAndDuringTheStartRoutineIsOnlyStored) {
    // 0 is what PlaySound returns for a missing event, so it names no voice and the call reports
    // false.
    EXPECT_FALSE(Manager().TrySetSoundVolumeByPlayingId(0, 0.5f, 0, -1));
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    Run(0.1);
    // Fades from 1 to 0.5 over 1 s, so half a second in the mix should read 1 - 0.5 * 0.5 = 0.75.
    ASSERT_TRUE(Manager().TrySetSoundVolumeByPlayingId(music, 0.5f, 1.0f, -1));
    const double from = Now();
    Run(1.2);
    EXPECT_NEAR(mix->At(from + 0.5), 0.75f, 0.03f);
    EXPECT_NEAR(MixNow(), 0.5f, 0.01f);

    // Clears the music so that the mix below holds the fading voice alone.
    Manager().StopAll();
    Run(0.1);
    const uint32_t fading = Manager().PlaySound("FadeIn");  // fades in to 0.6 over 2 s
    UntilPlaying(fading);
    VoiceOf(fading)->SetVolume(0.3f, 0, -1);
    EXPECT_FLOAT_EQ(VoiceOf(fading)->targetVolume, 0.3f);
    // The fade keeps its first slope, 0.6 / 2 s = 0.3 per second: 0.5 s gives 0.15, and the new
    // target 0.3 is reached after about 1 s. Rescaled to the new target, it would be at 0.3 * 0.25
    // = 0.075 here.
    Run(0.5);
    EXPECT_NEAR(MixNow(), 0.15f, 0.02f);  // the fade goes on, now towards 0.3
    Run(1.0);
    EXPECT_NEAR(MixNow(), 0.3f, 0.01f);
}

TEST_F(AudioVoiceTest, PitchByPlayingIdFadesTheSourcesPitch) {
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    EXPECT_FALSE(Manager().TrySetSoundPitchByPlayingId(12345, 2, 0));
    // From pitch 1 to 2 over 1 s, hence 1.5 after the first half second.
    ASSERT_TRUE(Manager().TrySetSoundPitchByPlayingId(music, 2.f, 1.f));
    Run(0.5);
    EXPECT_NEAR(VoiceOf(music)->audioSource->Pitch(), 1.5f, 0.03f);
    Run(0.6);
    EXPECT_NEAR(VoiceOf(music)->audioSource->Pitch(), 2.f, 0.02f);
}

TEST_F(AudioVoiceTest, AnExtraHandleLowersATargetNotBelowZero) {
    const uint32_t id = Manager().PlaySound("FadeOut");
    UntilPlaying(id);
    AudioSourceContainerItem* voice = VoiceOf(id);
    voice->targetVolume = 0.3f;
    // A lowering is a negative offset: 0.3 - 0.5 would be -0.2, and the target stops at 0.
    voice->SetExtraHandelVolume(-0.5f, 0);
    EXPECT_EQ(voice->targetVolume, 0.f);
}

TEST_F(AudioVoiceTest, OverlappingLoweringsAddUpAndGoAwayWhenBothEnd) {
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    const uint32_t first = Manager().PlaySound("VoiceLine");
    Run(0.5);
    const uint32_t other = Manager().PlaySound("VoiceSeq");  // a second lowering by the same handle
    // Key 1 is the music group. Two lowerings of 0.5 are kept as one sum, not as two entries.
    EXPECT_FLOAT_EQ(Manager().ExtraHandleVolumeDic.at(1), -1.0f);
    // Long enough for both lowerings to finish their way down: 1 - 0.5 - 0.5 leaves silence.
    Run(1.1);
    EXPECT_EQ(MixNow(), 0.f);
    Manager().StopSoundByPlayingId(first, 0);
    Manager().StopSoundByPlayingId(other, 0);
    Run(0.1);
    // The entry itself has to go once its last lowering ends; an entry left behind at 0 would fail
    // here.
    EXPECT_TRUE(Manager().ExtraHandleVolumeDic.empty());
}

TEST_F(AudioVoiceTest, AGroupOffsetIsUsedInsteadOfAClipTypeOffset) {
    const uint32_t trigger = Manager().PlaySound("VoiceLine");  // lowers group 1 by 0.5
    RunHandle(1, "1|1", "0", "0", "0.25", trigger);             // and music clips of type 1 by 0.25
    EXPECT_FLOAT_EQ(Manager().ExtraHandleVolumeDic.at(1), -0.5f);
    // Key 101 stands for clip type 1 of group 1, beside key 1 for the whole group.
    EXPECT_FLOAT_EQ(Manager().ExtraHandleVolumeDic.at(101), -0.25f);
    // Both offsets match this clip. Added together they would give 1 - 0.5 - 0.25 = 0.25; the
    // expected 0.5 shows that the group's offset alone counts.
    EXPECT_FLOAT_EQ(Manager().ConvertSoundVolumeValue(SoundGroupType::Music, 1, 100), 0.5f);
    // Started after the lowerings, so the offset must also reach a voice that did not exist when
    // they were made.
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    Run(0.1);
    EXPECT_FLOAT_EQ(MixNow(), 0.5f);
}

TEST_F(AudioVoiceTest, ALoweringWithASubSecondDownTimeDropsAtOnce) {
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    const uint32_t trigger = Manager().PlaySound("Short");
    RunHandle(3, "1", "0.5", "1", "0.4", trigger);  // 0.5 s truncates to 0
    // Soon enough to tell a drop from a fade: over a real 0.5 s the music would still be near 1 -
    // 0.4 * 0.1 = 0.96.
    Run(0.05);
    EXPECT_FLOAT_EQ(MixNow(), 0.6f + 1.0f);  // the music lowered, the short sound itself untouched
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "[Audio] <color=green>HandleReduceVolumeByGroupType,reduce volume "
                             "assetName:【music】</color>"));
}

TEST_F(AudioVoiceTest, AStoppingHandleStopsOthersWithItsFadeButNeverItsOwnSound) {
    const uint32_t loopA = Manager().PlaySound("FadeOut");  // clip type 5 of the sound group
    const uint32_t loopB = Manager().PlaySound("FadeOut");
    UntilPlaying(loopA);
    UntilPlaying(loopB);
    // The row names group 2, clip type 5, which fits both loops; loopA is spared because its id is
    // the one the handle runs for.
    RunHandle(2, "2|5", "0.5", "", "", loopA);  // 500 ms, not the clip's own 1.5 s
    const double from = Now();
    EXPECT_TRUE(log.Contains(
        LogLevel::Info,
        "[Audio] <color=green>HandleStopPlayByClipType,assetName:【fadeout】</color>"));
    while (VoiceOf(loopB) && Now() < from + 2) Step();
    // The loop above gives up after 2 s, so a voice that never stops fails this check instead of
    // hanging the test.
    EXPECT_NEAR(Now() - from, 0.5, 0.06);
    EXPECT_NE(VoiceOf(loopA), nullptr);
    // Now the whole group with no fade. loopA belongs to it and must still survive, as the owner
    // of the handle.
    RunHandle(4, "2", "0", "", "", loopA);
    Run(0.2);
    EXPECT_NE(VoiceOf(loopA), nullptr);
}

TEST_F(AudioVoiceTest, PostEventsPlaysEachNameOnTheGlobalObjectAndStopSoundStopsByName) {
    Manager().PostEvents(nullptr, {"Music", "FadeOut"});
    // Counted before a step has run, so voices count from the moment they are posted.
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 2);
    const auto* global =
        Manager().GetObjIncludeItemIndexList(Manager().GlobalSoundObject->InstanceId());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->size(), 2u);
    engine::GameObject* emitter = engine::GameObject::Create("emitter");
    Manager().PlaySound("FadeOut", emitter);  // the same event, another emitter
    StepFrames(3);
    AudioCtrl::StopSound("FadeOut");  // on the global object only, over 300 ms
    Run(0.4);
    // Three voices were playing. The one stopped is the global FadeOut; Music and the emitter's
    // FadeOut remain.
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 2);
    Manager().StopAll(emitter);  // transition 0: the clip's own 1.5 s fade-out
    Run(1.0);
    // 1.0 s into a 1.5 s fade the voice still counts; the next check comes at 1.6 s.
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 2);
    Run(0.6);
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 1);
    // When its last voice goes, the object's list is removed, so the lookup gives null and not an
    // empty list.
    EXPECT_EQ(Manager().GetObjIncludeItemIndexList(emitter->InstanceId()), nullptr);
}

TEST_F(AudioVoiceTest, AMissingEventRunsTheCallbackAtOnce) {
    int calls = 0;
    // The callback has run before PlaySound returns 0, so a caller that waits for the end of the
    // sound is not left waiting.
    EXPECT_EQ(Manager().PlaySound("Nope", [&] { ++calls; }), 0u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "config:/Config/SoundEvent.csv find key err: Nope"));
    EXPECT_EQ(Manager().GetEventNameWithSuffix("Hit"), "Hit_PC");
}

}  // namespace
}  // namespace dh::test
