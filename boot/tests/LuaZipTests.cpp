/*
 * Checks LuaZip's text to gzip to base64 path in both directions. Round trips and the system's
 * gzip tool cover good input; damaged, cut and oversized streams cover refusal, each with its
 * error text. Gzipped exposes the raw gzip bytes, so a test can alter or join them and encode them
 * again before Decode sees them. The tool test needs a shell with gzip and base64.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "boot/LuaZip.h"
#include "core/UtilCrypt.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

// Output of a shell command, and whether it exited with status 0.
std::pair<bool, std::string> RunTool(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {false, {}};
    std::string out;
    char buffer[4096];
    // Appending by count keeps zero bytes, and reading to the end lets the command finish writing
    // before pclose waits for it.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return {pclose(pipe) == 0, out};
}

std::string Decoded(std::string_view base64) {
    std::string text, error;
    EXPECT_TRUE(LuaZip::Decode(base64, text, error)) << error;
    return text;
}

// The error of a Decode that must fail; the text must come back empty.
std::string DecodeError(std::string_view base64) {
    // The text starts non-empty, so the check below proves that a failing Decode clears it.
    std::string text = "left over", error;
    EXPECT_FALSE(LuaZip::Decode(base64, text, error));
    EXPECT_EQ(text, "");
    return error;
}

std::string Gzipped(std::string_view text) {
    return *UtilCrypt::Base64Decode(LuaZip::Encode(text));
}

TEST(LuaZip, RoundTripsAnyText) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += "row," + std::to_string(i % 977) + "\n";
    // The explicit length of 6 matters: without it the string would end at its leading zero byte
    // and test only empty text again.
    const std::string texts[] = {
        "", "a", "hello, world", "糖果 🃏 \xF0\x9F\x98\x80", std::string("\0bin\xFF\x80", 6), big,
    };
    for (const std::string& text : texts) {
        const std::string encoded = LuaZip::Encode(text);
        // These four characters are the base64 form of the bytes 1F 8B 08, gzip's magic number and
        // the deflate method, so the start is the same for any text.
        EXPECT_EQ(encoded.substr(0, 4), "H4sI");
        EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Decoded(encoded), text);
    }
    // The rows repeat after 977 numbers, so a working compressor gets well below a quarter.
    EXPECT_LT(LuaZip::Encode(big).size(), big.size() / 4);
}

TEST(LuaZip, InteroperatesWithTheGzipTool) {
    test::TempFolder folder;
    const std::string text = "第一行\nsecond line\n" + std::string(5000, 'z');
    const auto gz = folder.Path() / "ours.gz";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool reads it.
    std::ofstream(gz, std::ios::binary) << Gzipped(text);
    auto [ok, unzipped] = RunTool("gzip -dc '" + gz.string() + "'");
    ASSERT_TRUE(ok);
    EXPECT_EQ(unzipped, text);

    // gzip with a file name and the highest level; base64 wraps its lines at 76 columns.
    const auto plain = folder.Path() / "named.txt";
    std::ofstream(plain, std::ios::binary) << text;
    // The shell reports the exit status of base64, the last command in the pipe; the comparison
    // with the text is what checks gzip's output.
    auto [ok2, theirs] = RunTool("gzip -9 -N -c '" + plain.string() + "' | base64");
    ASSERT_TRUE(ok2);
    ASSERT_NE(theirs.find('\n'), std::string::npos);
    EXPECT_EQ(Decoded(theirs), text);
}

TEST(LuaZip, DecodesConcatenatedMembers) {
    // The members are joined as bytes and encoded once. Joining two base64 texts instead could
    // leave padding in the middle.
    EXPECT_EQ(Decoded(UtilCrypt::Base64Encode(Gzipped("one,") + Gzipped("two"))), "one,two");
}

TEST(LuaZip, RefusesBadInputWithAClearError) {
    std::string gz = Gzipped("some text worth protecting");
    std::string badCrc = gz, badLength = gz;
    // A gzip stream ends with four CRC bytes and four length bytes, low byte first. Offset size -
    // 8 is thus the lowest CRC byte, and size - 1 the highest length byte: flipping its lowest bit
    // turns the length 26 into 16777242.
    badCrc[gz.size() - 8] ^= 1;
    badLength[gz.size() - 1] ^= 1;
    std::string badData = gz;
    badData[12] ^= 0x40;
    // Where a stream is cut decides the error: two bytes are too few for the three-byte start and
    // count as wrong magic, while twelve bytes, or a missing length field, count as truncated.
    const std::pair<std::string, std::string> cases[] = {
        {"H4sI*AAA", "LuaZip.Decode: invalid Base64: character outside the alphabet at offset 4"},
        {"H4sIAAA", "LuaZip.Decode: invalid Base64: length is not a multiple of four"},
        {"", "LuaZip.Decode: no gzip data"},
        {UtilCrypt::Base64Encode("plain text, not gzip"),
         "LuaZip.Decode: not gzip data (wrong magic bytes)"},
        {UtilCrypt::Base64Encode(badCrc), "LuaZip.Decode: bad CRC (the data is corrupt)"},
        {UtilCrypt::Base64Encode(badLength),
         "LuaZip.Decode: bad length in the trailer (the data is corrupt)"},
        {UtilCrypt::Base64Encode(gz.substr(0, gz.size() - 4)),
         "LuaZip.Decode: truncated gzip stream"},
        {UtilCrypt::Base64Encode(gz.substr(0, 12)), "LuaZip.Decode: truncated gzip stream"},
        {UtilCrypt::Base64Encode(gz.substr(0, 2)),
         "LuaZip.Decode: not gzip data (wrong magic bytes)"},
        {UtilCrypt::Base64Encode(gz + "junk"),
         "LuaZip.Decode: trailing data after the gzip stream"},
        {UtilCrypt::Base64Encode(std::string("\x1F\x8B\x07", 3) + gz.substr(3)),
         "LuaZip.Decode: unknown gzip compression method"},
    };
    for (const auto& [input, error] : cases) EXPECT_EQ(DecodeError(input), error) << input;
    // Damage inside the compressed data is caught by the inflater or the CRC, never returned.
    EXPECT_NE(DecodeError(UtilCrypt::Base64Encode(badData)), "");
}

TEST(LuaZip, RefusesOutputBeyondTheLimit) {
    // One member more than the limit in MiB, 1 MiB of zeros each, about 1 KiB apiece once
    // compressed.
    const std::string member = Gzipped(std::string(1u << 20, '\0'));
    std::string members;
    // The limit of 67108864 shifted by 20 is 64, and "<=" makes 65 members, 68157440 bytes
    // decoded. No member is over the limit alone, so Decode must count the total across members.
    for (size_t i = 0; i <= LuaZip::MaxDecodedSize >> 20; ++i) members += member;
    const std::string bomb = UtilCrypt::Base64Encode(members);
    EXPECT_EQ(DecodeError(bomb), "LuaZip.Decode: decoded text larger than 67108864 bytes");
}

}  // namespace
}  // namespace dh
