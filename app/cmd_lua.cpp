// `deckhand lua FILE [ARGS...]`: runs a Lua file with every binding in a fresh engine.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>

#include "app/Command.h"
#include "lua/run/LuaScriptRunner.h"

namespace dh::app {
namespace {

// Help whose usage line is given whole.
class UsageFormatter : public CLI::Formatter {
  public:
    explicit UsageFormatter(std::string usage) : usage_(std::move(usage)) {}
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: " + usage_ + "\n";
    }

  private:
    std::string usage_;
};

int RunLua(std::vector<std::string> args) {
    CLI::App cli{"Run a Lua file in a fresh engine and Lua environment with every binding",
                 "deckhand lua"};
    lua::ScriptRunOptions options;
    cli.add_flag("--fast", options.fast, "step frames as fast as possible instead of real time");
    cli.add_option("--frames", options.maxFrames, "stop after this many frames (exit code 2)");
    cli.add_option("--fps", options.targetFrameRate, "target frame rate");
    // Options come first; the file and the script's own arguments follow.
    cli.prefix_command();
    // The file and its arguments are not declared options (they pass through as they are), so
    // the usage line names them itself.
    cli.formatter(std::make_shared<UsageFormatter>("deckhand lua [OPTIONS] FILE [ARGS...]"));
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    std::vector<std::string> rest = cli.remaining();
    if (rest.empty()) {
        std::cerr << "usage: deckhand lua [--fast] [--frames N] [--fps N] FILE [ARGS...]\n";
        return 2;
    }
    options.file = rest.front();
    options.args.assign(rest.begin() + 1, rest.end());
    return lua::RunLuaScript(options, std::cerr);
}

const CommandRegistration registration{
    {"lua", "run a Lua file with every binding loaded (no content needed)", RunLua}};

}  // namespace
}  // namespace dh::app
