#pragma once
// Makes the animation components available to object templates, their assets written inline:
// "Animator" with "controller" (AnimatorController.h) and "enabled"; "SkeletonGraphic" with
// "skeleton" (SkeletonData.h), "startingAnimation", "startingLoop", "timeScale" and "color";
// "PlayableDirector" with "timeline" (TimelineAsset.h) and "wrapMode" ("Hold", "Loop",
// "None"). A malformed asset fails the template with the asset's error.
namespace dh::engine {

void RegisterAnimComponents();

}  // namespace dh::engine
