// Arbitrary frames through the card-mode handler: the input is split into frames (the id is
// chosen among the table's, or taken raw; then a payload of up to 255 bytes), the first of
// which may log in. Every answer must be a message of the table and the run must stay a run:
// no card twice between hand and deck, a hand of at most 8, strength within its bounds.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "devserver/cardmode/CardModeHandler.h"
#include "devserver/cardmode/CardModeStore.h"
#include "devserver/cardmode/MessageIds.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "engine/core/Log.h"

namespace {

using namespace dh::devserver;

struct World {
    World() {
        dh::engine::Log::SetConsoleEnabled(false);
        std::string error;
        if (!ids.Load(DH_MESSAGE_IDS, error) || !accounts.Open(":memory:", error) ||
            !runs.Open(":memory:", error))
            std::abort();
        for (int i = 1; i <= 0xFFFF; ++i)
            if (!ids.Name(static_cast<uint16_t>(i)).empty())
                known.push_back(static_cast<uint16_t>(i));
        uid = accounts.FindOrCreateAccount("fuzz", {{1, 100, 0}});
        token = accounts.NewSession(uid, "fuzz-device");
        context = {&ids, &runs, &accounts, 7, [] { return int64_t(1'800'000'000'000); }};
    }
    MessageIds ids;
    GameCenterStore accounts;
    CardModeStore runs;
    CardModeContext context;
    std::vector<uint16_t> known;
    int64_t uid = 0;
    std::string token;
};

void CheckRun(const CardAccount& account) {
    std::set<int32_t> cards(account.hand.begin(), account.hand.end());
    cards.insert(account.deck.begin(), account.deck.end());
    if (cards.size() != account.hand.size() + account.deck.size()) std::abort();
    if (account.hand.size() > 8 || account.strength < 0 || account.strength > 5) std::abort();
    for (int32_t id : cards)
        if (!IsCardId(id)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    CardModeHandler handler(world.context);
    size_t at = 0;
    if (size > 0 && (data[at++] & 1)) {
        std::string login =
            "\x0a" + std::string(1, static_cast<char>(world.token.size())) + world.token;
        handler.Handle({world.ids.Id("quorvo.req_login"), login});
    }
    while (at + 2 <= size) {
        const uint8_t pick = data[at++];
        uint16_t id = world.known[pick % world.known.size()];
        if (pick >= 0xF0 && at + 2 <= size) {
            id = static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
            at += 2;
        }
        const size_t wanted = at < size ? data[at++] : 0;
        const size_t length = std::min(wanted, size - at);
        const std::string payload(reinterpret_cast<const char*>(data + at), length);
        at += length;
        for (const CardFrame& answer : handler.Handle({id, payload}))
            if (world.ids.Name(answer.id).empty()) std::abort();
        CheckRun(world.runs.Account(world.uid));
    }
    return 0;
}
