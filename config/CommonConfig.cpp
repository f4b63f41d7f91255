/*
 * Turns each row into a record and answers lookups with a fallback for absent IDs.
 */
#include "config/CommonConfig.h"

namespace dh {

void CommonConfig::parseCsv(TableRow items) {
    auto data = NewRecord();
    data->ID = ParseInt(Cell(items, id_));
    data->Value = ParseInt(Cell(items, value_));
    // Copied first, because the move in the next call may empty `data`.
    const int32_t id = data->ID;
    AddConfig(id, std::move(data));
}

int32_t CommonConfig::ValueOr(int32_t id, int32_t fallback) const {
    const auto* found = configs.Find(id);
    return found ? (*found)->Value : fallback;
}

}  // namespace dh
