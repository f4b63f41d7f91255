#include "engine/content/ContentSystem.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/content/Ed25519.h"
#include "engine/content/Sha256.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Device.h"

namespace dh::engine {
namespace fs = std::filesystem;
namespace {

// Attempts per bundle: a cut-off transfer resumes, a bad file starts over.
constexpr int kDownloadAttempts = 3;

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Writes beside the target, then renames over it: readers see the old or the new file.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

uint64_t FileSize(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string LocalPath(std::string_view url) {
    if (url.starts_with("file://")) url.remove_prefix(7);
    return std::string(url);
}

// An HTTP GET of text, or a local file read, completing `op`.
Routine FetchInto(std::string url, std::shared_ptr<std::string> body, std::shared_ptr<std::string> error) {
    if (url.starts_with("http://") || url.starts_with("https://")) {
        auto request = HttpRequest::Get(url)->Send();
        co_await request;
        if (request->Result() == HttpResult::Success)
            *body = request->Body();
        else
            *error = url + ": " + request->Error();
        co_return;
    }
    if (auto text = ReadFile(LocalPath(url)))
        *body = std::move(*text);
    else
        *error = url + ": cannot read the file";
}

std::map<std::string, std::string> AssetTypes(const ContentCatalog& catalog, std::string_view bundle) {
    std::map<std::string, std::string> types;
    for (const auto& l : catalog.locations)
        if (l.bundle == bundle && !l.IsBundleResource()) types.emplace(l.path, l.type);
    return types;
}

bool TypeMatches(const ContentLocation& l, std::string_view type) {
    if (type == kBundleResourceType) return l.IsBundleResource();
    if (l.IsBundleResource()) return false;
    return type == "Object" || type == "TextAsset" || l.type == type ||
           (type == "Sprite" && l.type == "Texture2D");
}

}  // namespace

const char* OperationStatusName(OperationStatus status) {
    switch (status) {
        case OperationStatus::Succeeded: return "Succeeded";
        case OperationStatus::Failed: return "Failed";
        default: return "None";
    }
}

ContentSystem& ContentSystem::Instance() {
    return Services::Current().Get<ContentSystem>(
        [] { return std::unique_ptr<ContentSystem>(new ContentSystem()); });
}

ContentSystem::ContentSystem() : builtInRoot_((fs::path(Device::DataPath()) / "Package").string()) {
    SetPlaceholder("Device.PersistentDataPath", [] { return Device::PersistentDataPath(); });
}

void ContentSystem::SetPlaceholder(std::string name, std::function<std::string()> provider) {
    placeholders_[std::move(name)] = std::move(provider);
}

std::string ContentSystem::ResolvePlaceholders(std::string_view text) const {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('{', i);
        size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        auto it = placeholders_.find(text.substr(open + 1, close - open - 1));
        if (it != placeholders_.end())
            out += it->second();
        else
            out.append(text.substr(open, close - open + 1));
        i = close + 1;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

fs::path ContentSystem::CacheFolder() const { return fs::path(ResolvePlaceholders(cacheFolder_)); }

std::string ContentSystem::ApplyOverride(std::string url) const {
    ContentRequest request{std::move(url)};
    if (override_) override_(request);
    return request.url;
}

bool ContentSystem::IsRemote(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

void ContentSystem::Start(Routine routine) { Engine::Current().Routines().Start(std::move(routine), nullptr); }

void ContentSystem::Release(const ContentHandle& handle) {
    if (!handle || !handle->IsValid()) return;
    handle->Release();
    if (handle == storedCheck_) storedCheck_.reset();
}

// --- catalogs

std::optional<ContentCatalog> ContentSystem::VerifyCatalog(const std::string& json, const std::string& signature,
                                                           std::string& error) const {
    if (publicKey_.empty()) {
        error = "no catalog public key is set";
        return std::nullopt;
    }
    if (!Ed25519::Verify(publicKey_, json, Trim(signature))) {
        error = "signature check failed";
        return std::nullopt;
    }
    return ContentCatalog::Parse(json, error);
}

std::string ContentSystem::CatalogHash(std::string_view id) const {
    auto it = held_.find(id);
    return it == held_.end() ? std::string() : it->second.hash;
}

const ContentCatalog* ContentSystem::FindCatalog(std::string_view id) const {
    for (const auto& c : catalogs_)
        if (c.id == id) return &c;
    return nullptr;
}

void ContentSystem::StoreCatalog(const ContentCatalog& catalog, const std::string& json, const std::string& signature) {
    fs::path dir = CacheFolder() / "catalogs";
    // The signature goes first: a catalog whose signature is missing or stale is refused.
    if (!WriteFileAtomic(dir / (catalog.id + ".sig"), signature) || !WriteFileAtomic(dir / (catalog.id + ".json"), json))
        Log::Warning("Content: cannot cache catalog " + catalog.id + " in " + dir.string());
}

void ContentSystem::LoadCatalogs(ContentOperation& op) {
    catalogs_.clear();
    held_.clear();
    const fs::path root(builtInRoot_);
    auto settingsText = ReadFile(root / kSettingsFile);
    std::string error;
    std::optional<ContentSettings> settings;
    if (!settingsText)
        error = "cannot read " + (root / kSettingsFile).string();
    else
        settings = ContentSettings::Parse(*settingsText, error);
    if (!settings) {
        op.Fail("content settings: " + error);
        return;
    }
    std::string failures;
    for (const auto& source : settings->catalogs) {
        const fs::path cached = CacheFolder() / "catalogs" / source.id;
        std::optional<ContentCatalog> catalog;
        std::string json;
        for (bool fromCache : {true, false}) {
            fs::path base = fromCache ? cached : root / source.localPath;
            auto text = ReadFile(fs::path(base).concat(".json"));
            auto signature = ReadFile(fs::path(base).concat(".sig"));
            if (!text) continue;
            std::string why;
            catalog = signature ? VerifyCatalog(*text, *signature, why) : std::nullopt;
            if (catalog && catalog->id != source.id) {
                why = "its id is " + catalog->id;
                catalog.reset();
            }
            if (catalog) {
                json = std::move(*text);
                break;
            }
            if (!signature) why = "no signature";
            Log::Error("Content: catalog " + source.id + " refused (" + base.string() + ".json): " + why);
            if (fromCache) {
                std::error_code ec;
                fs::remove(fs::path(cached).concat(".json"), ec);
                fs::remove(fs::path(cached).concat(".sig"), ec);
            }
        }
        if (!catalog) {
            failures += (failures.empty() ? "" : ", ") + source.id;
            continue;
        }
        held_[source.id] = Held{source, Sha256Hex(json)};
        catalogs_.push_back(std::move(*catalog));
    }
    if (failures.empty())
        op.Succeed();
    else
        op.Fail("no usable catalog: " + failures);
}

ContentHandle ContentSystem::InitializeAsync() {
    auto op = std::make_shared<ContentOperation>();
    LoadCatalogs(*op);
    return op;
}

std::shared_ptr<ContentSystem::CatalogCheckOperation> ContentSystem::CheckForCatalogUpdates() {
    if (storedCheck_ && storedCheck_->IsValid()) return storedCheck_;
    storedCheck_ = std::make_shared<CatalogCheckOperation>();
    Start(RunCheck(this, storedCheck_));
    return storedCheck_;
}

void ContentSystem::ReleaseCatalogCheck() {
    if (storedCheck_) storedCheck_->Release();
    storedCheck_.reset();
}

Routine ContentSystem::RunCheck(ContentSystem* self, std::shared_ptr<CatalogCheckOperation> op) {
    std::string failures;
    for (const auto& [id, held] : std::map(self->held_)) {
        if (held.source.remotePath.empty()) continue;
        auto body = std::make_shared<std::string>();
        auto error = std::make_shared<std::string>();
        co_await FetchInto(self->ApplyOverride(self->ResolvePlaceholders(held.source.remotePath + ".hash")), body, error);
        if (!error->empty()) {
            failures += (failures.empty() ? "" : "; ") + *error;
            continue;
        }
        if (Trim(*body) != held.hash) op->MutableResult().push_back(id);
    }
    if (failures.empty())
        op->Succeed();
    else
        op->Fail("catalog check failed: " + failures);
}

std::shared_ptr<ContentSystem::CatalogUpdateOperation> ContentSystem::UpdateCatalogs(std::vector<std::string> ids) {
    auto op = std::make_shared<CatalogUpdateOperation>();
    Start(RunUpdate(this, std::move(ids), op));
    return op;
}

Routine ContentSystem::RunUpdate(ContentSystem* self, std::vector<std::string> ids,
                                 std::shared_ptr<CatalogUpdateOperation> op) {
    std::string failures;
    for (const auto& id : ids) {
        auto it = self->held_.find(id);
        if (it == self->held_.end() || it->second.source.remotePath.empty()) {
            failures += (failures.empty() ? "" : "; ") + id + ": not an updatable catalog";
            continue;
        }
        const std::string base = self->ResolvePlaceholders(it->second.source.remotePath);
        auto json = std::make_shared<std::string>(), sig = std::make_shared<std::string>();
        auto error = std::make_shared<std::string>();
        co_await FetchInto(self->ApplyOverride(base + ".json"), json, error);
        if (error->empty()) co_await FetchInto(self->ApplyOverride(base + ".sig"), sig, error);
        std::optional<ContentCatalog> catalog;
        if (error->empty()) {
            catalog = self->VerifyCatalog(*json, *sig, *error);
            if (catalog && catalog->id != id) {
                *error = "its id is " + catalog->id;
                catalog.reset();
            }
        }
        if (!catalog) {
            Log::Error("Content: catalog " + id + " from " + base + ".json refused: " + *error);
            failures += (failures.empty() ? "" : "; ") + id + ": " + *error;
            continue;
        }
        self->StoreCatalog(*catalog, *json, *sig);
        self->held_[id].hash = Sha256Hex(*json);
        op->MutableResult().push_back(ResourceLocator{id, catalog->Keys()});
        auto existing = std::find_if(self->catalogs_.begin(), self->catalogs_.end(),
                                     [&](const ContentCatalog& c) { return c.id == id; });
        if (existing == self->catalogs_.end())
            self->catalogs_.push_back(std::move(*catalog));
        else
            *existing = std::move(*catalog);
    }
    self->PruneStaging();
    if (failures.empty())
        op->Succeed();
    else
        op->Fail("catalog update failed: " + failures);
}

// --- bundles

fs::path ContentSystem::CachedPath(const BundleInfo& bundle) const { return CacheFolder() / "bundles" / bundle.sha256; }

fs::path ContentSystem::StagingPath(const BundleInfo& bundle) const {
    return CacheFolder() / "staging" / (bundle.sha256 + ".part");
}

void ContentSystem::PruneStaging() const {
    std::set<std::string> keep;
    for (const auto& catalog : catalogs_)
        for (const auto& b : catalog.bundles) keep.insert(b.sha256 + ".part");
    for (const auto& [sha, running] : downloading_) keep.insert(sha + ".part");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(CacheFolder() / "staging", ec))
        if (!keep.contains(e.path().filename().string())) fs::remove(e.path(), ec);
}

bool ContentSystem::IsCached(const BundleInfo& bundle) const {
    std::error_code ec;
    return fs::is_regular_file(CachedPath(bundle), ec) && FileSize(CachedPath(bundle)) == bundle.size;
}

ContentSystem::Need ContentSystem::NeedOf(const BundleInfo& bundle) const {
    std::string url = ApplyOverride(ResolvePlaceholders(bundle.url));
    bool remote = IsRemote(url);
    return Need{bundle, std::move(url), remote};
}

std::vector<ContentSystem::Need> ContentSystem::Needs(const std::vector<std::string>& keys) const {
    std::vector<Need> out;
    std::set<std::string> seen;
    for (const auto& key : keys)
        for (const auto& catalog : catalogs_)
            for (const ContentLocation* l : catalog.Locate(key))
                for (const BundleInfo* b : catalog.WithDependencies(l->bundle))
                    if (seen.insert(b->sha256).second) out.push_back(NeedOf(*b));
    return out;
}

std::shared_ptr<ContentSystem::SizeOperation> ContentSystem::GetDownloadSizeAsync(std::vector<std::string> keys) {
    auto op = std::make_shared<SizeOperation>();
    int64_t size = 0;
    for (const auto& need : Needs(keys))
        if (need.remote && !IsCached(need.bundle)) size += static_cast<int64_t>(need.bundle.size);
    op->MutableResult() = size;
    op->Succeed();
    return op;
}

ContentHandle ContentSystem::DownloadDependenciesAsync(std::vector<std::string> keys) {
    auto op = std::make_shared<ContentOperation>();
    std::vector<Need> needs;
    for (auto& need : Needs(keys))
        if (need.remote && !IsCached(need.bundle)) needs.push_back(std::move(need));
    Start(RunDownloads(this, std::move(needs), op));
    return op;
}

Routine ContentSystem::RunDownloads(ContentSystem* self, std::vector<Need> needs, ContentHandle op) {
    uint64_t total = 0;
    for (const auto& n : needs) total += n.bundle.size;
    auto done = std::make_shared<uint64_t>(0);      // bytes of finished bundles
    auto received = std::make_shared<uint64_t>(0);  // bytes of the bundle in flight
    op->SetProgressSource([=] {
        if (total == 0) return 0.0f;
        return static_cast<float>(std::min<double>(1.0, double(*done + *received) / double(total)));
    });
    std::string failures;
    for (auto& need : needs) {
        auto error = std::make_shared<std::string>();
        *received = 0;
        co_await Download(self, need, received, error);
        if (!error->empty()) failures += (failures.empty() ? "" : "; ") + *error;
        *received = 0;
        *done += need.bundle.size;
    }
    if (failures.empty())
        op->Succeed();
    else
        op->Fail(failures);
}

Routine ContentSystem::Download(ContentSystem* self, Need need, std::shared_ptr<uint64_t> received,
                                std::shared_ptr<std::string> error) {
    const std::string sha = need.bundle.sha256;
    if (auto it = self->downloading_.find(sha); it != self->downloading_.end()) {
        const std::shared_ptr<InFlight> running = it->second;
        while (!running->done) {
            *received = *running->received;
            co_await Wait::NextFrame();
        }
        *error = *running->error;
        co_return;
    }
    auto running = std::make_shared<InFlight>(InFlight{received, error});
    self->downloading_[sha] = running;
    co_await Fetch(self, std::move(need), received, error);
    running->done = true;
    self->downloading_.erase(sha);
}

Routine ContentSystem::Fetch(ContentSystem* self, Need need, std::shared_ptr<uint64_t> received,
                             std::shared_ptr<std::string> error) {
    const BundleInfo& b = need.bundle;
    const fs::path staging = self->StagingPath(b), cached = self->CachedPath(b);
    std::error_code ec;
    fs::create_directories(staging.parent_path(), ec);
    fs::create_directories(cached.parent_path(), ec);
    std::string lastError;
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        uint64_t have = FileSize(staging);
        if (have > b.size) {  // cannot be this bundle: start over
            fs::remove(staging, ec);
            have = 0;
        }
        if (have < b.size) {
            auto request = HttpRequest::Get(need.url);
            request->SetDownloadFile(staging.string());
            if (have > 0) request->SetResumeFrom(have);
            request->Send();
            while (!request->IsDone()) {
                *received = (request->ResponseCode() == 206 ? have : 0) + request->DownloadedBytes();
                co_await Wait::NextFrame();
            }
            if (request->Result() != HttpResult::Success) {
                lastError = "bundle " + b.name + ": download failed: " + request->Error();
                // 416: the partial file does not fit what the server has; anything else may resume.
                if (request->ResponseCode() == 416 || request->Result() == HttpResult::ProtocolError)
                    fs::remove(staging, ec);
                if (request->Result() == HttpResult::ProtocolError && request->ResponseCode() != 416) break;
                continue;
            }
        }
        uint64_t size = FileSize(staging);
        auto digest = Sha256File(staging);
        if (size == b.size && digest && *digest == b.sha256) {
            fs::rename(staging, cached, ec);
            if (!ec) co_return;
            lastError = "bundle " + b.name + ": cannot move into the cache: " + ec.message();
            break;
        }
        lastError = "bundle " + b.name + ": refused, " +
                    (size != b.size ? "size " + std::to_string(size) + " instead of " + std::to_string(b.size)
                                    : "SHA-256 mismatch");
        Log::Error("Content: " + lastError + " (" + need.url + "); fetching it again");
        fs::remove(staging, ec);
    }
    *error = lastError;
    Log::Error("Content: " + lastError);
}

Routine ContentSystem::Acquire(ContentSystem* self, Need need, std::map<std::string, std::string> types,
                               std::shared_ptr<AssetBundlePtr> out, std::shared_ptr<std::string> error) {
    const BundleInfo& b = need.bundle;
    if (auto it = self->loaded_.find(b.sha256); it != self->loaded_.end())
        if (auto live = it->second.lock()) {
            *out = live;
            co_return;
        }
    for (int round = 0; round < 2; ++round) {
        const fs::path path = need.remote ? self->CachedPath(b) : fs::path(LocalPath(need.url));
        if (need.remote && !self->IsCached(b)) {
            co_await Download(self, need, std::make_shared<uint64_t>(), error);
            if (!error->empty()) co_return;
        }
        auto bytes = ReadFile(path);
        if (bytes && bytes->size() == b.size && Sha256Hex(*bytes) == b.sha256) {
            auto bundle = ContentBundle::Open(b.name, std::move(*bytes), *error);
            if (!bundle) co_return;
            *out = std::make_shared<AssetBundle>(std::move(bundle), b.sha256, std::move(types));
            self->loaded_[b.sha256] = *out;
            co_return;
        }
        *error = "bundle " + b.name + ": " + (bytes ? "size or SHA-256 mismatch" : "cannot read") + " (" +
                 path.string() + ")";
        if (!need.remote) break;  // a package file cannot be fetched again
        // A corrupt cache entry is never opened: remove it and download the bundle again.
        Log::Error("Content: " + *error + "; fetching it again");
        std::error_code ec;
        fs::remove(path, ec);
        error->clear();
    }
    if (error->empty()) *error = "bundle " + b.name + ": refused twice";
    Log::Error("Content: " + *error);
}

Routine ContentSystem::AcquireWithDependencies(ContentSystem* self, std::string catalogId, std::string bundle,
                                               std::shared_ptr<std::vector<AssetBundlePtr>> out,
                                               std::shared_ptr<std::string> error) {
    const ContentCatalog* catalog = self->FindCatalog(catalogId);
    if (!catalog) {
        *error = "catalog " + catalogId + " is gone";
        co_return;
    }
    std::vector<std::pair<Need, std::map<std::string, std::string>>> parts;
    for (const BundleInfo* b : catalog->WithDependencies(bundle))
        parts.emplace_back(self->NeedOf(*b), AssetTypes(*catalog, b->name));
    for (auto& [need, types] : parts) {
        auto loaded = std::make_shared<AssetBundlePtr>();
        co_await Acquire(self, need, types, loaded, error);
        if (!error->empty()) co_return;
        out->push_back(*loaded);
    }
}

// --- loads

const ContentLocation* ContentSystem::FindLocation(std::string_view key, std::string_view type,
                                                   const ContentCatalog** owner) const {
    for (const auto& catalog : catalogs_)
        for (const ContentLocation* l : catalog.Locate(key))
            if (TypeMatches(*l, type)) {
                *owner = &catalog;
                return l;
            }
    return nullptr;
}

std::shared_ptr<ContentSystem::LoadOperation> ContentSystem::LoadAssetAsync(std::string key, std::string type) {
    auto op = std::make_shared<LoadOperation>();
    Start(RunLoad(this, std::move(key), std::move(type), op));
    return op;
}

Routine ContentSystem::RunLoad(ContentSystem* self, std::string key, std::string type,
                               std::shared_ptr<LoadOperation> op) {
    co_await Wait::NextFrame();  // loads never complete inside the call that starts them
    const ContentCatalog* catalog = nullptr;
    const ContentLocation* location = self->FindLocation(key, type, &catalog);
    if (!location) {
        op->Fail("No Location found for Key=" + key + ", Type=" + type);
        co_return;
    }
    const std::string catalogId = catalog->id, bundle = location->bundle, path = location->path;
    auto bundles = std::make_shared<std::vector<AssetBundlePtr>>();
    auto error = std::make_shared<std::string>();
    co_await AcquireWithDependencies(self, catalogId, bundle, bundles, error);
    if (!error->empty()) {
        op->Fail(*error);
        co_return;
    }
    AssetPtr asset = bundles->back()->LoadAsset(path, type, *error);
    if (!asset) {
        op->Fail(*error);
        co_return;
    }
    for (const auto& b : *bundles) op->Hold(b);
    op->MutableResult() = std::move(asset);
    op->Succeed();
}

std::shared_ptr<ContentSystem::BundlesOperation> ContentSystem::LoadBundleResourcesAsync(std::string key) {
    auto op = std::make_shared<BundlesOperation>();
    Start(RunLoadBundles(this, std::move(key), op));
    return op;
}

Routine ContentSystem::RunLoadBundles(ContentSystem* self, std::string key, std::shared_ptr<BundlesOperation> op) {
    co_await Wait::NextFrame();
    std::vector<std::pair<std::string, std::string>> targets;  // catalog id, bundle
    for (const auto& catalog : self->catalogs_)
        for (const ContentLocation* l : catalog.Locate(key))
            if (l->IsBundleResource()) targets.emplace_back(catalog.id, l->bundle);
    if (targets.empty()) {
        op->Fail("No Location found for Key=" + key + ", Type=" + std::string(kBundleResourceType));
        co_return;
    }
    for (const auto& [catalogId, bundle] : targets) {
        auto bundles = std::make_shared<std::vector<AssetBundlePtr>>();
        auto error = std::make_shared<std::string>();
        co_await AcquireWithDependencies(self, catalogId, bundle, bundles, error);
        if (!error->empty()) {
            op->Fail(*error);
            co_return;
        }
        for (const auto& b : *bundles) op->Hold(b);
        op->MutableResult().push_back(bundles->back());
    }
    op->Succeed();
}

std::shared_ptr<ContentSystem::TextOperation> ContentSystem::FetchText(std::string url, bool useOverride) {
    auto op = std::make_shared<TextOperation>();
    Start(RunFetch(useOverride ? ApplyOverride(std::move(url)) : std::move(url), op));
    return op;
}

Routine ContentSystem::RunFetch(std::string url, std::shared_ptr<TextOperation> op) {
    auto body = std::make_shared<std::string>();
    auto error = std::make_shared<std::string>();
    co_await FetchInto(std::move(url), body, error);
    if (error->empty()) {
        op->MutableResult() = std::move(*body);
        op->Succeed();
    } else {
        op->Fail(*error);
    }
}

}  // namespace dh::engine
