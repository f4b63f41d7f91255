// The bundle cache against a small loopback peer (cpp-httplib): staged downloads, checks before
// anything enters the cache or is read, Range resume, retries, pruning and the folder delete.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/content/BundleCache.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Sha256.h"
#include "engine/content/tests/ContentTestSource.h"
#include "engine/testsupport/EngineFixture.h"

using namespace dh::engine;
using dh::test::ReadBytes;
using dh::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Repeatable pseudo-random bytes from a fixed seed. Each byte is the top 8 bits of the 32-bit
// state, which vary better than the low ones; the first state is 1873839200, giving byte 111. A
// shorter filler is a prefix of a longer one.
std::string Filler(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 99;
    for (auto& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return bytes;
}

// One bundle on loopback. Range requests get the library's partial answers; the next answer can
// be made to fail or to stop after some bytes (and, held, to wait for Release before it drops).
class BundlePeer {
  public:
    // The port is bound before the thread starts, so Url() is valid once construction ends. The
    // wait for is_running keeps a test from calling the peer, or stopping it, before it listens.
    explicit BundlePeer(std::string body) : body_(std::move(body)) {
        server_.Get("/b.bundle", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res);
        });
        // Ends the connection after each answer, so the next request opens a new one.
        server_.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
            res.set_header("Connection", "close");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // Release comes first: an answer still held would otherwise keep a server thread waiting and
    // the join might not return.
    ~BundlePeer() {
        Release();
        server_.stop();
        thread_.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/b.bundle"; }
    // Applies to one request; Serve resets the status as it uses it.
    void FailNext(int status) {
        std::lock_guard lock(mutex_);
        failStatus_ = status;
    }
    // Sends this many bytes of the next answer and then drops the connection. With hold, the drop
    // waits for Release.
    void CutNext(size_t bytes, bool hold = false) {
        std::lock_guard lock(mutex_);
        cut_ = bytes;
        hold_ = hold;
    }
    // Works as a latch: released_ stays true, so a held answer set up afterwards no longer waits.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        releasedChanged_.notify_all();
    }
    // The Range header of every request so far ("" when it had none).
    std::vector<std::string> Ranges() const {
        // Requests are recorded on server threads, so the list is copied under the lock.
        std::lock_guard lock(mutex_);
        return ranges_;
    }

  private:
    // Runs on a server thread. A pending failure wins over a pending cut, which then stays armed
    // for the following request.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ranges_.push_back(req.get_header_value("Range"));
        // The library would otherwise apply a Range header to the planned answer as well, so the
        // parsed ranges are dropped. The header text has been recorded by then.
        if (failStatus_ || cut_) const_cast<httplib::Request&>(req).ranges.clear();
        if (failStatus_) {
            res.status = std::exchange(failStatus_, 0);
            return;
        }
        if (cut_) {
            const size_t cut = *std::exchange(cut_, std::nullopt);
            // The full body size is announced, so the client can tell that a cut answer is short.
            // The provider runs after Serve has returned and given up the lock, which lets it take
            // mutex_ itself.
            res.set_content_provider(
                body_.size(), "application/octet-stream",
                [this, cut, hold = hold_](size_t offset, size_t, httplib::DataSink& sink) {
                    // With a cut of 100000, the first call at offset 0 sends those bytes and the
                    // next call, at offset 100000, falls through to the drop.
                    if (offset < cut) return sink.write(body_.data() + offset, cut - offset);
                    std::unique_lock wait(mutex_);
                    // Waiting gives up mutex_, so Release and Ranges still work while the answer
                    // is held.
                    if (hold) releasedChanged_.wait(wait, [this] { return released_; });
                    return false;  // drop the connection
                });
            return;
        }
        res.set_content(body_, "application/octet-stream");
    }

    const std::string body_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable releasedChanged_;
    std::vector<std::string> ranges_;
    int failStatus_ = 0;
    std::optional<size_t> cut_;
    bool hold_ = false;
    bool released_ = false;
};

class BundleCacheTest : public dh::test::EngineFixture {
  protected:
    // Describes exactly what the peer serves; tests change a copy to make the check fail.
    BundleInfo Bundle() const {
        return BundleInfo{"b.bundle", peer.Url(), body.size(), Sha256Hex(body), {}};
    }
    static BundleSource Remote(const BundleInfo& bundle) {
        return BundleSource::For(bundle, bundle.url);
    }

    // Pumps the engine until the download ends. A routine that does not end becomes a "did not
    // end" failure, so the test reports it as an ordinary error.
    Result<void> Download(const BundleInfo& bundle) {
        auto result = dh::test::RunToEnd(Engine(), cache.Download(Remote(bundle)));
        return result ? *result : Result<void>(Failure{"did not end"});
    }
    Result<std::string> Read(BundleSource source) {
        auto result = dh::test::RunToEnd(Engine(), cache.ReadVerified(std::move(source)));
        return result ? std::move(*result) : Result<std::string>(Failure{"did not end"});
    }

    // Order matters: peer is initialised from body, and members are built in the order they are
    // declared.
    const std::string body = Filler(300000);
    BundlePeer peer{body};
    BundleCache cache{[this] { return TempDir() / "cache"; }};
};

TEST_F(BundleCacheTest, DownloadIsCheckedThenMovedIntoTheCache) {
    const BundleInfo b = Bundle();
    EXPECT_FALSE(cache.IsCached(b));
    // Declared before the routine starts, because the callback writes to it by reference while the
    // engine is pumped.
    std::vector<uint64_t> progress;
    const BundleCache::Progress record = [&](uint64_t received) { progress.push_back(received); };
    std::optional<Result<void>> done;
    Engine().Routines().Start(dh::test::StoreResult(cache.Download(Remote(b), record), done),
                              nullptr);
    ASSERT_TRUE(dh::test::PumpUntil(Engine(), [&] { return done.has_value(); }));
    ASSERT_TRUE(done->Ok()) << done->Error();
    // The cached file is named by its digest, not by the bundle's name.
    EXPECT_EQ(cache.CachedPath(b), TempDir() / "cache/bundles" / b.sha256);
    EXPECT_EQ(ReadBytes(cache.CachedPath(b)), body);
    EXPECT_FALSE(fs::exists(cache.StagingPath(b)));
    EXPECT_TRUE(cache.IsCached(b));
    EXPECT_FALSE(progress.empty());
    // Reported counts may repeat but must not go back, and the last must not exceed the 300000
    // bytes of the body.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), body.size());
}

TEST_F(BundleCacheTest, CutOffTransferResumesWithARangeRequest) {
    peer.CutNext(100000);
    ASSERT_TRUE(Download(Bundle()).Ok());
    // The first request has no Range. The second starts at byte 100000, right after what was
    // staged, so 200000 bytes remain to be fetched.
    EXPECT_EQ(peer.Ranges(), (std::vector<std::string>{"", "bytes=100000-"}));
    EXPECT_EQ(ReadBytes(cache.CachedPath(Bundle())), body);
}

TEST_F(BundleCacheTest, FileThatFailsTheCheckIsTriedThreeTimesAndNeverCached) {
    struct Case {
        std::function<void(BundleInfo&)> misstate;
        std::string error;
    };
    // Each case misstates one property while the peer keeps serving the same good body. The size
    // case keeps the right digest, so size alone must be enough for a refusal.
    const std::vector<Case> cases = {
        {[](BundleInfo& b) { b.sha256 = std::string(64, 'a'); },
         "bundle b.bundle: refused, SHA-256 mismatch"},
        {[](BundleInfo& b) { ++b.size; },
         "bundle b.bundle: refused, size 300000 instead of 300001"},
    };
    for (const auto& c : cases) {
        BundleInfo b = Bundle();
        c.misstate(b);
        // The peer's list grows over both cases, so each one counts from here.
        const size_t before = peer.Ranges().size();
        auto result = Download(b);
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.Error(), c.error);
        EXPECT_EQ(peer.Ranges().size() - before, 3u) << c.error;
        EXPECT_FALSE(fs::exists(cache.CachedPath(b)));
        EXPECT_FALSE(fs::exists(cache.StagingPath(b)));
        // The third refusal is the last: it is reported as the download's error, not as a retry.
        EXPECT_EQ(log.CountPrefix(LogLevel::Error,
                                  "Content: " + c.error + " (" + b.url + "); fetching it again"),
                  2u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Content: " + c.error));
    }
}

TEST_F(BundleCacheTest, ServerRefusalEndsTheDownloadAtOnce) {
    peer.FailNext(404);
    auto result = Download(Bundle());
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(result.Error().starts_with("bundle b.bundle: download failed: ")) << result.Error();
    // One request shows that a refused status is not retried, unlike a file that fails its check.
    EXPECT_EQ(peer.Ranges().size(), 1u);
    EXPECT_FALSE(fs::exists(cache.StagingPath(Bundle())));
    EXPECT_FALSE(cache.IsCached(Bundle()));
}

// Both routines are started before the engine is pumped to the end, so the second request arrives
// while the first is unfinished. Each caller still gets its own result.
TEST_F(BundleCacheTest, DownloadsOfOneBundleAtOnceShareOneTransfer) {
    std::optional<Result<void>> first, second;
    Engine().Routines().Start(dh::test::StoreResult(cache.Download(Remote(Bundle())), first),
                              nullptr);
    Engine().Routines().Start(dh::test::StoreResult(cache.Download(Remote(Bundle())), second),
                              nullptr);
    ASSERT_TRUE(dh::test::PumpUntil(Engine(), [&] { return first && second; }));
    EXPECT_TRUE(first->Ok()) << first->Error();
    EXPECT_TRUE(second->Ok()) << second->Error();
    EXPECT_EQ(peer.Ranges().size(), 1u);
}

TEST_F(BundleCacheTest, DownloadsInARowLandAndAFailedOneBetweenLeavesNothing) {
    const BundleInfo b = Bundle();
    BundleInfo other = Bundle();
    // A different digest gives this bundle its own cache path, so its leftovers can't be mistaken
    // for those of b.
    other.sha256 = std::string(64, 'e');
    ASSERT_TRUE(Download(b).Ok());
    peer.FailNext(503);
    EXPECT_FALSE(Download(other).Ok());
    EXPECT_FALSE(fs::exists(cache.StagingPath(other)));
    EXPECT_FALSE(fs::exists(cache.CachedPath(other)));
    // With the first copy gone, the file checked below can only come from the later download.
    fs::remove(cache.CachedPath(b));
    ASSERT_TRUE(Download(b).Ok());
    EXPECT_EQ(ReadBytes(cache.CachedPath(b)), body);
    EXPECT_FALSE(fs::exists(cache.StagingPath(b)));
    // One request for each download: good, refused with 503, good again.
    EXPECT_EQ(peer.Ranges().size(), 3u);
}

TEST_F(BundleCacheTest, CorruptCachedCopyIsDownloadedAgainBeforeItIsRead) {
    const BundleInfo b = Bundle();
    ASSERT_TRUE(Download(b).Ok());
    WriteBytes(cache.CachedPath(b), std::string(b.size, 'z'));  // same size: only the digest tells
    auto bytes = Read(Remote(b));
    ASSERT_TRUE(bytes.Ok()) << bytes.Error();
    EXPECT_EQ(bytes.Value(), body);
    // One request filled the cache and one replaced the corrupt copy.
    EXPECT_EQ(peer.Ranges().size(), 2u);
    EXPECT_EQ(
        log.CountPrefix(LogLevel::Error, "Content: bundle b.bundle: size or SHA-256 mismatch"), 1u);
}

TEST_F(BundleCacheTest, PackageFileIsCheckedAndNeverFetched) {
    const fs::path file = TempDir() / "Package/b.bundle";
    BundleInfo b = Bundle();
    // A file path in place of a web address makes the source a local one.
    b.url = file.string();
    WriteBytes(file, body);
    auto good = Read(BundleSource::For(b, b.url));
    ASSERT_TRUE(good.Ok()) << good.Error();
    EXPECT_EQ(good.Value(), body);

    // The first 1000 bytes of the same filler, so the size no longer matches the 300000 stated in
    // b.
    WriteBytes(file, Filler(1000));
    auto bad = Read(BundleSource::For(b, b.url));
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Error(), "bundle b.bundle: size or SHA-256 mismatch (" + file.string() + ")");
    EXPECT_TRUE(peer.Ranges().empty());
    EXPECT_FALSE(fs::exists(cache.CachedPath(b)));
}

TEST_F(BundleCacheTest, PruningDropsPartialsOfUnlistedBundlesButNotARunningDownload) {
    const BundleInfo b = Bundle();
    // Holding the answer after 100000 bytes keeps the download unfinished while the staging folder
    // is pruned.
    peer.CutNext(100000, true);
    std::optional<Result<void>> done;
    Engine().Routines().Start(dh::test::StoreResult(cache.Download(Remote(b)), done), nullptr);
    // Pruning must meet a partial file that is in use, so wait until some bytes are staged.
    ASSERT_TRUE(dh::test::PumpUntil(Engine(), [&] { return FileSize(cache.StagingPath(b)) > 0; }));
    const fs::path stale = TempDir() / "cache/staging" / (std::string(64, 'c') + ".part");
    const fs::path listed = TempDir() / "cache/staging" / (std::string(64, 'd') + ".part");
    WriteBytes(stale, "old bundle");
    WriteBytes(listed, "resumable");

    // Only the 'd' digest is listed. The 'c' partial goes, while b's partial stays although
    // unlisted, because its download is running.
    cache.PruneStaging({std::string(64, 'd')});
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(listed));
    EXPECT_TRUE(fs::exists(cache.StagingPath(b)));

    // The held connection now drops, and the download must go on from the partial that pruning
    // spared.
    peer.Release();
    ASSERT_TRUE(dh::test::PumpUntil(Engine(), [&] { return done.has_value(); }));
    EXPECT_TRUE(done->Ok()) << done->Error();
    EXPECT_EQ(ReadBytes(cache.CachedPath(b)), body);
}

TEST_F(BundleCacheTest, DeleteFolderRemovesTheWholeCache) {
    ASSERT_TRUE(Download(Bundle()).Ok());
    // A file other than a bundle, to show that the delete covers the whole folder.
    WriteBytes(TempDir() / "cache/catalogs/main.json", "{}");
    EXPECT_TRUE(cache.DeleteFolder().Ok());
    EXPECT_FALSE(fs::exists(TempDir() / "cache"));
    EXPECT_FALSE(cache.IsCached(Bundle()));
    EXPECT_TRUE(cache.DeleteFolder().Ok());  // nothing left to delete
}

}  // namespace
