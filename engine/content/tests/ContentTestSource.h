#pragma once
// Test support for content tests: a small content source to pack, the key that signs it, file
// helpers and a frame pump that lets the network work.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/ContentPacker.h"
#include "engine/content/Ed25519.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

namespace dh::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Steps frames (letting the network work between them) until `done` holds or ~10 s passed.
template <class F>
bool PumpUntil(engine::Engine& engine, F done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        engine.Step(1.0 / 60.0);
        engine::HttpClient::Instance().Wait(5);
    }
    return done();
}

template <class T>
engine::Routine StoreResult(engine::RoutineOf<T> routine, std::optional<T>& out) {
    out = co_await std::move(routine);
}

// Runs the routine to its end (pumping frames and the network) and gives what it handed back;
// nullopt when it did not end in time.
template <class T>
std::optional<T> RunToEnd(engine::Engine& engine, engine::RoutineOf<T> routine) {
    std::optional<T> out;
    auto handle = engine.Routines().Start(StoreResult(std::move(routine), out), nullptr);
    if (!PumpUntil(engine, [&] { return out.has_value(); })) engine.Routines().Stop(handle);
    return out;
}

// A content source: a remote bundle "data.bundle" (key "data", a text asset "Data/hello.txt"
// and a filler "Data/blob.bin" of `blobSize` bytes) and a built-in bundle "base.bundle" with
// "Base/info.txt".
inline void WriteContentSource(const std::filesystem::path& src, std::string_view hello = "hello",
                               size_t blobSize = 200000) {
    WriteBytes(src / "pack.json", R"({"platform": "Android", "catalogId": "main",
      "versionInfo": "VersionInfo.json",
      "bundles": [
        {"name": "base.bundle", "builtIn": true,
         "assets": [{"src": "base", "address": "Base/{path}", "type": "TextAsset"}]},
        {"name": "data.bundle", "key": "data", "dependencies": ["base.bundle"],
         "assets": [{"src": "data", "address": "Data/{path}", "type": "TextAsset"}]}]})");
    WriteBytes(src / "VersionInfo.json", R"({"luaBundleName": "data"})");
    WriteBytes(src / "base" / "info.txt", "base info");
    WriteBytes(src / "data" / "hello.txt", hello);
    std::string blob(blobSize, '\0');
    uint32_t x = 12345;  // incompressible filler, so downloads take several chunks
    for (auto& c : blob) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteBytes(src / "data" / "blob.bin", blob);
}

inline const engine::Ed25519KeyPair& TestKey() {
    static const engine::Ed25519KeyPair key = *engine::Ed25519::Generate();
    return key;
}

// The names the tests pack under: the game client's, so that the packed trees are what the tests
// of the layers above expect.
inline engine::PackNames TestPackNames() {
    return engine::PackNames{.remoteBase = "{ContentKeyInfo.appCDN}",
                             .builtInList = "buildInBundleData.json",
                             .builtInListKey = "BuildInBundleNames",
                             .versionFile = "VersionInfo.json",
                             .firstScene = "FirstScene.json"};
}

inline engine::PackResult PackTestContent(const std::filesystem::path& src,
                                          const std::filesystem::path& out) {
    engine::PackOptions options{src, out, TestKey().privatePem, {}, TestPackNames()};
    return engine::PackContent(options);
}

}  // namespace dh::test
