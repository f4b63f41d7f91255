// UIUtilExt: screen points in a UI object's rectangle, and a camera's culling-mask bits. Points
// are tables {x, y, z}; the rectangle is given by its object. The point calls take the camera
// where scripts pass one (MouseToLocalPos(rect, camera), ScreenPosToLocalPos(rect, camera, pos),
// RectangleContainsScreenPoint(rect, pos, camera)); the UI draws as a screen overlay, so the
// camera changes nothing there and may be nil or left out. The culling-mask calls take the
// camera as its handle or as the object carrying it (nil or neither: nothing happens).
#include "ui/UIUtilExt.h"

#include "lua/ClassBuilder.h"
#include "lua/LuaStack.h"
#include "lua/bind/ui/UiBindings.h"

namespace dh::lua {
namespace {

engine::Camera* CameraOf(lua_State* L, int index) {
    engine::Object* object = ToObject(L, index);
    if (auto* camera = dynamic_cast<engine::Camera*>(object)) return camera;
    auto* go = dynamic_cast<engine::GameObject*>(object);
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}

const engine::RectTransform* RectOf(lua_State* L, int index) {
    auto* go = ToObjectOf<engine::GameObject>(L, index);
    return go ? dynamic_cast<const engine::RectTransform*>(&go->GetTransform()) : nullptr;
}

glm::vec3 ToPoint(lua_State* L, int index) {
    glm::vec3 p(0);
    if (!lua_istable(L, index)) return p;
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        lua_getfield(L, index, axes[i]);
        p[i] = static_cast<float>(luaL_optnumber(L, -1, 0));
        lua_pop(L, 1);
    }
    return p;
}

void PushPoint(lua_State* L, glm::vec3 p) {
    lua_createtable(L, 0, 3);
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        Push(L, p[i]);
        lua_setfield(L, -2, axes[i]);
    }
}

int MouseToLocalPos(lua_State* L) {
    PushPoint(L, UIUtilExt::MouseToLocalPos(RectOf(L, 1)));
    return 1;
}
int ScreenPosToLocalPos(lua_State* L) {
    const int point = lua_istable(L, 3) ? 3 : 2;  // after the camera, or without one
    PushPoint(L, UIUtilExt::ScreenPosToLocalPos(RectOf(L, 1), glm::vec2(ToPoint(L, point))));
    return 1;
}
int RectangleContainsScreenPoint(lua_State* L) {
    Push(L, UIUtilExt::RectangleContainsScreenPoint(RectOf(L, 1), ToPoint(L, 2)));
    return 1;
}

int AddCameraCullingMask(lua_State* L) {
    UIUtilExt::AddCameraCullingMask(CameraOf(L, 1), static_cast<int32_t>(luaL_checkinteger(L, 2)));
    return 0;
}
int ReduceCameraCullingMask(lua_State* L) {
    UIUtilExt::ReduceCameraCullingMask(CameraOf(L, 1),
                                       static_cast<int32_t>(luaL_checkinteger(L, 2)));
    return 0;
}

}  // namespace

void BindUIUtilExt(lua_State* L) {
    ClassBuilder(L, "UIUtilExt", "Screen points in UI rectangles")
        .Function("MouseToLocalPos", MouseToLocalPos, "fun(rect: GameObject, camera?: any): table")
        .Function("ScreenPosToLocalPos", ScreenPosToLocalPos,
                  "fun(rect: GameObject, camera?: any, screenPos: table): table")
        .Function("RectangleContainsScreenPoint", RectangleContainsScreenPoint,
                  "fun(rect: GameObject, pos: table, camera?: any): boolean")
        .Function("AddCameraCullingMask", AddCameraCullingMask,
                  "fun(camaer: GameObject|any, layer: integer)")
        .Function("ReduceCameraCullingMask", ReduceCameraCullingMask,
                  "fun(camaer: GameObject|any, layer: integer)");
}

}  // namespace dh::lua
