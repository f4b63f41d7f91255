#pragma once
// require("pb"): a protobuf codec for scripts over libprotobuf descriptors and dynamic
// messages. Schemas are loaded at run time, messages are plain Lua tables.
//
//   pb.load(bytes)            a serialized FileDescriptorSet → true | false, error
//   pb.loadproto(text, name)  .proto source (imports must be loaded first) → true | false, error
//   pb.encode(type, table)    → bytes (a Lua error for a bad type or value)
//   pb.decode(type, bytes)    → table | nil, error. Every scalar field is present (proto3
//                             defaults), repeated fields and maps as tables, absent messages
//                             nil, enums by name (the number when the value is not declared),
//                             64-bit integers as Lua integers, unknown fields skipped.
//   pb.enum(type, v)          name → number, number → name, nil when unknown
//   pb.type(name)             full name and "message" | "enum", nil when unknown
#include <lua.hpp>

extern "C" int luaopen_pb(lua_State* L);
