find_package(fmt REQUIRED)
dh_fuzz_target(config_local
  SOURCES fuzz/config_local_fuzz.cpp config/LocalTableParser.cpp core/StringHelper.cpp
          core/StringSplitter.cpp engine/core/Log.cpp
  LIBS fmt::fmt)
