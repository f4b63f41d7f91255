/*
 * Loads pictures through a cache shared by the whole engine. SetImageUrl starts LoadPicture, which
 * shows a cached sprite at once or waits on the download for that URL, then stores the sprite and
 * shows it. The cache holds finished sprites and running downloads in separate maps, and a URL
 * moves from one to the other when its download succeeds.
 */
#include "effects/DownImage.h"

#include "core/CoroutineManager.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/net/TextureDownload.h"

namespace dh {
namespace {

struct PictureCache {
    std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
    std::map<std::string, engine::TextureDownload::Ptr> downloading;
};

PictureCache& Cache() {
    return engine::Services::Current().Get<PictureCache>();
}

void Show(const engine::Ref<DownImage>& owner, const std::shared_ptr<engine::Sprite>& sprite) {
    // The owner may be destroyed during the download; the sprite is then still cached, just not
    // shown.
    if (DownImage* self = owner.Get())
        if (engine::Image* image = self->imageComponent.Get()) image->SetSprite(sprite);
}

// The download of `url`: the one already running, or a new one.
engine::TextureDownload::Ptr Download(const std::string& url) {
    auto& downloading = Cache().downloading;
    if (auto it = downloading.find(url); it != downloading.end()) return it->second;
    auto request = engine::TextureDownload::Get(url);
    request->Send();
    downloading[url] = request;
    return request;
}

// Both parameters are taken by value because the routine outlives the call that started it.
engine::Routine LoadPicture(engine::Ref<DownImage> owner, std::string url) {
    if (auto it = Cache().sprites.find(url); it != Cache().sprites.end()) {
        Show(owner, it->second);
        co_return;
    }
    engine::TextureDownload::Ptr request = Download(url);
    co_await engine::AsyncOperationPtr(request);
    auto& cache = Cache();
    // Removed before the result is checked, so that a failed URL can be requested again.
    cache.downloading.erase(url);
    if (request->Result() != engine::HttpResult::Success || !request->Texture()) {
        engine::Log::Error("DownImage " + url + ": " + request->Error());
        co_return;
    }
    auto& sprite = cache.sprites[url];
    // Several routines can wait on one download: the first to resume creates the sprite and the
    // others find it here, so they share one.
    if (!sprite) sprite = engine::Sprite::Create(request->Texture());
    Show(owner, sprite);
}

}  // namespace

std::map<std::string, std::shared_ptr<engine::Sprite>>& DownImage::poolSprites() {
    return Cache().sprites;
}

void DownImage::Awake() {
    imageComponent = GetGameObject().GetComponent<engine::Image>();
}

void DownImage::SetImageUrl(std::string imageUrl) {
    CoroutineManager::StartCoroutine(LoadPicture(this, std::move(imageUrl)));
}

}  // namespace dh
