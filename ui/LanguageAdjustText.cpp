/*
 * Records the authored layout once, then answers each language change with a matching set or that
 * record.
 */
#include "ui/LanguageAdjustText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace dh {

void LanguageAdjustText::Awake() {
    mTarget = GetGameObject().GetComponent<engine::Text>();
    // This must run before OnChange: until then mOriginSet holds TextSet's defaults, and an
    // unlisted language would move the object to the zero position.
    mOriginSet.localPosition = GetTransform().LocalPosition();
    if (engine::Text* text = mTarget.Get()) {
        mOriginSet.alignment = text->Alignment();
        mOriginSet.fontSize = text->FontSize();
    }
}

void LanguageAdjustText::OnChange(const std::string& language) {
    for (const TextSet& set : languagesSet)
        if (set.language == language) return Apply(set);
    Apply(mOriginSet);
}

void LanguageAdjustText::Apply(const TextSet& set) {
    GetTransform().SetLocalPosition(set.localPosition);
    if (engine::Text* text = mTarget.Get()) {
        text->SetAlignment(set.alignment);
        text->SetFontSize(set.fontSize);
    }
}

}  // namespace dh
