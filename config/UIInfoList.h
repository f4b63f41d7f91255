#pragma once
// The UI elements of one view that an effect treats, in lists by kind: objects searched when the
// effect starts, images, images under masks, plain texts, rich texts and one skeleton graphic.
// Empty entries (objects gone or never set) are skipped by every user. Filled from the template
// fields of the component holding it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Text.h"

namespace dh {

struct UIInfoList {
    std::vector<engine::Ref<engine::GameObject>> DynamicObjects;
    std::vector<engine::Ref<engine::Image>> images;
    std::vector<engine::Ref<engine::Image>> mimages;
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<engine::Ref<engine::RichTextLabel>> rich_texts;
    engine::Ref<engine::SkeletonGraphic> skeleton;

    // Each list a JSON array of paths in the template, "skeleton" one path.
    static bool Read(const nlohmann::json& fields, const engine::ReferenceResolver& resolve,
                     UIInfoList& out, std::string& error);
};

}  // namespace dh
