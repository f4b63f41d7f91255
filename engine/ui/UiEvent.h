#pragma once
// A multicast callback list of UI components (a button's click, a slider's value change).
// Listeners added while it is invoked run from the next invocation on.
#include <functional>
#include <utility>
#include <vector>

namespace dh::engine {

template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // An id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.emplace_back(++lastId_, std::move(listener));
        return lastId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    bool HasListeners() const { return !listeners_.empty(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners_;  // a listener may remove listeners
        for (const auto& [id, fn] : snapshot)
            if (fn) fn(args...);
    }

  private:
    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
};

}  // namespace dh::engine
