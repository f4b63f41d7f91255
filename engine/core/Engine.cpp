#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace dh::engine {
namespace {

double UnixNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Engine()
    : mainThread_(std::this_thread::get_id()),
      wallClockBase_(UnixNow()),
      activeScene_(std::make_unique<Scene>("Main", nextSceneHandle_++)),
      survivingScene_(std::make_unique<Scene>("DontDestroyOnLoad", nextSceneHandle_++)) {
    current_ = this;
}

Engine::~Engine() {
    Engine* const wasCurrent = current_;
    current_ = this;  // teardown code that asks for the engine or a service gets this one
    // Objects first (their OnDestroy may still use services), then the services (their
    // destructors may still use the engine). Either may make more of the other: repeat.
    while (!objects_.empty() || !services_.Empty()) {
        routines_.StopEverything();
        DestroyEveryObject();
        services_.Clear();
    }
    routines_.StopEverything();
    hooks_.clear();
    current_ = wasCurrent == this ? nullptr : wasCurrent;
}

void Engine::DestroyEveryObject() {
    // Roots last-created first; their hooks may still use the engine.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->GetTransform().Parent()) roots.push_back(o.get());
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        MarkDestroying(**it);
        DestroyObjectNow(*it);
    }
    DropComponentGaps();
}

// ---------------------------------------------------------------- frames

void Engine::AdvanceTime(double unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(unscaledDelta);
    time_.realtimeSinceStartup += unscaledDelta;
    time_.unscaledTime += unscaledDelta;
    double clamped = std::min<double>(unscaledDelta, time_.maximumDeltaTime);
    time_.deltaTime = static_cast<float>(clamped * time_.timeScale);
    time_.time += time_.deltaTime;
}

template <class F>
void Engine::ForEachActiveComponent(F&& f) {
    // Components added during the walk wait for the next frame.
    const std::vector<Component*>& all = List(kAllComponents);
    const size_t count = all.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = all[i];
        if (c && c->IsActiveAndEnabled()) f(*c);
    }
}

template <class F>
void Engine::RunFrameCallback(ComponentList id, bool Component::*skip, F&& call) {
    // Components added during the walk wait for the next frame. The list is compacted as it is
    // walked: what is kept moves down to `kept` and is told its new slot, so an entry cleared
    // during the walk is always the live one.
    std::vector<Component*>& list = List(id);
    const size_t count = list.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c || c->*skip) continue;
        if (kept != i) {  // most frames nothing moves: the component's line stays clean
            c->slots_[id] = static_cast<uint32_t>(kept);
            list[kept] = c;
        }
        ++kept;
        if (c->started_ && c->IsActiveAndEnabled()) call(*c);
    }
    if (kept == count) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept),
               list.begin() + static_cast<std::ptrdiff_t>(count));
    Reslot(id, kept);
}

void Engine::RegisterComponent(Component* c) {
    static_assert(std::tuple_size_v<decltype(c->slots_)> == kComponentListCount);
    for (size_t id = 0; id < kComponentListCount; ++id) {
        c->slots_[id] = static_cast<uint32_t>(lists_[id].size());
        lists_[id].push_back(c);
    }
}

void Engine::Forget(Component* c) {
    for (size_t id = 0; id < kComponentListCount; ++id) {
        std::vector<Component*>& list = lists_[id];
        // A component dropped from a list keeps a stale slot: the entry there may be another's.
        if (const uint32_t slot = c->slots_[id]; slot < list.size() && list[slot] == c)
            list[slot] = nullptr;
    }
    componentsHaveGaps_ = true;
}

void Engine::Reslot(ComponentList id, size_t from) {
    std::vector<Component*>& list = List(id);
    for (size_t i = from; i < list.size(); ++i)
        if (list[i]) list[i]->slots_[id] = static_cast<uint32_t>(i);
}

void Engine::DropGaps(ComponentList id) {
    std::erase(List(id), nullptr);
    Reslot(id, 0);
}

void Engine::StartPending() {
    std::vector<Component*>& pending = List(kPendingStart);
    if (pending.empty()) return;
    // Index walk: a Start may add components, which start in the same pass when ready. Started
    // entries are cleared and dropped once the walk is over.
    for (size_t i = 0; i < pending.size(); ++i) {
        Component* c = pending[i];
        if (!c || c->started_) {
            pending[i] = nullptr;
        } else if (c->awoken_ && c->IsActiveAndEnabled()) {
            c->started_ = true;
            pending[i] = nullptr;
            c->Start();
        }
    }
    DropGaps(kPendingStart);
}

void Engine::Step(double unscaledDelta) {
    current_ = this;
    AdvanceTime(unscaledDelta);
    DeliverQueuedEvents();
    RunHooks(FrameHook::BeforeUpdate);
    StartPending();

    fixedAccumulator_ += time_.deltaTime;
    while (time_.fixedDeltaTime > 0 && fixedAccumulator_ >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        RunFrameCallback(kFixedUpdateList, &Component::noFixedUpdate_,
                         [](Component& c) { c.FixedUpdate(); });
    }

    RunFrameCallback(kUpdateList, &Component::noUpdate_, [](Component& c) { c.Update(); });
    routinePhase_ = RoutinePhase::Update;
    routines_.RunPass(RoutinePhase::Update);
    routinePhase_ = RoutinePhase::Immediate;
    RunFrameCallback(kLateUpdateList, &Component::noLateUpdate_,
                     [](Component& c) { c.LateUpdate(); });
    RunHooks(FrameHook::AfterLateUpdate);
    routinePhase_ = RoutinePhase::EndOfFrame;
    routines_.RunPass(RoutinePhase::EndOfFrame);
    routinePhase_ = RoutinePhase::Immediate;

    ProcessDestroyQueue();
    if (scenePending_) {
        scenePending_ = false;
        LoadSceneNow(pendingScene_);
    }
    if (quitRequested_) DispatchQuit();
}

void Engine::StepFrames(int frames, double unscaledDelta) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Step(unscaledDelta);
}

void Engine::StepSeconds(double seconds, double delta) {
    const double end = time_.realtimeSinceStartup + seconds - 1e-9;
    while (time_.realtimeSinceStartup < end && !quitRequested_) Step(delta);
}

int Engine::Run(const RunOptions& options) {
    using clock = std::chrono::steady_clock;
    const auto frameLength = [this] {
        int fps = time_.targetFrameRate > 0 ? time_.targetFrameRate : 60;
        return std::chrono::duration<double>(1.0 / fps);
    };
    auto last = clock::now();
    const auto started = last;
    int64_t frames = 0;
    while (!quitRequested_) {
        if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
        if (options.maxSeconds >= 0 &&
            std::chrono::duration<double>(clock::now() - started).count() >= options.maxSeconds)
            break;
        if (options.fast) {
            Step(frameLength().count());
        } else {
            auto now = clock::now();
            Step(std::chrono::duration<double>(now - last).count());
            last = now;
            auto next = now + std::chrono::duration_cast<clock::duration>(frameLength());
            std::this_thread::sleep_until(next);
        }
        ++frames;
    }
    if (quitRequested_) DispatchQuit();
    return exitCode_;
}

void Engine::RunHooks(FrameHook phase) {
    // Index walk: a hook may add or remove hooks.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase) continue;
        auto fn = hooks_[i].fn;
        fn();
    }
}

int Engine::AddFrameHook(FrameHook phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemoveFrameHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

// ---------------------------------------------------------------- application events

void Engine::Quit(int exitCode) {
    if (quitRequested_) return;
    quitRequested_ = true;
    exitCode_ = exitCode;
}

void Engine::DispatchQuit() {
    if (quitDispatched_) return;
    quitDispatched_ = true;
    ForEachActiveComponent([](Component& c) { c.OnApplicationQuit(); });
}

void Engine::SetApplicationFocus(bool hasFocus) {
    if (!OnMainThread()) {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({QueuedEvent::Kind::Focus, {}, {}, {}, hasFocus});
        return;
    }
    hasFocus_ = hasFocus;
    ForEachActiveComponent([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Engine::SetApplicationPause(bool paused) {
    if (!OnMainThread()) {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({QueuedEvent::Kind::Pause, {}, {}, {}, paused});
        return;
    }
    paused_ = paused;
    ForEachActiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::SendMessage(std::string objectName, std::string method, std::string argument) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back({QueuedEvent::Kind::Message, std::move(objectName), std::move(method),
                      std::move(argument)});
}

void Engine::DeliverQueuedEvents() {
    std::vector<QueuedEvent> events;
    {
        std::lock_guard lock(queueMutex_);
        events.swap(queue_);
    }
    for (auto& e : events) {
        switch (e.kind) {
            case QueuedEvent::Kind::Focus:
                SetApplicationFocus(e.flag);
                break;
            case QueuedEvent::Kind::Pause:
                SetApplicationPause(e.flag);
                break;
            case QueuedEvent::Kind::Message: {
                GameObject* target = Find(e.objectName);
                if (!target || !target->SendMessage(e.method, e.argument))
                    Log::Warning("SendMessage " + e.method + " has no receiver on \"" +
                                 e.objectName + "\"");
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateGameObject(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name), activeScene_.get()));
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    activeScene_->roots_.push_back(raw);
    return raw;
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    const std::string_view head = nameOrPath.substr(0, slash);
    for (const Scene* scene : {activeScene_.get(), survivingScene_.get()}) {
        for (GameObject* root : scene->roots_) {
            if (root->IsDestroying()) continue;
            if (slash == std::string_view::npos) {
                if (root->Name() == head && root->ActiveInHierarchy()) return root;
                continue;
            }
            if (root->Name() != head) continue;
            if (Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1)))
                if (t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
        }
    }
    if (slash != std::string_view::npos) return nullptr;
    // A plain name also matches objects anywhere in the tree.
    for (auto& o : objects_)
        if (!o->IsDestroying() && o->Name() == nameOrPath && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

void Engine::MarkDestroying(GameObject& go) {
    go.MarkDestroying();
    for (auto& c : go.components_) c->MarkDestroying();
    for (Transform* child : go.GetTransform().Children()) MarkDestroying(child->GetGameObject());
}

void Engine::Destroy(Object* object) {
    if (!object || object->IsDestroying()) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        MarkDestroying(*go);
    else
        object->MarkDestroying();
    destroyQueue_.push_back(object);
}

void Engine::DestroyImmediate(Object* object) {
    if (!object) return;
    std::erase(destroyQueue_, object);
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        MarkDestroying(*go);
        DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        c->MarkDestroying();
        DestroyComponentNow(c);
    }
    DropComponentGaps();
}

void Engine::ProcessDestroyQueue() {
    while (!destroyQueue_.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue_);
        // Objects are looked up by identity so that a parent destroyed earlier in the batch
        // (taking its children with it) does not leave dangling entries behind.
        for (Object* o : batch) {
            bool alive = false;
            for (auto& go : objects_) {
                if (go.get() == o) {
                    alive = true;
                    DestroyObjectNow(go.get());
                    break;
                }
            }
            if (alive) continue;
            for (Component* c : List(kAllComponents))
                if (c == o) {
                    DestroyComponentNow(c);
                    break;
                }
        }
    }
    DropComponentGaps();
}

void Engine::DropComponentGaps() {
    if (!componentsHaveGaps_) return;
    DropGaps(kAllComponents);
    componentsHaveGaps_ = false;
}

void Engine::DestroyComponentNow(Component* c) {
    GameObject& owner = c->GetGameObject();
    if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    routines_.StopAll(c);
    Forget(c);
    c->Kill();
    std::erase_if(owner.components_,
                  [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void Engine::DestroyObjectNow(GameObject* go) {
    for (Transform* child : std::vector<Transform*>(go->GetTransform().Children()))
        DestroyObjectNow(&child->GetGameObject());
    for (size_t i = go->components_.size(); i-- > 0;) {
        if (i >= go->components_.size()) continue;
        DestroyComponentNow(go->components_[i].get());
    }
    bool wasRoot = go->GetTransform().Parent() == nullptr;
    go->GetTransform().DetachFromParent();
    if (wasRoot && go->scene_) std::erase(go->scene_->roots_, go);
    go->Kill();
    std::erase_if(objects_, [go](const std::unique_ptr<GameObject>& p) { return p.get() == go; });
}

// ---------------------------------------------------------------- scenes

void Engine::MoveToSurvivingScene(GameObject& root) {
    if (root.scene_ == survivingScene_.get()) return;
    if (root.scene_) std::erase(root.scene_->roots_, &root);
    survivingScene_->roots_.push_back(&root);
    root.SetSceneRecursive(survivingScene_.get());
}

void Engine::RegisterSceneBuilder(std::string name, std::function<void(Scene&)> builder) {
    sceneBuilders_[std::move(name)] = std::move(builder);
}

void Engine::LoadScene(std::string name) {
    pendingScene_ = std::move(name);
    scenePending_ = true;
}

void Engine::LoadSceneNow(const std::string& name) {
    for (GameObject* root : std::vector<GameObject*>(activeScene_->roots_)) {
        MarkDestroying(*root);
        DestroyObjectNow(root);
    }
    DropComponentGaps();
    activeScene_ = std::make_unique<Scene>(name, nextSceneHandle_++);
    if (auto it = sceneBuilders_.find(name); it != sceneBuilders_.end()) it->second(*activeScene_);
    Scene& scene = *activeScene_;
    const std::vector<Component*>& all = List(kAllComponents);
    for (size_t i = 0; i < all.size(); ++i) {
        Component* c = all[i];
        if (c && c->IsActiveAndEnabled()) c->OnSceneLoaded(scene);
    }
}

}  // namespace dh::engine
