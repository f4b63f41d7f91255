// The recycling list under a scroll view, driven by the scripts' adapters and real drags.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponents.h"
#include "ui/LuaListScroller.h"
#include "ui/UIComponents.h"
#include "ui/UIRichDropdownExtension.h"
#include "ui/tests/PointerFixture.h"

using namespace dh;

namespace {

// Sets up 100 rows of 50 px in a 200 px high view, so four rows fill it exactly at the top. Tests
// call ReloadData themselves, after any change of data source.
class RecyclingListViewTest : public dh::test::PointerFixture {
  protected:
    RecyclingListViewTest() {
        // Registered first, since the row template names its components by type.
        engine::RegisterUiComponents();
        RegisterUIComponents();
        auto* view = Box(canvas, "List", 0, 0, 200, 200);
        auto* content = Box(view, "Content", 0, 0, 200, 200);
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->SetContent(&engine::EnsureRectTransform(*content));
        list = view->AddComponent<RecyclingListView>();
        scroller = view->AddComponent<LuaListScroller>();
        list->SetDataSource(scroller);
        const nlohmann::json row = nlohmann::json::parse(
            R"({"name": "Row", "rect": {}, "components": [{"type": "LuaListScrollerCellView"}, {"type": "Image"}]})");
        scroller->Set_GetNumberOfCellsDele([] { return 100; });
        scroller->Set_GetCellViewSizeDele([](int32_t) { return 50.0f; });
        scroller->Set_GetCellViewDele([this, row](int32_t, int32_t) {
            // The cast relies on the row template carrying a LuaListScrollerCellView. The template
            // is captured by value because the callback outlives the constructor.
            auto* cell =
                static_cast<LuaListScrollerCellView*>(scroller->GetCellViewFromBase("Row", row));
            // Set whenever a cell is handed out, so a reused cell reports its new row as well.
            cell->SetRefreshCellViewDele(
                [this](int32_t data, int32_t) { refreshed.push_back(data); });
            return cell;
        });
    }
    std::vector<int32_t> Shown() const {
        std::vector<int32_t> rows;
        for (auto* cell : list->ActiveCells()) rows.push_back(cell->dataIndex);
        return rows;
    }

    engine::ScrollRect* scroll = nullptr;
    RecyclingListView* list = nullptr;
    LuaListScroller* scroller = nullptr;
    // Row indices in the order in which cells were refreshed. Nothing clears it, so further
    // reloads add to it.
    std::vector<int32_t> refreshed;
};

TEST_F(RecyclingListViewTest, OnlyTheRowsInSightHaveCells) {
    list->ReloadData();
    EXPECT_EQ(Shown(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(refreshed, (std::vector<int32_t>{0, 1, 2, 3}));
    // The content is sized for all 100 rows, 100 x 50, though only four have cells.
    EXPECT_EQ(scroll->Content()->SizeDelta().y, 5000);
    const auto& top = engine::EnsureRectTransform(list->ActiveCells()[1]->GetGameObject());
    // Rows run downwards from the top edge, so row 1 sits at -50.
    EXPECT_EQ(top.AnchoredPosition().y, -50);
}

TEST_F(RecyclingListViewTest, ScrollingHandsOutRecycledCellsForTheNewRows) {
    list->ReloadData();
    Press({100, 50});
    Move({100, 100});
    Move({100, 175});  // 125 px up
    Release({100, 175});
    Step();
    // Read after the frame and compared with the rows on show, so the test needs no exact scroll
    // distance.
    const float scrolled = scroll->Content()->AnchoredPosition().y;
    ASSERT_GT(scrolled, 50);  // the drag starts once past its threshold
    const auto rows = Shown();
    ASSERT_FALSE(rows.empty());
    // The first row is the one under the top edge: an offset of 120 gives 120 / 50 = 2.
    EXPECT_EQ(rows.front(), static_cast<int32_t>(scrolled / 50));
    // A view of 200 px touches at most five rows: at offset 120 it covers 120 to 320, which is
    // rows 2 to 6.
    EXPECT_LE(list->CellsMade(), 5u);  // rows come and go, cells are reused
    for (auto* cell : list->ActiveCells()) EXPECT_TRUE(cell->GetGameObject().ActiveSelf());
}

// Without callbacks the adapter answers 0 rows, size 0 and a null cell, so a reload before the
// scripts have set theirs shows nothing.
TEST_F(RecyclingListViewTest, UnsetCallbacksGiveAnEmptyList) {
    auto* unset = Engine().CreateGameObject("Unset")->AddComponent<LuaListScroller>();
    list->SetDataSource(unset);
    list->ReloadData();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(unset->GetNumberOfCells(*list), 0);
    EXPECT_EQ(unset->GetCellViewSize(*list, 3), 0);
    EXPECT_EQ(unset->GetCellView(*list, 0, 0), nullptr);
}

TEST_F(RecyclingListViewTest, DropdownTakesRichTextOptions) {
    auto* dropdown = Box(canvas, "Dropdown", 0, 0, 100, 30)->AddComponent<engine::Dropdown>();
    UIRichDropdownExtension::AddOptionsWithString(dropdown, {"<color=#FF0000>Red</color>", "Blue"});
    // The null dropdown is skipped, so the count below stays at the two options of the first call,
    // with the tags kept as plain text.
    UIRichDropdownExtension::AddOptionsWithString(nullptr, {"ignored"});
    ASSERT_EQ(dropdown->Options().size(), 2u);
    EXPECT_EQ(dropdown->Options()[0].text, "<color=#FF0000>Red</color>");
}

}  // namespace
