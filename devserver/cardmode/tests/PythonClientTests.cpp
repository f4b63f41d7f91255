// A second client, in Python (python3-websockets), speaks the frame layout to the server:
// the layout is the wire's, not this code base's.
#include <gtest/gtest.h>

#include <cstdio>

#include "devserver/cardmode/tests/CardModeFixture.h"

namespace dh::devserver::test {
namespace {

// The system's Python, where the Debian package puts its modules (a PATH python may lack them).
constexpr const char* kPython = "/usr/bin/python3";

class PythonClientTest : public CardModeFixture {};

TEST_F(PythonClientTest, PlaysARoundOverTheFrameLayout) {
    const auto source = dh::test::SourceDir();
    const std::string command =
        std::string(kPython) + " " + (source / "devserver/cardmode/tests/card_client.py").string() +
        " ws://127.0.0.1:" + std::to_string(port) + "/cardmode " + Token("henry") + " " +
        (source / "demo/CardMode/message_ids.csv").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "card client: round played\n");
}

}  // namespace
}  // namespace dh::devserver::test
