#include "engine/testsupport/EngineFixture.h"

#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace dh::test {
namespace {
std::filesystem::path MakeTempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto path = std::filesystem::temp_directory_path() /
                ("dh-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(rd()));
    std::filesystem::create_directories(path);
    return path;
}
}  // namespace

EngineFixture::EngineFixture() : tempDir_(MakeTempDir()), engine_(std::make_unique<engine::Engine>()) {
    engine::Log::SetConsoleEnabled(std::getenv("DH_TEST_LOG") != nullptr);
    // Each test keeps its device identity and preferences in its own folder.
    engine::Device::Reset();
    engine::Device::SetPersistentDataPath(tempDir_.string());
    engine::Preferences::Reset();
}

EngineFixture::~EngineFixture() {
    engine_.reset();
    engine::Preferences::Reset();
    engine::Device::Reset();
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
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
