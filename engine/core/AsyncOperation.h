#pragma once
// An engine operation that completes between frames (a download, a content load, ...).
// Routines can wait for one; callers may also subscribe to its completion.
#include <functional>
#include <memory>
#include <vector>

namespace dh::engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
  public:
    using Callback = std::function<void(AsyncOperation&)>;

    virtual ~AsyncOperation() = default;

    bool IsDone() const { return done_; }
    // 0..1; derived operations report their own progress.
    virtual float Progress() const { return done_ ? 1.0f : 0.0f; }
    // Runs at once when the operation is already done.
    void OnCompleted(Callback callback);

  protected:
    // Marks the operation done and runs the completion callbacks once, in order.
    void Complete();

  private:
    bool done_ = false;
    std::vector<Callback> callbacks_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// An operation completed by whoever holds it; useful for adapters and tests.
class ManualOperation : public AsyncOperation {
  public:
    void Finish() { Complete(); }
};

}  // namespace dh::engine
