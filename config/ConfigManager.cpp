/*
 * Builds the set of tables and drives their loading at start-up. Init registers empty tables;
 * GetConfig and GetConfigAsync then find a table by its type and load it. The asynchronous
 * start-up launches one routine per table, and each routine raises a shared counter through its
 * callback while the start-up routine waits for the full count. Init must come first, since a
 * lookup finds only registered tables.
 */
#include "config/ConfigManager.h"

#include "config/CardsConfig.h"
#include "config/GameItemConfig.h"
#include "config/PurchaseShopConfig.h"
#include "config/PurchaseShopCurrencyPriceConfig.h"
#include "config/PurchaseShopOwnerTypeConfig.h"
#include "config/PurchaseShopTagIdConfig.h"
#include "config/SoundAudioClipConfig.h"
#include "config/SoundEventConfig.h"
#include "config/SoundExtraHandleConfig.h"
#include "config/SoundGroupConfig.h"
#include "config/SoundStateConfig.h"
#include "engine/core/Services.h"
#include "engine/platform/Device.h"

namespace dh {

int32_t ConfigManager::completecount = 0;

ConfigManager& ConfigManager::Instance() {
    return engine::Services::Current().Get<ConfigManager>();
}

ConfigManager::ConfigManager() : filePath_(engine::Device::DataPath() + "/Game") {}

// Drops the manager's hold on the previous tables, so raw pointers obtained earlier from GetConfig
// must not be used after this call.
void ConfigManager::Init() {
    allConfigs_.clear();
    Register<CardsConfig>();
    Register<GameItemConfig>();
    Register<PurchaseShopConfig>();
    Register<PurchaseShopCurrencyPriceConfig>();
    Register<PurchaseShopOwnerTypeConfig>();
    Register<PurchaseShopTagIdConfig>();
    Register<SoundEventConfig>();
    Register<SoundAudioClipConfig>();
    Register<SoundStateConfig>();
    Register<SoundGroupConfig>();
    Register<SoundExtraHandleConfig>();
}

// The calls are made for their side effect: GetConfig loads a table on first use. Rows are read
// here only in local-file mode, because loadConfig leaves packaged tables unread.
void ConfigManager::InitConfigs() {
    Init();
    GetConfig<SoundEventConfig>();
    GetConfig<SoundAudioClipConfig>();
    GetConfig<SoundStateConfig>();
    GetConfig<SoundGroupConfig>();
    GetConfig<SoundExtraHandleConfig>();
    AfterAllParse();
}

// Must equal the number of loads InitConfigsAsync starts: with a larger number its wait would
// never end, with a smaller one it would end early.
int32_t ConfigManager::StartupTableCount() {
    return 10;
}

engine::Routine ConfigManager::InitConfigsAsync() {
    Init();
    completecount = 0;
    // Also runs for a table that failed to load, since the loaders log the failure and still call
    // back; one bad table does not hold up start-up.
    const auto done = [] { ++completecount; };
    // The five sound tables, then the game-item and shop tables, so that the item store and
    // the shop see their rows in packaged mode too.
    CoroutineManager::StartCoroutine(GetConfigAsync<SoundEventConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<SoundAudioClipConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<SoundStateConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<SoundGroupConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<SoundExtraHandleConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<GameItemConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<PurchaseShopConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<PurchaseShopCurrencyPriceConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<PurchaseShopOwnerTypeConfig>(done));
    CoroutineManager::StartCoroutine(GetConfigAsync<PurchaseShopTagIdConfig>(done));
    AfterAllParse();
    // Checked at the end of every frame, after the loads of that frame have completed, so that
    // start-up goes on in the frame in which the last table arrives.
    while (completecount < StartupTableCount()) co_await engine::Wait::EndOfFrame();
}

void ConfigManager::AfterAllParse() {
    for (auto& [type, table] : allConfigs_) table->AfterAllParse();
}

// Returns shared ownership, so a load routine can keep its table alive even if Init replaces the
// list meanwhile.
std::shared_ptr<IConfigReader> ConfigManager::Find(std::type_index type) const {
    for (const auto& [t, table] : allConfigs_)
        if (t == type) return table;
    return nullptr;
}

// May trigger the table's first load through GetConfig. The result is null before Init as well as
// for an unknown id.
PurchaseShopData* ConfigManager::GetPurchaseShopConfigById(int32_t cfgId) {
    PurchaseShopConfig* table = GetConfig<PurchaseShopConfig>();
    return table ? table->GetInfoById(cfgId) : nullptr;
}

GameItemData* ConfigManager::GetGameItemConfigById(int32_t cfgId) {
    GameItemConfig* table = GetConfig<GameItemConfig>();
    return table ? table->GetInfoById(cfgId) : nullptr;
}

}  // namespace dh
