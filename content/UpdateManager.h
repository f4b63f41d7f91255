#pragma once
// Brings the content system up during the launch: the built-in bundle list, the web-request
// rewrite, the catalog check and update, and the pre-download of what the updated catalogs
// changed, with its progress on the loading screen.
#include <string>
#include <vector>

#include "content/BuildInBundleData.h"
#include "core/ComponentSingleton.h"
#include "engine/content/ContentSystem.h"

namespace dh {

class UpdateManager : public ComponentSingleton<UpdateManager> {
  public:
    // The keys of updated catalogs whose pre-download has not finished yet (a JSON array),
    // so that a launch that ends mid-download has the next launch continue it: by then the
    // catalogs are on the device and no longer count as updated.
    static inline const std::string Prefs_PendingDownload = "UpdateManager.PendingDownload";

    BuildInBundleData buildInBundleData;

    engine::Routine InitializeAsync();
    engine::Routine LoadBundleDatas();
    bool IsLocalContains(const std::string& url) const;
    engine::Routine CheckUpdates();
    engine::Routine PreDownAssetImpl();
    static std::string GetTimeStamp();

    const std::vector<std::string>& UpdateKeys() const { return _updateKeys; }
    bool IsDown() const { return isDown; }

  protected:
    void Update() override;

  private:
    void WebRequestURL(engine::ContentRequest& request) const;
    void SavePendingDownload() const;
    void RestorePendingDownload();
    static void ClearPendingDownload();

    std::vector<std::string> _updateKeys;
    engine::ContentHandle downOp;
    bool isDown = false;
};

}  // namespace dh
