#pragma once
// The scripts' adapters over the recycling list view: LuaListScroller is its data source,
// answering from three callbacks the scripts set; LuaListScrollerCellView is a cell that tells
// the scripts which row to show.
#include <functional>

#include "ui/RecyclingListView.h"

namespace dh {

class LuaListScroller : public engine::Component, public RecyclingListDataSource {
  public:
    using NumberOfCells = std::function<int32_t()>;
    using CellViewSize = std::function<float(int32_t dataIndex)>;
    using CellView = std::function<RecyclingListCell*(int32_t dataIndex, int32_t cellIndex)>;

    void Set_GetNumberOfCellsDele(NumberOfCells fn) { _getNumberOfCells = std::move(fn); }
    void Set_GetCellViewSizeDele(CellViewSize fn) { _getCellViewSize = std::move(fn); }
    void Set_GetCellViewDele(CellView fn) { _getCellView = std::move(fn); }
    // A recycled (or new) cell made from the template, from the list view on this object.
    RecyclingListCell* GetCellViewFromBase(const std::string& identifier,
                                           const nlohmann::json& cellTemplate);

    // 0, 0 and nothing while the callbacks are unset.
    int32_t GetNumberOfCells(RecyclingListView& list) override;
    float GetCellViewSize(RecyclingListView& list, int32_t dataIndex) override;
    RecyclingListCell* GetCellView(RecyclingListView& list, int32_t dataIndex,
                                   int32_t cellIndex) override;

  private:
    NumberOfCells _getNumberOfCells;
    CellViewSize _getCellViewSize;
    CellView _getCellView;
};

class LuaListScrollerCellView : public RecyclingListCell {
  public:
    using RefreshHandle = std::function<void(int32_t dataIndex, int32_t cellIndex)>;
    void SetRefreshCellViewDele(RefreshHandle fn) { refreshHandle = std::move(fn); }
    void RefreshCellView() override;

  private:
    RefreshHandle refreshHandle;
};

}  // namespace dh
