# pb.decode of arbitrary bytes as each card-mode message, then a re-encode round trip.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
find_package(Protobuf REQUIRED)
dh_fuzz_target(lua_pb_fuzz
  SOURCES lua/modules/LuaPb.cpp lua/CallGuard.cpp engine/core/Log.cpp fuzz/lua_pb_fuzz.cpp
  LIBS PkgConfig::LUA protobuf::libprotobuf protobuf::libprotoc
  DEFINES DH_PROTO_DIR="${DH_ROOT}/session/proto")
