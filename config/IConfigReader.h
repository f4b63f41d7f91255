#pragma once
// How ConfigManager drives any table: load it (at once or as a routine), then let it finish
// its secondary indexes.
#include <functional>
#include <memory>

#include "engine/core/Routine.h"

namespace dh {

class IConfigReader : public std::enable_shared_from_this<IConfigReader> {
  public:
    virtual ~IConfigReader() = default;

    virtual bool hasParse() const = 0;
    virtual void SetHasParse(bool value) = 0;
    // True while an asynchronous load of the table is under way.
    virtual bool isLoading() const = 0;
    virtual void loadConfig() = 0;
    // `callBack1` (may be empty) runs when the table is loaded.
    virtual engine::Routine loadConfigAsync(std::function<void()> callBack1) = 0;
    virtual void AfterAllParse() = 0;
    virtual void AfterParse() = 0;
};

}  // namespace dh
