#include <cstdio>
#include <string>
#include <vector>

#include "app/Command.h"

namespace dh::app {
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace dh::app

namespace {
void PrintUsage() {
    std::printf("usage: deckhand <command> [options]\n\ncommands:\n");
    for (const auto& c : dh::app::Commands()) std::printf("  %-8s %s\n", c.name.c_str(), c.summary.c_str());
    std::printf("\n'deckhand <command> --help' describes a command.\n");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        PrintUsage();
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    for (const auto& c : dh::app::Commands()) {
        if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "deckhand: unknown command '%s'\n", name.c_str());
    PrintUsage();
    return 2;
}
