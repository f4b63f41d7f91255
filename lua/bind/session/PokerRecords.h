#pragma once
// Conversions between the card-mode records seen by scripts (Lua tables of the fields) and
// their compiled message classes; shared by the three record bindings.
#include <lua.hpp>
#include <string>

#include "quorvo.pb.h"

namespace dh::lua {

// Table (at `index`) → message; absent or non-number fields are 0.
void ToMessage(lua_State* L, int index, quorvo::qvpokerinfo& out);
void ToMessage(lua_State* L, int index, quorvo::outpokerinfos& out);
void ToMessage(lua_State* L, int index, quorvo::roundmoneyinfo& out);
// Message → a new table on the stack.
void PushRecord(lua_State* L, const quorvo::qvpokerinfo& in);
void PushRecord(lua_State* L, const quorvo::outpokerinfos& in);
void PushRecord(lua_State* L, const quorvo::roundmoneyinfo& in);

// The record class `name` for scripts: New() → a record of defaults, Encode(record) → bytes,
// Decode(bytes) → record, or nil and an error text for bytes that are not one; `fields` name
// the record's fields for the stubs.
template <class Message>
void BindRecord(lua_State* L, const char* name, const char* summary,
                std::initializer_list<std::pair<const char*, const char*>> fields);

}  // namespace dh::lua
