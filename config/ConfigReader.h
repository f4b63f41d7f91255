#pragma once
// The generic table reader: a table derives from ConfigReader<Record>, sets its path in
// initConfigPath (called from its constructor) and turns each data row into a record in
// parseCsv: it takes a record from NewRecord, fills it and adds it to `configs` (integer keys) or
// `configsWithKeyStr` (string keys). Both maps enumerate records in file order. Text and list
// cells of the records view the table's text and list storage: they are valid while the records
// are, until the table is cleared or parses again. Records are default-initialised: every scalar
// member of a record type has an initialiser.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigReaderBase.h"
#include "config/OrderedMap.h"
#include "config/RecordArena.h"
#include "engine/core/Log.h"

namespace dh {

template <class T>
class ConfigReader : public ConfigReaderBase {
  public:
    using RecordPtr = typename RecordArena<T>::Ptr;
    using IntMap = OrderedMap<int32_t, RecordPtr>;
    using StrMap = OrderedMap<std::string_view, RecordPtr>;  // keys view the text

    // The record, or null after logging "config:{path} find key err: {id}".
    T* GetInfoById(int32_t id) const {
        if (const auto* found = configs.Find(id)) return found->get();
        engine::Log::Error("config:" + configPath() + " find key err: " + std::to_string(id));
        return nullptr;
    }
    T* GetInfoById(std::string_view idStr) const {
        if (const auto* found = configsWithKeyStr.Find(idStr)) return found->get();
        engine::Log::Error("config:" + configPath() + " find key err: " + std::string(idStr));
        return nullptr;
    }

    const IntMap& allConfigs() const { return configs; }
    const StrMap& allConfigsWithKeyStr() const { return configsWithKeyStr; }

    std::vector<T*> GetAllDataList() const {
        std::vector<T*> list;
        list.reserve(configs.size());
        for (const auto& [id, record] : configs) list.push_back(record.get());
        return list;
    }

  protected:
    void ClearRecords() override {
        configs.clear();
        configsWithKeyStr.clear();
        records_.Clear();
        ConfigReaderBase::ClearRecords();
    }

    // A fresh record from the table's arena; one that is never added is destroyed with its handle.
    RecordPtr NewRecord() { return records_.New(expectedRecords()); }

    // Adds a record; a key already present rejects the row with a report.
    T* AddConfig(int32_t id, RecordPtr record) {
        T* raw = record.get();
        if (configs.empty()) configs.reserve(expectedRecords());
        if (configs.Add(id, std::move(record))) return raw;
        records_.GiveBack(raw);  // the refused record is gone with the map's copy of its handle
        RejectRow("duplicate key", std::to_string(id));
        return nullptr;
    }
    // `key` must stay valid as long as the record: one of its text cells.
    T* AddConfig(std::string_view key, RecordPtr record) {
        T* raw = record.get();
        if (configsWithKeyStr.empty()) configsWithKeyStr.reserve(expectedRecords());
        if (configsWithKeyStr.Add(key, std::move(record))) return raw;
        records_.GiveBack(raw);
        RejectRow("duplicate key", key);
        return nullptr;
    }

  private:
    RecordArena<T> records_;  // declared first: the maps' records go before their storage

  protected:
    IntMap configs;
    StrMap configsWithKeyStr;
};

}  // namespace dh
