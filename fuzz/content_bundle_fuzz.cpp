// Opens arbitrary bytes as a bundle and reads every asset it lists. Nothing may crash; a read
// either gives bytes or an error text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/ContentBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dh::engine;
    std::string error;
    auto bundle = ContentBundle::Open(
        "fuzz.bundle", std::string(reinterpret_cast<const char*>(data), size), error);
    if (!bundle) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& name : bundle->AssetNames()) {
        error.clear();
        auto bytes = bundle->Read(name, error);
        if (!bytes && error.empty()) std::abort();
    }
    return 0;
}
