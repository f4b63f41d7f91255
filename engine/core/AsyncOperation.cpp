#include "engine/core/AsyncOperation.h"

namespace dh::engine {

void AsyncOperation::OnCompleted(Callback callback) {
    if (!callback) return;
    if (done_) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    auto keepAlive = weak_from_this().lock();  // a callback may drop the last owner
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) cb(*this);
}

}  // namespace dh::engine
