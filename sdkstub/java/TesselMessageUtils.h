#pragma once
// The stand-in SDK's Java message utility, "com.tessel.sdk.MessageUtils": the game creates it,
// registers its callback proxy with the static "setMessageCallback" (name from the settings),
// and the SDK's native side posts message texts with the static "postMessage", which calls the
// proxy's method on the posting thread.
namespace dh::sdkstub {

class TesselMessageUtils {
  public:
    // Registers the class with the engine's Java registry, once per process (the game's Java
    // route is set up once per process too).
    static void Register();

  private:
    static void RegisterClass();
};

}  // namespace dh::sdkstub
