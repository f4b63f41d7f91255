// `deckhand pack SRC OUT`: builds the update-server tree and the package tree from a content
// source folder (see engine/content/ContentPacker.h for the manifest). Catalogs are signed with
// an Ed25519 key kept beside the executable (created when absent); its public key is printed
// and written to OUT/catalog_public_key.txt for the client's "catalogPublicKey" setting.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/Boot.h"
#include "app/Command.h"
#include "app/Installation.h"
#include "content/ContentPackNames.h"
#include "core/GameUtility.h"
#include "core/Settings.h"
#include "engine/content/ContentPacker.h"
#include "engine/content/Ed25519.h"

namespace dh::app {
namespace fs = std::filesystem;

// The demo signing key: in the user's data folder; never part of the sources or the installation.
fs::path DefaultSigningKey() {
    return UserDataFolder() / "demo-signing" / "catalog_ed25519.pem";
}

// Packs `source` into `out`; the public key of the signing key comes back in `publicKey`.
// Errors are printed; returns false on failure.
bool PackFolder(const fs::path& source, const fs::path& out, const fs::path& keyPath,
                std::string& publicKey) {
    std::string error;
    auto key = engine::Ed25519::LoadOrCreate(keyPath, error);
    if (!key) {
        std::fprintf(stderr, "deckhand pack: %s\n", error.c_str());
        return false;
    }
    GameUtility::LoadSettings();
    if (GameUtility::PassWord.empty()) {
        std::fprintf(
            stderr,
            "deckhand pack: the \"scriptKey\" setting is not set; scripts cannot be encrypted\n");
        return false;
    }
    engine::PackOptions options{
        source, out, key->privatePem,
        [](std::string_view s) { return std::optional<std::string>(GameUtility::EncodeAES(s)); },
        ContentPackNames()};
    const engine::PackResult result = engine::PackContent(options);
    if (!result.ok) {
        std::fprintf(stderr, "deckhand pack: %s\n", result.error.c_str());
        return false;
    }
    std::ofstream(out / "catalog_public_key.txt") << key->publicHex << "\n";
    publicKey = key->publicHex;
    std::printf("packed %d bundles (%d assets) from %s into %s\ncatalog public key %s\n",
                result.bundles, result.assets, source.string().c_str(), out.string().c_str(),
                key->publicHex.c_str());
    return true;
}

namespace {

int RunPack(std::vector<std::string> args) {
    CLI::App cli{"Pack a content source folder into an update-server tree and a package tree",
                 "deckhand pack"};
    std::string source, out, keyPath = DefaultSigningKey().string();
    std::vector<std::string> overrides;
    cli.add_option("SRC", source, "content source folder (with pack.json)")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("OUT", out, "output folder (ServerData/ and Package/ are replaced)")->required();
    cli.add_option("--key", keyPath,
                   "Ed25519 private key (PEM) that signs the catalogs; created when absent");
    cli.add_option("--set", overrides, "override a setting: key=value (e.g. scriptKey=...)");
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    for (const auto& o : overrides) {
        std::string error;
        if (!Settings::Instance().ApplyOverride(o, error)) {
            std::fprintf(stderr, "deckhand pack: %s\n", error.c_str());
            return 2;
        }
    }
    std::string publicKey;
    return PackFolder(source, out, keyPath, publicKey) ? 0 : 1;
}

const CommandRegistration registration{
    {"pack", "pack a content source folder: deckhand pack SRC OUT [--key PEM]", RunPack}};

}  // namespace
}  // namespace dh::app
