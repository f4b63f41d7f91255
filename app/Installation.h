#pragma once
// Where the program finds its data and where it writes by default. Nothing here depends on
// where the sources were: the executable's own location and the user's environment decide.
#include <filesystem>

namespace dh::app {

// The demo game's content source: demo/ in the shipped data (Settings::DataRoot()).
std::filesystem::path DemoContent();
// Where the program writes by default: $XDG_DATA_HOME/deckhand, else ~/.local/share/deckhand,
// else the current folder.
std::filesystem::path UserDataFolder();

}  // namespace dh::app
