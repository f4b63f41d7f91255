// qvpokerinfo: one card (id, kind, suit, value, enhancement, edition).
#include "lua/bind/session/PokerRecords.h"
#include "lua/bind/session/SessionBindings.h"

namespace dh::lua {

// These six names describe the fields that the qvpokerinfo overloads read and write. The same
// conversion serves single cards and the cards inside an outpokerinfos record.
void BindQvPokerInfo(lua_State* L) {
    BindRecord<quorvo::qvpokerinfo>(L, "qvpokerinfo", "One card of the card mode (a record table)",
                                    {{"pokerid", "integer"},
                                     {"pokertype", "integer"},
                                     {"color", "integer"},
                                     {"value", "integer"},
                                     {"enhancedid", "integer"},
                                     {"editionsid", "integer"}});
}

}  // namespace dh::lua
