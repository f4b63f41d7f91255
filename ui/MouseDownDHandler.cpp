/*
 * Polls for a new press in each Update and calls the engine-wide listener. Every updating instance
 * does so, so with two of them one press calls it twice.
 */
#include "ui/MouseDownDHandler.h"

#include "engine/core/Services.h"
#include "ui/UIPointerEvent.h"

namespace dh {
namespace {

struct SharedListener {
    MouseDownDHandler::Listener listener;
};

SharedListener& Shared() {
    return engine::Services::Current().Get<SharedListener>();
}

}  // namespace

const MouseDownDHandler::Listener& MouseDownDHandler::luaListeners() {
    return Shared().listener;
}

void MouseDownDHandler::SetLuaListeners(Listener listener) {
    Shared().listener = std::move(listener);
}

void MouseDownDHandler::Update() {
    if (!PointerWentDownThisFrame()) return;
    // An unset listener is skipped, as calling it would throw.
    if (const Listener& listener = luaListeners()) listener();
}

}  // namespace dh
