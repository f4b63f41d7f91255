// bench-deps: dh_devserver dh_gamecenter dh_content sqlite3 curl
// Game-center calls per second through ProtoServer.Call (session checks against the in-process
// game-center service on loopback, one at a time, the frame loop pumping the HTTP client and
// sleeping on its sockets between frames)
// beside raw libcurl posting the same bodies to the same server (for the whole session check:
// also saving the same login-data bytes with one SQLite commit); and the parse of a 4 KiB
// login answer through ProtoResponseParse (with the reads a login makes) beside a raw JSON
// parse of the same text.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/VersionManager.h"
#include "core/Settings.h"
#include "core/UtilCrypt.h"
#include "devserver/DevServer.h"
#include "devserver/gamecenter/GameCenterService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "gamecenter/LoginToPVEServer.h"
#include "gamecenter/Proto.h"
#include "gamecenter/ProtoLogin.h"
#include "gamecenter/ProtoParam.h"

namespace {

using namespace dh;

// One logged-in client and the service, shared by the call benchmarks.
struct Peer {
    Peer() {
        engine::Log::SetConsoleEnabled(false);
        folder = std::filesystem::temp_directory_path() /
                 ("dh_gamecenter_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine::Device::SetPersistentDataPath(folder.string());
        devserver::GameCenterOptions options;
        options.cipherKey = UtilCrypt::GameCenterKey();
        options.database = folder / "gamecenter.sqlite3";
        std::string error;
        service = devserver::MountGameCenter(server.Routes(), options, error);
        server.Start("127.0.0.1", 0);
        Proto::mServerList()["Server_game"] = server.BaseUrl();
        VersionManager::Instance().vInfo.isSDKLogin = false;
        auto& driver = LoginToPVEServer::Instance();
        driver.StartLogin();
        while (driver.State == PVEServerLoginState::None) engine.Step(1e-4);
    }
    // Frames until `done`; between frames the loop sleeps until the socket is ready (as a
    // paced frame loop would) instead of spinning against the server's threads.
    void RunUntil(const bool& done) {
        while (!done) {
            engine::HttpClient::Instance().Wait(1);
            engine.Step(1e-4);
        }
    }
    ~Peer() {
        server.Stop();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    engine::Engine engine;
    devserver::DevServer server;
    std::shared_ptr<devserver::GameCenterService> service;
};

Peer& SharedPeer() {
    static Peer peer;
    return peer;
}

// The session-check body of the logged-in client.
std::string SessionCheckBody() {
    auto pp = ProtoParam::Create("checkSession");
    pp->AddParam("key", Proto::Instance().GetCryptKey());
    pp->AddParam("language", ProtoLogin::GetLanguageCode());
    std::string body = pp->ToString();
    ProtoParam::Recycle(std::move(pp));
    return body;
}

// Through the framework: sign, dedup table, logging, routine, answer parse and item grant.
// (ProtoLogin's handler would also save the record, a durable store commit, on every answer;
// that is the account's cost, not the protocol's, and is left out.)
void BM_ProtoServerCall(benchmark::State& state) {
    Peer& peer = SharedPeer();
    const std::string body = SessionCheckBody();
    int64_t failures = 0;
    for (auto _ : state) {
        bool done = false;
        auto request = std::make_shared<ProtoRequest>();
        request->Sign = "1_2";
        request->Route = "user";
        request->BodyBytes = body;
        request->OnResponse = [&](ProtoRequest&, ProtoResponseParse& p) {
            failures += p.GetInt("ret") != 200;
            done = true;
        };
        request->OnFailed = [&] { done = true, ++failures; };
        Proto::SocialProto()->Call(std::move(request));
        peer.RunUntil(done);
    }
    state.counters["calls_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

// The whole account call: as above plus the handler's parse of the base data and the durable
// save of the record (one preferences-store commit per answer).
void BM_CallCheckSession(benchmark::State& state) {
    Peer& peer = SharedPeer();
    ProtoLogin& login = Proto::Instance().Login();
    int64_t failures = 0;
    for (auto _ : state) {
        bool done = false;
        login.Call_CheckSession([&] { done = true; }, [&] { done = true, ++failures; });
        peer.RunUntil(done);
    }
    state.counters["calls_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

size_t Discard(char*, size_t size, size_t n, void* sink) {
    static_cast<std::string*>(sink)->append(size * n, ' ');
    return size * n;
}

// The same body, cookie and content type as the session check, posted with one reused curl
// handle.
class RawSessionPost {
  public:
    explicit RawSessionPost(Peer& peer)
        : body_(SessionCheckBody()),
          url_(peer.server.BaseUrl() + "user"),
          cookie_("device=" + engine::Device::DeviceUniqueIdentifier()),
          curl_(curl_easy_init()),
          headers_(curl_slist_append(nullptr, "Content-Type: application/octet-stream")) {
        curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_COOKIE, cookie_.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, long(body_.size()));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 5L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer_);
    }
    ~RawSessionPost() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(curl_);
    }
    RawSessionPost(const RawSessionPost&) = delete;
    RawSessionPost& operator=(const RawSessionPost&) = delete;

    // One post; false when the transfer failed.
    bool Perform() {
        answer_.clear();
        return curl_easy_perform(curl_) == CURLE_OK;
    }

  private:
    std::string body_, url_, cookie_, answer_;
    CURL* curl_;
    curl_slist* headers_;
};

// The baseline: the same body, cookie and content type, posted with a reused curl handle.
void BM_RawCurlPost(benchmark::State& state) {
    Peer& peer = SharedPeer();
    RawSessionPost post(peer);
    int64_t failures = 0;
    for (auto _ : state)
        if (!post.Perform()) ++failures;
    state.counters["calls_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

// A store opened as the preferences store opens its file (WAL, full sync) with its table, and
// kept open for the whole run as the preferences store is for its engine's life (a store
// reopened for each repetition would start each one on a fresh log file, whose growth makes
// every commit's sync dearer than the preferences store's).
class RawStore {
  public:
    explicit RawStore(const std::filesystem::path& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER "
                     "NOT NULL, value) WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, 2, ?2)",
                           -1, &upsert_, nullptr);
    }
    ~RawStore() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    // The values written in one transaction; false when any step failed.
    bool Commit(const std::vector<std::pair<std::string, std::string>>& values) {
        bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const auto& [key, value] : values) {
            sqlite3_reset(upsert_);
            sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(upsert_, 2, value.data(), int(value.size()), SQLITE_STATIC);
            ok = ok && sqlite3_step(upsert_) == SQLITE_DONE;
        }
        return ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// The baseline of the whole session check: the raw post above, then the bytes the check saves
// (the login record, uid and open id as stored after a check) written in one commit.
void BM_RawCurlPostAndSqliteCommit(benchmark::State& state) {
    Peer& peer = SharedPeer();
    bool checked = false;
    Proto::Instance().Login().Call_CheckSession([&] { checked = true; }, [&] { checked = true; });
    peer.RunUntil(checked);
    const std::vector<std::pair<std::string, std::string>> saved{
        {ProtoLogin::Prefs_PlayerLocalData,
         engine::Preferences::GetString(ProtoLogin::Prefs_PlayerLocalData)},
        {ProtoLogin::Prefs_LastLoginUid,
         engine::Preferences::GetString(ProtoLogin::Prefs_LastLoginUid)},
        {ProtoLogin::Prefs_PlayerOpenId,
         engine::Preferences::GetString(ProtoLogin::Prefs_PlayerOpenId)}};
    static RawStore store(peer.folder / "raw_prefs.sqlite3");

    RawSessionPost post(peer);
    int64_t failures = 0;
    for (auto _ : state) {
        if (!post.Perform()) ++failures;
        failures += !store.Commit(saved);
    }
    state.counters["calls_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

// A login answer of about 4 KiB: the usual members and a long item list.
std::string LoginAnswer() {
    std::string items;
    for (int i = 0; items.size() < 3600; ++i) {
        if (i) items += ',';
        items += R"({"id":)" + std::to_string(1000 + i) + R"(,"num":)" + std::to_string(i * 7) +
                 R"(,"date":0,"time":0,"deltanum":0})";
    }
    return R"({"ret":200,"uid":10001,"openId":"0123456789abcdef0123456789abcdef","svrTime":1800000000,)"
           R"("session":"3339e2637b4b14151fb66ae8f852d070","isTrueName":1,"gold":0,"batGold":0,)"
           R"("nick":"player1","bindFrom":"qq,1;wx","gameitems":[)" +
           items + R"(],"ip":{"game":"http://127.0.0.1:8080/"}})";
}

void BM_ProtoResponseParse(benchmark::State& state) {
    const std::string text = LoginAnswer();
    ProtoResponseParse parse;
    engine::Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        parse.SetResponse(text);
        benchmark::DoNotOptimize(parse.GetInt("ret"));
        benchmark::DoNotOptimize(parse.GetInt64("uid"));
        benchmark::DoNotOptimize(parse.GetString("session"));
        benchmark::DoNotOptimize(parse.GetArray("gameitems"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["answer_bytes"] = double(text.size());
}

void BM_RawJsonParse(benchmark::State& state) {
    const std::string text = LoginAnswer();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(j["ret"].get<int>());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_ProtoServerCall)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawCurlPost)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CallCheckSession)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RawCurlPostAndSqliteCommit)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ProtoResponseParse);
BENCHMARK(BM_RawJsonParse);

}  // namespace
