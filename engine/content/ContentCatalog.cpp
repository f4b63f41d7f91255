/*
 * Turns catalog and settings JSON into checked structures and back, and answers lookups on a
 * catalog. Parsing stops at the first problem, with the reason in `error`, and hands out no
 * partial result. The small readers check one object at a time, while ContentCatalog::Parse checks
 * what spans objects: unique bundle names and references to known bundles. Lookups scan the
 * vectors and return pointers into them, so those pointers hold while the catalog lives and its
 * vectors are unchanged.
 */
#include "engine/content/ContentCatalog.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

namespace dh::engine {
namespace {

using nlohmann::ordered_json;

// 2^40 bytes (1 TiB), itself still accepted.
constexpr uint64_t kMaxBundleSize = uint64_t{1} << 40;

// Upper-case digits are refused so that a digest has one spelling: ContentLoader compares digests
// as text when it shares loaded bundles.
bool IsHexDigest(std::string_view s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A missing optional member succeeds and leaves `out` and `error` untouched. A member that is
// present must be a string even when optional, so a JSON null fails.
bool ReadString(const ordered_json& object, const char* name, std::string& out, std::string& error,
                bool required = true) {
    auto it = object.find(name);
    if (it == object.end()) {
        if (required) error = std::string("missing \"") + name + "\"";
        return !required;
    }
    if (!it->is_string()) {
        error = std::string("\"") + name + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Fills `b`, which should be fresh because dependencies are appended. The name is checked before
// the later messages quote it as the bundle's label. Whether the dependencies exist is left to
// Parse, which knows the other bundles.
bool ReadBundle(const ordered_json& j, BundleInfo& b, std::string& error) {
    if (!j.is_object()) {
        error = "a bundle is not an object";
        return false;
    }
    if (!ReadString(j, "name", b.name, error) || !ReadString(j, "url", b.url, error) ||
        !ReadString(j, "sha256", b.sha256, error))
        return false;
    if (!IsSafeFileName(b.name)) {
        error = "unsafe bundle name \"" + b.name + "\"";
        return false;
    }
    if (!IsHexDigest(b.sha256)) {
        error = "bundle " + b.name + ": sha256 is not 64 lower-case hex digits";
        return false;
    }
    auto size = j.find("size");
    // The type test comes before get, and it refuses -1 and 1.5 as well as strings. A size of 0
    // passes.
    if (size == j.end() || !size->is_number_unsigned() || size->get<uint64_t>() > kMaxBundleSize) {
        error = "bundle " + b.name + ": missing or invalid size";
        return false;
    }
    b.size = size->get<uint64_t>();
    if (auto deps = j.find("dependencies"); deps != j.end()) {
        if (!deps->is_array()) {
            error = "bundle " + b.name + ": dependencies is not an array";
            return false;
        }
        for (const auto& d : *deps) {
            if (!d.is_string()) {
                error = "bundle " + b.name + ": a dependency is not a string";
                return false;
            }
            b.dependencies.push_back(d.get<std::string>());
        }
    }
    return true;
}

// The path is read as optional because whether it is needed depends on the type: a bundle resource
// may go without, while other types fail on a missing or empty one.
bool ReadLocation(const ordered_json& j, ContentLocation& l, std::string& error) {
    if (!j.is_object()) {
        error = "a location is not an object";
        return false;
    }
    if (!ReadString(j, "key", l.key, error) || !ReadString(j, "type", l.type, error) ||
        !ReadString(j, "bundle", l.bundle, error) || !ReadString(j, "path", l.path, error, false))
        return false;
    if (l.key.empty()) {
        error = "a location has an empty key";
        return false;
    }
    if (!l.IsBundleResource() && l.path.empty()) {
        error = "location " + l.key + ": missing path";
        return false;
    }
    return true;
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters. The cast lets UTF-8 names through.
        auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f;
    });
}

std::optional<ContentCatalog> ContentCatalog::Parse(std::string_view json, std::string& error) {
    // With exceptions switched off, bad JSON comes back as a discarded value instead of being
    // thrown.
    ordered_json doc = ordered_json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ContentCatalog catalog;
    if (!ReadString(doc, "catalogId", catalog.id, error)) return std::nullopt;
    if (!IsSafeFileName(catalog.id)) {
        error = "unsafe catalog id \"" + catalog.id + "\"";
        return std::nullopt;
    }
    auto bundles = doc.find("bundles");
    auto locations = doc.find("locations");
    if (bundles == doc.end() || !bundles->is_array() || locations == doc.end() ||
        !locations->is_array()) {
        error = "missing \"bundles\" or \"locations\" array";
        return std::nullopt;
    }
    std::set<std::string, std::less<>> names;
    for (const auto& j : *bundles) {
        BundleInfo b;
        if (!ReadBundle(j, b, error)) return std::nullopt;
        if (!names.insert(b.name).second) {
            error = "bundle " + b.name + " is listed twice";
            return std::nullopt;
        }
        catalog.bundles.push_back(std::move(b));
    }
    // Runs once the names are complete, so a bundle may depend on one listed after it. Cycles pass
    // this check; WithDependencies copes with them.
    for (const auto& b : catalog.bundles)
        for (const auto& d : b.dependencies)
            if (!names.contains(d)) {
                error = "bundle " + b.name + " depends on unknown bundle \"" + d + "\"";
                return std::nullopt;
            }
    for (const auto& j : *locations) {
        ContentLocation l;
        if (!ReadLocation(j, l, error)) return std::nullopt;
        // Keys may repeat across locations: one key can address several assets or types, and
        // Locate returns them together.
        if (!names.contains(l.bundle)) {
            error = "location " + l.key + " names unknown bundle \"" + l.bundle + "\"";
            return std::nullopt;
        }
        catalog.locations.push_back(std::move(l));
    }
    return catalog;
}

// ordered_json keeps members in insertion order, so the order of the statements here decides the
// text. Reordering them changes the output bytes, and with them any digest taken of the catalog.
std::string ContentCatalog::ToJson() const {
    ordered_json doc;
    doc["catalogId"] = id;
    doc["bundles"] = ordered_json::array();
    for (const auto& b : bundles)
        doc["bundles"].push_back({{"name", b.name},
                                  {"url", b.url},
                                  {"size", b.size},
                                  {"sha256", b.sha256},
                                  {"dependencies", b.dependencies}});
    doc["locations"] = ordered_json::array();
    for (const auto& l : locations) {
        ordered_json j{{"key", l.key}, {"type", l.type}, {"bundle", l.bundle}};
        // An empty path is left out, and Parse reads the missing member back as empty.
        if (!l.path.empty()) j["path"] = l.path;
        doc["locations"].push_back(std::move(j));
    }
    return doc.dump();
}

// A linear search; null when no bundle has the name. Parse refuses duplicates, so a parsed catalog
// has at most one match.
const BundleInfo* ContentCatalog::FindBundle(std::string_view name) const {
    for (const auto& b : bundles)
        if (b.name == name) return &b;
    return nullptr;
}

// Matches keep catalog order, which matters to callers that take the first suitable one. An
// unknown key gives an empty vector.
std::vector<const ContentLocation*> ContentCatalog::Locate(std::string_view key) const {
    std::vector<const ContentLocation*> out;
    for (const auto& l : locations)
        if (l.key == key) out.push_back(&l);
    return out;
}

std::vector<std::string> ContentCatalog::Keys() const {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> seen;
    for (const auto& l : locations)
        if (seen.insert(l.key).second) out.push_back(l.key);
    return out;
}

// Walks the dependencies depth first and adds a bundle after what it depends on. If A needs B and
// C, and B needs C, the result is C, B, A. An unknown starting name gives an empty result. The
// views in `visited` point at the argument and at names inside the catalog, both of which outlive
// the walk.
std::vector<const BundleInfo*> ContentCatalog::WithDependencies(std::string_view bundle) const {
    std::vector<const BundleInfo*> out;
    std::set<std::string_view> visited;
    std::function<void(std::string_view)> visit = [&](std::string_view name) {
        // The name is marked before its dependencies are visited. With A and B depending on each
        // other, a walk from A reaches B, finds A already marked, and yields B, A.
        if (!visited.insert(name).second) return;  // also ends dependency cycles
        const BundleInfo* b = FindBundle(name);
        if (!b) return;
        for (const auto& d : b->dependencies) visit(d);
        out.push_back(b);
    };
    visit(bundle);
    return out;
}

std::optional<ContentSettings> ContentSettings::Parse(std::string_view json, std::string& error) {
    ordered_json doc = ordered_json::parse(json, nullptr, false);
    // Members are looked up only in an object; otherwise end() stands in, and the test below
    // rejects the document by its kind first.
    auto catalogs = doc.is_object() ? doc.find("catalogs") : doc.end();
    if (doc.is_discarded() || !doc.is_object() || catalogs == doc.end() || !catalogs->is_array()) {
        error = "missing \"catalogs\" array";
        return std::nullopt;
    }
    ContentSettings settings;
    for (const auto& j : *catalogs) {
        CatalogSource s;
        if (!j.is_object() || !ReadString(j, "id", s.id, error) ||
            !ReadString(j, "localPath", s.localPath, error) ||
            !ReadString(j, "remotePath", s.remotePath, error, false))
            return std::nullopt;
        // The search for ".." covers the whole text, so "a/../b" is refused, and so is "a..b". An
        // empty localPath passes.
        if (!IsSafeFileName(s.id) || s.localPath.find("..") != std::string::npos ||
            (!s.localPath.empty() && s.localPath.front() == '/')) {
            error = "unsafe catalog entry \"" + s.id + "\"";
            return std::nullopt;
        }
        settings.catalogs.push_back(std::move(s));
    }
    return settings;
}

// Indented by two spaces, unlike the catalog's compact text. An empty remotePath is written out
// and reads back as the same value.
std::string ContentSettings::ToJson() const {
    ordered_json doc;
    doc["catalogs"] = ordered_json::array();
    for (const auto& s : catalogs)
        doc["catalogs"].push_back(
            {{"id", s.id}, {"localPath", s.localPath}, {"remotePath", s.remotePath}});
    return doc.dump(2);
}

}  // namespace dh::engine
