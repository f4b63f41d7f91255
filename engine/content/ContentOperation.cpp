/*
 * Gives the display text of an operation's status; a value outside the enumeration also reads as
 * "None".
 */
#include "engine/content/ContentOperation.h"

namespace dh::engine {

const char* OperationStatusName(OperationStatus status) {
    switch (status) {
        case OperationStatus::Succeeded:
            return "Succeeded";
        case OperationStatus::Failed:
            return "Failed";
        default:
            return "None";
    }
}

}  // namespace dh::engine
