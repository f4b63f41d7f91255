// `deckhand <command> --help` names the command and its positionals.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/testsupport/DeckhandProcess.h"

namespace dh::test {
namespace {

// Runs the real executable once per command and compares the second line of its help; the first,
// the description, is left unchecked.
TEST(HelpTest, UsageLineNamesTheCommandAndItsPositionals) {
    ASSERT_TRUE(std::filesystem::exists(DeckhandProcess::Executable())) << "deckhand not built";
    // Brackets mark what may be omitted: stubs has a default file name and shows [OUT], while pack
    // shows SRC and OUT bare.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"lua", "Usage: deckhand lua [OPTIONS] FILE [ARGS...]"},
        {"new", "Usage: deckhand new [OPTIONS] DIR"},
        {"pack", "Usage: deckhand pack [OPTIONS] SRC OUT"},
        {"run", "Usage: deckhand run [OPTIONS]"},
        {"play", "Usage: deckhand play [OPTIONS]"},
        {"serve", "Usage: deckhand serve [OPTIONS]"},
        {"stubs", "Usage: deckhand stubs [OPTIONS] [OUT]"},
        {"frames", "Usage: deckhand frames [OPTIONS]"},
    };
    for (const auto& [command, usage] : cases) {
        DeckhandProcess help({command, "--help"});
        const auto lines = help.ReadRemainingLines();
        EXPECT_EQ(help.Wait(), 0) << command;
        // An assertion rather than an expectation, because lines[1] is read next; a short output
        // ends the whole test, including the remaining commands.
        ASSERT_GE(lines.size(), 2u) << command;
        EXPECT_EQ(lines[1], usage) << command;
    }
}

}  // namespace
}  // namespace dh::test
