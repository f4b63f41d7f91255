// GameUtility: files, the script-key cipher, platform and time helpers.
#include "core/GameUtility.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/core/CoreBindings.h"

namespace dh::lua {
namespace {

int GetPassWord(lua_State* L) {
    Push(L, GameUtility::PassWord);
    return 1;
}
int SetPassWord(lua_State* L) {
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

}  // namespace

void BindGameUtility(lua_State* L) {
    ClassBuilder(L, "GameUtility", "Files, the script-key cipher, platform and time helpers")
        .StaticProperty("PassWord", GetPassWord, SetPassWord, "string")
        .StaticProperty("IV", GetIV, nullptr, "string")
        .Function("GetPlatform", GetPlatform, "fun(): string")
        .Function("GetSystemLanguage", GetSystemLanguage, "fun(): integer")
        .Function("CurrentUnixMs", CurrentUnixMs, "fun(): integer")
        .Function("GetTimeStamp", GetTimeStamp, "fun(): string")
        .Function("SetFrameRate", SetFrameRate, "fun(frame: integer)")
        .Function("ClipBoard", ClipBoard, "fun(str: string)")
        .Function("GetFileExtension", GetFileExtension, "fun(path: string): string")
        .Function("SafeDeleteDir", SafeDeleteDir, "fun(folderPath: string): boolean")
        .Function("SafeDeleteFile", SafeDeleteFile, "fun(filePath: string): boolean")
        .Function("SafeReadAllBytes", SafeReadAllBytes, "fun(inFile: string): string?")
        .Function("SafeWriteAllBytes", SafeWriteAllBytes,
                  "fun(outFile: string, outBytes: string): boolean")
        .Function("EncodeAES", EncodeAES, "fun(bytes: string): string")
        .Function("DecodeAES", DecodeAES, "fun(bytes: string): string?");
}

}  // namespace dh::lua
