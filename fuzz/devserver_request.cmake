find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(SQLite3 REQUIRED)
dh_fuzz_target(devserver_request
  SOURCES fuzz/devserver_request_fuzz.cpp devserver/http/ConnectionProtocol.cpp devserver/http/Request.cpp
          devserver/http/Response.cpp devserver/http/ResponseHead.cpp devserver/http/Router.cpp
          devserver/update/ByteRange.cpp devserver/update/StaticSite.cpp
          devserver/gamecenter/GameCenterService.cpp devserver/gamecenter/GameCenterStore.cpp
          core/UtilCrypt.cpp core/Settings.cpp engine/core/Log.cpp
  LIBS Boost::headers OpenSSL::Crypto SQLite::SQLite3 nlohmann_json::nlohmann_json)
