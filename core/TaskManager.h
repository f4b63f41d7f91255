#pragma once
// One-shot delayed actions counted down in scaled frame time. Ticked once per frame by the boot
// component while the launch sequence is not running.
#include <functional>
#include <memory>
#include <vector>

namespace dh {

class TaskManager {
  public:
    class Task {
      public:
        float delayTime = 0;
        std::function<void()> execute;
    };
    using TaskPtr = std::shared_ptr<Task>;

    static TaskManager& Instance();

    // Null (and nothing added) when execute is empty.
    TaskPtr AddTask(float delay, std::function<void()> execute);
    void Remove(const TaskPtr& task);
    void RemoveAll();
    // One tick: counts every task down by the frame's scaled delta time, then removes and runs
    // the due ones in order. A task that throws stops the tick (logged); the due tasks after it
    // stay in the list and run on the next tick.
    void Update();

    const std::vector<TaskPtr>& Tasks() const { return tasks; }

  private:
    std::vector<TaskPtr> tasks;
};

}  // namespace dh
