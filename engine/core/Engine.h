#pragma once
// The frame loop. One Engine is current at a time; it owns every object, the scenes, the
// routine scheduler and the services (the system's singletons). Order of a frame:
//   time → queued events and messages → before-update hooks → Start → FixedUpdate steps →
//   Update → routines → LateUpdate → after-late-update hooks → end-of-frame routines →
//   deferred destruction → pending scene load.
// Tests call Step(dt) with the delta they choose; Run() paces real time.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

namespace dh::engine {

struct FrameTime {
    float deltaTime = 0;  // scaled
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;  // length of one fixed step
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double time = 0;  // scaled time since start-up
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtimeSinceStartup = 0;
    int64_t frameCount = 0;
    int targetFrameRate = -1;  // -1: the platform default (60 when running paced)
};

struct RunOptions {
    int64_t maxFrames = -1;  // stop after this many frames (-1: no limit)
    double maxSeconds = -1;  // stop after this much real time (-1: no limit)
    bool fast = false;       // fixed steps of 1/target frame rate, no sleeping
};

enum class FrameHook { BeforeUpdate, AfterLateUpdate };

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current() { return *current_; }
    static bool HasCurrent() { return current_ != nullptr; }

    // --- time and frames
    const FrameTime& GetTime() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    void SetFixedDeltaTime(float seconds) { time_.fixedDeltaTime = seconds; }
    void SetTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
    void Step(double unscaledDelta);
    void StepFrames(int frames, double unscaledDelta);
    // Steps frames of `delta` until at least `seconds` of unscaled time have passed.
    void StepSeconds(double seconds, double delta);
    int Run(const RunOptions& options);
    RoutinePhase CurrentRoutinePhase() const { return routinePhase_; }

    // Wall clock in Unix seconds: a base taken at start-up plus the real time since.
    double WallClock() const { return wallClockBase_ + time_.realtimeSinceStartup; }
    void SetWallClockBase(double unixSeconds) { wallClockBase_ = unixSeconds; }

    // --- application
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }
    bool HasFocus() const { return hasFocus_; }
    bool IsPaused() const { return paused_; }
    // Delivered at once on the main thread, queued to the next frame from other threads.
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    // Queues a message for the active object of that name; delivered next frame. Thread-safe.
    void SendMessage(std::string objectName, std::string method, std::string argument);

    // --- objects
    GameObject* CreateGameObject(std::string name);
    void Destroy(Object* object);
    // Destroys at once (engine teardown, tools); do not call from inside the object's hooks.
    void DestroyImmediate(Object* object);
    GameObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : List(kAllComponents))
            if (auto* t = dynamic_cast<T*>(c);
                t && !c->IsDestroying() &&
                (includeInactive || c->GetGameObject().ActiveInHierarchy()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : List(kAllComponents))
            if (auto* t = dynamic_cast<T*>(c);
                t && !c->IsDestroying() &&
                (includeInactive || c->GetGameObject().ActiveInHierarchy()))
                out.push_back(t);
        return out;
    }
    size_t ObjectCount() const { return objects_.size(); }

    // --- scenes
    Scene& ActiveScene() { return *activeScene_; }
    Scene& SurvivingScene() { return *survivingScene_; }
    // Builders fill a freshly loaded scene (content registers them for its scene templates).
    void RegisterSceneBuilder(std::string name, std::function<void(Scene&)> builder);
    // Loads at the end of the current frame; LoadSceneNow loads at once.
    void LoadScene(std::string name);
    void LoadSceneNow(const std::string& name);

    // --- services
    RoutineScheduler& Routines() { return routines_; }
    // Made afresh with every engine; destroyed after the objects, while the engine still works.
    Services& GetServices() { return services_; }
    int AddFrameHook(FrameHook phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

  private:
    friend class GameObject;
    friend class Component;
    // The engine's lists of components; each component knows its slot in every list
    // (Component::slots_), so that a deleted one's entries are cleared in constant time.
    enum ComponentList : size_t {
        kAllComponents,
        kPendingStart,
        kUpdateList,
        kLateUpdateList,
        kFixedUpdateList,
        kComponentListCount
    };
    std::vector<Component*>& List(ComponentList id) { return lists_[id]; }
    const std::vector<Component*>& List(ComponentList id) const { return lists_[id]; }
    void RegisterComponent(Component* c);
    // Clears every list's entry of a component that is being deleted.
    void Forget(Component* c);
    // Tells the components from `from` on where they now sit.
    void Reslot(ComponentList id, size_t from);
    void DropGaps(ComponentList id);
    void DropComponentGaps();
    void MoveToSurvivingScene(GameObject& root);

    void AdvanceTime(double unscaledDelta);
    void DeliverQueuedEvents();
    void RunHooks(FrameHook phase);
    void StartPending();
    template <class F>
    void ForEachActiveComponent(F&& f);
    // The frame callback `call` of every started, active and enabled component, but those
    // whose class leaves it out (`skip`).
    template <class F>
    void RunFrameCallback(ComponentList id, bool Component::*skip, F&& call);
    void ProcessDestroyQueue();
    void MarkDestroying(GameObject& go);
    void DestroyObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void DestroyEveryObject();
    void DispatchQuit();
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

    static inline Engine* current_ = nullptr;
    std::thread::id mainThread_;
    FrameTime time_;
    double fixedAccumulator_ = 0;
    double wallClockBase_ = 0;
    RoutinePhase routinePhase_ = RoutinePhase::Immediate;

    bool quitRequested_ = false;
    bool quitDispatched_ = false;
    int exitCode_ = 0;
    bool hasFocus_ = true;
    bool paused_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    // In creation order:
    // - kAllComponents: every component; null entries are compacted at the end of a frame;
    // - kPendingStart: those whose Start has not run; an inactive or disabled one waits here
    //   without the frame visiting every other component for it;
    // - one per frame callback: those it visits; a component whose class leaves the callback out
    //   is dropped from that list (the flag never clears), and null entries (deleted components)
    //   are dropped by the list's next walk.
    std::array<std::vector<Component*>, kComponentListCount> lists_;
    bool componentsHaveGaps_ = false;  // the list of all components holds null entries
    std::vector<Object*> destroyQueue_;
    int nextSceneHandle_ = 1;  // before the scenes: the constructor numbers them from it
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> survivingScene_;
    std::map<std::string, std::function<void(Scene&)>> sceneBuilders_;
    std::string pendingScene_;
    bool scenePending_ = false;

    RoutineScheduler routines_;
    struct Hook {
        int id;
        FrameHook phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;

    struct QueuedEvent {
        enum class Kind { Message, Focus, Pause } kind;
        std::string objectName, method, argument;
        bool flag = false;
    };
    std::mutex queueMutex_;
    std::vector<QueuedEvent> queue_;

    Services services_{this};
};

}  // namespace dh::engine
