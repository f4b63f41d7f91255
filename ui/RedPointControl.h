#pragma once
// One red-point tree: nodes addressed by slash-separated paths, leaves holding counts the game
// sets, inner nodes showing the sum of their children. Changes collect in a dirty list; a
// flush (OnUpdate) recomputes the changed nodes and their ancestors and announces each
// recomputed count through RedPointChangeSignal. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Signal.h"

namespace dh {

class RedPointControl {
  public:
    struct RedPointNode {
        int32_t stateCount = 0;
        std::string nodeName;
        std::string nodePath;
        std::map<std::string, std::shared_ptr<RedPointNode>> children;
        std::weak_ptr<RedPointNode> parentNode;  // the unnamed root for first-level nodes
        bool isDirty = false;
    };
    using NodePtr = std::shared_ptr<RedPointNode>;

    // (nodePath, count) for every node a flush recomputed.
    struct RedPointChangeSignal : Signal<std::string, int32_t> {};

    RedPointControl();

    // Creates the node at `path` and every missing node above it.
    void AddNode(const std::string& path);
    // Forgets the node and detaches it from its parent; its descendants keep their entries.
    void RemoveNode(const std::string& path);
    NodePtr GetNode(const std::string& path) const;
    // 0 for an unknown path.
    int32_t GetNodeCount(const std::string& path) const;
    // Adds `delta` to a leaf's count (never below 0); inner nodes and unknown paths are ignored.
    void ChangeValue(const std::string& path, int32_t delta);
    // Drops the whole tree; it is not used afterwards.
    void Clear();
    // Recomputes the changed nodes and their ancestors and announces every recomputed count.
    // An ancestor already recomputed in this flush is recomputed (and announced) again when a
    // later-processed branch changes its sum, so the last announced count is always right.
    void OnUpdate(float delta);

  private:
    static int32_t CalculateCount(RedPointNode& node);
    // Queues the parent of a freshly computed node (or recomputes a stale processed one).
    void QueueParent(RedPointNode& node, const std::vector<NodePtr>& processed);

    NodePtr rootNode;
    std::unordered_map<std::string, NodePtr> pathDict;
    std::vector<NodePtr> dirtyNodes;
};

}  // namespace dh
