find_package(OpenSSL 3 REQUIRED)
dh_fuzz_target(sdk_message
  SOURCES fuzz/sdk_message_fuzz.cpp sdk/TesselSDKUtil.cpp core/UtilCrypt.cpp core/Settings.cpp
          engine/core/Log.cpp
  LIBS OpenSSL::Crypto nlohmann_json::nlohmann_json)
