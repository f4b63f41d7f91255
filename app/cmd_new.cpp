// `deckhand new DIR`: a new game's content source. The game's own files (pack.json, the version
// manifest, GameMain.lua and the panel template it opens) come from the shipped template; the
// stock assets every game starts with (launch scene, sound and shop tables, sounds, the
// card-mode schema and bot, the demo's templates) are copied from the shipped demo. It gets
// settings of its own with fresh secrets and a fresh catalog signing key, and prints the command
// that plays it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "app/Installation.h"
#include "core/Settings.h"
#include "devserver/gamecenter/GameCenterStore.h"
#include "engine/content/Ed25519.h"

namespace dh::app {
namespace {
namespace fs = std::filesystem;

// What a new game takes from the demo as it is (symbolic links are copied as their files).
constexpr const char* kStockAssets[] = {"Launch",   "Images",     "Config",
                                        "Perfab",   "Game",       "Sounds/Audio",
                                        "CardMode", "lua/Common", "lua/CardBot.lua"};

bool Copy(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return !ec;
}

// The demo settings with fresh secrets: the script key and the test key are 16 characters;
// the release key's parts keep their lengths (4 + 7 + 5); the SDK stand-in's key is 32.
bool WriteSettings(const fs::path& file, std::string& error) {
    std::ifstream in(Settings::DefaultFile(), std::ios::binary);
    nlohmann::ordered_json settings = nlohmann::ordered_json::parse(in, nullptr, false);
    if (!settings.is_object()) {
        error = "cannot read the default settings " + Settings::DefaultFile().string();
        return false;
    }
    for (const char* key : {"scriptKey", "testKey"})
        settings[key] = devserver::RandomToken().substr(0, 16);
    settings["sdkSharedKey"] = devserver::RandomToken();
    const std::string release = devserver::RandomToken();
    settings["releaseKeyPrefix"] = release.substr(0, 4);
    settings["releaseKeyStored"] = release.substr(4, 7);
    settings["releaseKeySuffix"] = release.substr(11, 5);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << settings.dump(2) << "\n";
    if (!out.flush()) error = "cannot write " + file.string();
    if (!error.empty()) return false;
    std::error_code ec;  // the secrets are the owner's alone
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
    return true;
}

bool Scaffold(const fs::path& dir, std::string& error) {
    const fs::path demo = DemoContent();
    for (const char* asset : kStockAssets)
        if (!Copy(demo / asset, dir / asset, error)) return false;
    const fs::path game = Settings::DataRoot() / "template";
    std::error_code ec;
    fs::copy(game, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot copy the template " + game.string() + ": " + ec.message();
        return false;
    }
    if (!WriteSettings(dir / "settings.json", error)) return false;
    return engine::Ed25519::LoadOrCreate(dir / "signing-key.pem", error).has_value();
}

bool IsEmptyOrMissing(const fs::path& dir) {
    std::error_code ec;
    return !fs::exists(dir, ec) || (fs::is_directory(dir, ec) && fs::is_empty(dir, ec));
}

int RunNew(std::vector<std::string> args) {
    CLI::App cli{"Start a new game: a content source folder that plays as it is", "deckhand new"};
    std::string dir;
    cli.add_option("DIR", dir, "the new game's folder (missing or empty)")->required();
    cli.footer(
        "DIR gets pack.json, VersionInfo.json, lua/GameMain.lua, the stock tables, sounds and "
        "card-mode schema, settings.json with fresh secrets and signing-key.pem (a fresh Ed25519 "
        "catalog signing key). Play it with: deckhand play --settings DIR/settings.json "
        "--content DIR --key DIR/signing-key.pem");
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (!IsEmptyOrMissing(dir)) {
        std::fprintf(stderr, "deckhand new: %s exists and is not empty\n", dir.c_str());
        return 1;
    }
    std::string error;
    if (!Scaffold(dir, error)) {
        std::fprintf(stderr, "deckhand new: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "new game in %s\nplay it with:\n  deckhand play --settings %s/settings.json "
        "--content %s --key %s/signing-key.pem\n",
        dir.c_str(), dir.c_str(), dir.c_str(), dir.c_str());
    return 0;
}

const CommandRegistration registration{
    {"new", "start a new game: deckhand new DIR (a content source that plays as it is)", RunNew}};

}  // namespace
}  // namespace dh::app
