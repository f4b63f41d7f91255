// roundmoneyinfo: the money of one round.
#include "lua/bind/session/PokerRecords.h"
#include "lua/bind/session/SessionBindings.h"

namespace dh::lua {

// Four integers, each cut to 32 bits when encoded. The names repeat the keys used by the
// roundmoneyinfo overloads of ToMessage and PushRecord and must change with them.
void BindRoundMoneyInfo(lua_State* L) {
    BindRecord<quorvo::roundmoneyinfo>(L, "roundmoneyinfo",
                                       "The money of one card-mode round (a record table)",
                                       {{"roundstartmoney", "integer"},
                                        {"curroundmoney", "integer"},
                                        {"leftdealnum", "integer"},
                                        {"getmoney", "integer"}});
}

}  // namespace dh::lua
