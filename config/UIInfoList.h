#pragma once
// The UI elements of one view, in lists by kind. Filled from the template fields of the
// component holding it.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace dh {

struct UIInfoList {
    std::vector<engine::Ref<engine::GameObject>> DynamicObjects;
    std::vector<engine::Ref<engine::Image>> images;
    std::vector<engine::Ref<engine::Image>> mimages;
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<engine::Ref<engine::Text>> rich_texts;  // texts with rich-text markup on
    // The skeletal-animation graphic; any graphic until a skeletal runtime exists.
    engine::Ref<engine::Graphic> skeleton;

    // Each list a JSON array of paths in the template, "skeleton" one path.
    static bool Read(const nlohmann::json& fields, const engine::ReferenceResolver& resolve,
                     UIInfoList& out, std::string& error);
};

}  // namespace dh
