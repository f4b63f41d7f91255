#pragma once
// A fresh engine per test (so fresh services: device, preferences, every singleton), its log
// captured, and a private temporary folder that is the device's persistent data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace dh::test {

class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture();
    ~EngineFixture() override;

    engine::Engine& Engine() { return *engine_; }
    // One frame of `dt` seconds (default 1/60).
    void Step(double dt = 1.0 / 60.0) { engine_->Step(dt); }
    void StepFrames(int n, double dt = 1.0 / 60.0) { engine_->StepFrames(n, dt); }
    void StepSeconds(double seconds, double dt = 1.0 / 60.0) { engine_->StepSeconds(seconds, dt); }
    // Steps frames of `dt` until `done` holds; false once `timeout` seconds have passed on the
    // engine clock. Between frames the network gets up to 5 ms to make progress (for answers
    // from peers on loopback), so a frame waits only while a transfer is running.
    bool StepUntil(const std::function<bool()>& done, double timeout = 30, double dt = 1.0 / 60.0);
    // A new run on the same device: the engine and all its services are destroyed and made
    // afresh; the persistent data folder (preferences, device id) stays.
    void RestartEngine();
    const std::filesystem::path& TempDir() const { return tempDir_; }

    engine::LogCapture log;

  private:
    void StartEngine();

    std::filesystem::path tempDir_;
    std::unique_ptr<engine::Engine> engine_;
};

// A fresh, empty temporary folder removed when the object dies.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The source tree root (tests read fixtures under it).
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();

}  // namespace dh::test
