find_library(STB_LIBRARY stb REQUIRED)
find_package(ZLIB REQUIRED)
dh_fuzz_target(texture_decode
  SOURCES fuzz/texture_decode_fuzz.cpp engine/net/Texture2D.cpp
  LIBS ${STB_LIBRARY} ZLIB::ZLIB)
target_include_directories(texture_decode PRIVATE /usr/include/stb)
