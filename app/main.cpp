/*
 * Looks up the subcommand named by the first argument in a process-wide list and hands it the
 * remaining arguments. Subsystems are wired before the lookup, and the shared settings options are
 * applied and stripped before the command runs, so its own parser starts with the overrides in
 * place. Bad usage or settings give exit code 2; otherwise the command's result is the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/Composition.h"
#include "core/GameUtility.h"
#include "core/Settings.h"

namespace dh::app {
// A function-local static is built on the first call, so objects in other source files can use the
// list during static initialization, whatever order they are constructed in.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace dh::app

namespace {

// Applies and removes the options every command shares: --settings FILE (merged over the
// default settings) and --set KEY=VALUE (repeatable). False after printing the error.
bool ApplySettingsOptions(std::vector<std::string>& args) {
    dh::Settings& settings = dh::Settings::Instance();
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Just the two-word form matches: --set=a=b, or a final --set without a value, is passed
        // on to the command's parser.
        if ((a == "--settings" || a == "--set") && i + 1 < args.size()) {
            std::string error;
            const bool ok = a == "--settings" ? settings.LoadFile(args[++i], error)
                                              : settings.ApplyOverride(args[++i], error);
            if (!ok) {
                std::fprintf(stderr, "deckhand: %s\n", error.c_str());
                return false;
            }
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    // Runs after the loop, so that it sees the settings with every override applied.
    dh::GameUtility::LoadSettings();
    return true;
}

void PrintUsage() {
    std::printf("usage: deckhand <command> [options]\n\ncommands:\n");
    for (const auto& c : dh::app::Commands())
        std::printf("  %-8s %s\n", c.name.c_str(), c.summary.c_str());
    std::printf(
        "\n'deckhand <command> --help' describes a command. Every command also takes\n"
        "--settings FILE and --set KEY=VALUE (repeatable) to override the settings.\n");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        PrintUsage();
        return argc < 2 ? 2 : 0;
    }
    dh::app::WireSubsystems();
    const std::string name = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : dh::app::Commands()) {
        if (c.name != name) continue;
        if (!ApplySettingsOptions(args)) return 2;
        return c.run(std::move(args));
    }
    std::fprintf(stderr, "deckhand: unknown command '%s'\n", name.c_str());
    PrintUsage();
    return 2;
}
