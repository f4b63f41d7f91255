/*
 * Writes raw bytes to a temporary file through the fixture's Read, reads them back through the
 * RecordToFile singleton and compares the resulting UTF-8 lines, so decoding and line splitting
 * are checked together. The last test also looks in the fixture's log for the path and the failure
 * messages.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/RecordToFile.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh {
namespace {

using engine::LogLevel;
using Lines = std::vector<std::string>;

class RecordToFileTest : public test::EngineFixture {
  protected:
    Lines Read(std::string_view bytes) {
        const auto path = TempDir() / "table.csv";
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return RecordToFile::Instance().ReadStringFromFile(path.string());
    }
};

TEST_F(RecordToFileTest, SplitsAtEveryKindOfLineEnd) {
    // A line end closes a line rather than opening a new one, so "a\n" is one line. "\r\n" is one
    // end but "\n\r" is two, which is why the fifth case finishes with an empty line.
    const std::pair<std::string_view, Lines> cases[] = {
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\rb\n\r", {"a", "", "b", ""}},
        {"", {}},
        {"no end", {"no end"}},
    };
    for (const auto& [bytes, lines] : cases) EXPECT_EQ(Read(bytes), lines) << bytes;
}

TEST_F(RecordToFileTest, ByteOrderMarksPickTheEncoding) {
    using namespace std::string_view_literals;
    const Lines expected = {"id,名字", "1,\xF0\x9F\x83\x8F"};  // 🃏 is outside the BMP
    // The sv suffix keeps the zero bytes, at which a plain C string would stop. The little-endian
    // UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be
    // recognised first.
    const std::string_view cases[] = {
        "id,名字\r\n1,\xF0\x9F\x83\x8F"sv,
        "\xEF\xBB\xBFid,名字\r\n1,\xF0\x9F\x83\x8F"sv,
        "\xFF\xFEi\0d\0,\0\x0D\x54\x57\x5B\r\0\n\0001\0,\0\x3C\xD8\xCF\xDC"sv,
        "\xFE\xFF\0i\0d\0,\x54\x0D\x5B\x57\0\r\0\n\0001\0,\xD8\x3C\xDC\xCF"sv,
        "\xFF\xFE\0\0i\0\0\0d\0\0\0,\0\0\0\x0D\x54\0\0\x57\x5B\0\0\n\0\0\0001\0\0\0,\0\0\0\xCF\xF0\x01\0"sv,
        "\0\0\xFE\xFF\0\0\0i\0\0\0d\0\0\0,\0\0\x54\x0D\0\0\x5B\x57\0\0\0\n\0\0\0001\0\0\0,\0\x01\xF0\xCF"sv,
    };
    for (std::string_view bytes : cases) EXPECT_EQ(Read(bytes), expected);
}

TEST_F(RecordToFileTest, MalformedTextBecomesReplacementCharacters) {
    // The literal is split because b is a hex digit and would join the \xFF escape. The cut-off
    // sequence E4 B8 gives one replacement character for each of its two bytes.
    EXPECT_EQ(Read("a\xFF"
                   "b\n\xE4\xB8"),
              (Lines{"a\xEF\xBF\xBD"
                     "b",
                     "\xEF\xBF\xBD\xEF\xBF\xBD"}));
    // An unpaired surrogate and a cut-off last unit in UTF-16.
    EXPECT_EQ(Read(std::string_view("\xFF\xFE\x00\xD8x\0y", 7)),
              (Lines{"\xEF\xBF\xBDx\xEF\xBF\xBD"}));
}

TEST_F(RecordToFileTest, LogsThePathAndReportsFailuresWithNoLines) {
    Read("x");
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "=====ReadStringFromFile path:" + (TempDir() / "table.csv").string()));

    const std::string missing = (TempDir() / "missing.csv").string();
    EXPECT_EQ(RecordToFile::Instance().ReadStringFromFile(missing), Lines{});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Get file err + cannot open \"" + missing +
                                                  "\": No such file or directory"));
    // A directory can be opened but not read here, so it takes the other failure message.
    EXPECT_EQ(RecordToFile::Instance().ReadStringFromFile(TempDir().string()), Lines{});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Get file err + cannot read \"" + TempDir().string() +
                                                  "\": Is a directory"));
}

}  // namespace
}  // namespace dh
