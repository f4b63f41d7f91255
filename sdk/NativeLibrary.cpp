/*
 * Opens a shared library on first need and keeps its handle and the looked-up addresses under one
 * mutex. Open takes no lock itself, so its callers must hold the mutex.
 */
#include "sdk/NativeLibrary.h"

#include <dlfcn.h>

#include "engine/core/Log.h"

namespace dh {

bool NativeLibrary::IsLoaded() {
    std::lock_guard lock(mutex_);
    return Open() != nullptr;
}

void* NativeLibrary::Resolve(const std::string& name) {
    return Lookup(name, true);
}

void* NativeLibrary::TryResolve(const std::string& name) {
    return Lookup(name, false);
}

void* NativeLibrary::Open() {
    if (tried_) return handle_;
    tried_ = true;
    // RTLD_NOW binds undefined symbols here, so an unresolved one fails the open rather than a
    // later call.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        engine::Log::Error("native library not loaded: " + path_ + " (" +
                           (why ? why : "unknown error") + ")");
    }
    return handle_;
}

void* NativeLibrary::Lookup(const std::string& name, bool logMiss) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(name);
    if (found != entries_.end()) return found->second;
    void* handle = Open();
    void* entry = handle ? dlsym(handle, name.c_str()) : nullptr;
    if (handle && !entry && logMiss)
        engine::Log::Error("native entry point not found: " + name + " in " + path_);
    // Null is stored too, so a missing name is not searched for again.
    entries_[name] = entry;
    return entry;
}

}  // namespace dh
