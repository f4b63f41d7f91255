# rapidjson.decode of arbitrary text, then encode/decode must reach a fixed point.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
dh_fuzz_target(lua_rapidjson_fuzz
  SOURCES lua/modules/LuaRapidJson.cpp engine/core/JsonEscape.cpp lua/CallGuard.cpp fuzz/lua_rapidjson_fuzz.cpp
  LIBS PkgConfig::LUA nlohmann_json::nlohmann_json)
