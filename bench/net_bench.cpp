// bench-deps: dh_engine_net dh_devserver CURL::libcurl
// A GET of a file from the loopback update server through the engine's frame-driven client
// (HttpRequest + HttpClient::Wait, no engine) beside raw blocking libcurl (curl_easy_perform with
// one reused handle) fetching the same URL, for 1 KiB, 64 KiB and 4 MiB files.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "devserver/DevServer.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"

namespace {
namespace fs = std::filesystem;

// One server for the whole run, serving files of the benchmarked sizes.
struct Site {
    fs::path root = fs::temp_directory_path() / ("dh-net-bench-" + std::to_string(::getpid()));
    dh::devserver::DevServer server;
    Site() {
        fs::create_directories(root);
        for (int64_t size : {int64_t{1} << 10, int64_t{64} << 10, int64_t{4} << 20})
            std::ofstream(root / std::to_string(size), std::ios::binary) << std::string(size, 'b');
        server.ServeFolder("/", root);
        server.Start("127.0.0.1", 0);
    }
    ~Site() {
        server.Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string Url(int64_t size) const { return server.BaseUrl() + std::to_string(size); }
};

Site& TheSite() {
    static Site site;
    return site;
}

void EngineClient(benchmark::State& state) {
    dh::engine::Log::SetConsoleEnabled(false);
    const std::string url = TheSite().Url(state.range(0));
    for (auto _ : state) {
        auto request = dh::engine::HttpRequest::Get(url)->Send();
        while (!request->IsDone()) dh::engine::HttpClient::Instance().Wait(100);
        if (request->Result() != dh::engine::HttpResult::Success) state.SkipWithError("failed");
        benchmark::DoNotOptimize(request->Body().data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void RawCurl(benchmark::State& state) {
    const std::string url = TheSite().Url(state.range(0));
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("failed");
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(EngineClient)->Arg(1 << 10)->Arg(64 << 10)->Arg(4 << 20)->UseRealTime();
BENCHMARK(RawCurl)->Arg(1 << 10)->Arg(64 << 10)->Arg(4 << 20)->UseRealTime();

}  // namespace
