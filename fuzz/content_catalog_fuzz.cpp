// Parses arbitrary text as a catalog and as the package's catalog list. A catalog that parses
// must hold only safe bundle names, known bundles, and survive a round trip through its own
// text; dependency walks must end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/content/ContentCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dh::engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto catalog = ContentCatalog::Parse(text, error)) {
        for (const auto& b : catalog->bundles) {
            if (!IsSafeFileName(b.name)) std::abort();
            catalog->WithDependencies(b.name);
        }
        for (const auto& l : catalog->locations)
            if (!catalog->FindBundle(l.bundle)) std::abort();
        auto again = ContentCatalog::Parse(catalog->ToJson(), error);
        if (!again || again->ToJson() != catalog->ToJson()) std::abort();
        catalog->Keys();
    }
    ContentSettings::Parse(text, error);
    return 0;
}
