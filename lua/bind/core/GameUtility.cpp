// GameUtility: files, the script-key cipher, platform, input and time helpers, shop item names
// and the application restart. File operations that are not "Safe" raise a Lua error when they
// fail.
#include "core/GameUtility.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/content/ContentAssets.h"
#include "engine/platform/Keyboard.h"
#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"
#include "lua/bind/core/CoreBindings.h"

namespace dh::lua {
namespace {

int GetPassWord(lua_State* L) {
    Push(L, GameUtility::PassWord);
    return 1;
}
int SetPassWord(lua_State* L) {
    // luaL_checkstring raises an error for anything but a string or number and turns a number into
    // a string in its slot, so CheckString then meets a real string: 123 is stored as "123".
    luaL_checkstring(L, 1);
    GameUtility::PassWord = std::string(CheckString(L, 1));
    return 0;
}
int GetIV(lua_State* L) {
    Push(L, GameUtility::IV);
    return 1;
}
int GetPlatform(lua_State* L) {
    Push(L, GameUtility::GetPlatform());
    return 1;
}
int GetSystemLanguage(lua_State* L) {
    Push(L, GameUtility::GetSystemLanguage());
    return 1;
}
int CurrentUnixMs(lua_State* L) {
    Push(L, GameUtility::CurrentUnixMs());
    return 1;
}
int GetTimeStamp(lua_State* L) {
    Push(L, GameUtility::GetTimeStamp());
    return 1;
}
int SetFrameRate(lua_State* L) {
    // Lua integers normally have 64 bits and the cast keeps the low 32, so 4294967356 arrives as
    // 60. luaL_checkinteger takes 60.0 as 60 and raises an error for 60.5.
    GameUtility::SetFrameRate(static_cast<int32_t>(luaL_checkinteger(L, 1)));
    return 0;
}
int ClipBoard(lua_State* L) {
    GameUtility::ClipBoard(CheckString(L, 1));
    return 0;
}
int GetFileExtension(lua_State* L) {
    Push(L, GameUtility::GetFileExtension(CheckString(L, 1)));
    return 1;
}
int SafeDeleteDir(lua_State* L) {
    Push(L, GameUtility::SafeDeleteDir(CheckString(L, 1)));
    return 1;
}
int SafeDeleteFile(lua_State* L) {
    Push(L, GameUtility::SafeDeleteFile(CheckString(L, 1)));
    return 1;
}
int SafeReadAllBytes(lua_State* L) {
    const std::string_view path = CheckString(L, 1);
    std::optional<std::string> bytes = GameUtility::SafeReadAllBytes(path);
    if (bytes)
        Push(L, *bytes);
    else
        lua_pushnil(L);
    return 1;
}
int SafeWriteAllBytes(lua_State* L) {
    Push(L, GameUtility::SafeWriteAllBytes(CheckString(L, 1), CheckString(L, 2)));
    return 1;
}
int EncodeAES(lua_State* L) {
    Push(L, GameUtility::EncodeAES(CheckString(L, 1)));
    return 1;
}
int DecodeAES(lua_State* L) {
    std::optional<std::string> plain = GameUtility::DecodeAES(CheckString(L, 1));
    if (plain)
        Push(L, *plain);
    else
        lua_pushnil(L);
    return 1;
}

int IsPressDownKeyCode(lua_State* L) {
    Push(L, engine::Keyboard::GetKeyDown(static_cast<int32_t>(luaL_checkinteger(L, 1))));
    return 1;
}
// A texture asset gives a new sprite showing all of it, a sprite is its own answer; nil for
// anything else (the exact type counts).
int Texture2Sprite(lua_State* L) {
    engine::AssetPtr* asset = ValueType<engine::AssetPtr>::To(L, 1);
    // obj is null both for a value that is no asset and for an empty asset pointer. The null tests
    // below must stay ahead of typeid(*obj), which throws std::bad_typeid for a null pointer.
    const engine::Asset* obj = asset ? asset->get() : nullptr;
    if (obj && typeid(*obj) == typeid(engine::SpriteAsset)) {
        lua_pushvalue(L, 1);
    } else if (obj && typeid(*obj) == typeid(engine::TextureAsset)) {
        // The typeid test above proves the exact type, so the static cast needs no check. The cast
        // pointer shares ownership of the texture, and each call makes a separate sprite under the
        // texture's name: two calls on one texture give two sprites.
        auto texture = std::static_pointer_cast<engine::TextureAsset>(*asset);
        PushAsset(L, std::make_shared<engine::SpriteAsset>(texture->Name(), texture));
    } else {
        lua_pushnil(L);
    }
    return 1;
}
int GetPurchaseShopItemText(lua_State* L) {
    Push(L, GameUtility::GetPurchaseShopItemText(static_cast<int32_t>(luaL_checkinteger(L, 1))));
    return 1;
}
// Reports failure by exception, which runs the destructor of error on the way out; a Lua error
// raised by a long jump would skip it. Success returns no value, so the script has nothing to
// test.
int DeleteDirectory(lua_State* L) {
    const std::string_view path = CheckString(L, 1);
    std::string error;
    if (!GameUtility::DeleteDirectory(path, error))
        throw std::runtime_error("DeleteDirectory: " + error);
    return 0;
}
// Leaves one value on the stack on either path, which GetSpecifyFilesInFolder relies on when it
// returns 1. No list gives nil, an empty list gives an empty table.
void PushFileList(lua_State* L, const std::optional<std::vector<std::string>>& files) {
    if (!files) {
        lua_pushnil(L);
        return;
    }
    lua_createtable(L, static_cast<int>(files->size()), 0);
    for (size_t i = 0; i < files->size(); ++i) {
        Push(L, (*files)[i]);
        // The table lies below the string just pushed, hence -2, and the call pops that string.
        // Lua lists start at 1, so files[0] goes to slot 1.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}
// Copies the script's list into C++ strings; a missing or nil list is an empty vector, not an
// error. index must be positive, as the loop pushes values that would shift a negative one.
std::vector<std::string> CheckExtensions(lua_State* L, int index) {
    std::vector<std::string> extensions;
    if (lua_isnoneornil(L, index)) return extensions;
    if (!lua_istable(L, index))
        throw std::runtime_error("GetSpecifyFilesInFolder: extensions must be a list of strings");
    const lua_Integer n = luaL_len(L, index);
    for (lua_Integer i = 1; i <= n; ++i) {
        // Tests the stored type, so a number is refused though Lua could convert it: {".png", 5}
        // fails at extensions[2]. A hole inside the length fails the same way, as nil.
        if (lua_geti(L, index, i) != LUA_TSTRING)
            throw std::runtime_error("GetSpecifyFilesInFolder: extensions[" + std::to_string(i) +
                                     "] must be a string");
        // The copy comes before the pop: once off the stack, the string is no longer held there
        // for the view to point into.
        extensions.emplace_back(CheckString(L, -1));
        lua_pop(L, 1);
    }
    return extensions;
}
// (path, extensions?, exclude?) or (path, pattern): nil for an empty path; a folder that cannot
// be listed is a Lua error.
int GetSpecifyFilesInFolder(lua_State* L) {
    const std::string_view path = CheckString(L, 1);
    // lua_type is used and not lua_isstring, which also accepts numbers: a number here goes the
    // list way and is refused by CheckExtensions.
    const bool byPattern = lua_type(L, 2) == LUA_TSTRING;
    const std::string_view pattern = byPattern ? CheckString(L, 2) : std::string_view();
    const bool exclude = lua_toboolean(L, 3);
    std::string error;
    // Just the chosen branch is evaluated, so a pattern does not reach CheckExtensions, and
    // exclude has no effect in the pattern form.
    std::optional<std::vector<std::string>> files =
        byPattern
            ? GameUtility::GetSpecifyFilesInFolder(path, pattern, &error)
            : GameUtility::GetSpecifyFilesInFolder(path, CheckExtensions(L, 2), exclude, &error);
    if (!error.empty()) throw std::runtime_error("GetSpecifyFilesInFolder: " + error);
    PushFileList(L, files);
    return 1;
}
int CheckFileAndCreateDirWhenNeeded(lua_State* L) {
    const std::string_view path = CheckString(L, 1);
    std::string error;
    if (!GameUtility::CheckFileAndCreateDirWhenNeeded(path, &error))
        throw std::runtime_error("CheckFileAndCreateDirWhenNeeded: " + error);
    return 0;
}
int RestartAndroid(lua_State*) {
    GameUtility::RestartAndroid();
    return 0;
}

}  // namespace

// The type text of GetSpecifyFilesInFolder is a union of two function shapes, matching its test on
// the second argument; change the two together. Likewise, a ? after a return type marks a function
// that can push nil.
void BindGameUtility(lua_State* L) {
    ClassBuilder(L, "GameUtility", "Files, the script-key cipher, platform and time helpers")
        .StaticProperty("PassWord", GetPassWord, SetPassWord, "string")
        .StaticProperty("IV", GetIV, nullptr, "string")
        .Function("GetPlatform", GetPlatform, "fun(): string")
        .Function("GetSystemLanguage", GetSystemLanguage, "fun(): integer")
        .Function("IsPressDownKeyCode", IsPressDownKeyCode, "fun(keyCode: integer): boolean")
        .Function("Texture2Sprite", Texture2Sprite, "fun(obj: Asset?): Asset?")
        .Function("CurrentUnixMs", CurrentUnixMs, "fun(): integer")
        .Function("GetTimeStamp", GetTimeStamp, "fun(): string")
        .Function("SetFrameRate", SetFrameRate, "fun(frame: integer)")
        .Function("ClipBoard", ClipBoard, "fun(str: string)")
        .Function("GetPurchaseShopItemText", GetPurchaseShopItemText, "fun(id: integer): string")
        .Function("GetFileExtension", GetFileExtension, "fun(path: string): string")
        .Function("SafeDeleteDir", SafeDeleteDir, "fun(folderPath: string): boolean")
        .Function("DeleteDirectory", DeleteDirectory, "fun(dirPath: string)")
        .Function("GetSpecifyFilesInFolder", GetSpecifyFilesInFolder,
                  "(fun(path: string, extensions?: string[], exclude?: boolean): string[]?)|"
                  "(fun(path: string, pattern: string): string[]?)")
        .Function("SafeDeleteFile", SafeDeleteFile, "fun(filePath: string): boolean")
        .Function("SafeReadAllBytes", SafeReadAllBytes, "fun(inFile: string): string?")
        .Function("SafeWriteAllBytes", SafeWriteAllBytes,
                  "fun(outFile: string, outBytes: string): boolean")
        .Function("EncodeAES", EncodeAES, "fun(bytes: string): string")
        .Function("DecodeAES", DecodeAES, "fun(bytes: string): string?")
        .Function("CheckFileAndCreateDirWhenNeeded", CheckFileAndCreateDirWhenNeeded,
                  "fun(filePath: string)")
        .Function("RestartAndroid", RestartAndroid, "fun()");
}

}  // namespace dh::lua
