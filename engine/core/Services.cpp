#include "engine/core/Services.h"

#include "engine/core/Engine.h"

namespace dh::engine {

Services& Services::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetServices() : Fallback();
}

Services& Services::Fallback() {
    static Services* fallback = new Services();
    return *fallback;
}

void Services::Clear() {
    for (;;) {
        Entry last{typeid(void), nullptr, nullptr};
        {
            std::lock_guard lock(mutex_);
            if (entries_.empty()) return;
            last = entries_.back();
            entries_.pop_back();
            index_.erase(last.type);
        }
        // Unlocked: the destructor may ask for services, even for a new one of its own type.
        last.destroy(last.object);
    }
}

bool Services::Empty() const {
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

void* Services::Find(std::type_index type) const {
    auto it = index_.find(type);
    return it == index_.end() ? nullptr : it->second;
}

}  // namespace dh::engine
