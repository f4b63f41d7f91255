/*
 * Binds a badge to one node of a red-point tree. Change signals arrive with the path of their
 * node, and the handler drops those that are not for the bound path. UpdatePath sends the current
 * count through the same handler, so the badge is right before the next signal comes.
 */
#include "ui/RedPointItem.h"

#include "ui/RedPointManager.h"

namespace dh {

void RedPointItem::Awake() {
    Subscribe();
}

// A badge authored inactive wakes only when first shown, so binding subscribes too.
void RedPointItem::Subscribe() {
    // Awake and each UpdatePath both come here; the flag keeps the listener single, so one
    // RemoveListener undoes it.
    if (subscribed_) return;
    subscribed_ = true;
    goCache = &GetGameObject();
    SignalFactory::Create<RedPointControl::RedPointChangeSignal>().AddListener(
        {this, &RedPointItem::OnRedPointChange});
}

void RedPointItem::OnDestroy() {
    if (!subscribed_) return;
    SignalFactory::Create<RedPointControl::RedPointChangeSignal>().RemoveListener(
        {this, &RedPointItem::OnRedPointChange});
    subscribed_ = false;
}

void RedPointItem::UpdatePath(const std::string& nodePath) {
    Subscribe();
    // Set before the handler runs, which compares against it.
    path = nodePath;
    RedPointControl& tree = RedPointManager::Instance().GetOrCreate(RedPointManager::GetRoot(path));
    OnRedPointChange(path, tree.GetNodeCount(path));
}

void RedPointItem::OnRedPointChange(std::string nodePath, int32_t count) {
    engine::GameObject* badge = goCache.Get();
    if (nodePath != path || !badge) return;
    if (count > 0 && !badge->ActiveSelf()) badge->SetActive(true);
    if (count <= 0 && badge->ActiveSelf()) badge->SetActive(false);
}

}  // namespace dh
