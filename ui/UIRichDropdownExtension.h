#pragma once
// Adds options to a dropdown (texts with rich-text tags, option records, or pictures).
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"

namespace dh {

class UIRichDropdownExtension {
  public:
    static void AddOptionsWithString(engine::Dropdown* dropdown,
                                     const std::vector<std::string>& options);
    static void AddOptionsWithOptionData(engine::Dropdown* dropdown,
                                         const std::vector<engine::Dropdown::OptionData>& options);
    static void AddOptionsWithSprite(engine::Dropdown* dropdown,
                                     const std::vector<std::shared_ptr<engine::Sprite>>& options);
};

}  // namespace dh
