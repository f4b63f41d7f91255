find_package(OpenSSL 3 REQUIRED)
dh_fuzz_target(decode_aes
  SOURCES fuzz/decode_aes_fuzz.cpp core/UtilCrypt.cpp core/Settings.cpp engine/core/Log.cpp
  LIBS OpenSSL::Crypto nlohmann_json::nlohmann_json)
