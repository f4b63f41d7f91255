find_package(fmt REQUIRED)
dh_fuzz_target(splitter
  SOURCES fuzz/splitter_fuzz.cpp core/StringSplitter.cpp core/StringHelper.cpp engine/core/Log.cpp
  LIBS fmt::fmt)
