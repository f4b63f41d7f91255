#pragma once
// The item store's entries.
#include <cstdint>
#include <memory>

#include "core/ITimer.h"
#include "gamecenter/LoginGameItem.h"

namespace dh {

struct GameItemData;  // the item table's row

class IGameItem {
  public:
    virtual ~IGameItem() = default;
    virtual void Use() = 0;
    virtual int32_t Num() const = 0;
    virtual bool IsOK() const = 0;
    virtual void Parser(const Json& kv) = 0;
};

class GameItem : public IGameItem {
  public:
    ~GameItem() override;

    void Use() override {}
    int32_t Num() const override { return data.num; }
    // A positive count and not expired (against the server clock).
    bool IsOK() const override;
    bool IsOKAt(int64_t serverNow) const;
    // Replaces the whole state from an answer element.
    void Parser(const Json& kv) override { data = LoginGameItem::Parse(kv); }

    const LoginGameItem& Data() const { return data; }
    void SetData(const LoginGameItem& d) { data = d; }
    // The item table's row, looked up on first use and cached; null when the table lacks it.
    const GameItemData* cfg();
    // num := max(num - n, 0); returns the old num - n (negative when there were too few).
    int32_t ReduceNum(int32_t num);

    std::shared_ptr<ITimer> timer;  // expiry timer, or none
    LoginGameItem data;

  private:
    const GameItemData* _cfg = nullptr;
};

}  // namespace dh
