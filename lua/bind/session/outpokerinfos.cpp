// outpokerinfos: one played hand with its score and what is left.
#include "lua/bind/session/PokerRecords.h"
#include "lua/bind/session/SessionBindings.h"

namespace dh::lua {

// The two lists name their element type as qvpokerinfo, the class that BindQvPokerInfo registers.
// The other fields are plain integers.
void BindOutPokerInfos(lua_State* L) {
    // The keys must match those in the outpokerinfos overloads of ToMessage and PushRecord letter
    // for letter, including the capitals in leftDealNum, leftAbandonNum and leftpokersNum.
    BindRecord<quorvo::outpokerinfos>(L, "outpokerinfos",
                                      "One played hand of the card mode (a record table)",
                                      {{"pokers", "qvpokerinfo[]"},
                                       {"pokertype", "integer"},
                                       {"pokertypelvl", "integer"},
                                       {"getscore", "integer"},
                                       {"leftpokers", "qvpokerinfo[]"},
                                       {"leftDealNum", "integer"},
                                       {"leftAbandonNum", "integer"},
                                       {"leftpokersNum", "integer"}});
}

}  // namespace dh::lua
