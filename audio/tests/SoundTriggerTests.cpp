// The sound trigger components driven the way a player drives them: scripted pointer input on
// real controls, objects enabled, disabled and destroyed, and the voices (and the mix) that
// follow.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "audio/AnimationSound.h"
#include "audio/HeadPhoneDetect.h"
#include "audio/ObjectSoundTriggers.h"
#include "audio/UISoundTriggers.h"
#include "audio/tests/AudioFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/testsupport/ScriptedPointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRenderer.h"
#include "ui/UIComponents.h"
#include "ui/UINoticeTip.h"

namespace dh::test {
namespace {

// Puts sound components on real objects, drives them with pointer input, activation, messages,
// animators and timelines, and then counts the voices that result. SetUp makes a canvas but leaves
// the audio uninitialised: a test calls InitAudio itself, because one checks what happens before
// that call and others need no voices at all. Components are added and filled first, and a Step
// then lets them start. Voices is the common measure, and its emitter argument tells sounds on the
// object itself from those on the global sound object.
class SoundTriggerTest : public AudioFixture, protected ScriptedPointer {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        MakeCanvas(400, 400);
    }

    using ScriptedPointer::Box;
    // An object with an image at (x, y, w, h) in screen pixels, under the canvas.
    engine::GameObject* Box(const std::string& name, float x, float y, float w = 100,
                            float h = 100) {
        // The canvas argument selects the overload of ScriptedPointer; without the
        // using-declaration above, this Box would hide it.
        return Box(canvas, name, x, y, w, h);
    }
    // Voices of the event for the emitter (any emitter when null).
    int Voices(const std::string& eventName, const engine::GameObject* emitter = nullptr) {
        int n = 0;
        for (int32_t index : Manager().GetActiveItemIndexList()) {
            const auto* item = Manager().GetAudiosourceContrainerItem(index);
            // Matches the exact event name, so "Short" does not count "Short_PC". A voice counts
            // for as long as it is in the active list, which is why tests wait out a fade before
            // they expect 0.
            if (item->CheckIsTargetEvent(eventName) &&
                (!emitter || item->CheckIsTargetSourceObj(emitter->InstanceId())))
                ++n;
        }
        return n;
    }
    engine::GameObject* Global() { return Manager().GlobalSoundObject; }
};

TEST_F(SoundTriggerTest, AButtonClickPostsItsEventsAndTheEnterSoundNeedsAnEventTrigger) {
    InitAudio();
    for (const bool withTrigger : {false, true}) {
        auto* go = Box(withTrigger ? "WithTrigger" : "Plain", 0, 0);
        go->AddComponent<engine::Button>();
        if (withTrigger) go->AddComponent<engine::EventTrigger>();
        auto* sound = go->AddComponent<ButtonSound>();
        sound->audioEvents = {"Short", "Music"};
        sound->mouseinEvent = "FadeIn";
        // The pointer has to start outside the control, or the move to (50, 50) would not be an
        // entry.
        Move({300, 300});
        Step();  // started
        Move({50, 50});
        EXPECT_EQ(Voices("FadeIn", go), withTrigger ? 1 : 0) << withTrigger;
        Click({50, 50});
        // The click sounds are on the global object, while the mouse-in sound above is looked up
        // on the button's own.
        EXPECT_EQ(Voices("Short", Global()), 1) << withTrigger;
        EXPECT_EQ(Voices("Music", Global()), 1) << withTrigger;
        // Both rounds use the same spot and the same events, so voices and button must be gone
        // before the second one counts.
        Manager().StopAll();
        Engine().Destroy(go);
        Step();
    }
}

TEST_F(SoundTriggerTest, ADropdownClosedWithoutAChoicePostsItsCloseEventsOnlyThen) {
    InitAudio();
    auto* go = Box("Dropdown", 100, 300, 200, 50);
    auto* dropdown = go->AddComponent<engine::Dropdown>();
    dropdown->AddOptions(std::vector<std::string>{"a", "b", "c"});
    auto* sound = go->AddComponent<DropdownSound>();
    sound->PopupEvents = {"Short"};
    sound->ValueChangeEvents = {"Music"};
    sound->CloseEvents = {"FadeOut"};
    Step();
    // The caption spans 300 to 350 in y, with its centre at 325. The y axis points up, so the
    // second option, in the list below the caption, lies at a smaller y.
    const glm::vec2 caption{200, 325}, outside{20, 20}, secondItem{200, 225};

    Click(caption);  // open, then close by a click elsewhere: popup and close
    EXPECT_EQ(Voices("Short"), 1);
    Click(outside);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(Voices("FadeOut"), 1);
    // Brings the counts back to zero, so the next opening is counted by itself.
    Manager().StopAll();
    Step();

    Click(caption);  // open, choose, close: popup and value change, no close
    Click(secondItem);
    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(Voices("Short"), 1);
    EXPECT_EQ(Voices("Music"), 1);
    EXPECT_EQ(Voices("FadeOut"), 0);
    // Both flags belong to a single opening. One left set would carry over into the next open and
    // close, which the last part of the test runs.
    EXPECT_FALSE(sound->isPopuped || sound->isValueChanged);
    Manager().StopAll();
    Step();

    Click(caption);  // the next open and close post them again
    Click(outside);
    EXPECT_EQ(Voices("Short"), 1);
    EXPECT_EQ(Voices("FadeOut"), 1);
}

TEST_F(SoundTriggerTest, ATogglePostsTheUntoggleEventsWhenTurnedOnAndASliderEveryChange) {
    InitAudio();
    auto* go = Box("Toggle", 0, 0);
    auto* toggle = go->AddComponent<engine::Toggle>();
    // Turned off silently and before the sound component exists, so the first click is the one
    // that turns it on and no event comes from the setup.
    toggle->SetIsOnWithoutNotify(false);
    auto* sound = go->AddComponent<ToggleSound>();
    sound->toggleaudioEvents = {"Short"};
    sound->untoggleaudioEvents = {"Music"};
    // Placed at x = 200, clear of the toggle's 0 to 100, so the clicks at (50, 50) do not touch
    // it.
    auto* slider = Box("Slider", 200, 0)->AddComponent<engine::Slider>();
    slider->GetGameObject().AddComponent<SliderSound>()->audioEvents = {"FadeOut"};
    Step();
    Click({50, 50});
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(Voices("Music"), 1);
    EXPECT_EQ(Voices("Short"), 0);
    Click({50, 50});
    EXPECT_EQ(Voices("Short"), 1);
    // Two changes with no step between them must give two voices: changes within one frame are not
    // merged.
    slider->SetValue(0.5f);
    slider->SetValue(0.75f);
    EXPECT_EQ(Voices("FadeOut"), 2);
}

TEST_F(SoundTriggerTest, AnEffectEntryMarkedStopFadesOutOverItsTransitionWhenDisabled) {
    InitAudio();
    auto* go = Engine().CreateGameObject("Effect");
    // Kept inactive until both lists are filled, so that the later activation is what posts the
    // sounds.
    go->SetActive(false);
    auto* effect = go->AddComponent<EffectSound>();
    SoundParam music;
    music.audioEvent.eventName = "Music";
    music.stop = true;
    music.transitionDuration = 0.2f;
    effect->enables = {music};
    effect->disables = {AudioEventPC{"Filler", "", {}}};  // silent: the mix shows the fade
    go->SetActive(true);
    Step();
    Run(0.5);
    ASSERT_EQ(mix->left.back(), 1.0f);
    // Taken just before the disable, as the zero point for the two samples of the fade below.
    const double stopAt = Now();
    go->SetActive(false);
    Run(0.4);
    // The transition is in seconds: 0.1 s of 0.2 s leaves half the volume, and at 0.25 s the fade
    // is over.
    EXPECT_NEAR(mix->At(stopAt + 0.1), 0.5f, 0.1f);
    EXPECT_EQ(mix->At(stopAt + 0.25), 0.0f);
    EXPECT_EQ(Voices("Music"), 0);
    EXPECT_EQ(Voices("Filler", go), 1);  // the disables, posted on the player (its own object)
}

TEST_F(SoundTriggerTest, DestroyingStopsThePlayersVoicesUnlessTheComponentKeepsThem) {
    InitAudio();
    auto* posted = Engine().CreateGameObject("Posted");
    posted->AddComponent<PostEvent>()->audioEvents = {"Music"};
    auto* emitter = Engine().CreateGameObject("Emitter");
    emitter->AddComponent<EmitterSound>()->audioevent = "FadeOut";
    auto* menu = Engine().CreateGameObject("Menu");
    auto* menuSound = menu->AddComponent<MenuSound>();
    menuSound->Opens = {"Short"};
    menuSound->Closes = {"Filler"};
    Step();
    EXPECT_EQ(Voices("Music", posted), 1);
    EXPECT_EQ(Voices("FadeOut", emitter), 1);
    EXPECT_EQ(Voices("Short", Global()), 1);  // a menu plays on the global sound object
    // The three cases differ in who holds the voice: Music is on the posting object, FadeOut on an
    // emitter whose component keeps its voices, and Short on the global object, which is not
    // destroyed.
    for (auto* go : {posted, emitter, menu}) Engine().Destroy(go);
    Run(0.2);  // destroyed at the end of the frame; a stopped voice is taken back once loaded
    EXPECT_EQ(Voices("Music"), 0);
    // The voice outlives its emitter, so code that walks the active voices can meet one whose
    // source object is gone.
    EXPECT_EQ(Voices("FadeOut"), 1);
    EXPECT_EQ(Voices("Short"), 1);
    EXPECT_EQ(Voices("Filler", Global()), 1);  // destroyed while enabled: the close sounds
}

TEST_F(SoundTriggerTest, StatesAreSetOnTheMomentTheyName) {
    InitAudio();
    auto* go = Engine().CreateGameObject("States");
    // Each entry gives the moment, the state and the state group; the two share the group BGM, so
    // the second replaces the first.
    go->AddComponent<SetState>()->States = {{TriggerState::Enable, "Battle", "BGM"},
                                            {TriggerState::Disable, "Menu", "BGM"}};
    Step();
    EXPECT_EQ(Voices("Battle"), 0);  // states play their group, not an event
    const auto playing = Manager().GetPlayingAudioItemListByGroupType(1, 0);
    // An assertion and not an expectation, since the next line reads the first element.
    ASSERT_EQ(playing.size(), 1u);
    // The group id tells which state is on: 110 for Battle here, 101 for Menu after the disable.
    EXPECT_EQ(playing[0]->CurGroupId(), 110);
    go->SetActive(false);
    Step();
    const auto after = Manager().GetPlayingAudioItemListByGroupType(1, 0);
    // No exact count this time: the voice of the old state may still be in the list beside the new
    // one, and the newest is taken from the back.
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back()->CurGroupId(), 101);
}

TEST_F(SoundTriggerTest, AnimationEventsPlayThePlayerControlledVariant) {
    InitAudio();
    auto* go = Engine().CreateGameObject("Animated");
    auto* sound = go->AddComponent<AnimationSound>();
    sound->PlayerControl = true;
    // The method is found by its name, as an animation event would call it, and true means that a
    // component took the message.
    EXPECT_TRUE(go->SendMessage("PlaySound", "Short"));
    // With PlayerControl on, the name is extended to "Short_PC" before it is posted.
    EXPECT_EQ(Voices("Short_PC", go), 1);
    EXPECT_EQ(Voices("Short"), 0);

    // The asset is used here without a timeline: the test makes the playable and calls its play
    // and destroy steps by hand, in the order a graph would.
    AudioPlayableAsset clip;
    clip.playEvent.eventName = "Music";
    clip.stopEvent.eventName = "Short";
    clip.Stop = true;
    auto* owner = Engine().CreateGameObject("Timeline");
    auto playable = clip.CreatePlayable(*owner);
    // The owner had no AnimationSound; CreatePlayable adds one, and the clip's events then sound
    // on the owner.
    ASSERT_TRUE(owner->GetComponent<AnimationSound>());
    playable->OnBehaviourPlay();
    EXPECT_EQ(Voices("Music", owner), 1);
    // With Stop set, the end of the playable stops the play event and posts the stop event.
    playable->OnPlayableDestroy();
    Run(0.2);
    EXPECT_EQ(Voices("Music", owner), 0);
    EXPECT_EQ(Voices("Short", owner), 1);
}

// An animator state carrying AudioState sounds while it runs; its animation events play by
// message through the object's AnimationSound.
TEST_F(SoundTriggerTest, AnAnimatorStatePlaysItsEventWhileItRunsAndStopsItWhenLeft) {
    InitAudio();  // registers the sound hooks too
    auto* go = Engine().CreateGameObject("Minion");
    go->AddComponent<AnimationSound>();
    auto* animator = go->AddComponent<engine::Animator>();
    // Idle waits for the trigger. Attack lasts 0.5 s without looping, plays Music for as long as
    // it runs, calls PlaySound at 0.25 s and then goes back to Idle.
    auto controller = engine::AnimatorController::Parse(R"({"states": [
        {"name": "Idle", "transitions": [{"trigger": "Attack", "to": "Attack"}]},
        {"name": "Attack", "length": 0.5, "loop": false, "next": "Idle",
         "behaviours": [{"type": "AudioState", "fields": {"audioEvent": "Music"}}],
         "events": [{"time": 0.25, "function": "PlaySound", "parameter": "Short"}]}]})");
    ASSERT_TRUE(controller) << controller.Error();
    animator->SetRuntimeAnimatorController(controller.Value());
    Run(0.1);
    EXPECT_EQ(Voices("Music"), 0);
    animator->SetTrigger("Attack");
    // The trigger takes effect when the animator next updates, so the step must come before the
    // count.
    Step();
    EXPECT_EQ(Voices("Music", go), 1);
    EXPECT_EQ(Voices("Short"), 0);
    // Past the event at 0.25 s but short of the state's end at 0.5 s, so both sounds are there.
    Run(0.3);
    EXPECT_EQ(Voices("Short", go), 1);
    EXPECT_EQ(Voices("Music", go), 1);
    // About 0.9 s after entry: the state ends at 0.5 s and its 0.3 s transition at 0.8 s, which
    // leaves 0.1 s to spare.
    Run(0.6);  // back in Idle: the state's event stopped with its 300 ms transition
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(Voices("Music"), 0);

    // A field of the wrong kind is refused while the controller is parsed, long before the state
    // is entered, and the error names the field.
    const auto bad = engine::AnimatorController::Parse(
        R"({"states": [{"name": "A", "behaviours": [{"type": "AudioState", "fields": {"audioEvent": 1}}]}]})");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Error().find("audioEvent"), std::string::npos) << bad.Error();
}

// A timeline clip of AudioPlayableAsset plays its event when the time reaches the clip; when
// the timeline ends it stops that event and plays the closing one, on the director's object.
TEST_F(SoundTriggerTest, ATimelineAudioClipPlaysWhenReachedAndClosesWhenTheTimelineEnds) {
    InitAudio();
    // The clip covers 0.2 s to 0.5 s of a timeline 1 s long; the runs below stop at 0.15 s, 0.25 s
    // and 1.05 s.
    auto asset = engine::TimelineAsset::Parse(R"({"duration": 1, "tracks": [
        {"name": "Sfx", "kind": "Playable", "clips": [{"start": 0.2, "duration": 0.3, "asset":
            {"type": "AudioPlayableAsset", "fields": {"playEvent": {"eventName": "Music"},
             "stopEvent": {"eventName": "Short"}, "Stop": true}}}]}]})");
    ASSERT_TRUE(asset) << asset.Error();
    auto* go = Engine().CreateGameObject("Cutscene");
    auto* director = go->AddComponent<engine::PlayableDirector>();
    director->SetPlayableAsset(asset.Value());
    director->Play();
    // Checked before a step has run: the playable, and with it the sound component, already exists
    // once Play returns.
    ASSERT_TRUE(go->GetComponent<AnimationSound>());  // added by the clip's playable
    Run(0.15);
    EXPECT_EQ(Voices("Music"), 0);
    Run(0.1);
    EXPECT_EQ(Voices("Music", go), 1);
    Run(0.8);  // past the end: the graph goes
    EXPECT_FALSE(director->IsGraphValid());
    // The stopped voice needs a little time to leave the active list after the graph has gone.
    Run(0.2);
    EXPECT_EQ(Voices("Music"), 0);
    EXPECT_EQ(Voices("Short", go), 1);

    // The event is given as plain text where the asset wants an object with an eventName, so
    // parsing must fail.
    const auto bad = engine::TimelineAsset::Parse(R"({"tracks": [{"name": "S", "kind": "Playable",
        "clips": [{"start": 0, "duration": 1, "asset": {"type": "AudioPlayableAsset",
                   "fields": {"playEvent": "Music"}}}]}]})");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.Error().find("playEvent must be an object"), std::string::npos) << bad.Error();
}

TEST_F(SoundTriggerTest, ComponentsEnabledBeforeInitPostNothingAndDoNotReplayLater) {
    auto* go = Engine().CreateGameObject("Early");
    go->AddComponent<PostEvent>()->audioEvents = {"Music"};
    go->AddComponent<EmitterSound>()->audioevent = "Short";
    // The components start here, while the audio is not yet initialised; that order is the point
    // of the test.
    Step();
    InitAudio();
    Run(0.5);
    // The posts are dropped, not queued: half a second after InitAudio there is still nothing
    // playing.
    EXPECT_EQ(Manager().GetCurPlayingClipCount(), 0);
    // The absent warning shows that the components hold back by themselves, without calling
    // PlaySound too early.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "PlaySound before AudioManager.Init()"));
}

TEST_F(SoundTriggerTest, TemplatesCarryTheTriggersAndABadFieldNamesIt) {
    // The template names its components by type, so both sets of types have to be registered
    // before Instantiate looks them up.
    engine::RegisterUiComponents();
    AudioManager::RegisterComponents();
    std::string error;
    const auto tpl = nlohmann::json::parse(R"({"name": "Panel", "components": [
        {"type": "MenuSound", "fields": {"Opens": ["Short"], "Closes": []}},
        {"type": "EffectSound", "fields": {"PlayerControl": true, "enables": [
            {"audioEvent": {"eventName": "Music", "ID_PC": "Music_PC"}, "stop": true,
             "transitionDuration": 0.5}], "disables": [{"eventName": "Short"}]}},
        {"type": "SetState", "fields": {"States": [{"trigger": "Disable", "state": "Menu",
                                                    "stateGroup": "BGM"}]}}]})");
    auto* go = engine::ObjectTemplate::Instantiate(tpl, nullptr, error);
    ASSERT_TRUE(go) << error;
    // The fields are read back from the component, so this covers the whole way from the JSON,
    // nested event and numbers included, without playing a sound.
    auto* effect = go->GetComponent<EffectSound>();
    ASSERT_EQ(effect->enables.size(), 1u);
    EXPECT_EQ(effect->enables[0].audioEvent.ID_PC, "Music_PC");
    EXPECT_FLOAT_EQ(effect->enables[0].transitionDuration, 0.5f);
    EXPECT_TRUE(effect->PlayerControl);
    EXPECT_EQ(go->GetComponent<MenuSound>()->Opens, std::vector<std::string>{"Short"});
    // The text "Disable" has been turned into the enum value.
    EXPECT_EQ(go->GetComponent<SetState>()->States[0].trigger, TriggerState::Disable);

    const auto bad = nlohmann::json::parse(
        R"({"name": "Bad", "components": [{"type": "ButtonSound", "fields": {"audioEvents": "Short"}}]})");
    // One text in place of a list is not taken as a list of one: the whole template is refused,
    // with a null result and the field named in the error.
    EXPECT_FALSE(engine::ObjectTemplate::Instantiate(bad, nullptr, error));
    EXPECT_NE(error.find("audioEvents must be an array of texts"), std::string::npos) << error;
}

TEST_F(SoundTriggerTest, TheHeadphoneWatcherLogsBothFlagsAfterEachMessage) {
    for (const bool withHelper : {true, false}) {
        if (withHelper)
            engine::JavaClasses::Register(
                HeadPhoneDetect::JavaClassName,
                {[](const engine::JavaArgs&) {
                     return std::make_shared<engine::JavaObject>(
                         HeadPhoneDetect::JavaClassName,
                         std::map<std::string, engine::JavaMethod>{
                             {"isBluetoothHeadsetConnected",
                              [](const engine::JavaArgs&) { return engine::JavaValue(true); }}});
                 },
                 {}});
        auto* go = Engine().CreateGameObject("HeadPhones");
        auto* detect = go->AddComponent<HeadPhoneDetect>();
        Step();  // started: the helper made
        // Drops what was logged at the start, because the messages are compared below as a
        // complete list.
        log.Clear();
        EXPECT_TRUE(go->SendMessage("OnWiredHeadPhoneConnected", ""));
        EXPECT_TRUE(detect->bWiredHeadPhone);
        EXPECT_EQ(detect->bBTHeadPhone, withHelper);  // asked of the helper; false without one
        // Both lines are logged at error level, the wired flag first, although the message was
        // about the wired one alone.
        EXPECT_EQ(log.Messages(engine::LogLevel::Error),
                  (std::vector<std::string>{
                      "Wired HeadPhone : True",
                      std::string("BlueTooth HeadPhone : ") + (withHelper ? "True" : "False")}));
        go->SendMessage("OnBTHeadPhoneDisConnected", "");
        // False even in the round whose helper still answers true: a Bluetooth disconnect clears
        // the flag without asking the helper, and the wired flag stays as it was.
        EXPECT_FALSE(detect->bBTHeadPhone);
        EXPECT_TRUE(detect->bWiredHeadPhone);
        // Makes the second round run without a helper and keeps the class from reaching later
        // tests.
        engine::JavaClasses::Unregister(HeadPhoneDetect::JavaClassName);
        Engine().Destroy(go);
        Step();
    }
}

// The demo's notice-tip template: its opening sounds, it is drawn over the screen, and a
// press on its right-hand button answers it with that button's click sound.
TEST_F(SoundTriggerTest, TheDemoNoticeTipSoundsItsOpeningAndItsAnswer) {
    InitAudio();
    engine::RegisterUiComponents();
    RegisterUIComponents();
    std::ifstream in(SourceDir() / "demo/Game/Prefabs/Item/NoticeTip.prefab");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // The template's own event names are swapped for events that the test configuration knows. The
    // inner loop ends because neither replacement contains the name it replaces.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Play_UI_Click", "Short"},
                                   {"Play_UI_PanelOpen", "Music"}})
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    std::string error;
    auto* dialog = engine::ObjectTemplate::Instantiate(nlohmann::json::parse(text), nullptr, error);
    ASSERT_TRUE(dialog) << error;
    UINoticeTip& tip = *UINoticeTip::Instance();
    tip.SetUIGameObject(dialog);
    Step();
    // Clears whatever the template played while it was created, so that the Music counted later
    // can come from showing the tip alone.
    Manager().StopAll();
    Run(0.1);
    ASSERT_EQ(Manager().GetCurPlayingClipCount(), 0);
    // -1 stands for no answer yet; the callbacks set 0 for the left button and 1 for the right.
    int answered = -1;
    tip.ShowTwoButtonTip(
        "Title", "Question?", "No", "Yes", [&] { answered = 0; }, [&] { answered = 1; });
    Step();
    EXPECT_EQ(Voices("Music", Global()), 1);  // the opening
    const auto frame = engine::UiRenderer::RenderScreen();
    // Pixels are packed as red, green, blue, alpha with alpha in the lowest byte, so this is
    // opaque black.
    EXPECT_EQ(frame.GetPixel(5, 5), 0x000000FFu);         // the dimmed background
    // The shift drops alpha. The colour follows from the panel's values times 255: 33 = 0x21, 38 =
    // 0x26 and 56 = 0x38.
    EXPECT_EQ(frame.GetPixel(200, 200) >> 8, 0x212638u);  // the panel (0.13, 0.15, 0.22)
    // The right-hand button: 80 % across the 840 x 560 box, 90 up from its bottom, on the
    // 400 x 400 screen the 1080-wide template is scaled to.
    const float scale = 400.0f / 1080;
    // 200 is the screen's centre and 280 half the box height. With a scale of about 0.37 this
    // gives x = 200 + 252 * 0.37 = 293 and y = 200 - 190 * 0.37 = 130.
    Click({200 + (0.8f - 0.5f) * 840 * scale, 200 + (90 - 280) * scale});
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(UINoticeTip::LastClickIndex, 1);
    // The click sound is on the global object, so closing the tip in the same click does not cut
    // it off.
    EXPECT_EQ(Voices("Short", Global()),
              1);  // the button's click, though the answer closed the tip
    EXPECT_FALSE(dialog->ActiveSelf());
}

}  // namespace
}  // namespace dh::test
