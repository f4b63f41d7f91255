/*
 * Runs a timed move as a routine that places the object once a frame. Play checks the length and
 * handles the delay, StartMove replaces a running move, and Move turns elapsed time into progress
 * for PlaceAt.
 */
#include "effects/CurveAnimMove.h"

#include <algorithm>

#include "core/CoroutineManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace dh {

void CurveAnimMove::Start() {
    if (TweenKind == Tweenkind::RectTransform)
        rectTransform = dynamic_cast<engine::RectTransform*>(&GetTransform());
}

void CurveAnimMove::Play() {
    if (!(TimeClamp > 0)) return;
    if (StartDelayTime > 0) {
        // The delay runs on the shared manager, outside this component's own routines, so the
        // component may be gone when it ends.
        engine::Ref<CurveAnimMove> self(this);
        CoroutineManager::StartCoroutineWait(StartDelayTime, [self] {
            if (CurveAnimMove* move = self.Get()) move->StartMove();
        });
        return;
    }
    StartMove();
}

void CurveAnimMove::StartMove() {
    if (!IsActiveAndEnabled()) return;
    StopAllCoroutines();
    StartCoroutine(Move());
}

void CurveAnimMove::PlaceAt(float progress) {
    const float x = StartPoint.x + (EndPoint.x - StartPoint.x) * progress;
    // Only y follows the curve: from 0 to 100, a curve value of 1.2 puts y at 120, past the end
    // point.
    const float y = StartPoint.y + (EndPoint.y - StartPoint.y) * curve.Evaluate(progress);
    if (TweenKind == Tweenkind::RectTransform) {
        if (rectTransform) rectTransform->SetAnchoredPosition({x, y});
    } else {
        GetTransform().SetLocalPosition({x, y, 0});
    }
}

engine::Routine CurveAnimMove::Move() {
    const double startTime = engine::Engine::Current().GetTime().time;
    const double length = TimeClamp;  // above 0 (Play checked it)
    for (;;) {
        const double elapsed = engine::Engine::Current().GetTime().time - startTime;
        // With a length of 2 seconds, 0.5 elapsed gives 0.25; a late frame is clamped to the exact
        // end.
        const float progress = std::clamp(static_cast<float>(elapsed / length), 0.0f, 1.0f);
        PlaceAt(progress);
        co_await engine::Wait::NextFrame();
        // Checked after the wait, so the end position lasts a frame before onComplete runs.
        if (progress >= 1) break;
    }
    if (onComplete) {
        auto done = onComplete;  // the callback may replace itself
        done();
    }
}

}  // namespace dh
