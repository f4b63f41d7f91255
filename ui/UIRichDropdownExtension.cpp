/*
 * Forwards each kind of option list to the dropdown's AddOptions overload for that element type. A
 * null dropdown turns the call into a no-op, so callers can pass the result of a failed lookup.
 */
#include "ui/UIRichDropdownExtension.h"

namespace dh {

void UIRichDropdownExtension::AddOptionsWithString(engine::Dropdown* dropdown,
                                                   const std::vector<std::string>& options) {
    if (dropdown) dropdown->AddOptions(options);
}

void UIRichDropdownExtension::AddOptionsWithOptionData(
    engine::Dropdown* dropdown, const std::vector<engine::Dropdown::OptionData>& options) {
    if (dropdown) dropdown->AddOptions(options);
}

void UIRichDropdownExtension::AddOptionsWithSprite(
    engine::Dropdown* dropdown, const std::vector<std::shared_ptr<engine::Sprite>>& options) {
    if (dropdown) dropdown->AddOptions(options);
}

}  // namespace dh
