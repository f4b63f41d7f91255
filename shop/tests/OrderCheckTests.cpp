// A paid order checked with the real game-center service: the goods are granted and the
// order record drops the order when the service confirms it.
#include <gtest/gtest.h>

#include "gamecenter/LoginDataExtension.h"
#include "gamecenter/tests/GameCenterFixture.h"
#include "shop/RecordUnFinishOrder.h"

namespace dh::test {
namespace {

using OrderCheckTest = GameCenterFixture;

TEST_F(OrderCheckTest, PaidOrderIsCheckedItsCandyGrantedAndItsRecordDropped) {
    ASSERT_TRUE(DeviceLogin());
    const int64_t uid = Login().LoginData().UId;
    const std::string order = service->Store().AddPaidOrder(uid, 1);  // the small candy bag: 60
    RecordUnFinishOrder& record = RecordUnFinishOrder::Instance();
    record.AddUnFinishOrder(order, 1);
    ASSERT_NE(record.GetOrder(order), nullptr);
    EXPECT_NE(engine::Preferences::GetString("SaveUnfinishOrder").find(order), std::string::npos);

    Counter c;
    Login().Call_CheckOrdId(c.Success(), c.Failed(), {order});
    ASSERT_TRUE(StepUntil([&] { return c.Done(); }));
    EXPECT_EQ(c.success, 1);
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 160);
    EXPECT_EQ(GameItemMgr::Instance().caches.count(1), 1u);
    EXPECT_EQ(record.GetOrder(order), nullptr);
    EXPECT_EQ(engine::Preferences::GetString("SaveUnfinishOrder"), "{}");

    // A second check grants nothing more.
    Counter again;
    Login().Call_CheckOrdId(again.Success(), again.Failed(), {order});
    ASSERT_TRUE(StepUntil([&] { return again.Done(); }));
    EXPECT_EQ(LoginDataExtension::GetCandyNum(), 160);
}

}  // namespace
}  // namespace dh::test
