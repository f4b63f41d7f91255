find_package(fmt REQUIRED)
dh_fuzz_target(config_packaged
  SOURCES fuzz/config_packaged_fuzz.cpp config/PackagedTableParser.cpp core/StringHelper.cpp
          core/StringSplitter.cpp engine/core/Log.cpp
  LIBS fmt::fmt)
