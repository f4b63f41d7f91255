#pragma once
// Per-language layout of a text: position, alignment and font size for each language, and the
// authored layout for every other language.
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace dh {

class LanguageAdjust : public engine::Component {
  public:
    virtual void OnChange(const std::string& language) = 0;
};

struct TextSet {
    std::string language;
    glm::vec3 localPosition{0};
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    int fontSize = 14;
    bool isBestFit = false;  // not used
};

class LanguageAdjustText : public LanguageAdjust {
  public:
    std::vector<TextSet> languagesSet;

    // Applies the first set for `language`, else the layout recorded when created.
    void OnChange(const std::string& language) override;
    const TextSet& OriginSet() const { return mOriginSet; }

  protected:
    void Awake() override;

  private:
    void Apply(const TextSet& set);

    engine::Ref<engine::Text> mTarget;
    TextSet mOriginSet;
};

}  // namespace dh
