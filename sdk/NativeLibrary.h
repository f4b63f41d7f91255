#pragma once
// A native library opened with dlopen on first use, its entry points resolved by name with
// dlsym on their first call and kept. A missing library or entry point is logged once, with
// its name; callers then get no function and do nothing.
#include <map>
#include <mutex>
#include <string>

namespace dh {

class NativeLibrary {
  public:
    explicit NativeLibrary(std::string path) : path_(std::move(path)) {}
    NativeLibrary(const NativeLibrary&) = delete;
    NativeLibrary& operator=(const NativeLibrary&) = delete;
    // The library stays loaded: its threads and callbacks may outlive this object.
    ~NativeLibrary() = default;

    const std::string& Path() const { return path_; }
    bool IsLoaded();
    // The entry point's address, or null (logged once per name) when it cannot be found.
    void* Resolve(const std::string& name);
    // Same, without logging a miss (optional entry points).
    void* TryResolve(const std::string& name);

    template <class Fn>
    Fn* Get(const std::string& name) {
        return reinterpret_cast<Fn*>(Resolve(name));
    }

  private:
    void* Open();
    void* Lookup(const std::string& name, bool logMiss);

    std::string path_;
    std::mutex mutex_;
    bool tried_ = false;
    void* handle_ = nullptr;
    std::map<std::string, void*> entries_;  // null: looked up and missing
};

}  // namespace dh
