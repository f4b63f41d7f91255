/*
 * Builds and tears down the engine and temporary folder behind each test. The folder is made
 * first, since starting the engine points the device's data path at it, and it is removed last.
 * Restarting replaces the engine alone, so stored data carries over.
 */
#include "engine/testsupport/EngineFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "engine/net/HttpClient.h"
#include "engine/platform/Device.h"

namespace dh::test {
namespace {
std::filesystem::path MakeTempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The counter separates folders within one process; the pid and random number separate test
    // processes running side by side.
    auto path = std::filesystem::temp_directory_path() /
                ("dh-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(rd()));
    std::filesystem::create_directories(path);
    return path;
}
}  // namespace

EngineFixture::EngineFixture() : tempDir_(MakeTempDir()) {
    engine::Log::SetConsoleEnabled(std::getenv("DH_TEST_LOG") != nullptr);
    StartEngine();
}

EngineFixture::~EngineFixture() {
    // The engine goes first, so nothing of it still uses the folder during removal.
    engine_.reset();
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
}

void EngineFixture::StartEngine() {
    engine_ = std::make_unique<engine::Engine>();
    // Each test keeps its device identity and preferences in its own folder.
    engine::Device::SetPersistentDataPath(tempDir_.string());
}

void EngineFixture::RestartEngine() {
    // Assigning directly would construct the new engine while the old one still existed.
    engine_.reset();
    StartEngine();
}

bool EngineFixture::StepUntil(const std::function<bool()>& done, double timeout, double dt) {
    const double end = engine_->GetTime().realtimeSinceStartup + timeout;
    while (!done() && engine_->GetTime().realtimeSinceStartup < end) {
        engine_->Step(dt);
        engine::HttpClient::Instance().Wait(5);
    }
    // Asked again, so a condition met by the very last frame still counts.
    return done();
}

TempFolder::TempFolder() : path_(MakeTempDir()) {}
TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path SourceDir() {
    const char* dir = std::getenv("DH_SOURCE_DIR");
    return dir ? dir : std::filesystem::current_path();
}

std::filesystem::path BinaryDir() {
    const char* dir = std::getenv("DH_BINARY_DIR");
    return dir ? dir : std::filesystem::current_path();
}

}  // namespace dh::test
