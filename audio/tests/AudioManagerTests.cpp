// Events, groups and voices played end to end: the rendered mix shows each voice's gain.
#include <gtest/gtest.h>

#include <deque>

#include "audio/AudioCtrl.h"
#include "audio/AudioManager.h"
#include "audio/tests/AudioFixture.h"

namespace dh::test {
namespace {

using engine::LogLevel;

// Base of the tests that need a ready manager: the tables and content are in place before
// InitAudio runs.
class AudioManagerTest : public AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        InitAudio();
    }
    // Steps until no voice of the id is left; the time that happened.
    double UntilEnded(uint32_t playingId, double limit = 10) {
        // The limit ends the wait for a looping voice that nobody stops. Reaching it is no failure
        // in itself, so callers check the returned time or the state afterwards. The time is exact
        // to one frame.
        const double until = Now() + limit;
        while (!Manager().GetPlayingAudioItemListByPlayingId(playingId).empty() && Now() < until)
            Step();
        return Now();
    }
    // The newest rendered sample; at least one block must have been rendered.
    float MixNow() const { return mix->left.back(); }
};

TEST_F(AudioManagerTest, AFadeInRisesFromZeroToTheClipVolumeOverItsFadeTime) {
    const uint32_t id = Manager().PlaySound("FadeIn");
    ASSERT_NE(id, AudioManager::INVALID_PLAYING_ID);
    UntilPlaying(id);
    Run(2.5);
    // Times count from the first audible sample because loading takes an unknown number of frames.
    const double onset = mix->Onset();
    ASSERT_GT(onset, 0);
    EXPECT_NEAR(mix->At(onset + 0.5), 0.15f, 0.015f);  // 0.6 over 2 s: 0.3 a second
    EXPECT_NEAR(mix->At(onset + 1.0), 0.30f, 0.015f);
    EXPECT_NEAR(mix->At(onset + 1.5), 0.45f, 0.015f);
    // One frame adds 0.3 / 60 = 0.005, which is where the tolerance comes from.
    EXPECT_NEAR(MixNow(), 0.6f, 0.0051f);  // reached, with at most one frame's step beyond
}

TEST_F(AudioManagerTest, StopFadesOverTheClipsFadeOutOrTheGivenTransition) {
    struct Case {
        int32_t transitionMs;
        double fadeSeconds;
    };
    // A transition of 0 ms falls back to the clip's FadeOutTime of 1.5 s; 500 ms replaces it. The
    // second case starts after the first voice has ended, so only one is heard at a time.
    for (const Case c : {Case{0, 1.5}, Case{500, 0.5}}) {
        const uint32_t id = Manager().PlaySound("FadeOut");
        UntilPlaying(id);
        Run(0.2);
        ASSERT_EQ(MixNow(), 1.0f);
        const double stopAt = Now();
        Manager().StopSoundByPlayingId(id, c.transitionMs);
        // Halfway, a voice at 1.0 should be at 0.5. The second stop comes exactly here: a
        // restarted fade would end too late, a cut one too early, and the check of the end time
        // would show either.
        Run(c.fadeSeconds / 2);
        Manager().StopSoundByPlayingId(
            id, c.transitionMs);  // a second stop neither restarts nor cuts the fade
        const double ended = UntilEnded(id);
        EXPECT_NEAR(mix->At(stopAt + c.fadeSeconds / 2), 0.5f, 0.04f) << c.transitionMs;
        EXPECT_NEAR(ended - stopAt, c.fadeSeconds, 0.06) << c.transitionMs;
        // One more frame, so that the newest sample was rendered after the voice had gone.
        Step();
        EXPECT_EQ(MixNow(), 0.0f);
    }
}

TEST_F(AudioManagerTest, AVoiceLineLowersTheMusicWhileItPlaysAndRestoresItAfter) {
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    Run(0.2);
    ASSERT_EQ(MixNow(), 1.0f);
    const uint32_t line =
        Manager().PlaySound("VoiceLine");  // silent clip, handle 7: music −0.5 over 1 s
    const double lowered = Now();
    // Key 1 stands for the music group, and the offset is in place at once, although playing music
    // takes a second to reach it.
    EXPECT_FLOAT_EQ(Manager().ExtraHandleVolumeDic.at(1), -0.5f);
    // The last argument is a volume in hundredths: 100 becomes 1.0, less 0.5 for the offset.
    EXPECT_FLOAT_EQ(Manager().ConvertSoundVolumeValue(SoundGroupType::Music, 1, 100),
                    0.5f);  // new music starts low
    // 1.2 s covers the lowering of 1 s but not the 2 s of the voice line, so the music is still
    // held down. Halfway through, it is at 1 − 0.25 = 0.75.
    Run(1.2);
    EXPECT_NEAR(mix->At(lowered + 0.5), 0.75f, 0.02f);
    EXPECT_NEAR(MixNow(), 0.5f, 0.02f);
    const double ended = UntilEnded(line);
    // The offset goes as soon as the line ends, while the playing music needs 2 s to climb back.
    EXPECT_TRUE(Manager().ExtraHandleVolumeDic.empty());
    Run(2.2);
    EXPECT_NEAR(mix->At(ended + 1.0), 0.75f, 0.02f);  // back up over 2 s
    EXPECT_NEAR(MixNow(), 1.0f, 0.01f);
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "[Audio] <color=green>HandleReduceVolumeByGroupType,reduce volume "
                             "assetName:【music】</color>"));
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "[Audio] <color=green>HandleReduceVolumeByGroupType,revocer volume "
                             "assetName:【music】</color>"));
}

TEST_F(AudioManagerTest, ASequenceStartsItsNextClipEarlyUnderTheSameIdAndOnlyTheLastEndCounts) {
    // A: 4 s at 0.25, fading out over its last second; B: 0.5, EarlyTime 1 -> B starts ~2 s in.
    int ended = 0;
    const uint32_t id = Manager().PlaySound("Seq", [&] { ++ended; });
    UntilPlaying(id);
    // The next clip is due at 4 − 1 − 1 = 2 s: length less fade-out less EarlyTime. Looking at 1.9
    // s and again at 2.1 s brackets that moment.
    Run(1.9);
    EXPECT_EQ(Manager().GetPlayingAudioItemListByPlayingId(id).size(), 1u);
    Run(0.2);
    EXPECT_EQ(Manager().GetPlayingAudioItemListByPlayingId(id).size(), 2u);
    // This brings the run to 4.6 s, past the end of the first clip at 4 s and before the end of
    // the second at about 5 s.
    Run(2.5);
    const double a = mix->Onset();
    EXPECT_NEAR(mix->At(a + 1.0), 0.25f, 1e-6f);
    // 0.25 + 0.5 while both play at full volume; at 3.5 s the first is down to 0.125, giving
    // 0.625.
    EXPECT_NEAR(mix->At(a + 2.5), 0.75f, 1e-6f);   // both
    EXPECT_NEAR(mix->At(a + 3.5), 0.625f, 0.01f);  // A halfway through its fade-out
    EXPECT_NEAR(mix->At(a + 4.4), 0.5f, 1e-6f);    // B alone
    EXPECT_EQ(ended, 0);                           // A's end is a transition end
    // The callback belongs to the playing id, not to a clip, so it runs once when the last clip is
    // over.
    UntilEnded(id);
    EXPECT_EQ(ended, 1);
}

TEST_F(AudioManagerTest, AMutedGroupStartsSilentAndUnmutingDoesNotRaiseIt) {
    // Mutes the group of FadeOut and leaves music alone. With both audible the mix would be 2.0.
    AudioCtrl::SoundCtrl(false);
    const uint32_t music = Manager().PlaySound("Music");
    const uint32_t sound = Manager().PlaySound("FadeOut");
    UntilPlaying(music);
    UntilPlaying(sound);
    Run(0.2);
    EXPECT_EQ(MixNow(), 1.0f);  // the music alone
    AudioCtrl::SoundCtrl(true);
    Run(0.2);
    // The sound was started silent and keeps that volume; unmuting takes effect on it in no way,
    // so the music still plays alone.
    EXPECT_EQ(MixNow(), 1.0f);
    AudioCtrl::MusicCtrl(false);
    Run(0.1);
    // Muting does reach a voice that is already playing.
    EXPECT_EQ(MixNow(), 0.0f);
}

TEST_F(AudioManagerTest, TheVoiceBudgetHoldsSoundsAndKeepsTheHigherPriorityClips) {
    // Nineteen voices of a limit of 20 leave room for one. Filler allows 30 at once, so its own
    // limit does not interfere.
    for (int i = 0; i < 19; ++i) ASSERT_NE(Manager().PlaySound("Filler"), 0u);  // silent loops
    // Budget 1 for three clips of priority 1, 5, 3: the clip of priority 5 plays.
    const uint32_t trio = Manager().PlaySound("Trio");
    ASSERT_EQ(Manager().GetPlayingAudioItemListByPlayingId(trio).size(), 1u);
    EXPECT_EQ(Manager().GetPlayingAudioItemListByPlayingId(trio)[0]->CurClipId(), 10);
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 20);
    // A full budget refuses the sound outright, with the invalid id and a warning.
    EXPECT_EQ(Manager().PlaySound("Short"), AudioManager::INVALID_PLAYING_ID);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[Audio] PlaySoundImp , fail ,to limit max playing clip count!"));
    // Music may go past the limit, which is why the count below reaches 21.
    const uint32_t music = Manager().PlaySound("Seq");  // a music sequence is not held
    EXPECT_NE(music, AudioManager::INVALID_PLAYING_ID);
    UntilPlaying(music);
    Run(0.2);
    // The clip of priority 5 gives 0.5 and the first clip of the sequence 0.25; the fillers are
    // silent.
    EXPECT_EQ(MixNow(), 0.75f);
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 21);
}

TEST_F(AudioManagerTest, TogetherPlayMaxCountAndCanBeBreak) {
    const uint32_t a = Manager().PlaySound("Limited");
    const uint32_t b = Manager().PlaySound("Limited");
    EXPECT_NE(a, b);
    // A third playing is refused, and the caller gets the id of the first one still running
    // instead of a new one.
    EXPECT_EQ(Manager().PlaySound("Limited"), a);
    EXPECT_EQ(log.CountPrefix(
                  LogLevel::Warning,
                  "[Audio] Reaching event TogetherPlayMaxCount，eventName: Limited，limitCount: 2"),
              1u);

    const uint32_t loop = Manager().PlaySound("Breakable");
    UntilPlaying(loop);
    // The clip loops after 1 s, so at 0.5 s its position has not wrapped and must be above 0.4.
    Run(0.5);
    AudioSourceContainerItem* voice = Manager().GetPlayingAudioItemListByPlayingId(loop)[0];
    EXPECT_GT(voice->audioSource->Time(), 0.4);
    // With CanBeBreak set, the voice that is playing goes back to its beginning and keeps its id.
    EXPECT_EQ(Manager().PlaySound("Breakable"), loop);
    // No frame is stepped in between, so the position has to be exactly zero.
    EXPECT_EQ(voice->audioSource->Time(), 0.0);
    EXPECT_TRUE(log.Contains(
        LogLevel::Info, "[Audio] <color=green>PlaySound,restart, name:【Breakable】,playingId: 【" +
                            std::to_string(loop) + "】</color>"));
}

TEST_F(AudioManagerTest, ANewStateOfAGroupReplacesTheOldOne) {
    AudioCtrl::SetState("BGM", "Menu");
    ASSERT_EQ(Manager().GetCurPlayingClipCount(), 1);
    AudioSourceContainerItem* menu =
        Manager().GetAudiosourceContrainerItem(Manager().GetActiveItemIndexList()[0]);
    EXPECT_EQ(menu->CurGroupId(), 101);
    // Setting the state that is already playing starts nothing and leaves one voice.
    AudioCtrl::SetState("BGM", "Menu");
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "[Audio] <color=green>SetState, state had in playing state, "
                             "stateGroupName: BGM, stateName: Menu</color>"));
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 1);
    AudioCtrl::SetState("BGM", "Battle");
    // The clip has neither fade-out nor EarlyTime, so the old voice is gone within a few frames.
    StepFrames(3);
    ASSERT_EQ(Manager().GetCurPlayingClipCount(), 1);
    // Both states play the same clip; only the group id shows that the voice was replaced.
    EXPECT_EQ(
        Manager().GetAudiosourceContrainerItem(Manager().GetActiveItemIndexList()[0])->CurGroupId(),
        110);
}

TEST_F(AudioManagerTest, ANewStateCrossesOverForTheLargestEarlyTimeOfItsClips) {
    AudioCtrl::SetState("BGM", "Menu");  // music at 1.0
    Run(0.3);
    AudioCtrl::SetState("BGM", "Result");  // music at 0.5, EarlyTime 0.5: Menu fades over 500 ms
    const double from = Now();
    Run(0.25);
    // Both voices overlap at 0.25 s. At 0.6 s in total the fade of 0.5 s is over and the old voice
    // is gone.
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 2);
    Run(0.35);
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 1);
    // Menu has dropped from 1.0 to 0.5 and Result adds its clip volume of 0.5.
    EXPECT_NEAR(mix->At(from + 0.25), 0.5f + 0.5f, 0.05f);  // Menu halfway down, Result in full
    EXPECT_EQ(MixNow(), 0.5f);
}

TEST_F(AudioManagerTest, AClipThatDoesNotDecodeIsReportedAndItsVoiceReturnsToThePool) {
    const uint32_t id = Manager().PlaySound("Broken");
    // The id is valid because decoding fails only later, while the voice loads.
    ASSERT_NE(id, 0u);
    UntilEnded(id, 1);
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 0);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "[Audio] AudioSourceContainerItem, audio clip Audio/broken.mp3: not an "
                     "MP3 or WAV stream (17 bytes, no known header at the start)"));
    // The failed voice is back in the queue of free ones and carries the name of an idle object.
    EXPECT_EQ(Manager().InactiveItemIndexQueue.size(), 1u);
    EXPECT_EQ(Manager().AllAudioSourceContainerItemList[0]->GetGameObject().Name(), "inactive");
}

TEST_F(AudioManagerTest, VolumeSettingsAreClampedAndApplyToPlayingVoices) {
    Manager().SetSoundVolume(150);
    EXPECT_EQ(Manager().GetGroupVolumeValue(SoundGroupType::Sound), 100.f);
    Manager().SetMusicVolume(-3);
    EXPECT_EQ(Manager().GetGroupVolumeValue(SoundGroupType::Music), 0.f);
    // Music was just clamped to 0 and would stay silent, so it is raised before the voice is
    // heard.
    Manager().SetMusicVolume(100);
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    Run(0.1);
    AudioCtrl::SetMusicVolume(40);
    Run(0.1);
    // Clip volume 1.0 times the group's 40 percent.
    EXPECT_FLOAT_EQ(MixNow(), 0.4f);
    // An offset under the group key lowers new voices; removed, they start at the clip volume.
    Manager().SetExtraHandleVolumeCache(2, -0.3f);
    // 80 hundredths less the offset: 0.8 − 0.3 = 0.5. Key 2 is the group key of sounds.
    EXPECT_FLOAT_EQ(Manager().ConvertSoundVolumeValue(SoundGroupType::Sound, 5, 80), 0.5f);
    // Offsets under one key add up; −0.3 and 0.3 cancel, and the entry is removed rather than kept
    // at zero.
    Manager().SetExtraHandleVolumeCache(2, 0.3f);
    EXPECT_TRUE(Manager().ExtraHandleVolumeDic.empty());
    EXPECT_FLOAT_EQ(Manager().ConvertSoundVolumeValue(SoundGroupType::Sound, 5, 80), 0.8f);
}

// --- the mended behaviours

TEST_F(AudioManagerTest, AVoiceWaitingOutItsDelayIsSparedByTheEndCheck) {
    const uint32_t id = Manager().PlaySound("Delayed");  // DelayTime 0.5
    UntilPlaying(id);
    const double loaded = Now();
    // At 0.8 s the delay of 0.5 s is over and the clip of 1 s is still playing. An end check that
    // took the silent wait for a finished clip would have removed the voice before.
    Run(0.8);
    ASSERT_EQ(Manager().GetPlayingAudioItemListByPlayingId(id).size(), 1u);
    // The tolerance is a little over two frames of 1/60 s.
    EXPECT_NEAR(mix->Onset() - loaded, 0.5, 0.04);
    EXPECT_EQ(MixNow(), 1.0f);
}

TEST_F(AudioManagerTest, RoutinesOfAnEndedVoiceDoNotActOnItsNextPlaying) {
    const uint32_t delayed = Manager().PlaySound("Delayed");
    UntilPlaying(delayed);
    AudioSourceContainerItem* voice = Manager().GetPlayingAudioItemListByPlayingId(delayed)[0];
    Manager().StopAll();  // during the delay: its start routine is still waiting
    // The voice must be back in the pool before the next sound starts, or another one would be
    // taken.
    UntilEnded(delayed);
    const uint32_t fading = Manager().PlaySound("FadeIn");
    // Without the same voice the rest of the test would prove nothing.
    ASSERT_EQ(Manager().GetPlayingAudioItemListByPlayingId(fading)[0],
              voice);  // the same pooled voice
    UntilPlaying(fading);
    Run(0.7);  // the old start routine would have set the full volume at 0.5 s
    // The fade rises by 0.3 a second, so 0.7 s gives 0.21.
    EXPECT_NEAR(MixNow(), 0.3f * 0.7f, 0.03f);
}

TEST_F(AudioManagerTest, ALoweringIsUndoneWhenASequenceIsStoppedPartWay) {
    const uint32_t music = Manager().PlaySound("Music");
    UntilPlaying(music);
    const uint32_t lines = Manager().PlaySound("VoiceSeq");  // first clip carries the lowering
    UntilPlaying(lines);
    Run(1.2);
    EXPECT_NEAR(MixNow(), 0.5f, 0.02f);
    // At 1.2 s the first line, 2 s long, is still playing. The second clip has no handle of its
    // own, so the lowering has to be undone by the stop itself.
    Manager().StopSoundByPlayingId(lines, 0);
    UntilEnded(lines);
    EXPECT_TRUE(Manager().ExtraHandleVolumeDic.empty());
    // Covers the 2 s in which the music recovers.
    Run(2.2);
    EXPECT_NEAR(MixNow(), 1.0f, 0.01f);
}

TEST_F(AudioManagerTest, ANewPlayingIdIsNeverZeroNorOneInUse) {
    // The first playing rejects 0 and takes 42. The second rejects 0 and also 42, because the
    // looping music still holds it, and takes 7.
    std::deque<uint32_t> draws = {0, 42, 0, 42, 7};
    Manager().SetPlayingIdSource([&] {
        const uint32_t d = draws.front();
        draws.pop_front();
        return d;
    });
    EXPECT_EQ(Manager().PlaySound("Music"), 42u);
    EXPECT_EQ(Manager().PlaySound("Short"), 7u);
    // An empty queue shows that each playing drew again after a rejected number and stopped at the
    // first usable one.
    EXPECT_TRUE(draws.empty());
}

// Uses the fixture directly, so the manager has its tables and content but has not been
// initialised.
class AudioManagerBeforeInitTest : public AudioFixture {};

TEST_F(AudioManagerBeforeInitTest, PlaySoundBeforeInitReturnsZeroWarnsAndRunsTheCallbackOnce) {
    int calls = 0;
    EXPECT_EQ(AudioCtrl::PlaySound("Music", [&] { ++calls; }), AudioManager::INVALID_PLAYING_ID);
    // No frame has been stepped, so the callback must have run within the call; a caller waiting
    // for the end is not left hanging.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[Audio] PlaySound before AudioManager.Init() has finished, nothing "
                             "plays, eventName: Music"));
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 0);
}

TEST_F(AudioManagerBeforeInitTest, InitReadsTheStoredSettingsOnceAndRefusesASecondInit) {
    // The settings have to be stored before InitAudio, which reads them.
    engine::Preferences::SetInt("SoundOn", 0);
    engine::Preferences::SetFloat("SoundValue", 0.25f);
    engine::Preferences::SetFloat("MusicValue", 0.5f);
    InitAudio();
    EXPECT_TRUE(Manager().IsGroupMuted(SoundGroupType::Sound));
    // SoundOn and SoundValue cover both sounds and voices; music has its own settings and stays on
    // here.
    EXPECT_TRUE(Manager().IsGroupMuted(SoundGroupType::Voice));
    EXPECT_FALSE(Manager().IsGroupMuted(SoundGroupType::Music));
    // Stored values run from 0 to 1 and the manager works in percent: 0.25 becomes 25.
    EXPECT_EQ(Manager().GetGroupVolumeValue(SoundGroupType::Sound), 25.f);
    EXPECT_EQ(Manager().GetGroupVolumeValue(SoundGroupType::Voice), 25.f);
    EXPECT_EQ(Manager().GetGroupVolumeValue(SoundGroupType::Music), 50.f);
    ASSERT_NE(Manager().GlobalSoundObject, nullptr);
    EXPECT_EQ(Manager().GlobalSoundObject->Name(), "GlobalAudioObject");
    // No frames are pumped after the start, so the refusal has to be logged in the first run of
    // the coroutine.
    auto second = CoroutineManager::StartCoroutine(Manager().Init());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "[Audio] AudioManager shouldn't be initialized multiple times! Please "
                             "Check the [ AudioManager.Init()]"));
}

}  // namespace
}  // namespace dh::test
