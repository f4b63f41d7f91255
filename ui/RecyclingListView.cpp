/*
 * Turns row sizes into running offsets and, each frame, maps the scroll position to a range of
 * rows. When the range changes, the active cells go back to the pool and the data source is asked
 * for a cell per row, which it can take from GetCellView. Counts and sizes are read only in
 * ReloadData, so a change in them needs that call.
 */
#include "ui/RecyclingListView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/LogUtility.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace dh {

engine::ScrollRect* RecyclingListView::Scroll() const {
    return GetGameObject().GetComponent<engine::ScrollRect>();
}

void RecyclingListView::ReloadData() {
    // Emptying active_ also makes RefreshActiveCells rebuild the cells when the range in sight is
    // still the same.
    for (RecyclingListCell* cell : std::exchange(active_, {})) Recycle(cell);
    // Sizes 30, 50 and 20 give offsets 0, 30, 80, 100; the last one is the content's height.
    // Without rows only the 0 remains, which RowsInSight takes as an empty list.
    offsets_.assign(1, 0);
    const int32_t count = dataSource_ ? dataSource_->GetNumberOfCells(*this) : 0;
    for (int32_t i = 0; i < count; ++i)
        offsets_.push_back(offsets_.back() + dataSource_->GetCellViewSize(*this, i));
    engine::ScrollRect* scroll = Scroll();
    if (engine::RectTransform* content = scroll ? scroll->Content() : nullptr) {
        content->SetPivot({0.5f, 1});
        content->SetLayout({0, 1}, {1, 1}, {0, offsets_.back()}, {0, 0});
    }
    shown_ = {0, 0};
    RefreshActiveCells();
}

// Returns a half-open range. With offsets 0, 30, 80, 100, a top of 40 and a viewport 50 high, the
// bottom is 90: the row starting at 30 is the last to begin at or above the top, and all three
// begin before the bottom, so the result is {1, 3}. The searches leave out the final offset
// because it starts no row.
std::pair<int32_t, int32_t> RecyclingListView::RowsInSight() const {
    engine::ScrollRect* scroll = Scroll();
    engine::RectTransform* content = scroll ? scroll->Content() : nullptr;
    engine::RectTransform* viewport = scroll ? scroll->Viewport() : nullptr;
    if (!content || !viewport || offsets_.size() < 2) return {0, 0};
    const float top = std::max(0.0f, content->AnchoredPosition().y);
    const float bottom = top + viewport->GetRect().height;
    const auto first =
        std::upper_bound(offsets_.begin(), offsets_.end() - 1, top) - offsets_.begin() - 1;
    const auto end =
        std::lower_bound(offsets_.begin(), offsets_.end() - 1, bottom) - offsets_.begin();
    return {static_cast<int32_t>(std::max<std::ptrdiff_t>(first, 0)), static_cast<int32_t>(end)};
}

void RecyclingListView::RefreshActiveCells() {
    const auto rows = RowsInSight();
    if (rows == shown_ && !active_.empty()) return;
    shown_ = rows;
    // Old cells are pooled before new ones are requested, so the same cells can serve the new
    // range.
    for (RecyclingListCell* cell : std::exchange(active_, {})) Recycle(cell);
    engine::RectTransform* content = Scroll() ? Scroll()->Content() : nullptr;
    for (int32_t row = rows.first; dataSource_ && content && row < rows.second; ++row) {
        const int32_t cellIndex = row - rows.first;
        RecyclingListCell* cell = dataSource_->GetCellView(*this, row, cellIndex);
        // A row without a cell stays blank, so an index into active_ need not equal cellIndex.
        if (!cell) continue;
        auto& rect = engine::EnsureRectTransform(cell->GetGameObject());
        cell->GetTransform().SetParent(content, false);
        // Rows hang from the content's top with y pointing up, hence the negated offset: a row
        // from 30 to 80 is 50 high and sits at -30.
        rect.SetLayout({0, 1}, {1, 1}, {0, offsets_[row + 1] - offsets_[row]}, {0, -offsets_[row]});
        rect.SetPivot({0.5f, 1});
        rect.SetAnchoredPosition({0, -offsets_[row]});
        cell->dataIndex = row;
        cell->cellIndex = cellIndex;
        cell->GetGameObject().SetActive(true);
        cell->RefreshCellView();
        active_.push_back(cell);
    }
}

void RecyclingListView::Recycle(RecyclingListCell* cell) {
    cell->GetGameObject().SetActive(false);
    pool_[cell->cellIdentifier].push_back(cell);
}

RecyclingListCell* RecyclingListView::GetCellView(const std::string& identifier,
                                                  const nlohmann::json& cellTemplate) {
    auto& pooled = pool_[identifier];
    if (!pooled.empty()) {
        RecyclingListCell* cell = pooled.back();
        pooled.pop_back();
        // A pooled cell comes back inactive and with its former row's indices; RefreshActiveCells
        // replaces both.
        return cell;
    }
    std::string error;
    engine::Transform* parent =
        Scroll() && Scroll()->Content() ? Scroll()->Content() : &GetTransform();
    engine::GameObject* go = engine::ObjectTemplate::Instantiate(cellTemplate, parent, error);
    RecyclingListCell* cell = go ? go->GetComponent<RecyclingListCell>() : nullptr;
    if (!cell) {
        LogUtility::LogError("RecyclingListView: the template of " + identifier + " makes no cell" +
                             (error.empty() ? "" : ": " + error));
        // An object that was made but carries no cell component is destroyed, so it does not
        // linger in the content.
        if (go) engine::Engine::Current().Destroy(go);
        return nullptr;
    }
    cell->cellIdentifier = identifier;
    ++made_;
    return cell;
}

void RecyclingListView::Update() {
    RefreshActiveCells();
}

}  // namespace dh
