/*
 * Checks how long table records live and where they lie in memory, both in a bare RecordArena and
 * through a ConfigReader table. CountedRow raises gAlive when built and lowers it when destroyed,
 * so a test reads the counter to see leaks or early destruction. The counter is shared by all
 * tests here, so each must leave it at 0 for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ConfigReader.h"
#include "config/RecordArena.h"

namespace dh::test {
namespace {

// Counts the records alive; its text is long enough to live on the heap, so a record destroyed
// twice or never shows up under the sanitizers too.
int gAlive = 0;
// Copying is deleted, so a record can't be duplicated unseen by the counter.
struct CountedRow {
    CountedRow() { ++gAlive; }
    ~CountedRow() { --gAlive; }
    CountedRow(const CountedRow&) = delete;
    CountedRow& operator=(const CountedRow&) = delete;
    int32_t id = 0;
    std::string text;
};

class CountedTable : public ConfigReader<CountedRow> {
  public:
    CountedTable() { initConfigPath(); }

  protected:
    void initConfigPath() override { SetPath("/Config/Counted.csv"); }
    void parseCsv(TableRow items) override {
        auto row = NewRecord();
        row->id = ParseInt(Cell(items, id_));
        row->text = std::string(Cell(items, text_)) + " and a tail longer than any inline buffer";
        // Read the id before the move: afterwards row no longer owns the record.
        const int32_t id = row->id;
        AddConfig(id, std::move(row));
    }

  private:
    const Column id_ = DeclareColumn("ID");
    const Column text_ = DeclareColumn("Text");
};

std::string Rows(int count) {
    std::string text = "d\nID;Text\n";
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + ";row " + std::to_string(i) + "\n";
    return text;
}

TEST(RecordArenaTest, RecordsKeepTheirPlaceWhileLaterBlocksAreAdded) {
    RecordArena<CountedRow> arena;
    std::vector<RecordArena<CountedRow>::Ptr> records;
    for (int i = 0; i < 100; ++i) {  // blocks of 16, then growing: several blocks in all
        records.push_back(arena.New(0));
        records.back()->id = i;
    }
    EXPECT_EQ(gAlive, 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(records[static_cast<size_t>(i)]->id, i);
    // The arena is still alive here, so it is dropping the pointers that destroys the records.
    records.clear();
    EXPECT_EQ(gAlive, 0);
}

// The inner scope ends the table before the last count is taken.
TEST(RecordArenaTest, RefusedRowsAreDestroyedAtOnceAndTheRestWithTheTable) {
    {
        CountedTable table;
        table.ParsePackagedText(Rows(40) + "7;again\n8;again\n");
        EXPECT_EQ(table.allConfigs().size(), 40u);
        EXPECT_EQ(gAlive, 40);  // the two duplicates did not stay behind
        EXPECT_EQ(table.GetInfoById(7)->text, "row 7 and a tail longer than any inline buffer");
    }
    EXPECT_EQ(gAlive, 0);
}

TEST(RecordArenaTest, ARefusedRowLeavesNoHoleInTheArena) {
    {
        CountedTable table;
        table.ParsePackagedText("d\nID;Text\n1;a\n1;again\n2;b\n");
        // The refused "1;again" gave its slot back, so record 2 lies directly behind record 1.
        EXPECT_EQ(table.GetInfoById(2), table.GetInfoById(1) + 1);
    }
    EXPECT_EQ(gAlive, 0);
}

TEST(RecordArenaTest, ClearedTableDestroysItsRecordsAndLoadsAgain) {
    CountedTable table;
    table.ParsePackagedText(Rows(30));
    table.ClearConfig();
    EXPECT_EQ(gAlive, 0);
    // Ids 1 to 30 come again. Had the clear kept them, they would be refused as duplicates.
    table.ParsePackagedText(Rows(50));
    EXPECT_EQ(gAlive, 50);
    EXPECT_EQ(table.GetInfoById(50)->text, "row 50 and a tail longer than any inline buffer");
}

}  // namespace
}  // namespace dh::test
