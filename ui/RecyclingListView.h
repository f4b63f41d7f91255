#pragma once
// A vertical list over a scroll view that keeps only the cells in sight: cell sizes and cells
// come from a data source; cells scrolled out of sight go to a pool per cell identifier and
// are handed out again for other rows.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/ScrollRect.h"

namespace dh {

class RecyclingListView;

// One row's view. `dataIndex` is the row it shows, `cellIndex` its place among the rows in
// sight when it was handed out.
class RecyclingListCell : public engine::Component {
  public:
    std::string cellIdentifier;
    int32_t dataIndex = -1;
    int32_t cellIndex = -1;
    // Called after the cell was placed for a row.
    virtual void RefreshCellView() {}
};

class RecyclingListDataSource {
  public:
    virtual ~RecyclingListDataSource() = default;
    virtual int32_t GetNumberOfCells(RecyclingListView& list) = 0;
    virtual float GetCellViewSize(RecyclingListView& list, int32_t dataIndex) = 0;
    virtual RecyclingListCell* GetCellView(RecyclingListView& list, int32_t dataIndex,
                                           int32_t cellIndex) = 0;
};

// Sits on the scroll view's object; rows are laid out top down in its content.
class RecyclingListView : public engine::Component {
  public:
    void SetDataSource(RecyclingListDataSource* source) { dataSource_ = source; }
    // Rereads the row count and sizes and shows the rows in sight anew.
    void ReloadData();
    // A pooled cell of that identifier, or a new one made from the template (null after
    // logging when the template does not make a cell).
    RecyclingListCell* GetCellView(const std::string& identifier,
                                   const nlohmann::json& cellTemplate);
    // The cells in sight, top first.
    const std::vector<RecyclingListCell*>& ActiveCells() const { return active_; }
    size_t CellsMade() const { return made_; }

  protected:
    void Update() override;

  private:
    engine::ScrollRect* Scroll() const;
    void RefreshActiveCells();
    void Recycle(RecyclingListCell* cell);
    std::pair<int32_t, int32_t> RowsInSight() const;

    RecyclingListDataSource* dataSource_ = nullptr;
    std::vector<float> offsets_;  // top of each row from the content's top; one more: the end
    std::vector<RecyclingListCell*> active_;
    std::map<std::string, std::vector<RecyclingListCell*>> pool_;
    std::pair<int32_t, int32_t> shown_{0, 0};
    size_t made_ = 0;
};

}  // namespace dh
