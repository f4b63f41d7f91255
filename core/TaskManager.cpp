/*
 * Holds delayed actions in a list and runs each one once its remaining time reaches zero. AddTask
 * returns the same shared pointer that the list holds, and it serves as the handle for Remove.
 * Update first counts every task down, then runs those that are due.
 */
#include "core/TaskManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace dh {

TaskManager& TaskManager::Instance() {
    return engine::Services::Current().Get<TaskManager>();
}

TaskManager::TaskPtr TaskManager::AddTask(float delay, std::function<void()> execute) {
    if (!execute) return nullptr;
    auto task = std::make_shared<Task>();
    task->delayTime = delay;
    task->execute = std::move(execute);
    tasks.push_back(task);
    return task;
}

void TaskManager::Remove(const TaskPtr& task) {
    if (!task) return;
    auto it = std::find(tasks.begin(), tasks.end(), task);
    if (it != tasks.end()) tasks.erase(it);
}

void TaskManager::RemoveAll() {
    tasks.clear();
}

void TaskManager::Update() {
    if (tasks.empty()) return;
    const float dt = engine::Engine::Current().GetTime().deltaTime;
    std::vector<TaskPtr> due;
    for (const TaskPtr& t : tasks) {
        t->delayTime -= dt;
        if (t->delayTime <= 0) due.push_back(t);
    }
    for (const TaskPtr& t : due) {
        // Removed before it runs, so a task that throws is not retried; due keeps it alive
        // meanwhile. A task added by an action waits for the next Update.
        Remove(t);
        try {
            t->execute();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("TaskManager task failed: ") + e.what());
            return;
        } catch (...) {
            engine::Log::Error("TaskManager task failed");
            return;
        }
    }
}

}  // namespace dh
