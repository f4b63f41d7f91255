// The download files' writer: one thread for many files in a row, bodies cut into pieces as
// curl hands them over, files cut to where the body starts, failures reported on close, and
// files made for a body that never came removed again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/net/DownloadWriter.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
namespace fs = std::filesystem;

namespace {

std::string Pattern(size_t size, int seed) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 13 + i / 777 + seed) & 0xFF);
    return data;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Hands `body` over in pieces of `piece` bytes, as curl's write callback does.
bool WriteInPieces(DownloadWriter::File& file, const std::string& body, size_t piece) {
    for (size_t at = 0; at < body.size(); at += piece)
        if (!file.Write(body.data() + at, std::min(piece, body.size() - at))) return false;
    return true;
}

class DownloadWriterTest : public dh::test::EngineFixture {
  protected:
    std::shared_ptr<DownloadWriter> writer = std::make_shared<DownloadWriter>();
};

TEST_F(DownloadWriterTest, FilesInARowLandWholeAndOneThatFailsBetweenLeavesNothing) {
    struct Case {
        size_t size, piece;
    };
    // Empty, below one block, exactly blocks, and many blocks with an uneven tail.
    const std::vector<Case> cases = {
        {0, 16384}, {1000, 16384}, {2 * 65536, 65536}, {1000003, 16384}, {300000, 1}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string body = Pattern(cases[i].size, static_cast<int>(i));
        const fs::path path = TempDir() / ("file" + std::to_string(i));
        auto file = writer->Open(path.string());
        ASSERT_TRUE(file->Begin(0)) << file->Error();
        ASSERT_TRUE(WriteInPieces(*file, body, cases[i].piece));
        EXPECT_EQ(file->Close(), "");
        EXPECT_TRUE(ReadFile(path) == body) << "case " << i;

        const fs::path unwritable = TempDir() / "no/such/dir/file";
        auto failed = writer->Open(unwritable.string());
        EXPECT_FALSE(failed->Begin(0));
        EXPECT_EQ(failed->Error(), "No such file or directory");
        EXPECT_EQ(failed->Close(), "");
        EXPECT_FALSE(fs::exists(unwritable.parent_path()));
    }
}

TEST_F(DownloadWriterTest, BeginCutsTheFileToWhereTheBodyStarts) {
    const fs::path path = TempDir() / "partial";
    struct Case {
        uint64_t offset;
        std::string expected;
    };
    const std::vector<Case> cases = {{0, "new"},
                                     {5, "12345new"},
                                     {9, "123456789new"},
                                     {12, std::string("123456789\0\0\0new", 15)}};
    for (const auto& c : cases) {
        WriteFile(path, "123456789");
        auto file = writer->Open(path.string());
        ASSERT_TRUE(file->Begin(c.offset)) << file->Error();
        ASSERT_TRUE(file->Write("new", 3));
        EXPECT_EQ(file->Close(), "");
        EXPECT_EQ(ReadFile(path), c.expected) << "offset " << c.offset;
    }
}

TEST_F(DownloadWriterTest, AFileNeverBegunIsLeftAsItWasOrRemovedWhenMadeForIt) {
    const fs::path existing = TempDir() / "existing", made = TempDir() / "made";
    WriteFile(existing, "12345");
    writer->Open(existing.string());  // dropped at once: closed without a body
    auto opened = writer->Open(made.string());
    EXPECT_TRUE(fs::exists(made));  // made as the request is sent, before any answer
    EXPECT_EQ(opened->Close(), "");
    EXPECT_EQ(ReadFile(existing), "12345");
    EXPECT_FALSE(fs::exists(made));
}

TEST_F(DownloadWriterTest, AFailedWriteIsReportedAndStopsTheBody) {
    auto file = writer->Open("/dev/full");
    ASSERT_TRUE(file->Begin(0)) << file->Error();
    const std::string body = Pattern(1 << 20, 7);
    WriteInPieces(*file, body, 16384);  // may see the failure already, or only queue the pieces
    EXPECT_EQ(file->Close(), "No space left on device");
    EXPECT_FALSE(file->Write("x", 1));

    // The writer goes on with the next file.
    const fs::path path = TempDir() / "after";
    auto next = writer->Open(path.string());
    ASSERT_TRUE(next->Begin(0));
    ASSERT_TRUE(WriteInPieces(*next, body, 16384));
    EXPECT_EQ(next->Close(), "");
    EXPECT_TRUE(ReadFile(path) == body);
}

}  // namespace
