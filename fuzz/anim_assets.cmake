find_package(fmt REQUIRED)
dh_fuzz_target(anim_assets
  SOURCES fuzz/anim_assets_fuzz.cpp engine/anim/SkeletonData.cpp engine/anim/AnimationState.cpp
          engine/anim/TimelineAsset.cpp engine/anim/AnimatorController.cpp engine/core/Log.cpp
  LIBS nlohmann_json::nlohmann_json fmt::fmt)
