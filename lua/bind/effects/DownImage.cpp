// DownImage: DownImage.Get(go):SetImageUrl(url) shows the picture at `url` in the object's
// image once it is downloaded (at once when it already was).
#include "effects/DownImage.h"

#include "lua/ClassBuilder.h"
#include "lua/bind/effects/EffectsBindings.h"

namespace dh::lua {
namespace {

constexpr const char* kName = "DownImage";

int Get(lua_State* L) {
    auto* go = CheckObject<engine::GameObject>(L, 1, "GameObject");
    DownImage* component = go->GetComponent<DownImage>();
    PushObject(L, component ? component : go->AddComponent<DownImage>(), kName);
    return 1;
}
int SetImageUrl(lua_State* L) {
    DownImage* self = CheckObject<DownImage>(L, 1, kName);
    self->SetImageUrl(luaL_checkstring(L, 2));
    return 0;
}

}  // namespace

void BindDownImage(lua_State* L) {
    ClassBuilder(L, kName, "Shows pictures downloaded from the web, one download per URL")
        .Function("Get", Get, "fun(go: GameObject): DownImage")
        .Method("SetImageUrl", SetImageUrl, "fun(imageUrl: string)");
}

}  // namespace dh::lua
