/*
 * Turns a manifest and its source folder into two output trees, one for the update server and one
 * for the app package. Pack checks the manifest header and the file names, deletes the old trees,
 * then builds the bundles one by one while filling two catalogs: each bundle enters the full one,
 * and built-in bundles enter the second as well. Catalogs are signed and written after the bundle
 * loop, because they carry each bundle's size and hash. Helpers report trouble by throwing
 * Failure, which PackContent turns into a failed PackResult.
 */
#include "engine/content/ContentPacker.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/ContentBundle.h"
#include "engine/content/ContentCatalog.h"
#include "engine/content/Ed25519.h"
#include "engine/content/Sha256.h"

namespace dh::engine {
namespace fs = std::filesystem;
namespace {

// Carries a message from a helper up to PackContent. It does not derive from std::exception, so it
// needs its own catch clause there.
struct Failure {
    std::string message;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // Reading through rdbuf() leaves the state of `in` alone, so this catches a file that did not
    // open; an empty file gives an empty string.
    if (!in) throw Failure{"cannot read " + path.string()};
    return s.str();
}

void WriteAll(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out late errors, such as a full disk, that the destructor
    // would swallow.
    if (!out.flush()) throw Failure{"cannot write " + path.string()};
}

// A path from the manifest, kept inside the source folder.
fs::path Inside(const fs::path& root, const std::string& relative) {
    // Normalizing first shows where the path leads: "a/../b" becomes "b" and passes, "a/../../b"
    // becomes "../b" and is refused. The empty test must come before *p.begin(), since an empty
    // path has no first element.
    fs::path p = fs::path(relative).lexically_normal();
    if (relative.empty() || p.is_absolute() || *p.begin() == "..")
        throw Failure{"path leaves the source folder: \"" + relative + "\""};
    return root / p;
}

std::string Text(const nlohmann::json& j, const char* key,
                 const std::optional<std::string>& fallback = {}) {
    // The fallback covers a missing key only; a key with a value of the wrong type is an error
    // even when a fallback exists.
    if (!j.contains(key)) {
        if (!fallback) throw Failure{std::string("manifest: missing \"") + key + "\""};
        return *fallback;
    }
    if (!j[key].is_string())
        throw Failure{std::string("manifest: \"") + key + "\" is not a string"};
    return j[key].get<std::string>();
}

// (relative path, file) of every file an asset entry names, sorted. A linked file keeps the
// name of its link.
std::vector<std::pair<std::string, fs::path>> Files(const fs::path& src) {
    std::vector<std::pair<std::string, fs::path>> out;
    if (fs::is_regular_file(src)) {
        out.emplace_back(src.filename().generic_string(), src);
    } else if (fs::is_directory(src)) {
        for (const auto& e : fs::recursive_directory_iterator(src))
            if (e.is_regular_file())
                out.emplace_back(e.path().lexically_relative(src).generic_string(), e.path());
    } else {
        throw Failure{"no such file or folder: " + src.string()};
    }
    // Directory iteration has no fixed order, so the sort is what keeps the bundle bytes the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that itself contains `from`
    // cannot loop forever.
    for (size_t i = text.find(from); i != std::string::npos; i = text.find(from, i + to.size()))
        text.replace(i, from.size(), to);
    return text;
}

void WriteCatalog(const fs::path& base, const ContentCatalog& catalog, const std::string& pem) {
    const std::string json = catalog.ToJson();
    // Signs before writing, so a bad key leaves none of the three files behind. Hash and signature
    // both cover the exact bytes stored in the .json file.
    auto signature = Ed25519::Sign(pem, json);
    if (!signature) throw Failure{"cannot sign the catalog: the private key is not an Ed25519 key"};
    // `base` has no extension. concat() appends to the name, where replace_extension() would cut
    // an id such as "main.v2" at its dot.
    WriteAll(fs::path(base).concat(".json"), json);
    WriteAll(fs::path(base).concat(".hash"), Sha256Hex(json));
    WriteAll(fs::path(base).concat(".sig"), *signature);
}

// A file the manifest asks for needs a name to be written under.
void RequireName(const char* manifestKey, const std::string& name) {
    if (name.empty())
        throw Failure{std::string("manifest: \"") + manifestKey +
                      "\" is given but no file name is set for it"};
}

void CheckNames(const PackNames& names) {
    // An empty name means the file is not written, so it passes here; RequireName refuses it when
    // the manifest asks for that file.
    for (const std::string* name : {&names.builtInList, &names.versionFile, &names.firstScene})
        if (!name->empty() && !IsSafeFileName(*name))
            throw Failure{"unsafe pack file name \"" + *name + "\""};
}

PackResult Pack(const PackOptions& o) {
    PackResult result;
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // reports in plain words.
    const nlohmann::json manifest =
        nlohmann::json::parse(ReadAll(o.source / "pack.json"), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object())
        throw Failure{"pack.json is not a JSON object"};
    const std::string platform = Text(manifest, "platform", "Android");
    const std::string catalogId = Text(manifest, "catalogId", "main");
    const std::string remoteBase = Text(manifest, "remoteBase", o.names.remoteBase);
    if (!IsSafeFileName(platform) || !IsSafeFileName(catalogId))
        throw Failure{"manifest: unsafe platform or catalog id"};
    if (!manifest.contains("bundles") || !manifest["bundles"].is_array())
        throw Failure{"manifest: missing \"bundles\""};
    CheckNames(o.names);
    const bool hasFirstScene = manifest.contains("firstScene"),
               hasVersionInfo = manifest.contains("versionInfo");
    if (hasFirstScene) RequireName("firstScene", o.names.firstScene);
    if (hasVersionInfo) RequireName("versionInfo", o.names.versionFile);

    const fs::path server = o.out / "ServerData", package = o.out / "Package";
    // The checks above run before this point, so a manifest they refuse leaves the previous output
    // in place. Clearing both trees keeps bundles dropped from the manifest out of the new output.
    fs::remove_all(server);
    fs::remove_all(package);

    // `full` goes to the server tree and `builtIn` to the package; they share one id, and so one
    // file name.
    ContentCatalog full, builtIn;
    full.id = builtIn.id = catalogId;
    // Made an array explicitly, so a pack without built-in bundles lists [] and not null.
    nlohmann::json builtInNames = nlohmann::json::array();
    for (const auto& entry : manifest["bundles"]) {
        BundleInfo info;
        info.name = Text(entry, "name");
        if (!IsSafeFileName(info.name))
            throw Failure{"manifest: unsafe bundle name \"" + info.name + "\""};
        // `full` holds each bundle handled so far, so a repeated name stops here before its file
        // is overwritten.
        if (full.FindBundle(info.name))
            throw Failure{"manifest: bundle " + info.name + " is listed twice"};
        const bool isBuiltIn = entry.value("builtIn", false);
        ContentBundleWriter writer;
        std::vector<ContentLocation> locations;
        for (const auto& asset : entry.value("assets", nlohmann::json::array())) {
            const std::string type = Text(asset, "type", "TextAsset");
            const std::string address = Text(asset, "address");
            for (const auto& [relative, file] : Files(Inside(o.source, Text(asset, "src")))) {
                std::string bytes = ReadAll(file);
                if (asset.value("encrypt", false)) {
                    // An asset marked "encrypt" with no encrypt function given fails the pack; it
                    // is not stored as plain text.
                    auto sealed = o.encrypt ? o.encrypt(bytes) : std::nullopt;
                    if (!sealed) throw Failure{"cannot encrypt " + file.string()};
                    bytes = std::move(*sealed);
                }
                // For example, "Assets/Lua/{path}.bytes" with the file "ui/a.lua" gives
                // "Assets/Lua/ui/a.lua.bytes". An address without "{path}" gives each file of a
                // folder the same name.
                const std::string name = Replace(address, "{path}", relative);
                writer.Add(name, std::move(bytes));
                locations.push_back({name, name, type, info.name});
                ++result.assets;
            }
        }
        if (entry.contains("key"))
            locations.push_back(
                {Text(entry, "key"), "", std::string(kBundleResourceType), info.name});
        std::string error;
        auto bytes = writer.Finish(error);
        if (!bytes) throw Failure{"bundle " + info.name + ": " + error};
        // Size and hash are taken from the finished bytes, the same ones written below, because a
        // client accepts a bundle only when both match.
        info.size = bytes->size();
        info.sha256 = Sha256Hex(*bytes);
        // Joined without a separator, so a plain remoteBase has to end in "/". A placeholder stays
        // as text for the client to resolve: "{Cdn}" gives "{Cdn}Android/lua.bundle".
        info.url = remoteBase + platform + "/" + info.name;
        for (const auto& d : entry.value("dependencies", nlohmann::json::array()))
            info.dependencies.push_back(d.get<std::string>());
        WriteAll(server / platform / info.name, *bytes);
        if (isBuiltIn) {
            WriteAll(package / platform / info.name, *bytes);
            builtInNames.push_back(info.name);
            builtIn.bundles.push_back(info);
            builtIn.locations.insert(builtIn.locations.end(), locations.begin(), locations.end());
        }
        // `info` is moved from here, so the built-in copy and the file writes have to come before.
        full.bundles.push_back(std::move(info));
        full.locations.insert(full.locations.end(), locations.begin(), locations.end());
        ++result.bundles;
    }
    // Check what we wrote the way a client will.
    std::string error;
    if (!ContentCatalog::Parse(full.ToJson(), error)) throw Failure{"catalog: " + error};
    // The package catalog has to work without the server, so a built-in bundle may depend only on
    // other built-in ones. Checking after the loop lets the manifest list bundles in any order.
    for (const auto& b : builtIn.bundles)
        for (const auto& d : b.dependencies)
            if (!builtIn.FindBundle(d))
                throw Failure{"built-in bundle " + b.name + " depends on remote bundle " + d};

    const std::string catalogFile = "catalog_" + catalogId;
    WriteCatalog(server / platform / catalogFile, full, o.privateKeyPem);
    WriteCatalog(package / platform / catalogFile, builtIn, o.privateKeyPem);
    ContentSettings settings;
    // Both the local and the remote path leave out the extension, like the base given to
    // WriteCatalog. The local one is relative to the package folder.
    settings.catalogs.push_back(
        {catalogId, platform + "/" + catalogFile, remoteBase + platform + "/" + catalogFile});
    WriteAll(package / "content_settings.json", settings.ToJson());
    if (!o.names.builtInList.empty())
        WriteAll(package / platform / o.names.builtInList,
                 nlohmann::json{{o.names.builtInListKey, builtInNames}}.dump(2));
    if (hasFirstScene) {
        const std::string scene = ReadAll(Inside(o.source, Text(manifest, "firstScene")));
        // Parsed only as a check; the text is written out unchanged, so the copy matches the
        // source byte for byte.
        const auto doc = nlohmann::json::parse(scene, nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
            throw Failure{"firstScene is not a JSON object template"};
        WriteAll(package / o.names.firstScene, scene);
    }
    if (hasVersionInfo)
        WriteAll(server / platform / o.names.versionFile,
                 ReadAll(Inside(o.source, Text(manifest, "versionInfo"))));
    result.ok = true;
    return result;
}

}  // namespace

PackResult PackContent(const PackOptions& options) {
    try {
        return Pack(options);
    } catch (const Failure& f) {
        return PackResult{false, f.message};
    } catch (const std::exception& e) {  // file-system and JSON errors
        return PackResult{false, e.what()};
    }
}

}  // namespace dh::engine
