#pragma once
// Tags of card-view objects in templates, with no data or behaviour of their own, and two small
// records that go with them.
#include <cstdint>

#include "engine/core/Component.h"

namespace dh {

class CardBaseLock : public engine::Component {};
class MinionEffectLayer : public engine::Component {};
class MinionEquipItem : public engine::Component {};
class MinionHandItem : public engine::Component {};
class MinionSpellItem : public engine::Component {};
class SlaveCardItem : public engine::Component {};

class MinionEffectLayerCache {};

struct DecorationBase {
    int32_t style = 0;
    int32_t id = 0;
};

}  // namespace dh
