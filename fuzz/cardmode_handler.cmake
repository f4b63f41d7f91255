# Card-mode frames of arbitrary bytes through the message handler of a logged-in connection.
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
dh_fuzz_target(cardmode_handler
  SOURCES fuzz/cardmode_handler_fuzz.cpp devserver/cardmode/CardModeHandler.cpp devserver/cardmode/CardRun.cpp
          devserver/cardmode/PokerHand.cpp devserver/cardmode/ProtoWire.cpp devserver/cardmode/CardFrame.cpp
          devserver/cardmode/MessageIds.cpp devserver/cardmode/CardModeStore.cpp
          devserver/gamecenter/GameCenterStore.cpp engine/core/Log.cpp
  LIBS SQLite::SQLite3 OpenSSL::Crypto nlohmann_json::nlohmann_json
  DEFINES DH_MESSAGE_IDS="${DH_ROOT}/demo/CardMode/message_ids.csv")
