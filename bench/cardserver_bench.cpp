// bench-deps: dh_devserver
// The card-mode server under 200 concurrent bot sessions on loopback, each waiting for its
// answer before the next request: pings (framing and WebSocket alone), then whole runs (start,
// four one-card plays: every request a rules step and a database write) until the bots'
// strength is spent. Counters: frames per second (requests answered), p50/p99 latency in ms,
// and the memory per session (resident set growth over connecting and logging in the 200,
// client side included: an upper bound).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/cardmode/CardFrame.h"
#include "devserver/cardmode/CardModeServer.h"
#include "devserver/cardmode/ProtoWire.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "engine/core/Log.h"

namespace {

using namespace dh::devserver;
using Clock = std::chrono::steady_clock;
namespace websocket = boost::beast::websocket;
constexpr int kBots = 200;

// The second field of statm counts resident pages, so it is scaled by the page size: with
// 4096-byte pages each one is 4 KiB, and 1000 pages give 4000.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One bot: a request, its answers up to the awaited one, the next request.
struct Bot : std::enable_shared_from_this<Bot> {
    Bot(boost::asio::io_context& io, const MessageIds& table) : ws(io), ids(table) {}
    websocket::stream<boost::beast::tcp_stream> ws;
    // Held by reference, so the table must outlive every bot.
    const MessageIds& ids;
    boost::beast::flat_buffer buffer;
    // The asynchronous write only refers to these bytes, so they stay in the bot until it
    // completes. One request at a time means they are not replaced while still being sent.
    std::string out;
    std::vector<int32_t> hand;
    std::vector<double>* latencies = nullptr;
    std::function<bool(Bot&)> next;  // sends the next request; false when done
    uint16_t awaited = 0;
    Clock::time_point sent;
    int number = 0;  // the bot's account
    int steps = 0;   // requests of the current phase
    // Unlike steps, these are not reset by Drive; the run phase counts them itself.
    int runs = 0, plays = 0;
    bool inRound = false;

    // Starts one round trip. The awaited id is stored before anything is sent, and reading begins
    // only once the write has completed, so the latency covers both. The bot must be owned by a
    // shared_ptr, because each handler captures one to keep it alive.
    void Request(const char* name, const std::string& payload, const char* answer) {
        awaited = ids.Id(answer);
        out = EncodeCardFrame(ids.Id(name), payload);
        sent = Clock::now();
        ws.async_write(boost::asio::buffer(out),
                       [self = shared_from_this()](boost::beast::error_code ec, size_t) {
                           if (!ec) self->Read();
                       });
    }
    void Read() {
        ws.async_read(buffer, [self = shared_from_this()](boost::beast::error_code ec, size_t) {
            // An error or an undecodable frame ends this bot's chain: nothing more is queued for
            // it, and its unanswered request adds no latency.
            if (ec) return;
            const auto frame =
                DecodeCardFrame(boost::beast::buffers_to_string(self->buffer.data()));
            // Without this the next message would be appended to the old one and decoded together
            // with it.
            self->buffer.consume(self->buffer.size());
            if (!frame) return;
            // Runs before the awaited check, because a deal notice can itself be the awaited
            // answer and the next step already needs its cards.
            self->Track(*frame);
            if (frame->id != self->awaited) return self->Read();
            if (self->latencies)
                self->latencies->push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - self->sent).count());
            // The result is not needed here: a step that returns false has queued nothing, which
            // is what ends the chain.
            if (self->next) self->next(*self);
        });
    }
    // Keeps the hand from the deal notices.
    void Track(const CardFrame& frame) {
        if (frame.id != ids.Id("quorvo.ntf_dealpokers")) return;
        std::vector<ProtoField> fields, card;
        ParseProto(frame.payload, fields);
        int64_t begin = 0;
        ReadInt(fields, 1, begin);
        // A nonzero field 1 starts a new hand; otherwise the cards in the repeated field 2 are
        // added to those still held.
        if (begin) hand.clear();
        for (const ProtoField& f : fields) {
            if (f.number != 2 || !ParseProto(f.bytes, card)) continue;
            int64_t id = 0;
            ReadInt(card, 1, id);
            hand.push_back(static_cast<int32_t>(id));
        }
    }
};

std::string Bytes(const std::function<void(ProtoWriter&)>& fill) {
    ProtoWriter writer;
    fill(writer);
    return writer.Bytes();
}

struct Rig {
    Rig() {
        dh::engine::Log::SetConsoleEnabled(false);
        folder = std::filesystem::temp_directory_path() /
                 ("dh_cardserver_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::string error;
        accounts.Open(folder / "gamecenter.sqlite3", error);
        const auto idsFile = std::filesystem::path(DH_SOURCE_DIR) / "demo/CardMode/message_ids.csv";
        ids.Load(idsFile, error);
        CardModeOptions options;
        options.messageIds = idsFile;
        // Card mode opens the same database file as the account store, and also gets a pointer to
        // that store, which is declared before the server and so destroyed after it.
        options.database = folder / "gamecenter.sqlite3";
        options.accounts = &accounts;
        options.seed = 1;
        cardMode = MountCardMode(server.Routes(), options, error);
        // Port 0 lets the system choose a free port; the returned one is what the bots connect to.
        port = server.Start("127.0.0.1", 0);
    }
    ~Rig() {
        // The server stops before its database folder is removed.
        server.Stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    GameCenterStore accounts;
    MessageIds ids;
    DevServer server;
    std::shared_ptr<CardModeServer> cardMode;
    int port = -1;
};

// Takes a copy, so sorting leaves the caller's order alone. The index is p times the count,
// rounded down: 0.50 of 10000 values reads index 5000. The clamp keeps p = 1 inside the array.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// Runs every bot's requests to their end; the answered requests' latencies and the seconds.
double Drive(boost::asio::io_context& io, std::vector<std::shared_ptr<Bot>>& bots,
             const std::function<bool(Bot&)>& step, std::vector<double>& latencies) {
    const auto start = Clock::now();
    for (auto& bot : bots) {
        bot->latencies = &latencies;
        bot->steps = 0;
        bot->next = step;
        // Only queues the first request: handlers run inside io.run(), so the first latencies
        // include the wait while the other bots are started.
        step(*bot);
    }
    // A run that ended for lack of work leaves the context stopped; without the restart, the next
    // phase would return at once.
    io.restart();
    // Returns when no bot has an operation pending. All handlers run on this one thread, so the
    // shared latency vector needs no lock.
    io.run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CardServer200Bots(benchmark::State& state) {
    for (auto _ : state) {
        // Declared before the context and the bots, so it is destroyed last, after the streams and
        // the references to its id table.
        Rig rig;
        boost::asio::io_context io;
        // Taken with the server already running, so its start-up memory is not charged to the
        // sessions.
        const long before = ResidentKiB();
        std::vector<std::shared_ptr<Bot>> bots;
        for (int i = 0; i < kBots; ++i) {
            auto bot = std::make_shared<Bot>(io, rig.ids);
            boost::beast::get_lowest_layer(bot->ws).connect(
                {boost::asio::ip::make_address("127.0.0.1"),
                 static_cast<unsigned short>(rig.port)});
            bot->ws.handshake("127.0.0.1", "/cardmode");
            // Beast sends text messages by default, which must be valid UTF-8; encoded frames are
            // arbitrary bytes.
            bot->ws.binary(true);
            bots.push_back(bot);
        }
        std::vector<double> logins;
        for (int i = 0; i < kBots; ++i) bots[i]->number = i;
        Drive(
            io, bots,
            [&rig](Bot& bot) {
                // The first call sees 0 and logs in, the second sees 1 and stops, so each bot
                // sends one login.
                if (bot.steps++ == 1) return false;
                const int64_t uid =
                    rig.accounts.FindOrCreateAccount("bot" + std::to_string(bot.number), {});
                const std::string token = rig.accounts.NewSession(uid, "bench");
                bot.Request("quorvo.req_login", Bytes([&](ProtoWriter& w) { w.String(1, token); }),
                            "quorvo.ranktypeinfo");
                return true;
            },
            logins);
        const long after = ResidentKiB();

        std::vector<double> pings;
        const double pingSeconds = Drive(
            io, bots,
            [](Bot& bot) {
                // Fifty pings a bot, so 10000 samples when all are answered.
                if (bot.steps++ == 50) return false;
                bot.Request("common.ping", "", "common.pong");
                return true;
            },
            pings);

        std::vector<double> plays;
        const double playSeconds = Drive(
            io, bots,
            [](Bot& bot) {
                // A run: start, then one card a play; the fourth decides the round (always lost).
                if (!bot.inRound) {
                    // Five runs of one start and four plays make 25 requests a bot, 5000 for all
                    // 200.
                    if (bot.runs++ == 5) return false;  // the strength of a new account
                    bot.inRound = true;
                    bot.plays = 0;
                    bot.Request("quorvo.req_startgame", "", "quorvo.ntf_dealpokers");
                    return true;
                }
                // Relies on Track having filled the hand from the deal notice awaited by the
                // previous request.
                const int32_t card = bot.hand.back();
                bot.hand.pop_back();
                // The fourth play makes this false, so the next step starts a new run, and that
                // play waits for the result instead of another deal.
                bot.inRound = ++bot.plays < 4;
                bot.Request("quorvo.req_playerdealpokers",
                            Bytes([&](ProtoWriter& w) { w.PackedInts(1, {card}); }),
                            bot.plays == 4 ? "quorvo.ntf_quorvoresult" : "quorvo.ntf_dealpokers");
                return true;
            },
            plays);

        state.counters["ping_frames_per_s"] = pings.size() / pingSeconds;
        state.counters["ping_p50_ms"] = Percentile(pings, 0.50);
        state.counters["ping_p99_ms"] = Percentile(pings, 0.99);
        state.counters["run_frames_per_s"] = plays.size() / playSeconds;
        state.counters["run_p50_ms"] = Percentile(plays, 0.50);
        state.counters["run_p99_ms"] = Percentile(plays, 0.99);
        state.counters["run_requests"] = static_cast<double>(plays.size());
        state.counters["KiB_per_session"] = static_cast<double>(after - before) / kBots;
    }
}
// One iteration already holds the whole workload. Wall time is reported because much of it is
// spent waiting on sockets.
BENCHMARK(BM_CardServer200Bots)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
