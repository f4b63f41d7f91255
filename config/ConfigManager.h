#pragma once
// Owns every configuration table: creates them, loads the start-up tables and hands a table to
// whoever asks for it by type. One per engine (one of its services), used on the main thread
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "config/IConfigReader.h"
#include "config/ITableAssetSource.h"
#include "core/CoroutineManager.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace dh {

struct GameItemData;
struct PurchaseShopData;

class ConfigManager {
  public:
    // Seconds a packaged table asset may take to load before its table completes empty.
    static constexpr double DefaultTableLoadTimeout = 60.0;

    static ConfigManager& Instance();

    // Start-up tables whose asynchronous load has completed.
    static int32_t completecount;

    ConfigManager();

    // The root of local-file mode: the data folder followed by "/Game".
    const std::string& filePath() const { return filePath_; }
    void SetFilePath(std::string path) { filePath_ = std::move(path); }
    // Set: every table reads its local file; clear (default): packaged table assets.
    bool IsEditorRead() const { return isEditorRead_; }
    void SetIsEditorRead(bool value) { isEditorRead_ = value; }
    // Where packaged mode loads table assets from.
    const std::shared_ptr<ITableAssetSource>& TableAssetSource() const { return assetSource_; }
    void SetTableAssetSource(std::shared_ptr<ITableAssetSource> source) {
        assetSource_ = std::move(source);
    }
    double TableLoadTimeout() const { return tableLoadTimeout_; }
    void SetTableLoadTimeout(double seconds) { tableLoadTimeout_ = seconds; }

    // A fresh instance of every registered table, in registration order.
    void Init();
    // Synchronous start-up: Init, the five sound tables, AfterAllParse.
    void InitConfigs();
    // Asynchronous start-up: loads the start-up tables (the five sound tables, the game-item
    // table and the four shop tables) and ends in the frame in which the last one completes.
    engine::Routine InitConfigsAsync();
    // Number of tables InitConfigsAsync loads.
    static int32_t StartupTableCount();

    // The registered table of type T (loaded on first use when it is not loading), or null.
    template <class T>
    T* GetConfig();
    // Loads T as a routine of its own unless it is parsed, then runs `callback`.
    template <class T>
    engine::Routine GetConfigAsync(std::function<void()> callback);

    void AfterAllParse();
    PurchaseShopData* GetPurchaseShopConfigById(int32_t cfgId);
    GameItemData* GetGameItemConfigById(int32_t cfgId);

  private:
    template <class T>
    void Register() {
        allConfigs_.emplace_back(typeid(T), std::make_shared<T>());
    }
    std::shared_ptr<IConfigReader> Find(std::type_index type) const;

    std::string filePath_;
    bool isEditorRead_ = false;
    std::shared_ptr<ITableAssetSource> assetSource_;
    double tableLoadTimeout_ = DefaultTableLoadTimeout;
    std::vector<std::pair<std::type_index, std::shared_ptr<IConfigReader>>> allConfigs_;
};

template <class T>
T* ConfigManager::GetConfig() {
    std::shared_ptr<IConfigReader> table = Find(typeid(T));
    if (!table) return nullptr;
    if (!table->hasParse() && !table->isLoading()) {
        table->loadConfig();
        table->AfterParse();
    }
    return static_cast<T*>(table.get());
}

template <class T>
engine::Routine ConfigManager::GetConfigAsync(std::function<void()> callback) {
    std::shared_ptr<IConfigReader> table = Find(typeid(T));
    if (!table) {
        // Reported, and the caller is not left waiting.
        engine::Log::Error("ConfigManager.GetConfigAsync: table type not registered");
        if (callback) callback();
    } else if (table->isLoading()) {
        // Already loading: wait for that load instead of starting a second one.
        IConfigReader* loading = table.get();  // kept alive by `table`
        co_await engine::Wait::Until([loading] { return !loading->isLoading(); });
        if (callback) callback();
    } else if (!table->hasParse()) {
        CoroutineManager::StartCoroutine(table->loadConfigAsync([table, callback] {
            table->AfterParse();
            if (callback) callback();
        }));
    } else if (callback) {
        callback();
    }
    co_await engine::Wait::NextFrame();
}

}  // namespace dh
