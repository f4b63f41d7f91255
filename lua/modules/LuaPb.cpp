/*
 * Gives Lua a protobuf module whose message types come from schemas loaded at run time. Loading
 * fills a descriptor pool; encoding and decoding look a type up there, create a dynamic message
 * and walk its fields by reflection, from or to Lua tables. Pool and factory sit in one userdata
 * that the module's functions share as their first upvalue, so a schema has to be loaded before
 * its types can be used. Bad schemas and undecodable bytes are returned as a result with a
 * message, while unknown message types and unencodable tables throw.
 */
#include "lua/modules/LuaPb.h"

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "lua/CallGuard.h"

namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

constexpr const char* kStateTag = "dh.pb.State";
// The outermost message has depth 0, so depth 100 is still accepted and 101 is refused. The limit
// bounds the C++ recursion in both directions.
constexpr int kMaxDepth = 100;

struct PbState {
    gp::DescriptorPool pool;
    // Must stay declared after the pool: it is built from the pool's address, and members are
    // destroyed in reverse order, so the factory goes before the descriptors it uses.
    gp::DynamicMessageFactory factory{&pool};
};

// Works only inside functions registered with the state userdata as upvalue 1, as luaopen_pb does.
PbState& State(lua_State* L) {
    return *static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The view points into Lua's own string, zero bytes included, and is valid only while that
// argument stays on the stack.
std::string_view ArgString(lua_State* L, int index) {
    size_t size = 0;
    const char* s = luaL_checklstring(L, index, &size);
    return {s, size};
}

std::string TypeName(std::string_view name) {
    // Protobuf writes fully qualified names with a leading dot, while the pool looks names up
    // without it: ".game.Item" becomes "game.Item".
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return std::string(name);
}

// Implements both error interfaces, so problems from parsing text and from building descriptors
// gather in one string, one per line.
class CollectErrors : public gp::DescriptorPool::ErrorCollector, public gp::io::ErrorCollector {
  public:
    std::string text;
    void AddError(const std::string& filename, const std::string& element, const gp::Message*,
                  ErrorLocation, const std::string& message) override {
        Append(filename + ": " + element + ": " + message);
    }
    void AddError(int line, int column, const std::string& message) override {
        Append("line " + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " +
               message);
    }

  private:
    void Append(const std::string& s) { text += (text.empty() ? "" : "\n") + s; }
};

bool BuildFile(PbState& state, const gp::FileDescriptorProto& file, std::string& error) {
    // A file name the pool already knows counts as success and the new contents are not looked at.
    // Loading the same schema twice is harmless, but changed contents under an old name have no
    // effect.
    if (state.pool.FindFileByName(file.name())) return true;
    CollectErrors errors;
    if (state.pool.BuildFileCollectingErrors(file, &errors)) return true;
    error = errors.text.empty() ? "cannot build " + file.name() : errors.text;
    return false;
}

// Returns true alone, or false followed by the error text.
int PushLoadResult(lua_State* L, bool ok, const std::string& error) {
    lua_pushboolean(L, ok);
    if (ok) return 1;
    lua_pushlstring(L, error.data(), error.size());
    return 2;
}

int Load(lua_State* L) {
    const std::string_view bytes = ArgString(L, 1);
    std::string error;
    bool ok;
    {
        gp::FileDescriptorSet set;
        ok = set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        if (!ok) error = "bytes are not a FileDescriptorSet";
        // Stops at the first file that fails; files built before it stay in the pool. The pool
        // needs a file's imports to be present already, so the set must list dependencies before
        // the files that import them.
        for (int i = 0; ok && i < set.file_size(); ++i)
            ok = BuildFile(State(L), set.file(i), error);
    }
    return PushLoadResult(L, ok, error);
}

int LoadProto(lua_State* L) {
    const std::string_view text = ArgString(L, 1);
    // The name is the pool's key for the file and the name other schemas import it by. Each text
    // needs its own, because BuildFile takes a known name as already loaded.
    const std::string name = luaL_optstring(L, 2, "=loadproto.proto");
    std::string error;
    bool ok;
    {
        gp::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
        CollectErrors errors;
        gp::io::Tokenizer tokenizer(&input, &errors);
        gp::compiler::Parser parser;
        parser.RecordErrorsTo(&errors);
        gp::FileDescriptorProto file;
        ok = parser.Parse(&tokenizer, &file);
        if (!ok) {
            error = name + ": " + errors.text;
        } else {
            // The parser does not fill in a file name, so it is set here before the pool sees the
            // file.
            file.set_name(name);
            ok = BuildFile(State(L), file, error);
        }
    }
    return PushLoadResult(L, ok, error);
}

// ---- Lua table → message

class Encoder {
  public:
    Encoder(lua_State* L, PbState& state) : L_(L), state_(state) {}
    // Explains the failure after a method has returned false; the methods pass false up without
    // going on to further fields.
    std::string error;

    // Fills `msg` from the table at `index` (absolute).
    bool Message(int index, gp::Message& msg, int depth) {
        if (depth > kMaxDepth) return Fail("message nested too deep");
        // Reserves slots at every level, since nested tables stay on the stack while their fields
        // are being read.
        if (!lua_checkstack(L_, 8)) return Fail("Lua stack exhausted");
        const gp::Descriptor* d = msg.GetDescriptor();
        // Walks the schema's fields and not the table's keys, so keys that the schema does not
        // know are ignored.
        for (int i = 0; i < d->field_count(); ++i) {
            const FD* f = d->field(i);
            lua_pushstring(L_, f->name().c_str());
            lua_rawget(L_, index);
            // A nil field is skipped and stays unset in the message. The raw read above means that
            // values supplied by an __index metamethod are not seen.
            const bool ok = lua_isnil(L_, -1) || Field(lua_gettop(L_), msg, f, depth);
            lua_pop(L_, 1);
            if (!ok) return false;
        }
        return true;
    }

  private:
    bool Fail(std::string text) {
        error = std::move(text);
        return false;
    }
    bool FieldFail(const FD* f, const std::string& what) {
        return Fail("field '" + f->full_name() + "': " + what);
    }
    // Compares the exact Lua type without coercion, so the string "5" does not pass as a number.
    bool Expect(int index, int type, const FD* f) {
        if (lua_type(L_, index) == type) return true;
        return FieldFail(
            f, std::string(lua_typename(L_, type)) + " expected, got " + luaL_typename(L_, index));
    }

    bool Field(int index, gp::Message& msg, const FD* f, int depth) {
        // Has to come before the repeated test, because protobuf reports a map field as repeated
        // too.
        if (f->is_map()) return Map(index, msg, f, depth);
        if (!f->is_repeated()) return Value(index, msg, f, false, depth);
        if (!Expect(index, LUA_TTABLE, f)) return false;
        // Uses the raw length, so __len is ignored. A nil hole inside that length reaches Value
        // and fails its type check.
        const auto n = static_cast<lua_Integer>(lua_rawlen(L_, index));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L_, index, i);
            const bool ok = Value(lua_gettop(L_), msg, f, true, depth);
            lua_pop(L_, 1);
            if (!ok) return false;
        }
        return true;
    }

    bool Map(int index, gp::Message& msg, const FD* f, int depth) {
        if (!Expect(index, LUA_TTABLE, f)) return false;
        const FD* keyField = f->message_type()->map_key();
        const FD* valueField = f->message_type()->map_value();
        // Keys in a fixed order, so the same table always encodes to the same bytes.
        std::vector<int> refs;
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            lua_pop(L_, 1);
            // luaL_ref pops what it stores and lua_next needs the key on top to continue, so a
            // copy of the key is stored.
            lua_pushvalue(L_, -1);
            refs.push_back(luaL_ref(L_, LUA_REGISTRYINDEX));
        }
        std::vector<std::pair<std::string, int>> keys;
        for (int ref : refs) {
            lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
            keys.emplace_back(SortKey(-1), ref);
            lua_pop(L_, 1);
        }
        // Sorts by the text key first; the reference number decides only between equal texts.
        std::sort(keys.begin(), keys.end());
        bool ok = true;
        for (const auto& [sortKey, ref] : keys) {
            // After a failure the loop still runs to the end, because every remaining key
            // reference has to be released below.
            if (ok) {
                gp::Message* entry = msg.GetReflection()->AddMessage(&msg, f, &state_.factory);
                lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
                const int k = lua_gettop(L_);
                // The key is copied because lua_rawget replaces it with the value. The original
                // key is then at k and its value at k + 1.
                lua_pushvalue(L_, k);
                lua_rawget(L_, index);
                // A map entry is encoded as a message with a key and a value field. It adds no
                // depth itself; a message used as the value adds one level inside Value.
                ok = Value(k, *entry, keyField, false, depth) &&
                     Value(k + 1, *entry, valueField, false, depth);
                lua_pop(L_, 2);
            }
            luaL_unref(L_, LUA_REGISTRYINDEX, ref);
        }
        return ok;
    }

    std::string SortKey(int index) {
        if (lua_isinteger(L_, index)) {
            // Offset so that the text order of the digits is the numeric order.
            const auto v = static_cast<unsigned long long>(lua_tointeger(L_, index)) ^ (1ull << 63);
            char buffer[24];
            // Zero padding to 20 digits fits the largest 64-bit value. After the offset, -1
            // becomes 9223372036854775807 and 0 becomes 9223372036854775808, so -1 sorts first.
            // Prefix, digits and terminator take 22 of the 24 bytes.
            std::snprintf(buffer, sizeof buffer, "0%020llu", v);
            return buffer;
        }
        size_t size = 0;
        const char* s = lua_type(L_, index) == LUA_TSTRING ? lua_tolstring(L_, index, &size) : "";
        // The leading 1 places strings after all integer keys, which start with 0. The explicit
        // size keeps embedded zero bytes.
        return "1" + std::string(s, size);
    }

    bool Integer(int index, const FD* f, lua_Integer& out) {
        int isInteger = 0;
        out = lua_tointegerx(L_, index, &isInteger);
        // lua_tointegerx also converts numeric strings, which the type test rejects. So 7 and 7.0
        // pass, 7.5 has no integer representation, and "7" is a type error.
        if (isInteger && lua_type(L_, index) == LUA_TNUMBER) return true;
        if (lua_type(L_, index) == LUA_TNUMBER)
            return FieldFail(f, "number has no integer representation");
        // The value is not a number at this point, so Expect fails and records the type message.
        return Expect(index, LUA_TNUMBER, f);
    }

    bool InRange(const FD* f, lua_Integer v, lua_Integer lo, lua_Integer hi) {
        // Both bounds are inclusive. The comparison is made in 64 bits before any narrowing, so
        // 2147483648 for an int32 field is reported and not wrapped.
        return (v >= lo && v <= hi) ||
               FieldFail(f, "integer " + std::to_string(v) + " out of range");
    }

    // Converts one Lua value to the field's type. With `add` it appends to a repeated field,
    // otherwise it sets a single one; the value is checked before the message is touched.
    bool Value(int index, gp::Message& msg, const FD* f, bool add, int depth) {
        const gp::Reflection* r = msg.GetReflection();
        lua_Integer i = 0;
        switch (f->cpp_type()) {
            case FD::CPPTYPE_INT32:
                if (!Integer(index, f, i) || !InRange(f, i, INT32_MIN, INT32_MAX)) return false;
                add ? r->AddInt32(&msg, f, static_cast<int32_t>(i))
                    : r->SetInt32(&msg, f, static_cast<int32_t>(i));
                return true;
            case FD::CPPTYPE_UINT32:
                if (!Integer(index, f, i) || !InRange(f, i, 0, UINT32_MAX)) return false;
                add ? r->AddUInt32(&msg, f, static_cast<uint32_t>(i))
                    : r->SetUInt32(&msg, f, static_cast<uint32_t>(i));
                return true;
            case FD::CPPTYPE_INT64:
                // No range test is needed, as a Lua integer has the same 64 bits as the field.
                if (!Integer(index, f, i)) return false;
                add ? r->AddInt64(&msg, f, i) : r->SetInt64(&msg, f, i);
                return true;
            case FD::CPPTYPE_UINT64:
                // Lua integers carry the 64 bits; values above 2^63-1 read as negative.
                if (!Integer(index, f, i)) return false;
                add ? r->AddUInt64(&msg, f, static_cast<uint64_t>(i))
                    : r->SetUInt64(&msg, f, static_cast<uint64_t>(i));
                return true;
            case FD::CPPTYPE_DOUBLE:
            case FD::CPPTYPE_FLOAT: {
                if (!Expect(index, LUA_TNUMBER, f)) return false;
                const double v = lua_tonumber(L_, index);
                if (f->cpp_type() == FD::CPPTYPE_DOUBLE)
                    add ? r->AddDouble(&msg, f, v) : r->SetDouble(&msg, f, v);
                else
                    add ? r->AddFloat(&msg, f, static_cast<float>(v))
                        : r->SetFloat(&msg, f, static_cast<float>(v));
                return true;
            }
            case FD::CPPTYPE_BOOL: {
                if (!Expect(index, LUA_TBOOLEAN, f)) return false;
                const bool v = lua_toboolean(L_, index);
                add ? r->AddBool(&msg, f, v) : r->SetBool(&msg, f, v);
                return true;
            }
            // Covers both string and bytes fields, which share this C++ type. The length is taken
            // from Lua, so zero bytes are kept.
            case FD::CPPTYPE_STRING: {
                if (!Expect(index, LUA_TSTRING, f)) return false;
                size_t size = 0;
                const char* s = lua_tolstring(L_, index, &size);
                add ? r->AddString(&msg, f, std::string(s, size))
                    : r->SetString(&msg, f, std::string(s, size));
                return true;
            }
            case FD::CPPTYPE_ENUM: {
                int number = 0;
                // An enum can be given by its name or by its number; an unknown name is always an
                // error.
                if (lua_type(L_, index) == LUA_TSTRING) {
                    const gp::EnumValueDescriptor* v =
                        f->enum_type()->FindValueByName(lua_tostring(L_, index));
                    if (!v)
                        return FieldFail(f, std::string("unknown value '") +
                                                lua_tostring(L_, index) + "' of " +
                                                f->enum_type()->full_name());
                    number = v->number();
                } else {
                    if (!Integer(index, f, i) || !InRange(f, i, INT32_MIN, INT32_MAX)) return false;
                    number = static_cast<int>(i);
                    // Enums from proto2 files are closed, so a number without a name is refused.
                    // For other files any int32 value is stored.
                    if (f->enum_type()->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2 &&
                        !f->enum_type()->FindValueByNumber(number))
                        return FieldFail(f, "unknown value " + std::to_string(number) + " of " +
                                                f->enum_type()->full_name());
                }
                add ? r->AddEnumValue(&msg, f, number) : r->SetEnumValue(&msg, f, number);
                return true;
            }
            case FD::CPPTYPE_MESSAGE: {
                if (!Expect(index, LUA_TTABLE, f)) return false;
                // Creating the child marks the field as present, so even an empty table encodes a
                // present, empty message.
                gp::Message* child = add ? r->AddMessage(&msg, f, &state_.factory)
                                         : r->MutableMessage(&msg, f, &state_.factory);
                return Message(index, *child, depth + 1);
            }
        }
        return FieldFail(f, "unsupported field type");
    }

    lua_State* L_;
    PbState& state_;
};

const gp::Descriptor* FindMessage(PbState& state, std::string_view name) {
    return state.pool.FindMessageTypeByName(TypeName(name));
}

// A new, empty message of the named type; null with `error` set when no schema defines it.
std::unique_ptr<gp::Message> NewMessage(PbState& state, std::string_view name, std::string& error) {
    const gp::Descriptor* d = FindMessage(state, name);
    if (!d) {
        error = "unknown message type '" + std::string(name) + "'";
        return nullptr;
    }
    // The factory owns the prototype and the caller owns the new message, which must be destroyed
    // before the factory.
    return std::unique_ptr<gp::Message>(state.factory.GetPrototype(d)->New());
}

int Encode(lua_State* L) {
    const std::string_view name = ArgString(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    std::string out;
    {  // the message is gone before its bytes are copied into Lua
        PbState& state = State(L);
        std::string error;
        std::unique_ptr<gp::Message> msg = NewMessage(state, name, error);
        // Throwing, instead of raising a Lua error here, lets the message and the strings be
        // destroyed on the way out to the Guarded wrapper.
        if (!msg) throw std::runtime_error(error);
        Encoder encoder(L, state);
        if (!encoder.Message(2, *msg, 0)) throw std::runtime_error(encoder.error);
        msg->SerializeToString(&out);
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// ---- message → Lua table

void PushEnum(lua_State* L, const gp::EnumDescriptor* type, int number) {
    // A known number becomes its name and any other stays an integer; Encoder::Value accepts both
    // forms.
    if (const gp::EnumValueDescriptor* v = type->FindValueByNumber(number))
        lua_pushstring(L, v->name().c_str());
    else
        lua_pushinteger(L, number);
}

bool PushMessage(lua_State* L, const gp::Message& msg, int depth);

bool PushValue(lua_State* L, const gp::Message& msg, const FD* f, int index, int depth) {
    const gp::Reflection* r = msg.GetReflection();
    // An index of -1 stands for a single field; 0 and above selects an element of a repeated one.
    const bool rep = index >= 0;
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32:
            lua_pushinteger(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f));
            break;
        case FD::CPPTYPE_UINT32:
            lua_pushinteger(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f));
            break;
        case FD::CPPTYPE_INT64:
            lua_pushinteger(L, rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f));
            break;
        case FD::CPPTYPE_UINT64:
            // Keeps the 64 bits as they are, so values above 2^63-1 show up as negative integers;
            // the encoder reverses this.
            lua_pushinteger(L, static_cast<lua_Integer>(rep ? r->GetRepeatedUInt64(msg, f, index)
                                                            : r->GetUInt64(msg, f)));
            break;
        case FD::CPPTYPE_DOUBLE:
            lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f));
            break;
        case FD::CPPTYPE_FLOAT:
            lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f));
            break;
        case FD::CPPTYPE_BOOL:
            lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f));
            break;
        case FD::CPPTYPE_STRING: {
            // Reflection may need this buffer to hold the text, so it has to live until the string
            // has been copied into Lua.
            std::string scratch;
            const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, index, &scratch)
                                       : r->GetStringReference(msg, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FD::CPPTYPE_ENUM:
            PushEnum(L, f->enum_type(),
                     rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f));
            break;
        case FD::CPPTYPE_MESSAGE:
            return PushMessage(
                L, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f), depth + 1);
    }
    return true;
}

bool PushMessage(lua_State* L, const gp::Message& msg, int depth) {
    // On false, here or deeper down, half-built tables may be left on the stack; Decode resets the
    // stack in that case.
    if (depth > kMaxDepth || !lua_checkstack(L, 8)) return false;
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    lua_createtable(L, 0, d->field_count());
    for (int i = 0; i < d->field_count(); ++i) {
        const FD* f = d->field(i);
        if (f->is_map()) {
            lua_createtable(L, 0, r->FieldSize(msg, f));
            for (int k = 0; k < r->FieldSize(msg, f); ++k) {
                const gp::Message& entry = r->GetRepeatedMessage(msg, f, k);
                // Pushes key and then value, the order lua_rawset expects above the table. Should
                // the bytes repeat a key, the later entry overwrites the earlier one.
                if (!PushValue(L, entry, f->message_type()->map_key(), -1, depth) ||
                    !PushValue(L, entry, f->message_type()->map_value(), -1, depth))
                    return false;
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            const int n = r->FieldSize(msg, f);
            lua_createtable(L, n, 0);
            for (int k = 0; k < n; ++k) {
                if (!PushValue(L, msg, f, k, depth)) return false;
                // Protobuf counts elements from 0 and Lua from 1. An empty repeated field still
                // yields an empty table.
                lua_rawseti(L, -2, k + 1);
            }
        } else if ((f->cpp_type() == FD::CPPTYPE_MESSAGE || f->containing_oneof()) &&
                   !r->HasField(msg, f)) {
            // Unset messages and unset oneof members are left out of the table, so a script sees
            // nil. Other single fields are always pushed, with their default value when the bytes
            // did not carry them.
            continue;
        } else if (!PushValue(L, msg, f, -1, depth)) {
            return false;
        }
        lua_setfield(L, -2, f->name().c_str());
    }
    return true;
}

int Decode(lua_State* L) {
    const std::string_view name = ArgString(L, 1);
    const std::string_view bytes = ArgString(L, 2);
    const int top = lua_gettop(L);
    std::string error;
    std::unique_ptr<gp::Message> msg = NewMessage(State(L), name, error);
    // An unknown type throws, whereas undecodable bytes are ordinary results: nil and a message.
    if (!msg) throw std::runtime_error(error);
    if (!msg->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        lua_pushnil(L);
        const std::string& type = msg->GetDescriptor()->full_name();
        lua_pushfstring(L, "cannot decode the bytes as %s", type.c_str());
        return 2;
    }
    if (PushMessage(L, *msg, 0)) return 1;
    // Drops the partial tables PushMessage left behind before the two results are pushed.
    lua_settop(L, top);
    lua_pushnil(L);
    lua_pushstring(L, "message nested too deep");
    return 2;
}

int Enum(lua_State* L) {
    const std::string name = TypeName(ArgString(L, 1));
    const gp::EnumDescriptor* e = State(L).pool.FindEnumTypeByName(name);
    // Returning no values makes an unknown enum, name or number read as nil in the script instead
    // of raising an error.
    if (!e) return 0;
    if (lua_type(L, 2) == LUA_TSTRING) {
        const gp::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L, 2));
        if (!v) return 0;
        lua_pushinteger(L, v->number());
        return 1;
    }
    const lua_Integer number = luaL_checkinteger(L, 2);
    // Has to be tested before the cast: 4294967296 would be cut to 0 and find the name of value 0.
    if (number < INT32_MIN || number > INT32_MAX) return 0;
    const gp::EnumValueDescriptor* v = e->FindValueByNumber(static_cast<int>(number));
    if (!v) return 0;
    lua_pushstring(L, v->name().c_str());
    return 1;
}

// Returns the full name and the kind, "message" or "enum", or nothing when no loaded schema
// defines the name.
int Type(lua_State* L) {
    const std::string name = TypeName(ArgString(L, 1));
    PbState& state = State(L);
    if (const gp::Descriptor* d = state.pool.FindMessageTypeByName(name)) {
        lua_pushstring(L, d->full_name().c_str());
        lua_pushstring(L, "message");
        return 2;
    }
    if (const gp::EnumDescriptor* e = state.pool.FindEnumTypeByName(name)) {
        lua_pushstring(L, e->full_name().c_str());
        lua_pushstring(L, "enum");
        return 2;
    }
    return 0;
}

// libprotobuf's own messages (a message missing required fields, a bad descriptor) go to the
// engine log rather than to raw stderr.
void ProtobufLog(gp::LogLevel level, const char* filename, int line, const std::string& message) {
    const std::string text =
        "libprotobuf: " + message + " (" + filename + ":" + std::to_string(line) + ")";
    if (level == gp::LOGLEVEL_INFO)
        dh::engine::Log::Info(text);
    else if (level == gp::LOGLEVEL_WARNING)
        dh::engine::Log::Warning(text);
    else
        dh::engine::Log::Error(text);
}

int StateGc(lua_State* L) {
    // Only the destructor is run, because the memory belongs to Lua, which frees it after __gc.
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

}  // namespace

extern "C" int luaopen_pb(lua_State* L) {
    // The handler is the process's; installed once, before the module is first used.
    static std::once_flag logHandler;
    std::call_once(logHandler, [] { gp::SetLogHandler(&ProtobufLog); });
    void* memory = lua_newuserdatauv(L, sizeof(PbState), 0);
    // Constructed before the metatable is attached, so __gc cannot run on memory that holds no
    // PbState yet.
    new (memory) PbState();
    // If the module is opened again in the same interpreter, this pushes the existing metatable.
    // Each opening still gets its own PbState and thus its own schemas.
    luaL_newmetatable(L, kStateTag);
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    using dh::lua::Guarded;
    const luaL_Reg functions[] = {{"load", Guarded<Load>},     {"loadproto", Guarded<LoadProto>},
                                  {"encode", Guarded<Encode>}, {"decode", Guarded<Decode>},
                                  {"enum", Guarded<Enum>},     {"type", Guarded<Type>},
                                  {nullptr, nullptr}};
    luaL_newlibtable(L, functions);
    // luaL_setfuncs takes upvalues from the top of the stack, so a copy of the userdata goes above
    // the library table.
    lua_pushvalue(L, -2);
    // Every function shares this one userdata. It stays alive as long as any of them does, even
    // after the stack slot below the returned table is gone.
    luaL_setfuncs(L, functions, 1);
    return 1;
}
