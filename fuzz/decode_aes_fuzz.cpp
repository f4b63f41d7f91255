// Decryption of untrusted bytes: the script-key path of GameUtility::DecodeAES (the AES-CBC
// decrypt it calls), and UtilCrypt::DecodeAES (Base64, then the game-center key). Whatever
// decrypts must re-encrypt to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/Settings.h"
#include "core/UtilCrypt.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool init = [] {
        dh::engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)init;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string scriptKey = dh::Settings::Instance().GetString("scriptKey");
    std::string error;
    if (auto plain = dh::UtilCrypt::AesCbcDecrypt(input, scriptKey, &error)) {
        if (dh::UtilCrypt::AesCbcEncrypt(*plain, scriptKey) != input) std::abort();
    } else if (error.empty()) {
        std::abort();  // a failure must say why
    }
    if (auto plain = dh::UtilCrypt::DecodeAES(input)) {
        const auto bytes = dh::UtilCrypt::Base64Decode(input);
        if (!bytes ||
            dh::UtilCrypt::AesCbcEncrypt(*plain, dh::UtilCrypt::GameCenterKey()) != *bytes)
            std::abort();
    }
    return 0;
}
