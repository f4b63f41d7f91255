/*
 * Turns Lua record tables into protobuf messages and back, and builds a script class for each
 * message type from the two directions. Encode goes from table through ToMessage to bytes, and
 * Decode goes from bytes through PushRecord to a new table; the message type picks the overload.
 * The hand record reuses the card overloads for its two card lists. No state is kept between
 * calls. A new field has to be added to ToMessage, to PushRecord and to the field list given to
 * BindRecord, with the same spelling in all three.
 */
#include "lua/bind/session/PokerRecords.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/StubRegistry.h"

namespace dh::lua {
namespace {

// Integers are taken exactly and other numbers lose their fraction, so 3.7 gives 3. Lua also
// counts numeric text as a number, so "12" gives 12.
lua_Integer IntField(lua_State* L, int index, const char* field) {
    lua_getfield(L, index, field);
    const lua_Integer value = lua_isinteger(L, -1)  ? lua_tointeger(L, -1)
                              : lua_isnumber(L, -1) ? static_cast<lua_Integer>(lua_tonumber(L, -1))
                                                    : 0;
    lua_pop(L, 1);
    return value;
}

// Expects the target table on top of the stack; once the value is pushed, the table is at -2.
void SetInt(lua_State* L, const char* field, lua_Integer value) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, field);
}

// Calls `each(i)` with the i-th element of the sequence field on top of the stack.
template <class Each>
void ForEachElement(lua_State* L, int index, const char* field, Each each) {
    // `index` must be a position counted from the bottom, since this push would shift a negative
    // one. Callers pass 1 or the result of lua_gettop.
    lua_getfield(L, index, field);
    // A field that is absent or not a table leaves the message's list empty without an error.
    if (lua_istable(L, -1)) {
        const lua_Integer n = luaL_len(L, -1);
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_geti(L, -1, i);
            // Elements that are not tables are skipped and leave no gap: {card, 5, card} becomes
            // two cards. The callback must leave the stack balanced, because the pop below removes
            // just the element.
            if (lua_istable(L, -1)) each(lua_gettop(L));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Expects the record on top. Each PushRecord adds one table, which lua_seti removes again while
// storing it at 1, 2, 3 and so on; an empty list becomes an empty table, not nil.
template <class List>
void SetList(lua_State* L, const char* field, const List& items) {
    lua_createtable(L, items.size(), 0);
    lua_Integer i = 1;
    for (const auto& item : items) {
        PushRecord(L, item);
        lua_seti(L, -2, i++);
    }
    lua_setfield(L, -2, field);
}

template <class Message>
int New(lua_State* L) {
    // Going through a default message gives the new table the full set of fields, lists included,
    // without a second list of defaults.
    PushRecord(L, Message());
    return 1;
}

template <class Message>
int Encode(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    Message message;
    ToMessage(L, 1, message);
    Push(L, message.SerializeAsString());
    return 1;
}

template <class Message>
int Decode(lua_State* L) {
    const std::string_view bytes = CheckString(L, 1);
    Message message;
    // Malformed bytes are an ordinary result, nil and a text, while a non-string argument raises
    // an error. Protobuf skips fields it doesn't know, so success does not prove that the bytes
    // were written as this type.
    if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        lua_pushnil(L);
        Push(L, "not a " + message.GetTypeName() + " message");
        return 2;
    }
    PushRecord(L, message);
    return 1;
}

}  // namespace

// The casts keep the low 32 bits, so a script value of 4294967297 is stored as 1.
void ToMessage(lua_State* L, int index, quorvo::qvpokerinfo& out) {
    out.set_pokerid(static_cast<int32_t>(IntField(L, index, "pokerid")));
    out.set_pokertype(static_cast<int32_t>(IntField(L, index, "pokertype")));
    out.set_color(static_cast<int32_t>(IntField(L, index, "color")));
    out.set_value(static_cast<int32_t>(IntField(L, index, "value")));
    out.set_enhancedid(static_cast<int32_t>(IntField(L, index, "enhancedid")));
    out.set_editionsid(static_cast<int32_t>(IntField(L, index, "editionsid")));
}

void ToMessage(lua_State* L, int index, quorvo::outpokerinfos& out) {
    // Cards are appended, so `out` should start empty, as the fresh message in Encode does.
    ForEachElement(L, index, "pokers", [&](int i) { ToMessage(L, i, *out.add_pokers()); });
    out.set_pokertype(static_cast<int32_t>(IntField(L, index, "pokertype")));
    out.set_pokertypelvl(static_cast<int32_t>(IntField(L, index, "pokertypelvl")));
    // The score is handed on without the 32-bit cast the other numbers get.
    out.set_getscore(IntField(L, index, "getscore"));
    ForEachElement(L, index, "leftpokers", [&](int i) { ToMessage(L, i, *out.add_leftpokers()); });
    // The script keys have capitals that the protobuf setters lack. A key in another spelling
    // reads as 0 without an error.
    out.set_leftdealnum(static_cast<int32_t>(IntField(L, index, "leftDealNum")));
    out.set_leftabandonnum(static_cast<int32_t>(IntField(L, index, "leftAbandonNum")));
    out.set_leftpokersnum(static_cast<int32_t>(IntField(L, index, "leftpokersNum")));
}

void ToMessage(lua_State* L, int index, quorvo::roundmoneyinfo& out) {
    out.set_roundstartmoney(static_cast<int32_t>(IntField(L, index, "roundstartmoney")));
    out.set_curroundmoney(static_cast<int32_t>(IntField(L, index, "curroundmoney")));
    // All lower case here, unlike leftDealNum in the hand record.
    out.set_leftdealnum(static_cast<int32_t>(IntField(L, index, "leftdealnum")));
    out.set_getmoney(static_cast<int32_t>(IntField(L, index, "getmoney")));
}

void PushRecord(lua_State* L, const quorvo::qvpokerinfo& in) {
    // The 6 only reserves room for the fields; a wrong count would cost time, not correctness.
    lua_createtable(L, 0, 6);
    SetInt(L, "pokerid", in.pokerid());
    SetInt(L, "pokertype", in.pokertype());
    SetInt(L, "color", in.color());
    SetInt(L, "value", in.value());
    SetInt(L, "enhancedid", in.enhancedid());
    SetInt(L, "editionsid", in.editionsid());
}

void PushRecord(lua_State* L, const quorvo::outpokerinfos& in) {
    lua_createtable(L, 0, 8);
    SetList(L, "pokers", in.pokers());
    SetInt(L, "pokertype", in.pokertype());
    SetInt(L, "pokertypelvl", in.pokertypelvl());
    SetInt(L, "getscore", in.getscore());
    SetList(L, "leftpokers", in.leftpokers());
    SetInt(L, "leftDealNum", in.leftdealnum());
    SetInt(L, "leftAbandonNum", in.leftabandonnum());
    SetInt(L, "leftpokersNum", in.leftpokersnum());
}

void PushRecord(lua_State* L, const quorvo::roundmoneyinfo& in) {
    lua_createtable(L, 0, 4);
    SetInt(L, "roundstartmoney", in.roundstartmoney());
    SetInt(L, "curroundmoney", in.curroundmoney());
    SetInt(L, "leftdealnum", in.leftdealnum());
    SetInt(L, "getmoney", in.getmoney());
}

// `name` serves as the class name and as the record type in the stub texts: for "qvpokerinfo",
// Decode is described as "fun(bytes: string): qvpokerinfo?, string?".
template <class Message>
void BindRecord(lua_State* L, const char* name, const char* summary,
                std::initializer_list<std::pair<const char*, const char*>> fields) {
    const std::string self(name);
    {
        ClassBuilder(L, name, summary)
            .Function("New", New<Message>, "fun(): " + self)
            .Function("Encode", Encode<Message>, "fun(record: " + self + "): string")
            .Function("Decode", Decode<Message>, "fun(bytes: string): " + self + "?, string?");
    }
    // The field list reaches only the stubs. It does not steer the conversion and is not compared
    // with it.
    for (const auto& [field, type] : fields) StubRegistry::Instance().AddMember(self, field, type);
}

// The template's body is visible only in this .cpp, so the callers in other files link against
// these three instantiations. A further record type needs its own line here, besides ToMessage and
// PushRecord overloads.
template void BindRecord<quorvo::qvpokerinfo>(
    lua_State*, const char*, const char*,
    std::initializer_list<std::pair<const char*, const char*>>);
template void BindRecord<quorvo::outpokerinfos>(
    lua_State*, const char*, const char*,
    std::initializer_list<std::pair<const char*, const char*>>);
template void BindRecord<quorvo::roundmoneyinfo>(
    lua_State*, const char*, const char*,
    std::initializer_list<std::pair<const char*, const char*>>);

}  // namespace dh::lua
