#include "engine/core/Object.h"

#include <atomic>

namespace dh::engine {
namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<detail::Life>()) {
    life_->object = this;
}

Object::~Object() {
    life_->object = nullptr;
}

}  // namespace dh::engine
