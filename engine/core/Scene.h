/*
 * Gives everyone read access to a scene's name, handle and roots, and leaves changes to the root
 * list to the friends Engine and GameObject.
 */
#pragma once
// A loaded scene: an ordered list of root objects.
#include <string>
#include <vector>

namespace dh::engine {

class GameObject;

class Scene {
  public:
    Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

    const std::string& Name() const { return name_; }
    int Handle() const { return handle_; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    int RootCount() const { return static_cast<int>(roots_.size()); }

  private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    int handle_;
    // Raw pointers: destroying the Scene does not delete these objects.
    std::vector<GameObject*> roots_;
};

}  // namespace dh::engine
