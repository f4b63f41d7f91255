/*
 * Forwards the list view's questions to script callbacks, testing each one first because calling
 * an empty std::function throws. The cell callback can in turn call GetCellViewFromBase to draw on
 * the list's pool.
 */
#include "ui/LuaListScroller.h"

#include "engine/core/GameObject.h"

namespace dh {

RecyclingListCell* LuaListScroller::GetCellViewFromBase(const std::string& identifier,
                                                        const nlohmann::json& cellTemplate) {
    auto* list = GetGameObject().GetComponent<RecyclingListView>();
    return list ? list->GetCellView(identifier, cellTemplate) : nullptr;
}

int32_t LuaListScroller::GetNumberOfCells(RecyclingListView&) {
    return _getNumberOfCells ? _getNumberOfCells() : 0;
}

float LuaListScroller::GetCellViewSize(RecyclingListView&, int32_t dataIndex) {
    return _getCellViewSize ? _getCellViewSize(dataIndex) : 0;
}

RecyclingListCell* LuaListScroller::GetCellView(RecyclingListView&, int32_t dataIndex,
                                                int32_t cellIndex) {
    return _getCellView ? _getCellView(dataIndex, cellIndex) : nullptr;
}

void LuaListScrollerCellView::RefreshCellView() {
    RecyclingListCell::RefreshCellView();
    // RecyclingListView writes both indices before it calls this, so the scripts receive the row
    // the cell was just given.
    if (refreshHandle) refreshHandle(dataIndex, cellIndex);
}

}  // namespace dh
