#pragma once
// The deckhand command line: each sub-command lives in its own file and registers itself.
#include <functional>
#include <string>
#include <vector>

namespace dh::app {

struct Command {
    std::string name;
    std::string summary;
    // Receives the arguments after the command name; returns the process exit code.
    std::function<int(std::vector<std::string>)> run;
};

std::vector<Command>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command) { Commands().push_back(std::move(command)); }
};

}  // namespace dh::app
