// Red-point trees: counts summed up the tree, the flush order, and badges that follow them.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/testsupport/EngineFixture.h"
#include "ui/RedPointItem.h"
#include "ui/RedPointManager.h"

using namespace dh;
using dh::engine::LogLevel;

namespace {

using Announced = std::vector<std::pair<std::string, int32_t>>;

// Every count the trees dispatch is recorded here in dispatch order, so the tests can check the
// sequence of announcements as well as the sums.
class RedPointTest : public dh::test::EngineFixture {
  protected:
    // The listener appends without merging, so a node announced twice in one flush appears twice
    // in the record.
    RedPointTest() {
        SignalFactory::Create<RedPointControl::RedPointChangeSignal>().AddListener(
            [this](std::string path, int32_t count) { announced.emplace_back(path, count); });
    }
    RedPointControl& Mail() { return RedPointManager::Instance().GetOrCreate("Mail"); }
    // Runs one update of the tree and returns only what that update announced. The exchange leaves
    // the record empty again, so results of separate flushes never mix.
    Announced Flush(RedPointControl& tree) {
        announced.clear();
        tree.OnUpdate(0);
        return std::exchange(announced, {});
    }

    Announced announced;
};

TEST_F(RedPointTest, FlushSumsUpTheTreeAndAnnouncesInProcessingOrder) {
    auto& mail = Mail();
    mail.AddNode("Mail/System/1");
    mail.AddNode("Mail/System/2");
    mail.ChangeValue("Mail/System/1", 3);
    mail.ChangeValue("Mail/System/2", 2);
    // Read before any flush: 3 + 2 is already visible to readers, while listeners hear of it only
    // in OnUpdate.
    EXPECT_EQ(mail.GetNodeCount("Mail/System"), 5);
    // The leaf changed last goes first, followed by its ancestors up to the root, then the leaf
    // changed earlier. The ancestors were computed with both leaves counted, so Mail/System/1 does
    // not announce them a second time.
    EXPECT_EQ(
        Flush(mail),
        (Announced{{"Mail/System/2", 2}, {"Mail/System", 5}, {"Mail", 5}, {"Mail/System/1", 3}}));
    EXPECT_TRUE(Flush(mail).empty());
}

TEST_F(RedPointTest, AncestorReachedAgainByAnotherBranchIsRecomputed) {
    auto& mail = Mail();
    mail.AddNode("Mail/Friend/1");
    mail.AddNode("Mail/System/1");
    mail.ChangeValue("Mail/Friend/1", 4);
    mail.ChangeValue("Mail/System/1", 1);
    const Announced flushed = Flush(mail);
    // The last count announced for every node is its true sum.
    std::map<std::string, int32_t> last(flushed.begin(), flushed.end());
    EXPECT_EQ(last["Mail"], 5);
    EXPECT_EQ(last["Mail/Friend"], 4);
    EXPECT_EQ(last["Mail/System"], 1);
    // These branches meet only at the root, which must come after both of them with 4 + 1.
    EXPECT_EQ(flushed.back(), (std::pair<std::string, int32_t>{"Mail", 5}));
}

TEST_F(RedPointTest, LeafCountsStopAtZeroAndInnerNodesIgnoreChanges) {
    auto& mail = Mail();
    mail.AddNode("Mail/System/1");
    mail.ChangeValue("Mail/System/1", 3);
    Flush(mail);
    // 3 - 10 would be -7; the leaf stops at 0.
    mail.ChangeValue("Mail/System/1", -10);
    EXPECT_EQ(mail.GetNode("Mail/System/1")->stateCount, 0);
    Flush(mail);
    // The leaf is already at 0, so the clamped result changes nothing and the node must not be
    // queued for another announcement.
    mail.ChangeValue("Mail/System/1", -10);
    EXPECT_FALSE(mail.GetNode("Mail/System/1")->isDirty);
    // An inner node's count comes only from its children, so the 7 is ignored. A change to an
    // unknown path is ignored too and creates no node.
    mail.ChangeValue("Mail/System", 7);
    mail.ChangeValue("Mail/Unknown", 7);
    EXPECT_TRUE(Flush(mail).empty());
    EXPECT_EQ(mail.GetNodeCount("Mail/System"), 0);
    EXPECT_EQ(mail.GetNodeCount("Mail/Unknown"), 0);
}

TEST_F(RedPointTest, RemovedNodeLeavesItsParentsSum) {
    auto& mail = Mail();
    mail.AddNode("Mail/A");
    mail.AddNode("Mail/B");
    mail.ChangeValue("Mail/A", 2);
    mail.ChangeValue("Mail/B", 1);
    Flush(mail);
    mail.RemoveNode("Mail/A");
    mail.RemoveNode("Mail/Never");
    EXPECT_EQ(mail.GetNode("Mail/A"), nullptr);
    // The parent drops from 3 to 1 with no flush after the removal, and removing a path that was
    // never added leaves the sum alone.
    EXPECT_EQ(mail.GetNodeCount("Mail"), 1);
}

TEST_F(RedPointTest, ManagerMakesTreesOnDemandAndForgetsRemovedOnes) {
    EXPECT_EQ(RedPointManager::GetRoot(""), "");
    EXPECT_EQ(RedPointManager::GetRoot("Bag"), "Bag");
    EXPECT_EQ(RedPointManager::GetRoot("Mail/System/1"), "Mail");
    auto& manager = RedPointManager::Instance();
    manager.ChangeNodeValue("Mail", "Mail/A", 1);  // no tree yet: nothing happens
    // GetOrCreate logs a warning when it makes a tree, so a count of zero shows that the change
    // above made none.
    EXPECT_EQ(log.CountPrefix(LogLevel::Warning, "GetOrCreate:"), 0u);
    manager.GetOrCreate("Mail").AddNode("Mail/A");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "GetOrCreate:Mail"));
    manager.ChangeNodeValue("Mail", "Mail/A", 2);
    EXPECT_EQ(manager.GetOrCreate("Mail").GetNodeCount("Mail"), 2);
    manager.Remove("Mail");
    // Asking again after the removal gives a fresh, empty tree: 0 instead of the earlier 2.
    EXPECT_EQ(manager.GetOrCreate("Mail").GetNodeCount("Mail"), 0);
}

TEST_F(RedPointTest, BadgeFollowsTheSumAtItsExactPath) {
    auto& mail = Mail();
    mail.AddNode("Mail/System/1");
    mail.AddNode("Mail/Friend/1");
    auto* badgeObject = Engine().CreateGameObject("Badge");
    auto* badge = badgeObject->AddComponent<RedPointItem>();
    badge->UpdatePath("Mail");
    EXPECT_FALSE(badgeObject->ActiveSelf());

    mail.ChangeValue("Mail/Friend/1", 1);
    Flush(mail);
    EXPECT_TRUE(badgeObject->ActiveSelf());

    // Sent by hand for a child path with count 0. A badge that matched by prefix would hide here,
    // although the sum at Mail is still 1.
    SignalFactory::Create<RedPointControl::RedPointChangeSignal>().Dispatch("Mail/System", 0);
    EXPECT_TRUE(badgeObject->ActiveSelf());

    mail.ChangeValue("Mail/Friend/1", -1);
    Flush(mail);
    EXPECT_FALSE(badgeObject->ActiveSelf());
    EXPECT_EQ(badge->Path(), "Mail");
}

}  // namespace
