# Requests to the admin page (its reads, paging parameters, actions and their bodies, token and
# CSRF headers) straight into its routes, over a game-center and card-mode database.
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
dh_fuzz_target(admin_request
  SOURCES fuzz/admin_request_fuzz.cpp devserver/admin/AdminPage.cpp devserver/admin/AdminAccess.cpp
          devserver/admin/AdminAssets.cpp devserver/admin/ServedContent.cpp
          devserver/http/Request.cpp devserver/http/Response.cpp devserver/http/Router.cpp
          devserver/update/ByteRange.cpp
          devserver/gamecenter/GameCenterService.cpp devserver/gamecenter/GameCenterStore.cpp
          devserver/cardmode/CardModeServer.cpp devserver/cardmode/CardModeConnection.cpp
          devserver/cardmode/CardModeHandler.cpp devserver/cardmode/CardRun.cpp
          devserver/cardmode/PokerHand.cpp devserver/cardmode/ProtoWire.cpp
          devserver/cardmode/CardFrame.cpp devserver/cardmode/MessageIds.cpp
          devserver/cardmode/CardModeStore.cpp devserver/crash/CrashReportStore.cpp
          core/UtilCrypt.cpp core/Settings.cpp engine/core/Log.cpp
  LIBS Boost::headers OpenSSL::SSL OpenSSL::Crypto SQLite::SQLite3 nlohmann_json::nlohmann_json
  DEFINES DH_MESSAGE_IDS="${DH_ROOT}/demo/CardMode/message_ids.csv")
