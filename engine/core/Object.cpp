/*
 * Numbers objects from an atomic counter and gives each a shared life token that handles can still
 * read after its death.
 */
#include "engine/core/Object.h"

#include <atomic>
#include <utility>

#include "engine/core/RoutineScheduler.h"

namespace dh::engine {
namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<detail::Life>()) {
    life_->object = this;
}

Object::~Object() {
    Kill();
}

void Object::Kill() {
    life_->object = nullptr;
    // Kill runs again in the destructor; the exchange leaves that second call nothing to stop.
    if (RoutineScheduler* routines = std::exchange(life_->routines, nullptr))
        routines->StopAll(this);
}

}  // namespace dh::engine
