// Pictures downloaded over real HTTP from a loopback peer: one download per URL, shared by
// requests made while it runs, kept for later ones; failures leave the image as it was.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "effects/DownImage.h"
#include "engine/testsupport/EngineFixture.h"
#include "engine/ui/UiRenderer.h"

namespace dh::test {
namespace {

// The bytes of a w x h PNG of one colour.
std::string Png(int w, int h, uint32_t rgba, const std::filesystem::path& dir) {
    engine::Texture2D tex(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) tex.SetPixel(x, y, rgba);
    // WritePng writes to a path, so the bytes take a detour through a file in the given directory.
    const auto path = dir / "picture.png";
    std::string error;
    EXPECT_TRUE(engine::UiRenderer::WritePng(tex, path.string(), error)) << error;
    // Binary mode keeps the bytes as they are on platforms that translate line ends in text mode.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
}

// Runs an HTTP server on a thread of its own beside the stepped engine. The tests issue requests
// from the test thread and step frames until the result has arrived.
class DownImageTest : public EngineFixture {
  protected:
    // The base fixture is constructed before png_, so TempDir() can be used in the initialiser.
    // The handlers are registered before the server thread starts.
    DownImageTest() : png_(Png(6, 4, 0x3366CCFFu, TempDir())) {
        server_.Get("/card.png", [this](const httplib::Request&, httplib::Response& res) {
            // Runs on a thread of the server while the tests read the count, which is why the
            // counter is atomic.
            ++cardRequests;
            res.set_content(png_, "image/png");
        });
        server_.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "text/html");
        });
        // One request per connection, so that stopping never waits for an idle client.
        server_.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
            res.set_header("Connection", "close");
        });
        // Binding before the thread starts makes the system choose a free port and fixes port_
        // before a test can build a URL with it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until the server is stopped, so it needs its own thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~DownImageTest() override {
        // stop() makes the listening call return, which lets join() finish; destroying a thread
        // that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    DownImage* MakeDownImage(const std::string& name) {
        auto* go = Engine().CreateGameObject(name);
        // The Image goes on first, so that it is there when DownImage is added; the tests use
        // imageComponent without stepping a frame.
        go->AddComponent<engine::Image>();
        return go->AddComponent<DownImage>();
    }
    // Gives the raw pointer, so that two images can be compared for sharing one sprite; it is null
    // while no sprite is set.
    static engine::Sprite* Shown(DownImage* d) { return d->imageComponent->GetSprite().get(); }

    std::atomic<int> cardRequests{0};

  private:
    std::string png_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(DownImageTest, AUrlShownTwiceIsDownloadedOnceAndShownFromTheCacheAtOnce) {
    DownImage* first = MakeDownImage("First");
    first->SetImageUrl(Url("/card.png"));
    ASSERT_TRUE(StepUntil([&] { return Shown(first) != nullptr; }));
    EXPECT_EQ(Shown(first)->texture->Width(), 6);
    EXPECT_EQ(Shown(first)->texture->GetPixel(0, 0), 0x3366CCFFu);

    DownImage* second = MakeDownImage("Second");
    second->SetImageUrl(Url("/card.png"));
    EXPECT_EQ(Shown(second), Shown(first));  // no frame needed
    EXPECT_EQ(cardRequests.load(), 1);
    // The pool is static and outlives a single component, so this count also needs it to be empty
    // when the test begins.
    EXPECT_EQ(DownImage::poolSprites().size(), 1u);
}

TEST_F(DownImageTest, RequestsForAUrlStillDownloadingShareTheDownload) {
    DownImage* a = MakeDownImage("A");
    DownImage* b = MakeDownImage("B");
    a->SetImageUrl(Url("/card.png"));
    // No frame is stepped between the two requests, so the second one comes before the first has
    // shown its picture.
    b->SetImageUrl(Url("/card.png"));
    ASSERT_TRUE(StepUntil([&] { return Shown(a) && Shown(b); }));
    EXPECT_EQ(Shown(a), Shown(b));
    EXPECT_EQ(cardRequests.load(), 1);
}

TEST_F(DownImageTest, AFailedOrNonImageDownloadLeavesTheImageAsItWas) {
    DownImage* d = MakeDownImage("D");
    auto before = engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2));
    d->imageComponent->SetSprite(before);
    // Two kinds of failure: a successful answer whose body is not a picture, and a path without a
    // handler, which the server answers with 404.
    for (const std::string path : {"/page.html", "/missing.png"}) {
        // Without clearing, the wait below would end at once on the error of the previous round.
        log.Clear();
        d->SetImageUrl(Url(path));
        ASSERT_TRUE(StepUntil([&] { return !log.Messages(engine::LogLevel::Error).empty(); }));
        EXPECT_EQ(Shown(d), before.get());
        EXPECT_EQ(log.CountPrefix(engine::LogLevel::Error, "DownImage " + Url(path) + ": "), 1u);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "DownImage " + Url("/missing.png") + ": HTTP/1.1 404 Not Found"));
    // A failed URL must not leave an entry behind, or later requests would be served from it.
    EXPECT_TRUE(DownImage::poolSprites().empty());
}

}  // namespace
}  // namespace dh::test
