// `deckhand stubs [OUT]`: writes LuaLS annotations of the bound API (default
// "deckhand_api.lua").
#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/Command.h"
#include "lua/LuaEnv.h"
#include "lua/StubRegistry.h"
#include "lua/bind/Bindings.h"

namespace dh::app {
namespace {

// Sets up a script environment just for its side effect on the StubRegistry singleton, then writes
// what the registry holds.
int RunStubs(std::vector<std::string> args) {
    CLI::App cli{"Write LuaLS annotation stubs of the API bound for scripts", "deckhand stubs"};
    std::string out = "deckhand_api.lua";
    // Not marked as required, so the positional may be left out and the default name stands.
    cli.add_option("OUT", out, "file to write");
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    {
        // The environment can be gone before the file is written, since the text comes from the
        // registry.
        lua::LuaEnv env;
        lua::SetUpScriptEnvironment(env);  // registering the bindings records them
    }
    std::ofstream file(out, std::ios::binary);
    file << lua::StubRegistry::Instance().WriteAnnotations();
    // One test covers every failure: a file that did not open leaves the stream failed through the
    // write, and the flush brings out errors of buffered data.
    if (!file.flush()) {
        std::cerr << "deckhand stubs: cannot write " << out << "\n";
        return 1;
    }
    std::cout << "wrote " << out << "\n";
    return 0;
}

const CommandRegistration registration{
    {"stubs", "write LuaLS annotations of the bound API", RunStubs}};

}  // namespace
}  // namespace dh::app
