#include "engine/content/BundleCache.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/content/ContentFiles.h"
#include "engine/content/Sha256.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"

namespace dh::engine {
namespace fs = std::filesystem;
namespace {

// Tries per bundle: a cut-off transfer resumes, a bad file starts over.
constexpr int kDownloadAttempts = 3;

// SHA-256 of a staging file, fed as its bytes are written so that the file is never read back.
// A resumed download starts from the hash of the partial file already there.
class StagingDigest {
  public:
    StagingDigest() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) { Restart(); }

    // Hashes the first `size` bytes of the partial file; false when they cannot be read.
    bool HashPartial(const fs::path& partial, uint64_t size) {
        std::ifstream in(partial, std::ios::binary);
        std::vector<char> buffer(1 << 16);
        while (size > 0 && in) {
            in.read(buffer.data(),
                    static_cast<std::streamsize>(std::min<uint64_t>(size, buffer.size())));
            const auto got = static_cast<uint64_t>(in.gcount());
            EVP_DigestUpdate(ctx_.get(), buffer.data(), got);
            size -= got;
            written_ += got;
        }
        return size == 0;
    }
    // The bytes written at `offset` of the file, in order; a write at 0 starts the file over.
    void Write(uint64_t offset, std::string_view bytes) {
        if (offset == 0 && written_ > 0) Restart();
        inOrder_ = inOrder_ && offset == written_;
        EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size());
        written_ += bytes.size();
    }
    uint64_t Written() const { return written_; }
    // The hex digest of everything written, when it covers the file from its start in order.
    std::optional<std::string> Hex() {
        if (!inOrder_) return std::nullopt;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &length);
        return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
    }

  private:
    void Restart() {
        EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr);
        written_ = 0;
        inOrder_ = true;
    }

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
    uint64_t written_ = 0;
    bool inOrder_ = true;
};

// Why the staged file is not the bundle; nullopt when it is. `streamed` is the digest taken while
// the file was written (nullopt: hash the file).
std::optional<std::string> Mismatch(const fs::path& staged, const BundleInfo& bundle,
                                    std::optional<std::string> streamed) {
    const uint64_t size = FileSize(staged);
    if (size != bundle.size)
        return "size " + std::to_string(size) + " instead of " + std::to_string(bundle.size);
    auto digest = streamed ? std::move(streamed) : Sha256File(staged);
    if (!digest || *digest != bundle.sha256) return "SHA-256 mismatch";
    return std::nullopt;
}

}  // namespace

BundleSource BundleSource::For(BundleInfo bundle, std::string url) {
    const bool remote = IsRemoteUrl(url);
    return BundleSource{std::move(bundle), std::move(url), remote};
}

BundleCache::BundleCache(std::function<fs::path()> folder) : folder_(std::move(folder)) {}

fs::path BundleCache::CachedPath(const BundleInfo& bundle) const {
    return Folder() / "bundles" / bundle.sha256;
}

fs::path BundleCache::StagingPath(const BundleInfo& bundle) const {
    return Folder() / "staging" / (bundle.sha256 + ".part");
}

bool BundleCache::IsCached(const BundleInfo& bundle) const {
    std::error_code ec;
    const fs::path path = CachedPath(bundle);
    return fs::is_regular_file(path, ec) && FileSize(path) == bundle.size;
}

RoutineOf<Result<void>> BundleCache::Download(BundleSource source, Progress progress) {
    const std::string sha = source.bundle.sha256;
    if (auto it = refused_.find(sha); it != refused_.end()) co_return Failure{it->second};
    if (auto it = downloading_.find(sha); it != downloading_.end()) {
        const std::shared_ptr<InFlight> running = it->second;
        while (!running->result) {
            if (progress) progress(running->received);
            co_await Wait::NextFrame();
        }
        co_return *running->result;
    }
    auto running = std::make_shared<InFlight>();
    downloading_[sha] = running;
    Result<void> result = co_await Fetch(std::move(source), running, std::move(progress));
    running->result = result;
    downloading_.erase(sha);
    co_return result;
}

RoutineOf<Result<void>> BundleCache::Fetch(BundleSource source, std::shared_ptr<InFlight> running,
                                           Progress progress) {
    const BundleInfo& b = source.bundle;
    const fs::path staging = StagingPath(b), cached = CachedPath(b);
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
        std::optional<std::string> streamed;
        if (have < b.size) {
            auto digest = std::make_shared<StagingDigest>();
            if (have > 0 && !digest->HashPartial(staging, have)) {  // unreadable: start over
                fs::remove(staging, ec);
                have = 0;
            }
            auto request = HttpRequest::Get(source.url);
            request->SetDownloadFile(staging.string());
            request->SetStallTimeout(stallTimeout_);
            request->OnDownloadChunk([digest](uint64_t offset, std::string_view bytes) {
                digest->Write(offset, bytes);
            });
            if (have > 0) request->SetResumeFrom(have);
            request->Send();
            while (!request->IsDone()) {
                running->received =
                    (request->ResponseCode() == 206 ? have : 0) + request->DownloadedBytes();
                if (progress) progress(running->received);
                co_await Wait::NextFrame();
            }
            if (request->Result() != HttpResult::Success) {
                lastError = "bundle " + b.name + ": download failed: " + request->Error();
                // 416: the partial file does not fit what the server has; any other refusal is
                // final; a transfer error may resume.
                const bool rangeRefused = request->ResponseCode() == 416;
                const bool refused = request->Result() == HttpResult::ProtocolError;
                if (rangeRefused || refused) fs::remove(staging, ec);
                if (refused && !rangeRefused) break;
                Log::Warning("Content: " + lastError + " (" + source.url + "); trying again");
                continue;
            }
            if (digest->Written() == b.size) streamed = digest->Hex();
        }
        if (auto mismatch = Mismatch(staging, b, std::move(streamed))) {
            lastError = "bundle " + b.name + ": refused, " + *mismatch;
            fs::remove(staging, ec);
            // At most three refused fetches of one bundle in a run, however many loads ask.
            if (++mismatches_[b.sha256] >= kDownloadAttempts) {
                refused_[b.sha256] = lastError;
                break;
            }
            Log::Error("Content: " + lastError + " (" + source.url + "); fetching it again");
            continue;
        }
        fs::rename(staging, cached, ec);
        if (!ec) co_return {};
        lastError = "bundle " + b.name + ": cannot move into the cache: " + ec.message();
        break;
    }
    Log::Error("Content: " + lastError);
    co_return Failure{lastError};
}

RoutineOf<Result<std::string>> BundleCache::ReadVerified(BundleSource source) {
    const BundleInfo& b = source.bundle;
    const fs::path path = source.remote ? CachedPath(b) : fs::path(LocalPath(source.url));
    std::string error;
    for (int round = 0; round < 2; ++round) {
        if (source.remote && !IsCached(b)) {
            Result<void> fetched = co_await Download(source);
            if (!fetched) co_return Failure{fetched.Error()};
        }
        auto bytes = ReadFile(path);
        if (bytes && bytes->size() == b.size && Sha256Hex(*bytes) == b.sha256)
            co_return std::move(*bytes);
        error = "bundle " + b.name + ": " + (bytes ? "size or SHA-256 mismatch" : "cannot read") +
                " (" + path.string() + ")";
        if (!source.remote) break;  // a package file cannot be fetched again
        // A corrupt cache entry is never opened: remove it and download the bundle again.
        Log::Error("Content: " + error + "; fetching it again");
        std::error_code ec;
        fs::remove(path, ec);
        error.clear();
    }
    if (error.empty()) error = "bundle " + b.name + ": refused twice";
    Log::Error("Content: " + error);
    co_return Failure{error};
}

void BundleCache::ForgetRefusals() {
    mismatches_.clear();
    refused_.clear();
}

void BundleCache::PruneStaging(const std::set<std::string>& keep) const {
    std::set<std::string> names;
    for (const auto& sha : keep) names.insert(sha + ".part");
    for (const auto& [sha, running] : downloading_) names.insert(sha + ".part");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder() / "staging", ec))
        if (!names.contains(e.path().filename().string())) fs::remove(e.path(), ec);
}

Result<void> BundleCache::DeleteFolder() const {
    const fs::path folder = Folder();
    std::error_code ec;
    if (!fs::exists(folder, ec)) return {};
    fs::remove_all(folder, ec);
    if (ec) return Failure{ec.message()};
    return {};
}

}  // namespace dh::engine
