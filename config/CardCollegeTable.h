#pragma once
// The owner of the card-college list cells; it has no fields of its own.
#include "engine/core/Component.h"

namespace dh {

class CardCollegeTable : public engine::Component {};

}  // namespace dh
