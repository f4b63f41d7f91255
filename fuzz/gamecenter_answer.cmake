find_package(OpenSSL 3 REQUIRED)
dh_fuzz_target(gamecenter_answer
  SOURCES fuzz/gamecenter_answer_fuzz.cpp gamecenter/ProtoParse.cpp gamecenter/ProtoResponseParse.cpp
          gamecenter/ProtoCheckValid.cpp gamecenter/ServerList.cpp gamecenter/LoginGameItem.cpp gamecenter/JsonText.cpp
          core/UtilCrypt.cpp core/Settings.cpp engine/core/Log.cpp
  LIBS OpenSSL::Crypto nlohmann_json::nlohmann_json)
