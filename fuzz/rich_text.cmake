# Rich-text markup through the text layout and the renderer, over the engine's core and UI
# sources.
find_library(STB_LIBRARY stb REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)
file(GLOB rich_text_engine RELATIVE ${DH_ROOT} CONFIGURE_DEPENDS
     ${DH_ROOT}/engine/core/*.cpp ${DH_ROOT}/engine/ui/*.cpp)
dh_fuzz_target(rich_text
  SOURCES fuzz/rich_text_fuzz.cpp ${rich_text_engine} engine/net/Texture2D.cpp
          engine/platform/Device.cpp engine/platform/Preferences.cpp
  LIBS nlohmann_json::nlohmann_json PkgConfig::SQLITE3 ${STB_LIBRARY} ZLIB::ZLIB fmt::fmt Threads::Threads)
target_include_directories(rich_text PRIVATE /usr/include/stb)
# See ui_template.cmake: no function-type check for coroutine frames under clang-14.
target_compile_options(rich_text PRIVATE -fno-sanitize=function)
target_link_options(rich_text PRIVATE -fno-sanitize=function)
