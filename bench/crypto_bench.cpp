// bench-deps: dh_core
// Script-key decryption (GameUtility::DecodeAES, which returns a new string) beside raw OpenSSL
// EVP decryption of the same ciphertext into a buffer allocated once, for 1 KiB, 16 KiB and
// 1 MiB inputs. RawEvpReused, one context keyed once and only reset to its IV per message, is
// the least any decryption of separate messages can do and the baseline of DecodeAES.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "core/GameUtility.h"
#include "core/UtilCrypt.h"

namespace {

std::string CipherOf(size_t plainSize) {
    std::string plain(plainSize, '\0');
    for (size_t i = 0; i < plainSize; ++i) plain[i] = static_cast<char>(i * 13);
    return dh::UtilCrypt::AesCbcEncrypt(plain, dh::GameUtility::PassWord);
}

// One EVP decryption per message into a reused buffer, with the cipher named the usual way
// (looked up on every init) or fetched once beforehand.
void Raw(benchmark::State& state, const EVP_CIPHER* cipherType) {
    const std::string cipher = CipherOf(static_cast<size_t>(state.range(0)));
    const auto key = dh::UtilCrypt::KeyBytes(dh::GameUtility::PassWord);
    std::vector<unsigned char> out(cipher.size());
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0, tail = 0;
        EVP_DecryptInit_ex(ctx, cipherType, nullptr, key.data(), key.data());
        EVP_DecryptUpdate(ctx, out.data(), &n,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size()));
        if (!EVP_DecryptFinal_ex(ctx, out.data() + n, &tail)) state.SkipWithError("bad decrypt");
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

void RawEvp(benchmark::State& state) {
    Raw(state, EVP_aes_128_cbc());
}

void RawEvpFetched(benchmark::State& state) {
    EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    Raw(state, fetched);
    EVP_CIPHER_free(fetched);
}

void RawEvpReused(benchmark::State& state) {
    const std::string cipher = CipherOf(static_cast<size_t>(state.range(0)));
    const auto key = dh::UtilCrypt::KeyBytes(dh::GameUtility::PassWord);
    std::vector<unsigned char> out(cipher.size());
    EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, fetched, nullptr, key.data(), key.data());
    for (auto _ : state) {
        int n = 0, tail = 0;
        EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nullptr);
        EVP_DecryptUpdate(ctx, out.data(), &n,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size()));
        if (!EVP_DecryptFinal_ex(ctx, out.data() + n, &tail)) state.SkipWithError("bad decrypt");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(fetched);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

void DecodeAES(benchmark::State& state) {
    const std::string cipher = CipherOf(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::optional<std::string> plain = dh::GameUtility::DecodeAES(cipher);
        if (!plain) state.SkipWithError("bad decrypt");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

}  // namespace

BENCHMARK(RawEvp)->Arg(1 << 10)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK(RawEvpFetched)->Arg(1 << 10)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK(RawEvpReused)->Arg(1 << 10)->Arg(16 << 10)->Arg(1 << 20);
BENCHMARK(DecodeAES)->Arg(1 << 10)->Arg(16 << 10)->Arg(1 << 20);
