/*
 * Derives the default read and write folders from the data root and the environment.
 */
#include "app/Installation.h"

#include <cstdlib>

#include "core/Settings.h"

namespace dh::app {
namespace fs = std::filesystem;

fs::path DemoContent() {
    return Settings::DataRoot() / "demo";
}

fs::path UserDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "deckhand";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "deckhand";
    // The error_code overload yields an empty path instead of throwing.
    std::error_code ec;
    return fs::current_path(ec);
}

}  // namespace dh::app
