#pragma once
// Null test for engine objects that reads a destroyed object as null.
#include "engine/core/Object.h"

namespace dh {

class EngineObjectExtention {
  public:
    // True when `o` is null or its object has been destroyed. Any Ref<T> converts.
    static bool IsNull(const engine::Ref<engine::Object>& o);
};

}  // namespace dh
