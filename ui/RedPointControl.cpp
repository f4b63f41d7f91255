/*
 * Keeps nodes both in a tree, used for summing, and in a dictionary by full path, used for lookup.
 * ChangeValue edits a leaf at once and queues it; OnUpdate works the queue upwards, storing new
 * sums, and dispatches signals only when the queue is empty. Inner counts are cached, so they can
 * lag behind their leaves until that flush.
 */
#include "ui/RedPointControl.h"

#include <algorithm>

namespace dh {
namespace {

// Empty segments are kept: "a//b" gives "a", "" and "b", and an empty path gives one empty
// segment.
std::vector<std::string> SplitKeepingEmpty(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

bool Holds(const std::vector<RedPointControl::NodePtr>& list,
           const RedPointControl::RedPointNode* node) {
    return std::any_of(list.begin(), list.end(), [node](const auto& n) { return n.get() == node; });
}

}  // namespace

RedPointControl::RedPointControl() : rootNode(std::make_shared<RedPointNode>()) {
    pathDict.reserve(8);
    dirtyNodes.reserve(16);
}

void RedPointControl::AddNode(const std::string& path) {
    if (!rootNode || pathDict.contains(path)) return;
    NodePtr current = rootNode;
    std::string nodePath;
    for (const std::string& segment : SplitKeepingEmpty(path)) {
        // Only the first segment goes without a slash. The test for the root matters for "/a": its
        // first segment is empty, yet the second must yield "/a", the same key the caller passed.
        nodePath = nodePath.empty() && current == rootNode ? segment : nodePath + "/" + segment;
        if (auto it = current->children.find(segment); it != current->children.end()) {
            current = it->second;
            continue;
        }
        auto child = std::make_shared<RedPointNode>();
        child->nodeName = segment;
        child->nodePath = nodePath;
        child->parentNode = current;
        current->children.emplace(segment, child);
        pathDict.emplace(nodePath, child);
        current = child;
    }
}

void RedPointControl::RemoveNode(const std::string& path) {
    auto it = pathDict.find(path);
    if (it == pathDict.end()) return;
    // This copy keeps the node alive through both erases, the second of which reads the node's own
    // name.
    NodePtr node = it->second;
    pathDict.erase(it);
    if (NodePtr parent = node->parentNode.lock()) parent->children.erase(node->nodeName);
}

RedPointControl::NodePtr RedPointControl::GetNode(const std::string& path) const {
    auto it = pathDict.find(path);
    return it == pathDict.end() ? nullptr : it->second;
}

int32_t RedPointControl::GetNodeCount(const std::string& path) const {
    NodePtr node = GetNode(path);
    // A leaf's count is current at once. An inner node recomputes only dirty direct children, so a
    // pending change further down is not included before the flush.
    return node ? CalculateCount(*node) : 0;
}

void RedPointControl::ChangeValue(const std::string& path, int32_t delta) {
    NodePtr node = GetNode(path);
    if (delta == 0 || !node || !node->children.empty()) return;
    // A count of 2 with a delta of -5 becomes 0; a further decrease changes nothing and queues
    // nothing.
    const int32_t changed = std::max(0, node->stateCount + delta);
    if (changed == node->stateCount) return;
    node->stateCount = changed;
    node->isDirty = true;
    // A leaf changed twice before a flush is queued twice and announced twice, both times with its
    // final count.
    dirtyNodes.push_back(node);
}

void RedPointControl::Clear() {
    rootNode.reset();
    pathDict.clear();
    dirtyNodes.clear();
}

// Returns a node's sum without storing it; the caller does that. Children that are not dirty
// contribute their cached count.
int32_t RedPointControl::CalculateCount(RedPointNode& node) {
    if (node.children.empty()) {
        node.isDirty = false;
        return node.stateCount;
    }
    int32_t sum = 0;
    for (auto& [name, child] : node.children) {
        if (child->isDirty) {
            child->stateCount = CalculateCount(*child);
            child->isDirty = false;
        }
        sum += child->stateCount;
    }
    return sum;
}

void RedPointControl::QueueParent(RedPointNode& node, const std::vector<NodePtr>& processed) {
    NodePtr parent = node.parentNode.lock();
    // The climb ends below the unnamed root, which is never announced.
    if (!parent || parent == rootNode || Holds(dirtyNodes, parent.get())) return;
    // A parent recomputed earlier in this flush may not have seen this node's fresh count.
    if (Holds(processed, parent.get()) && CalculateCount(*parent) == parent->stateCount) return;
    node.isDirty = true;
    dirtyNodes.push_back(parent);
}

void RedPointControl::OnUpdate(float /*delta*/) {
    if (dirtyNodes.empty()) return;
    std::vector<NodePtr> processed;
    processed.reserve(dirtyNodes.size() * 2);
    // The queue is worked from the back. Say A/b/c and then A/d each rise to 1: d is taken first
    // and A becomes 1, as b is still 0. After c and b are done A's sum is 2, so QueueParent queues
    // A again.
    while (!dirtyNodes.empty()) {
        NodePtr node = dirtyNodes.back();
        dirtyNodes.pop_back();
        processed.push_back(node);
        node->isDirty = false;
        node->stateCount = CalculateCount(*node);
        QueueParent(*node, processed);
    }
    auto& signal = SignalFactory::Create<RedPointChangeSignal>();
    // Dispatching after the loop means listeners get settled counts: in that example A is
    // announced twice, both times with 2.
    for (const NodePtr& node : processed) signal.Dispatch(node->nodePath, node->stateCount);
    dirtyNodes.clear();
}

}  // namespace dh
