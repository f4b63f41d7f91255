/*
 * Suspends both user-info routines on the shared bDone flag; neither sends a request itself.
 */
#include "gamecenter/LocalUser.h"

namespace dh {

engine::Routine LocalUser::RequestWXUserInfo() {
    co_await engine::Wait::Until([this] { return bDone; });
}

engine::Routine LocalUser::RequireWXUserInfoByPrivacy() {
    co_await engine::Wait::Until([this] { return bDone; });
}

}  // namespace dh
