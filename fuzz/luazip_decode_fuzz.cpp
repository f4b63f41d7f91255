// LuaZip.Decode of untrusted text, taken both as it comes and as Base64 of raw bytes (so the
// gzip reader sees arbitrary data). A failure leaves no text and says why; a success
// re-encodes to a text that decodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "boot/LuaZip.h"
#include "core/UtilCrypt.h"
#include "engine/core/Log.h"

namespace {

void Check(std::string_view base64) {
    std::string text, error;
    if (!dh::LuaZip::Decode(base64, text, error)) {
        if (!text.empty() || error.empty()) std::abort();
        return;
    }
    std::string again, error2;
    if (!dh::LuaZip::Decode(dh::LuaZip::Encode(text), again, error2) || again != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input);
    Check(dh::UtilCrypt::Base64Encode(input));
    return 0;
}
