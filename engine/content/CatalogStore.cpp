/*
 * Keeps verified catalogs in memory beside a second record, by id, of where each came from and the
 * hash of its text. Load fills both from disk, IsOutdated compares the recorded hash with the
 * server's, and Update replaces the text's hash and the catalog together. Both ways in pass
 * through Verify, so the public key must be set before Load. The lookups and bundle lists read
 * only what is held and are empty until Load has run.
 */
#include "engine/content/CatalogStore.h"

#include <algorithm>
#include <cctype>

#include "engine/content/ContentFiles.h"
#include "engine/content/Ed25519.h"
#include "engine/content/Sha256.h"
#include "engine/core/Log.h"

namespace dh::engine {
namespace fs = std::filesystem;
namespace {

// Cuts whitespace from both ends, so "  ab\n" becomes "ab"; a text of spaces alone becomes empty.
// The lambda takes unsigned char because std::isspace is undefined for negative values, which a
// plain char can hold.
std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Appends instead of replacing an extension, so a base name with a dot keeps it: "core.v2" gives
// "core.v2.json", not "core.json". The copy is needed because concat changes the path it is called
// on.
fs::path WithExtension(const fs::path& base, const char* extension) {
    return fs::path(base).concat(extension);
}

}  // namespace

CatalogStore::CatalogStore(std::function<fs::path()> cacheFolder, const ContentUrlResolver& urls)
    : cacheFolder_(std::move(cacheFolder)), urls_(urls) {}

fs::path CatalogStore::CachedBase(std::string_view id) const {
    return cacheFolder_() / "catalogs" / id;
}

// The signature covers the exact text, so it is checked before parsing and unverified text never
// reaches the parser. The id check comes last and stops a correctly signed catalog from standing
// in for a different one.
Result<ContentCatalog> CatalogStore::Verify(std::string_view id, const std::string& json,
                                            const std::string& signature) const {
    if (publicKey_.empty()) return Failure{"no catalog public key is set"};
    if (!Ed25519::Verify(publicKey_, json, Trim(signature)))
        return Failure{"signature check failed"};
    std::string error;
    auto catalog = ContentCatalog::Parse(json, error);
    if (!catalog) return Failure{error};
    if (catalog->id != id) return Failure{"its id is " + catalog->id};
    return std::move(*catalog);
}

std::optional<std::pair<ContentCatalog, std::string>> CatalogStore::ReadCatalog(
    const CatalogSource& source, const fs::path& base) const {
    auto json = ReadFile(WithExtension(base, ".json"));
    // A missing ".json" returns without a log line, as when no update has been cached yet; a
    // ".json" without its ".sig" is logged as refused.
    if (!json) return std::nullopt;
    auto signature = ReadFile(WithExtension(base, ".sig"));
    Result<ContentCatalog> catalog =
        signature ? Verify(source.id, *json, *signature) : Failure{"no signature"};
    // The text travels with the catalog because Load hashes it.
    if (catalog) return std::make_pair(std::move(catalog).Value(), std::move(*json));
    Log::Error("Content: catalog " + source.id + " refused (" + base.string() +
               ".json): " + catalog.Error());
    return std::nullopt;
}

void CatalogStore::Cache(const ContentCatalog& catalog, const std::string& json,
                         const std::string& signature) const {
    const fs::path base = CachedBase(catalog.id);
    // If the signature cannot be written, the || skips the catalog write. A failure only costs the
    // cached copy: Update still holds the new catalog for this run.
    if (!WriteFileAtomic(WithExtension(base, ".sig"), signature) ||
        !WriteFileAtomic(WithExtension(base, ".json"), json))
        Log::Warning("Content: cannot cache catalog " + catalog.id + " in " +
                     base.parent_path().string());
}

// Replaces a catalog of the same id where it stands, so the order that BundlesFor walks does not
// change with an update.
void CatalogStore::Hold(ContentCatalog catalog) {
    auto existing = std::find_if(catalogs_.begin(), catalogs_.end(),
                                 [&](const ContentCatalog& c) { return c.id == catalog.id; });
    if (existing == catalogs_.end())
        catalogs_.push_back(std::move(catalog));
    else
        *existing = std::move(catalog);
}

Result<void> CatalogStore::Load(const fs::path& builtInRoot) {
    // Cleared before the settings are read, so a failed read or parse leaves the store empty
    // rather than holding old catalogs.
    catalogs_.clear();
    held_.clear();
    const fs::path settingsFile = builtInRoot / kSettingsFile;
    auto settingsText = ReadFile(settingsFile);
    std::string error;
    std::optional<ContentSettings> settings;
    if (!settingsText)
        error = "cannot read " + settingsFile.string();
    else
        settings = ContentSettings::Parse(*settingsText, error);
    if (!settings) return Failure{"content settings: " + error};
    std::string failures;
    for (const auto& source : settings->catalogs) {
        const fs::path cached = CachedBase(source.id);
        auto read = ReadCatalog(source, cached);
        if (!read) {
            // A cached copy that is refused (or half there) is cleared, never tried again.
            std::error_code ec;
            fs::remove(WithExtension(cached, ".json"), ec);
            fs::remove(WithExtension(cached, ".sig"), ec);
            read = ReadCatalog(source, builtInRoot / source.localPath);
        }
        // One unusable catalog does not stop the rest: its id joins the list, as in "a, b", and
        // the loop goes on. The Failure at the end can therefore come with usable catalogs held.
        if (!read) {
            failures += (failures.empty() ? "" : ", ") + source.id;
            continue;
        }
        held_[source.id] = Held{source, Sha256Hex(read->second)};
        catalogs_.push_back(std::move(read->first));
    }
    if (!failures.empty()) return Failure{"no usable catalog: " + failures};
    return {};
}

std::vector<std::string> CatalogStore::UpdatableIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, held] : held_)
        if (!held.source.remotePath.empty()) ids.push_back(id);
    return ids;
}

RoutineOf<Result<bool>> CatalogStore::IsOutdated(std::string id) {
    auto it = held_.find(id);
    if (it == held_.end() || it->second.source.remotePath.empty())
        co_return Failure{"catalog " + id + " has no remote location"};
    // Copied before the wait: a Load that runs meanwhile clears held_ and would leave the iterator
    // dangling.
    const std::string heldHash = it->second.hash;
    Result<std::string> serverHash = co_await FetchText(
        urls_.RequestUrl(it->second.source.remotePath + ".hash"), urls_.StallTimeout());
    if (!serverHash) co_return Failure{serverHash.Error()};
    // Trimmed so that a newline at the end of the hash file does not count as a change.
    co_return Trim(serverHash.Value()) != heldHash;
}

RoutineOf<Result<ResourceLocator>> CatalogStore::Update(std::string id) {
    auto it = held_.find(id);
    if (it == held_.end() || it->second.source.remotePath.empty())
        co_return Failure{"not an updatable catalog"};
    const std::string base = urls_.ResolvePlaceholders(it->second.source.remotePath);
    Result<std::string> json =
        co_await FetchText(urls_.ApplyOverride(base + ".json"), urls_.StallTimeout());
    // Each result starts as the failure of the step before and is overwritten only if that step
    // succeeded. When the ".json" fetch fails, the ".sig" fetch and Verify are skipped and the
    // first error is the one reported.
    Result<std::string> signature = Failure{json.Error()};
    if (json)
        signature = co_await FetchText(urls_.ApplyOverride(base + ".sig"), urls_.StallTimeout());
    Result<ContentCatalog> catalog = Failure{signature.Error()};
    if (signature) catalog = Verify(id, json.Value(), signature.Value());
    if (!catalog) {
        Log::Error("Content: catalog " + id + " from " + base +
                   ".json refused: " + catalog.Error());
        co_return Failure{catalog.Error()};
    }
    Cache(catalog.Value(), json.Value(), signature.Value());
    // Hashes the fetched text just as Load hashes the text it read, so the next IsOutdated
    // compares against the new copy.
    held_[id].hash = Sha256Hex(json.Value());
    // The keys are taken before Hold, which moves the catalog away.
    ResourceLocator locator{id, catalog.Value().Keys()};
    Hold(std::move(catalog).Value());
    co_return locator;
}

// The pointer leads into catalogs_, so it must not be kept across a Load or an Update.
const ContentCatalog* CatalogStore::Find(std::string_view id) const {
    for (const auto& c : catalogs_)
        if (c.id == id) return &c;
    return nullptr;
}

std::string CatalogStore::Hash(std::string_view id) const {
    auto it = held_.find(id);
    return it == held_.end() ? std::string() : it->second.hash;
}

std::vector<BundleInfo> CatalogStore::BundlesFor(const std::vector<std::string>& keys) const {
    std::vector<BundleInfo> out;
    // Bundles count as the same by digest, across keys and catalogs: two keys in different bundles
    // that share one dependency give three entries, not four. The first one met sets the place in
    // the list.
    std::set<std::string> seen;
    for (const auto& key : keys)
        for (const auto& catalog : catalogs_)
            for (const ContentLocation* l : catalog.Locate(key))
                for (const BundleInfo* b : catalog.WithDependencies(l->bundle))
                    if (seen.insert(b->sha256).second) out.push_back(*b);
    return out;
}

std::set<std::string> CatalogStore::BundleDigests() const {
    std::set<std::string> digests;
    for (const auto& catalog : catalogs_)
        for (const auto& b : catalog.bundles) digests.insert(b.sha256);
    return digests;
}

}  // namespace dh::engine
