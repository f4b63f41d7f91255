/*
 * Checks Base64, AES-128-CBC, the choice of the game center key and MD5, both against known values
 * and against the openssl and md5sum commands, which must be installed. Data for those commands
 * passes through files in the fixture's temporary folder. Failed decoding or decryption gives
 * std::nullopt, with the reason in the caller's error string or in the log. Tests that switch the
 * test mode use UtilCryptTest, because the mode is shared by the whole process and has to be
 * reset.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "core/UtilCrypt.h"
#include "engine/core/Log.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::LogLevel;

// Output of a shell command, and whether it exited with status 0.
std::pair<bool, std::string> RunTool(const std::string& command) {
    // The command goes through the shell, so quotes and pipes in it work. Only standard output is
    // captured.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {false, {}};
    std::string out;
    char buffer[4096];
    // Reads to the end before pclose, so that the tool can write all its output. Appending by
    // length keeps zero bytes, which decrypted data may contain.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return {pclose(pipe) == 0, out};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// command opens it.
void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Hex(std::string_view keyText) {
    std::string hex;
    char digits[3];
    // The bytes are unsigned, so 0xE4 prints as "e4"; a signed char would be widened to a negative
    // int and print as "ffffffe4".
    for (uint8_t b : UtilCrypt::KeyBytes(keyText)) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// Unlike UtilCrypt, openssl takes the raw key in hex, so it gets the 16 bytes after cutting or
// padding. The same bytes serve as the IV. The quotes keep a path with spaces in one piece.
std::string OpenSslCommand(std::string_view keyText, bool decrypt,
                           const std::filesystem::path& in) {
    const std::string hex = Hex(keyText);
    return std::string("openssl enc -aes-128-cbc ") + (decrypt ? "-d " : "") + "-K " + hex +
           " -iv " + hex + " -in '" + in.string() + "'";
}

class UtilCryptTest : public test::EngineFixture {
  protected:
    // Done in the destructor so that the mode is also reset when a failed ASSERT leaves the test
    // early.
    ~UtilCryptTest() override { UtilCrypt::SetTestMode(false); }
};

TEST(UtilCryptBase64, MatchesTheStandardVectorsBothWays) {
    // The last case has an explicit length because it contains a zero byte. Its bits fall into the
    // groups 62, 63, 60 and 0, which are '+', '/', '8' and 'A'.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string_view("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(UtilCrypt::Base64Encode(plain), encoded);
        EXPECT_EQ(UtilCrypt::Base64Decode(encoded), std::string(plain)) << encoded;
    }
}

TEST(UtilCryptBase64, SkipsWhitespaceAndLineBreaks) {
    EXPECT_EQ(UtilCrypt::Base64Decode("Zm9v\nYmFy\r\n"), "foobar");
    EXPECT_EQ(UtilCrypt::Base64Decode(" Zm9vYg=\t=\n"), "foob");
}

TEST(UtilCryptBase64, RefusesMalformedInputWithAReason) {
    // Offsets count bytes from 0, so a two-byte character is reported at its first byte. "Z==="
    // fails at offset 1 because a single character carries only 6 bits, less than one byte.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Zm9v!", "character outside the alphabet at offset 4"},
        {"Zm9vYmF", "length is not a multiple of four"},
        {"Zg=", "incomplete padding"},
        {"Z===", "misplaced '=' at offset 1"},
        {"Zg==Zg==", "data after the padding at offset 4"},
        {"Zm9-", "character outside the alphabet at offset 3"},  // URL-safe alphabet is not base64
        {"Zm9\xC3\xA9", "character outside the alphabet at offset 3"},
    };
    for (auto [input, reason] : cases) {
        std::string error;
        EXPECT_EQ(UtilCrypt::Base64Decode(input, &error), std::nullopt) << input;
        EXPECT_EQ(error, "invalid Base64: " + std::string(reason)) << input;
    }
}

TEST(UtilCryptKey, IsTheUtf8BytesCutOrZeroPaddedTo16) {
    auto bytes = [](std::string_view key) {
        auto k = UtilCrypt::KeyBytes(key);
        return std::string(k.begin(), k.end());
    };
    EXPECT_EQ(bytes("abc"), std::string("abc") + std::string(13, '\0'));
    EXPECT_EQ(bytes("0123456789abcdefXYZ"), "0123456789abcdef");
    // A multi-byte character on the boundary is cut between its bytes.
    EXPECT_EQ(bytes("0123456789abcde\xE4\xB8\xAD"), "0123456789abcde\xE4");
}

TEST(UtilCryptAes, RoundTripsEveryLengthWithPkcs7Padding) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        std::string plain(n, '\0');
        for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7);
        const std::string cipher = UtilCrypt::AesCbcEncrypt(plain, "k");
        // PKCS#7 adds 1 to 16 bytes, so a full block gets a whole block more: 15 gives 16, 16
        // gives 32 and 1000 gives 1008.
        EXPECT_EQ(cipher.size(), n / 16 * 16 + 16);
        EXPECT_EQ(UtilCrypt::AesCbcDecrypt(cipher, "k"), plain);
    }
}

TEST(UtilCryptAes, EveryMessageStartsFromTheKeyWhateverCameBefore) {
    // More keys than a thread keeps contexts for, used in turn, with failures in between: each
    // message must give the cipher of a first use of its key.
    const std::string keys[] = {"k0", "k1", "k2", "k3", "k4", "k5"};
    const std::string plain = "the same message, longer than one block";
    std::vector<std::string> first;
    // These ciphers come from the first use of each key and are the reference for the rounds
    // below.
    for (const std::string& key : keys) first.push_back(UtilCrypt::AesCbcEncrypt(plain, key));
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(keys); ++i) {
            std::string error;
            // Each key tries the cipher of the next one, with k5 wrapping round to k0. Keys and
            // text are fixed on purpose: a wrong key can by chance yield valid padding, roughly
            // once in 256 times, so changed values may need another choice.
            EXPECT_EQ(UtilCrypt::AesCbcDecrypt(first[(i + 1) % first.size()], keys[i], &error),
                      std::nullopt);  // the wrong key
            EXPECT_EQ(UtilCrypt::AesCbcEncrypt(plain, keys[i]), first[i]);
            EXPECT_EQ(UtilCrypt::AesCbcDecrypt(first[i], keys[i]), plain);
        }
    }
}

TEST(UtilCryptAes, ThreadsDecryptWithTheirOwnKeysAtOnce) {
    const std::string plain(5000, 'p');
    std::vector<std::string> keys, ciphers;
    for (int t = 0; t < 4; ++t) {
        keys.push_back("thread key " + std::to_string(t));
        ciphers.push_back(UtilCrypt::AesCbcEncrypt(plain, keys.back()));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < keys.size(); ++t) {
        // The index t is copied because the loop changes it while the threads run; everything
        // captured by reference lives until after the joins.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // A failed decryption is std::nullopt, which also differs from plain, so it counts
                // as wrong.
                if (UtilCrypt::AesCbcDecrypt(ciphers[t], keys[t]) != plain) ++wrong;
                if (UtilCrypt::AesCbcEncrypt(plain, keys[t]) != ciphers[t]) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(UtilCryptTest, DecryptionFailuresGiveNothingAndAReason) {
    // The message is exactly 16 bytes, so with its padding block the cipher has 32; dropping one
    // byte gives the 31 in the expected reason.
    const std::string cipher = UtilCrypt::AesCbcEncrypt("a secret message", "right key");
    const std::pair<std::string, std::string> cases[] = {
        {cipher, "bad decrypt"},  // the wrong key breaks the padding
        {cipher.substr(0, cipher.size() - 1),
         "input of 31 bytes is not a whole number of 16-byte blocks"},
        {"", "input of 0 bytes is not a whole number of 16-byte blocks"},
    };
    for (const auto& [data, reason] : cases) {
        std::string error;
        EXPECT_EQ(UtilCrypt::AesCbcDecrypt(data, "wrong key", &error), std::nullopt);
        EXPECT_EQ(error, reason);
    }
    // Without an error slot the reason is logged as a warning.
    EXPECT_EQ(UtilCrypt::AesCbcDecrypt(cipher, "wrong key"), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AES decryption failed: bad decrypt"));
    // A damaged last block fails the padding check.
    std::string damaged = cipher;
    // The last block holds nothing but padding here, and a changed cipher byte garbles the whole
    // block when it is decrypted.
    damaged.back() ^= 0x55;
    EXPECT_EQ(UtilCrypt::AesCbcDecrypt(damaged, "right key", nullptr), std::nullopt);
}

TEST_F(UtilCryptTest, InteroperatesWithTheOpenSslCommand) {
    // Exactly 16 bytes, so used as it is; the other direction below uses "short", which covers
    // zero padding.
    const std::string key = "interop-key-16ch";
    const std::string plain = "card 牌 \xF0\x9F\x83\x8F " + std::string(100, 'x');
    WriteFile(TempDir() / "ours.bin", UtilCrypt::AesCbcEncrypt(plain, key));
    auto [ok, decrypted] = RunTool(OpenSslCommand(key, true, TempDir() / "ours.bin"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(decrypted, plain);

    WriteFile(TempDir() / "plain.txt", plain);
    auto [ok2, theirs] = RunTool(OpenSslCommand("short", false, TempDir() / "plain.txt"));
    ASSERT_TRUE(ok2);
    EXPECT_EQ(UtilCrypt::AesCbcDecrypt(theirs, "short"), plain);
}

TEST_F(UtilCryptTest, GameCenterKeyComesFromTheSettingsByMode) {
    const Settings& s = Settings::Instance();
    const std::string release = s.GetString("releaseKeyPrefix") + s.GetString("releaseKeyStored") +
                                s.GetString("releaseKeySuffix");
    // With 16 bytes the joined key is neither cut nor padded by KeyBytes.
    EXPECT_EQ(release.size(), 16u);
    EXPECT_EQ(UtilCrypt::GameCenterKey(), release);
    UtilCrypt::SetTestMode(true);
    EXPECT_EQ(UtilCrypt::GameCenterKey(), s.GetString("testKey"));
    EXPECT_NE(UtilCrypt::GameCenterKey(), release);
    // Has to come before the setting is removed below, since that lookup logs an error.
    EXPECT_TRUE(log.Records().empty());

    const std::string testKey = s.GetString("testKey");
    Settings::Instance().Set("testKey", nullptr);
    EXPECT_EQ(UtilCrypt::GameCenterKey(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UtilCrypt: the \"testKey\" setting is missing"));
    // Settings is one shared instance, so the value is put back for the tests that follow.
    Settings::Instance().Set("testKey", testKey);
}

TEST_F(UtilCryptTest, EncodeAesIsBase64OfTheGameCenterCipher) {
    for (bool testMode : {false, true}) {
        UtilCrypt::SetTestMode(testMode);
        const std::string text = R"({"device":"d","openId":"o","session":"s"})";
        const std::string encoded = UtilCrypt::EncodeAES(text);
        EXPECT_EQ(UtilCrypt::DecodeAES(encoded), text);

        WriteFile(TempDir() / "b64.txt", encoded);
        // The option -A makes openssl read the Base64 as one line, as the file has no line break.
        // The shell reports the status of the last command in the pipe, so ok speaks for the
        // decryption.
        auto [ok, plain] =
            RunTool("openssl base64 -d -A -in '" + (TempDir() / "b64.txt").string() + "' | " +
                    OpenSslCommand(UtilCrypt::GameCenterKey(), true, "/dev/stdin"));
        ASSERT_TRUE(ok);
        EXPECT_EQ(plain, text);
    }
}

TEST_F(UtilCryptTest, DecodeAesLogsAWarningForBadBase64OrAWrongKey) {
    // The space is skipped but still counted, which puts the '!' at offset 10.
    EXPECT_EQ(UtilCrypt::DecodeAES("not base64!"), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "UtilCrypt.DecodeAES failed: invalid Base64: character outside the "
                             "alphabet at offset 10"));
    UtilCrypt::SetTestMode(true);
    // The key is looked up at each call, so this text is encoded under the test key and decoded
    // below under the release key.
    const std::string underTestKey = UtilCrypt::EncodeAES("hello");
    UtilCrypt::SetTestMode(false);
    EXPECT_EQ(UtilCrypt::DecodeAES(underTestKey), std::nullopt);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UtilCrypt.DecodeAES failed: bad decrypt"));
}

TEST_F(UtilCryptTest, Md5MatchesKnownDigestsAndMd5sum) {
    EXPECT_EQ(UtilCrypt::MD5Hash(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(UtilCrypt::MD5Hash(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
    std::string bytes;
    // 31 is odd, so i * 31 % 256 runs through all 256 byte values, including zero.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 31 % 256);
    WriteFile(TempDir() / "data.bin", bytes);
    auto [ok, sum] = RunTool("md5sum '" + (TempDir() / "data.bin").string() + "'");
    ASSERT_TRUE(ok);
    // Passed as a byte span, because the text overload would turn bytes outside ASCII into '?'.
    // The output of md5sum starts with the 32 hex digits, followed by the file name.
    EXPECT_EQ(
        UtilCrypt::MD5Hash(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
        sum.substr(0, 32));
}

TEST(UtilCryptMd5, TextOutsideAsciiBecomesOneQuestionMarkPerCodePoint) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a中b", "a?b"},
        {"\xF0\x9F\x98\x80!", "?!"},  // outside the Basic Multilingual Plane: one '?'
        {"caf\xC3\xA9", "caf?"},
        {"x\xE4\xB8y", "x?y"},  // a cut-off sequence
        {"\xFF\xFE", "??"},     // bytes that never start a sequence
    };
    // The replaced text is not visible from outside, so equal digests stand in for it.
    for (auto [text, ascii] : cases)
        EXPECT_EQ(UtilCrypt::MD5Hash(text), UtilCrypt::MD5Hash(ascii)) << text;
}

}  // namespace
}  // namespace dh
