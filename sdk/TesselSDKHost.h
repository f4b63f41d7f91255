#pragma once
// What the game hands the platform SDK's native library when it loads it: the engine's
// functions the library calls back (the way an engine's native plug-ins receive the engine's
// interfaces on load). The library exports
//     extern "C" void TesselSDK_nativeAttachHost(const TesselSDKHost* host);
// and keeps the pointer; the table lives as long as the process. Every function may be called
// from any thread.
extern "C" {

struct TesselSDKHost {
    // Asks the engine to call `method` on the object named `object` with one text argument;
    // delivered on the main thread in the next frame.
    void (*sendMessage)(const char* object, const char* method, const char* message);
    // Calls a static method of a Java class with one text argument (the SDK's Java side).
    void (*callJavaStatic)(const char* className, const char* method, const char* argument);
    // Copies the text of a deployment setting (the empty text when unset) into `out` (at most
    // `size` bytes with the terminating NUL); returns the text's full length.
    int (*getSetting)(const char* key, char* out, int size);
};
}
