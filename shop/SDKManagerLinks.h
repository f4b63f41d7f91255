#pragma once
// Gives the SDK manager what it asks of the layers above it: the order record and the
// game-center calls (order check, session check, login data).
namespace dh {

void LinkSDKManager();

}  // namespace dh
