// ContentHandle: the content system's operation behind a load (loader.handle). Releasing it
// (AssetBundleManager.Instance:ReleaseResourceByHandle(handle)) drops the content system's
// reference to the asset and, once unused, its bundle.
#include "engine/content/ContentOperation.h"
#include "lua/LuaStack.h"
#include "lua/ValueType.h"
#include "lua/bind/content/ContentBindings.h"

namespace dh::lua {
namespace {

using HandleValue = ValueType<engine::ContentHandle>;

int IsValid(lua_State* L) {
    Push(L, HandleValue::Check(L, 1)->IsValid());
    return 1;
}
int Status(lua_State* L) {
    Push(L, engine::OperationStatusName(HandleValue::Check(L, 1)->Status()));
    return 1;
}
int IsDone(lua_State* L) {
    Push(L, HandleValue::Check(L, 1)->IsDone());
    return 1;
}

}  // namespace

void PushContentHandle(lua_State* L, engine::ContentHandle handle) {
    if (handle)
        HandleValue::Push(L, std::move(handle));
    else
        lua_pushnil(L);
}

engine::ContentHandle OptContentHandle(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    return HandleValue::Check(L, index);
}

void BindContentHandle(lua_State* L) {
    HandleValue(L, "ContentHandle", "The content system's operation behind a load")
        .Field("IsValid", IsValid, "boolean")
        .Field("Status", Status, "string")
        .Field("isDone", IsDone, "boolean");
}

}  // namespace dh::lua
