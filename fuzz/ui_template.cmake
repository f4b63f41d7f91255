find_library(STB_LIBRARY stb REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)
# The engine's object templates with the UI components; the renderer is left out (building,
# laying out and raycasting draw nothing).
file(GLOB ui_template_engine RELATIVE ${DH_ROOT} CONFIGURE_DEPENDS
     ${DH_ROOT}/engine/core/*.cpp ${DH_ROOT}/engine/ui/*.cpp)
list(REMOVE_ITEM ui_template_engine engine/ui/UiRenderer.cpp)
dh_fuzz_target(ui_template
  SOURCES fuzz/ui_template_fuzz.cpp engine/content/ObjectTemplate.cpp ${ui_template_engine}
          engine/net/Texture2D.cpp engine/platform/Device.cpp engine/platform/Preferences.cpp
  LIBS nlohmann_json::nlohmann_json PkgConfig::SQLITE3 ${STB_LIBRARY} ZLIB::ZLIB fmt::fmt Threads::Threads)
target_include_directories(ui_template PRIVATE /usr/include/stb)
# clang-14 cannot emit the function-type check of undefined-behaviour sanitizing for coroutine
# frames ("Cannot represent a difference across sections"); every other check stays on.
target_compile_options(ui_template PRIVATE -fno-sanitize=function)
target_link_options(ui_template PRIVATE -fno-sanitize=function)
