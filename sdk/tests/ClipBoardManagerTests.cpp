#include <gtest/gtest.h>

#include "engine/testsupport/EngineFixture.h"
#include "sdk/ClipBoardManager.h"

namespace dh::test {
namespace {

// A clipboard behind the Java classes the manager asks for.
class ClipBoardManagerTest : public EngineFixture {
  protected:
    void SetUp() override {
        using namespace engine;
        JavaClasses::ClassDefinition player;
        // The activity is just the text "activity". The tools methods compare their first argument
        // with it, so copying or reading with another activity has no effect on `clip` and yields
        // no text.
        player.statics["currentActivity"] = [](const JavaArgs&) {
            return JavaValue(std::string("activity"));
        };
        JavaClasses::Register(ClipBoardManager::PlayerClass, player);
        JavaClasses::ClassDefinition tools;
        tools.construct = [this](const JavaArgs&) {
            ++made;
            return std::make_shared<JavaObject>(
                ClipBoardManager::ToolsClass,
                std::map<std::string, JavaMethod>{
                    {"copyTextToClipboard",
                     [this](const JavaArgs& a) {
                         if (JavaText(a.at(0)) == "activity") clip = JavaText(a.at(1));
                         return JavaValue{};
                     }},
                    {"getTextFromClipboard", [this](const JavaArgs& a) {
                         return JavaText(a.at(0)) == "activity" ? JavaValue(clip) : JavaValue{};
                     }}});
        };
        JavaClasses::Register(ClipBoardManager::ToolsClass, tools);
    }
    // The registered functions hold `this`, so they must be gone before the fixture is destroyed.
    void TearDown() override {
        engine::JavaClasses::Unregister(ClipBoardManager::PlayerClass);
        engine::JavaClasses::Unregister(ClipBoardManager::ToolsClass);
    }
    std::string clip;
    int made = 0;
};

TEST_F(ClipBoardManagerTest, CopiesAndReadsThroughOneUtilityObject) {
    EXPECT_EQ(ClipBoardManager::Instance().GetClipboard(), "");
    ClipBoardManager::Instance().CopyToClipboard("邀请码 42");
    EXPECT_EQ(ClipBoardManager::Instance().GetClipboard(), "邀请码 42");
    // Three calls to the manager, yet one construction: the tools object is kept between them.
    EXPECT_EQ(made, 1);
}

TEST_F(ClipBoardManagerTest, WithoutTheJavaClassTheClipboardIsEmpty) {
    // Removes the classes before the manager is first used. The framework calls TearDown again
    // afterwards, so unregistering has to tolerate a missing class.
    TearDown();
    EXPECT_EQ(ClipBoardManager::Instance().GetClipboard(), "");
    // No expectation follows: the test passes if the copy returns without throwing.
    ClipBoardManager::Instance().CopyToClipboard("x");
}

}  // namespace
}  // namespace dh::test
