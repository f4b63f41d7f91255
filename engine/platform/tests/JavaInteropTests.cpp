/*
 * Tests a registry in which C++ functions stand in for Java classes, constructed and called by
 * name with variant arguments. Failures come back as false or null with an error text. The
 * registry is static, so each test removes the class it registered.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/JavaInterop.h"

namespace dh::engine {
namespace {

// The list has no lock, so a test must join the calling thread before reading it.
class Recorder : public JavaProxy {
  public:
    Recorder() : JavaProxy("test.Listener") {}
    JavaValue Invoke(const std::string& method, const JavaArgs& args) override {
        calls.push_back(method + ":" + JavaText(args.at(0)));
        return {};
    }
    std::vector<std::string> calls;
};

TEST(JavaInterop, RegisteredClassesAreConstructedAndCalledByName) {
    JavaClasses::ClassDefinition def;
    def.construct = [](const JavaArgs&) {
        return std::make_shared<JavaObject>(
            "test.Echo",
            std::map<std::string, JavaMethod>{{"echo", [](const JavaArgs& a) { return a.at(0); }}});
    };
    // std::get needs the exact type held in the variant, hence the int32_t(21) passed below, which
    // gives 42.
    def.statics["twice"] = [](const JavaArgs& a) {
        return JavaValue(std::get<int32_t>(a.at(0)) * 2);
    };
    JavaClasses::Register("test.Echo", def);

    std::string error;
    auto echo = JavaClasses::New("test.Echo", {}, error);
    ASSERT_TRUE(echo);
    JavaValue result;
    ASSERT_TRUE(echo->Call("echo", {std::string("hi")}, result, error));
    EXPECT_EQ(JavaText(result), "hi");
    EXPECT_FALSE(echo->Call("missing", {}, result, error));
    EXPECT_EQ(error, "no method missing in test.Echo");
    ASSERT_TRUE(JavaClasses::CallStatic("test.Echo", "twice", {int32_t(21)}, result, error));
    EXPECT_EQ(std::get<int32_t>(result), 42);
    JavaClasses::Unregister("test.Echo");
    EXPECT_FALSE(JavaClasses::New("test.Echo", {}, error));
    // The empty argument list does no harm: the class is gone, so the function that reads a.at(0)
    // is not reached.
    EXPECT_FALSE(JavaClasses::CallStatic("test.Echo", "twice", {}, result, error));
}

TEST(JavaInterop, AProxyHandedToJavaIsCalledFromJavaThreads) {
    auto proxy = std::make_shared<Recorder>();
    std::shared_ptr<JavaProxy> held;
    JavaClasses::ClassDefinition def;
    def.statics["listen"] = [&](const JavaArgs& a) {
        held = std::get<std::shared_ptr<JavaProxy>>(a.at(0));
        return JavaValue{};
    };
    JavaClasses::Register("test.Source", def);
    JavaValue ignored;
    std::string error;
    // The cast to the base pointer matches the type that listen takes out of the variant.
    ASSERT_TRUE(JavaClasses::CallStatic("test.Source", "listen",
                                        {std::shared_ptr<JavaProxy>(proxy)}, ignored, error));
    std::thread([&] { held->Invoke("onText", {std::string("from java")}); }).join();
    EXPECT_EQ(proxy->calls, std::vector<std::string>{"onText:from java"});
    EXPECT_EQ(held->InterfaceName(), "test.Listener");
    // The registered function refers to the local variable held, so it must not outlive this test.
    JavaClasses::Unregister("test.Source");
}

}  // namespace
}  // namespace dh::engine
