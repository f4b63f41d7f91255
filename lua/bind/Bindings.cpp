#include "lua/bind/Bindings.h"

namespace dh::lua {

void OpenBindings(lua_State* L) {
    BindEngine(L);
    BindCore(L);
    BindBoot(L);
    BindContent(L);
    BindGameCenter(L);
}

}  // namespace dh::lua
