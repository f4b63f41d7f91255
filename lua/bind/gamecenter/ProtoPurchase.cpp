// ProtoPurchase: the shop module's request identity.
#include "gamecenter/Proto.h"
#include "lua/ClassBuilder.h"
#include "lua/bind/gamecenter/GameCenterBindings.h"

namespace dh::lua {

void BindProtoPurchase(lua_State* L) {
    ClassBuilder(L, "ProtoPurchase", "The shop module's request identity")
        .Constant("Id", ProtoPurchase::Id)
        .Constant("buyItemFormShop", ProtoPurchase::buyItemFormShop);
}

}  // namespace dh::lua
