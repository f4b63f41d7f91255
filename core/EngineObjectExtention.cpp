/*
 * Forwards the null test to the reference's own IsNull().
 */
#include "core/EngineObjectExtention.h"

namespace dh {

bool EngineObjectExtention::IsNull(const engine::Ref<engine::Object>& o) {
    return o.IsNull();
}

}  // namespace dh
