#pragma once
#include "core/Signal.h"

namespace dh {

// True when the application goes to the background or is paused, false when it resumes.
class ApplicationPauseSignal : public Signal<bool> {};

}  // namespace dh
