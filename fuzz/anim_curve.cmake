dh_fuzz_target(anim_curve
  SOURCES fuzz/anim_curve_fuzz.cpp engine/anim/AnimationCurve.cpp engine/anim/MinMaxCurve.cpp
  LIBS nlohmann_json::nlohmann_json)
