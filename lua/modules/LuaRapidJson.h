#pragma once
// require("rapidjson"): JSON for scripts.
//
//   rapidjson.encode(value [, {sort_keys=, empty_table_as_array=, pretty=}]) → text
//                              (a Lua error for values JSON cannot hold)
//   rapidjson.decode(text)     → value | nil, error. Numbers come back as Lua floats (double
//                              precision, as the framework's JSON reader holds them); JSON
//                              null as rapidjson.null; objects and arrays carry markers so
//                              that empty ones encode back as they were.
//   rapidjson.null             the null sentinel
//   rapidjson.object([t]), rapidjson.array([t])  mark a table (a new one without argument)
//   rapidjson.isobject(t), rapidjson.isarray(t)
//
// A table without a marker is an array when its keys are exactly 1..n (n > 0), otherwise an
// object (empty tables are objects unless empty_table_as_array). Integer-valued numbers are
// written without a fraction.
#include <lua.hpp>

extern "C" int luaopen_rapidjson(lua_State* L);
