/*
 * Fills an extra-handle record from one table row and adds it under HandleID.
 */
#include "config/SoundExtraHandleConfig.h"

namespace dh {

void SoundExtraHandleConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->HandleID = ParseInt(Cell(items, handleId_));
    data->ExtraHandleType = ParseInt(Cell(items, type_));
    data->ExtraHandleParam1 = Cell(items, param1_);
    data->ExtraHandleParam2 = Cell(items, param2_);
    data->ExtraHandleParam3 = Cell(items, param3_);
    data->ExtraHandleParam4 = Cell(items, param4_);
    // Read before the move, as data may already be empty when the other argument of AddConfig is
    // evaluated.
    const int32_t id = data->HandleID;
    AddConfig(id, std::move(data));
}

}  // namespace dh
