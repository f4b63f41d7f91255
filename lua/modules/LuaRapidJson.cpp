/*
 * Converts between JSON text and Lua values as a Lua C module. Decoding feeds parser events to a
 * handler that assembles tables directly on the Lua stack; encoding walks a value recursively and
 * appends to one string. Both depend on three upvalues shared by the module functions: a null
 * sentinel and two metatables that mark a table as object or array. Decoded containers carry a
 * marker, so empty arrays and objects keep their kind when encoded again. Helpers reach the
 * upvalues through the running closure, so they must be called from a function registered with all
 * three.
 */
#include "lua/modules/LuaRapidJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/JsonEscape.h"
#include "lua/CallGuard.h"

namespace {

// Upvalues of every module function.
enum Upvalue { kNull = 1, kObjectMeta, kArrayMeta };
// Limit on nested containers in both directions: 512 levels pass, the 513th fails.
constexpr int kMaxDepth = 512;

// ---- decode: a SAX handler that builds the value on the Lua stack

class LuaBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit LuaBuilder(lua_State* L) : L_(L) {}
    std::string error;

    // The sentinel stands in for nil, which a table cannot store: [1,null,3] keeps three elements.
    bool null() override {
        return Value([&] { lua_pushvalue(L_, lua_upvalueindex(kNull)); });
    }
    bool boolean(bool v) override {
        return Value([&] { lua_pushboolean(L_, v); });
    }
    // Integers become Lua floats, so 5 arrives as 5.0; Writer::Number prints it as 5 again.
    bool number_integer(number_integer_t v) override {
        return Value([&] { lua_pushnumber(L_, static_cast<double>(v)); });
    }
    bool number_unsigned(number_unsigned_t v) override {
        return Value([&] { lua_pushnumber(L_, static_cast<double>(v)); });
    }
    bool number_float(number_float_t v, const string_t&) override {
        return Value([&] { lua_pushnumber(L_, v); });
    }
    bool string(string_t& v) override {
        return Value([&] { lua_pushlstring(L_, v.data(), v.size()); });
    }
    bool binary(binary_t&) override { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return Open(kObjectMeta, false); }
    // The key waits on the stack until its value lies above it and Store consumes both. Open has
    // already reserved the slot.
    bool key(string_t& k) override {
        lua_pushlstring(L_, k.data(), k.size());
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(kArrayMeta, true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        return Fail(e.what());
    }

  private:
    // One open container. next is the index of the coming array element, from 1; objects do not
    // use it.
    struct Frame {
        bool array;
        lua_Integer next;
    };

    // Returning false from a handler stops the parser.
    bool Fail(std::string text) {
        error = std::move(text);
        return false;
    }
    template <class F>
    bool Value(F&& push) {
        if (!lua_checkstack(L_, 4)) return Fail("document nested too deep");
        push();
        return Store();
    }
    // Puts the value on top into the container below it (object: below the key).
    bool Store() {
        // With no open container this is the document root, which stays on top as the result.
        if (frames_.empty()) return true;
        Frame& f = frames_.back();
        // Both setters pop what they store, leaving the container on top again. A repeated object
        // key overwrites the earlier value.
        if (f.array)
            lua_rawseti(L_, -2, f.next++);
        else
            lua_rawset(L_, -3);
        return true;
    }
    bool Open(int meta, bool array) {
        if (frames_.size() >= kMaxDepth || !lua_checkstack(L_, 4))
            return Fail("document nested too deep");
        lua_newtable(L_);
        lua_pushvalue(L_, lua_upvalueindex(meta));
        lua_setmetatable(L_, -2);
        frames_.push_back({array, 1});
        return true;
    }
    // The frame goes first so that Store sees the parent. Storing before the pop would apply the
    // child's kind and index to the parent.
    bool Close() {
        frames_.pop_back();
        return Store();
    }

    lua_State* L_;
    std::vector<Frame> frames_;
};

int Decode(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const int top = lua_gettop(L);
    bool ok = false;
    std::string error;
    {
        LuaBuilder builder(L);
        try {
            ok = nlohmann::json::sax_parse(text, text + size, &builder);
        } catch (const std::exception& e) {
            builder.error = e.what();
        }
        if (!ok) error = builder.error.empty() ? "invalid JSON" : builder.error;
    }
    if (ok) return 1;
    // Drops half-built containers and pending keys. Text after a complete value, as in "[1] x",
    // also ends here with the finished table still on the stack.
    lua_settop(L, top);
    lua_pushnil(L);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
}

// ---- encode

struct EncodeOptions {
    bool sortKeys = false;
    // Concerns tables without a marker: an empty one becomes [] when set, {} otherwise.
    bool emptyAsArray = false;
    bool pretty = false;
};

// Recursive encoder. After a false return, error is set and out holds an unfinished prefix to
// discard, while the Lua stack is back at its earlier height.
class Writer {
  public:
    Writer(lua_State* L, EncodeOptions options) : L_(L), options_(options) {}
    std::string out;
    std::string error;

    bool Value(int index, int depth) {
        switch (lua_type(L_, index)) {
            case LUA_TNIL:
                out += "null";
                return true;
            case LUA_TBOOLEAN:
                out += lua_toboolean(L_, index) ? "true" : "false";
                return true;
            case LUA_TNUMBER:
                return Number(index);
            case LUA_TSTRING: {
                size_t size = 0;
                const char* s = lua_tolstring(L_, index, &size);
                String(s, size);
                return true;
            }
            case LUA_TTABLE:
                return Table(index, depth);
            default:
                // Functions, threads and userdata arrive here; the null sentinel is the one such
                // value that can be encoded.
                if (lua_rawequal(L_, index, lua_upvalueindex(kNull))) {
                    out += "null";
                    return true;
                }
                return Fail(std::string("cannot encode a ") + luaL_typename(L_, index) + " value");
        }
    }

  private:
    bool Fail(std::string text) {
        error = std::move(text);
        return false;
    }

    bool Number(int index) {
        char buffer[32];
        if (lua_isinteger(L_, index)) {
            std::snprintf(buffer, sizeof buffer, "%lld",
                          static_cast<long long>(lua_tointeger(L_, index)));
        } else {
            const double v = lua_tonumber(L_, index);
            if (!std::isfinite(v)) return Fail("cannot encode NaN or infinity");
            // Negative zero is tested before the integral case, which would print it as -0. Whole
            // values below 2^53 lose the fraction, so 3.0 gives 3. The rest get 17 significant
            // digits, enough to restore the same double: 0.1 gives 0.10000000000000001.
            if (v == 0 && std::signbit(v))
                std::snprintf(buffer, sizeof buffer, "-0.0");  // "-0" would read back as 0
            else if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
                std::snprintf(buffer, sizeof buffer, "%.0f", v);
            else
                std::snprintf(buffer, sizeof buffer, "%.17g", v);
        }
        out += buffer;
        return true;
    }

    void String(const char* s, size_t size) {
        out += '"';
        dh::engine::AppendJsonEscaped(out, std::string_view(s, size));
        out += '"';
    }

    // 1: array, 0: object, from the marker or the keys.
    bool IsArray(int index, lua_Integer& length) {
        length = 0;
        // A marker settles the kind without a look at the keys; a table with another metatable
        // goes on to the key scan.
        if (lua_getmetatable(L_, index)) {
            const bool array = lua_rawequal(L_, -1, lua_upvalueindex(kArrayMeta));
            const bool object = lua_rawequal(L_, -1, lua_upvalueindex(kObjectMeta));
            lua_pop(L_, 1);
            // For a marked array this length alone decides what is written: other keys are left
            // out, and a nil within it becomes null.
            if (array) length = static_cast<lua_Integer>(lua_rawlen(L_, index));
            if (array || object) return array;
        }
        lua_Integer count = 0, max = 0;
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            lua_pop(L_, 1);
            // The value is popped, so the key is on top. It is popped as well when the traversal
            // is abandoned, to keep the stack balanced.
            if (!lua_isinteger(L_, -1) || lua_tointeger(L_, -1) < 1) {
                lua_pop(L_, 1);
                return false;
            }
            ++count;
            if (lua_tointeger(L_, -1) > max) max = lua_tointeger(L_, -1);
        }
        if (count == 0) return options_.emptyAsArray;
        length = max;
        // Keys are distinct integers from 1 up, so count equals max exactly when they run 1..n.
        // Keys 1, 2, 4 give count 3 and max 4: an object.
        return count == max;
    }

    void Newline(int depth) {
        if (!options_.pretty) return;
        out += '\n';
        out.append(static_cast<size_t>(depth) * 4, ' ');
    }

    bool Table(int index, int depth) {
        // A table that contains itself ends at the depth limit. The reserved slots also cover the
        // pushes in IsArray and Object.
        if (depth >= kMaxDepth || !lua_checkstack(L_, 6))
            return Fail("table nested too deep (or a cycle)");
        // Nested calls pass -1, which would mean another slot once a key or element is pushed.
        index = lua_absindex(L_, index);
        lua_Integer length = 0;
        if (IsArray(index, length)) {
            out += '[';
            for (lua_Integer i = 1; i <= length; ++i) {
                if (i > 1) out += ',';
                Newline(depth + 1);
                lua_rawgeti(L_, index, i);
                const bool ok = Value(-1, depth + 1);
                lua_pop(L_, 1);
                if (!ok) return false;
            }
            if (length > 0) Newline(depth);
            out += ']';
            return true;
        }
        return Object(index, depth);
    }

    bool Object(int index, int depth) {
        // Keys as strings, optionally sorted; values are fetched by key afterwards.
        std::vector<std::string> keys;
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            lua_pop(L_, 1);
            const int t = lua_type(L_, -1);
            if (t != LUA_TSTRING && t != LUA_TNUMBER) {
                std::string type = luaL_typename(L_, -1);
                lua_pop(L_, 1);
                return Fail("cannot encode a " + type + " key");
            }
            // lua_tolstring converts a number in place, which would confuse lua_next, so it works
            // on a copy of the key.
            lua_pushvalue(L_, -1);
            size_t size = 0;
            const char* s = lua_tolstring(L_, -1, &size);
            keys.emplace_back(s, size);
            lua_pop(L_, 1);
        }
        // Byte order, not numeric: "10" comes before "9". Without sorting, keys keep the
        // unspecified order of lua_next.
        if (options_.sortKeys) std::sort(keys.begin(), keys.end());
        out += '{';
        bool first = true;
        for (const std::string& key : keys) {
            if (!first) out += ',';
            first = false;
            Newline(depth + 1);
            String(key.data(), key.size());
            out += options_.pretty ? ": " : ":";
            lua_pushlstring(L_, key.data(), key.size());
            if (lua_rawget(L_, index) == LUA_TNIL) {
                // A numeric key: look it up as a number.
                lua_pop(L_, 1);
                lua_pushlstring(L_, key.data(), key.size());
                // For key 7 the text "7" becomes 7.0, and Lua looks up a float with an integral
                // value as the integer key.
                lua_Number n = lua_tonumber(L_, -1);
                lua_pop(L_, 1);
                lua_pushnumber(L_, n);
                lua_rawget(L_, index);
            }
            const bool ok = Value(-1, depth + 1);
            lua_pop(L_, 1);
            if (!ok) return false;
        }
        if (!keys.empty()) Newline(depth);
        out += '}';
        return true;
    }

    lua_State* L_;
    EncodeOptions options_;
};

// Must run while the options are still at index 2. Lua truth applies: a missing field is false,
// the number 0 is true.
bool OptionFlag(lua_State* L, const char* name) {
    lua_getfield(L, 2, name);
    const bool v = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return v;
}

int Encode(lua_State* L) {
    // An explicit nil passes and encodes as null; a missing argument is an error.
    luaL_checkany(L, 1);
    EncodeOptions options;
    if (lua_istable(L, 2)) {
        options.sortKeys = OptionFlag(L, "sort_keys");
        options.emptyAsArray = OptionFlag(L, "empty_table_as_array");
        options.pretty = OptionFlag(L, "pretty");
    }
    lua_settop(L, 1);
    Writer writer(L, options);
    // Leaving by exception destroys writer and its strings during unwinding.
    if (!writer.Value(1, 0)) throw std::runtime_error(writer.error);
    lua_pushlstring(L, writer.out.data(), writer.out.size());
    return 1;
}

// Marks the given table in place, replacing any metatable it had, and returns it. With nil or no
// argument it marks a new table.
int Mark(lua_State* L, int meta) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(meta));
    lua_setmetatable(L, 1);
    return 1;
}
int MarkObject(lua_State* L) {
    return Mark(L, kObjectMeta);
}
int MarkArray(lua_State* L) {
    return Mark(L, kArrayMeta);
}

// Compares metatable identity, so a table whose own metatable has a __jsontype field does not
// count.
int Is(lua_State* L, int meta) {
    bool yes = false;
    if (lua_istable(L, 1) && lua_getmetatable(L, 1))
        yes = lua_rawequal(L, -1, lua_upvalueindex(meta));
    lua_pushboolean(L, yes);
    return 1;
}
int IsObject(lua_State* L) {
    return Is(L, kObjectMeta);
}
int IsArray(lua_State* L) {
    return Is(L, kArrayMeta);
}

int NullToString(lua_State* L) {
    lua_pushstring(L, "null");
    return 1;
}

void PushMarkerMeta(lua_State* L, const char* type) {
    lua_newtable(L);
    lua_pushstring(L, type);
    lua_setfield(L, -2, "__jsontype");
}

}  // namespace

// Each call creates a new sentinel and new markers, which functions from another call do not
// recognise.
extern "C" int luaopen_rapidjson(lua_State* L) {
    using dh::lua::Guarded;
    const luaL_Reg functions[] = {{"encode", Guarded<Encode>},
                                  {"decode", Guarded<Decode>},
                                  {"object", Guarded<MarkObject>},
                                  {"array", Guarded<MarkArray>},
                                  {"isobject", Guarded<IsObject>},
                                  {"isarray", Guarded<IsArray>},
                                  {nullptr, nullptr}};
    // The next three pushes must follow the order of the Upvalue enum: null, object marker, array
    // marker.
    luaL_newlibtable(L, functions);
    // The null sentinel: a unique userdata that prints as "null".
    lua_newuserdatauv(L, 0, 0);
    lua_newtable(L);
    lua_pushcfunction(L, NullToString);
    lua_setfield(L, -2, "__tostring");
    lua_setmetatable(L, -2);
    PushMarkerMeta(L, "object");
    PushMarkerMeta(L, "array");
    // Null sits at -3, and its copy shifts the library from -4 to -5. This must precede
    // luaL_setfuncs, which pops the three originals and leaves the library on top.
    lua_pushvalue(L, -3);
    lua_setfield(L, -5, "null");
    luaL_setfuncs(L, functions, 3);
    return 1;
}
