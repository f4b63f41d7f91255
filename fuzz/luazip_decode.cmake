find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
dh_fuzz_target(luazip_decode
  SOURCES fuzz/luazip_decode_fuzz.cpp boot/LuaZip.cpp core/UtilCrypt.cpp core/Settings.cpp
          engine/core/Log.cpp
  LIBS ZLIB::ZLIB OpenSSL::Crypto nlohmann_json::nlohmann_json)
