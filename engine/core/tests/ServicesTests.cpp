// The services context: one object per type and engine, made on first use and destroyed with
// its engine, last made first; the fallback for code that runs with no engine.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace dh::engine {
namespace {

std::vector<std::string> g_trace;

template <int N>
struct Traced {
    Traced() { g_trace.push_back("make " + std::to_string(N)); }
    ~Traced() { g_trace.push_back("destroy " + std::to_string(N)); }
};

// Uses Traced<1> while it is being made, so Traced<1> is complete (made) first.
struct UsesOneWhileMade {
    UsesOneWhileMade() {
        Services::Current().Get<Traced<1>>();
        g_trace.push_back("make user");
    }
    ~UsesOneWhileMade() { g_trace.push_back("destroy user"); }
};

// Asks in its destructor for Traced<3>, which was made after it and so is already gone.
struct AsksForALaterOneWhenDestroyed {
    ~AsksForALaterOneWhenDestroyed() {
        g_trace.push_back("destroy asker");
        Services::Current().Get<Traced<3>>();
    }
};

class AsksForAServiceWhenDestroyed : public Component {
  protected:
    void OnDestroy() override {
        g_trace.push_back("component destroyed");
        Services::Current().Get<Traced<4>>();
    }
};

// Uses the engine in its destructor: removes its frame hook and makes an object.
struct UsesTheEngineWhenDestroyed {
    UsesTheEngineWhenDestroyed()
        : hook(Engine::Current().AddFrameHook(FrameHook::BeforeUpdate, [] {})) {}
    ~UsesTheEngineWhenDestroyed() {
        g_trace.push_back("destroy engine user");
        Engine::Current().RemoveFrameHook(hook);
        Engine::Current().CreateGameObject("late")->AddComponent<AsksForAServiceWhenDestroyed>();
    }
    int hook;
};

struct Value {
    int value = 0;
};

std::atomic<int> g_made{0};
struct Counted {
    Counted() { ++g_made; }
};

class ServicesTest : public ::testing::Test {
  protected:
    ServicesTest() { g_trace.clear(); }
};

TEST_F(ServicesTest, OneObjectPerTypeAndANewEngineStartsAfresh) {
    {
        Engine engine;
        EXPECT_EQ(&Services::Current(), &engine.GetServices());
        EXPECT_EQ(Services::Current().Owner(), &engine);
        Traced<1>& first = Services::Current().Get<Traced<1>>();
        EXPECT_EQ(&Services::Current().Get<Traced<1>>(), &first);
        Services::Current().Get<Value>().value = 5;
    }
    Engine next;
    EXPECT_EQ(Services::Current().Get<Value>().value, 0);
    Services::Current().Get<Traced<1>>();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"make 1", "destroy 1", "make 1"}));
}

TEST_F(ServicesTest, DestroyedWithTheEngineLastMadeFirst) {
    {
        Engine engine;
        Services::Current().Get<UsesOneWhileMade>();
        Services::Current().Get<Traced<2>>();
        EXPECT_EQ(g_trace, (std::vector<std::string>{"make 1", "make user", "make 2"}));
        g_trace.clear();
    }
    EXPECT_EQ(g_trace, (std::vector<std::string>{"destroy 2", "destroy user", "destroy 1"}));
}

TEST_F(ServicesTest, CodeWithoutAnEngineUsesTheFallback) {
    ASSERT_FALSE(Engine::HasCurrent());
    EXPECT_EQ(&Services::Current(), &Services::Fallback());
    EXPECT_EQ(Services::Fallback().Owner(), nullptr);
    Services::Current().Get<Value>().value = 7;
    {
        Engine engine;
        EXPECT_EQ(Services::Current().Get<Value>().value, 0);  // the engine's own
        Services::Current().Get<Value>().value = 1;
    }
    EXPECT_EQ(&Services::Current(), &Services::Fallback());
    EXPECT_EQ(Services::Current().Get<Value>().value, 7);  // untouched by the engine
}

TEST_F(ServicesTest, AServiceAskedForInTeardownAfterItWentIsMadeAgainAndDestroyed) {
    {
        Engine engine;
        Services::Current().Get<AsksForALaterOneWhenDestroyed>();
        Services::Current().Get<Traced<3>>();
        g_trace.clear();
    }
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"destroy 3", "destroy asker", "make 3", "destroy 3"}));
    EXPECT_FALSE(Engine::HasCurrent());
}

TEST_F(ServicesTest, TeardownDestroysObjectsThenServicesAndWhatEitherMakesMeanwhile) {
    {
        Engine engine;
        Services::Current().Get<Traced<4>>();
        engine.CreateGameObject("holder")->AddComponent<AsksForAServiceWhenDestroyed>();
        Services::Current().Get<UsesTheEngineWhenDestroyed>();
        g_trace.clear();
    }
    EXPECT_EQ(g_trace, (std::vector<std::string>{
                           "component destroyed",  // objects first: the service is still there
                           "destroy engine user",  // then the services, while the engine works
                           "destroy 4",
                           "component destroyed",  // the object made meanwhile
                           "make 4",               // and the service it asked for
                           "destroy 4"}));
}

TEST_F(ServicesTest, ConcurrentFirstUsesMakeOneObject) {
    Services services;
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &services.Get<Counted>(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(g_made, 1);
    for (Counted* c : seen) EXPECT_EQ(c, seen.front());
}

}  // namespace
}  // namespace dh::engine
