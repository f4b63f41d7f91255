#pragma once
// Operations of the content system: async operations with a status, an error text and a
// result, valid until released through ContentSystem::Release.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Result.h"

namespace dh::engine {

enum class OperationStatus { None, Succeeded, Failed };
// "None", "Succeeded", "Failed".
const char* OperationStatusName(OperationStatus status);

class ContentOperation : public AsyncOperation {
  public:
    OperationStatus Status() const { return status_; }
    // Why the operation failed (empty otherwise).
    const std::string& Error() const { return error_; }
    // False once released.
    bool IsValid() const { return valid_; }
    float Progress() const override { return progress_ ? progress_() : AsyncOperation::Progress(); }

    void Succeed() { End(OperationStatus::Succeeded, {}); }
    void Fail(std::string error) { End(OperationStatus::Failed, std::move(error)); }
    // Succeeds or fails as `result` says.
    void Finish(const engine::Result<void>& result) {
        if (result)
            Succeed();
        else
            Fail(result.Error());
    }
    // Progress while running (by bytes for downloads).
    void SetProgressSource(std::function<float()> source) { progress_ = std::move(source); }
    // Called once by the content system on release: drops what the operation holds.
    virtual void Release() {
        valid_ = false;
        holds_.clear();
    }
    // Keeps something alive (a loaded bundle) until the operation is released.
    void Hold(std::shared_ptr<const void> thing) { holds_.push_back(std::move(thing)); }

  private:
    void End(OperationStatus status, std::string error) {
        if (IsDone()) return;
        status_ = status;
        error_ = std::move(error);
        progress_ = nullptr;
        Complete();
    }
    OperationStatus status_ = OperationStatus::None;
    std::string error_;
    bool valid_ = true;
    std::function<float()> progress_;
    std::vector<std::shared_ptr<const void>> holds_;
};

template <class T>
class ContentOperationOf : public ContentOperation {
  public:
    const T& Result() const { return result_; }
    T& MutableResult() { return result_; }
    // Succeeds with the result's value or fails with its error.
    void Finish(engine::Result<T> result) {
        if (IsDone()) return;
        if (!result) {
            Fail(result.Error());
            return;
        }
        result_ = std::move(result).Value();
        Succeed();
    }
    void Release() override {
        result_ = T{};
        ContentOperation::Release();
    }

  private:
    T result_{};
};

using ContentHandle = std::shared_ptr<ContentOperation>;

// A catalog the update replaced and the keys it holds.
struct ResourceLocator {
    std::string LocatorId;
    std::vector<std::string> Keys;
};

}  // namespace dh::engine
