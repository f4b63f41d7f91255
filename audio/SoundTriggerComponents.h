#pragma once
// Makes the sound trigger components available to object templates, with their fields:
// "ButtonSound" {audioEvents, mouseinEvent}, "DropdownSound" {ValueChangeEvents, PopupEvents,
// CloseEvents}, "SliderSound" {audioEvents}, "ToggleSound" {toggleaudioEvents,
// untoggleaudioEvents}, "PostEvent" {audioEvents}, "EmitterSound" {audioevent}, "MenuSound"
// {Opens, Closes}, "EffectSound" {enables: [{audioEvent, stop, transitionDuration}], disables,
// PlayerControl}, "SetState" {States: [{trigger: "Enable"|"Disable", state, stateGroup}]} and
// "AnimationSound" {PlayerControl}; "HeadPhoneDetect" without fields. Event lists are arrays of
// names; an event reference is {eventName, ID_PC}; the object-bound ones also read IsUpdatePosition
// and StopOnDestroy. Animator controllers get the state behaviour "AudioState" {audioEvent},
// timelines the clip asset "AudioPlayableAsset" {playEvent, stopEvent, Stop, IsUpdatePosition}.
namespace dh {

void RegisterSoundTriggerComponents();

}  // namespace dh
