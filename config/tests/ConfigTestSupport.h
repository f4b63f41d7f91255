#pragma once
// A fresh ConfigManager per test with an in-memory table asset source and a local data folder
// under the test's temporary folder, plus a small table type that records what it parsed.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigManager.h"
#include "config/ConfigReader.h"
#include "config/MemoryTableAssetSource.h"
#include "config/PurchaseShopConfig.h"
#include "core/CoroutineManager.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::test {

struct TestRow {
    int32_t id = 0;
    std::string name;
    int32_t value = 0;
};

class TestTable : public ConfigReader<TestRow> {
  public:
    explicit TestTable(std::string path = "/Config/Test.csv") : path_(std::move(path)) {
        initConfigPath();
    }
    using ConfigReaderBase::GetArrayList;
    using ConfigReaderBase::GetBooleans;
    using ConfigReaderBase::GetFloats;
    using ConfigReaderBase::GetInts;
    using ConfigReaderBase::GetStrings;
    using ConfigReaderBase::IntList;
    using ConfigReaderBase::ParseFloat;
    using ConfigReaderBase::ParseInt;
    using ConfigReaderBase::ParseStr;
    using ConfigReaderBase::TextList;

    std::vector<std::vector<std::string>> seen;

  protected:
    void initConfigPath() override { SetPath(path_); }
    void parseCsv(TableRow items) override {
        seen.emplace_back(items.begin(), items.end());
        auto row = NewRecord();
        row->id = ParseInt(Cell(items, id_));
        row->name = Cell(items, name_);
        row->value = ParseInt(Cell(items, value_));
        const int32_t id = row->id;
        AddConfig(id, std::move(row));
    }

  private:
    std::string path_;
    const Column id_ = DeclareColumn("ID");
    const Column name_ = DeclareColumn("Name");
    const Column value_ = DeclareColumn("Value");
};

class ConfigFixture : public EngineFixture {
  protected:
    ConfigFixture() {
        source = std::make_shared<MemoryTableAssetSource>();
        Manager().SetTableAssetSource(source);
        Manager().SetFilePath((TempDir() / "Game").string());
    }

    static ConfigManager& Manager() { return ConfigManager::Instance(); }

    // Writes a table file of the local data folder.
    void WriteLocal(const std::string& configPath, const std::string& text) {
        std::filesystem::path file = TempDir() / ("Game" + configPath);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Runs a routine until it ends; true when it ended.
    bool RunToEnd(engine::Routine routine) {
        engine::RoutineHandle h = CoroutineManager::StartCoroutine(std::move(routine));
        return StepUntil([&] { return !h.IsRunning(); });
    }

    // The text of a demo table.
    static std::string DemoTable(const std::string& name) {
        std::ifstream in(SourceDir() / "demo" / "Config" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::shared_ptr<MemoryTableAssetSource> source;
};

}  // namespace dh::test
