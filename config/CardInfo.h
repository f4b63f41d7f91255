/*
 * Plain data for one card, with lookups for its icon and marks; nothing here checks or links the
 * values.
 */
#pragma once
// The card record and its skill level values.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace dh {

// The three numbers start at zero, and no order between min, max and value is enforced.
struct SkillLevelValue {
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
};

// Numbers start at zero and lists empty. A new record is blank except for mIcon, which already
// holds a default picture path.
struct CardInfo {
    int32_t id = 0;
    int32_t order = 0;
    std::string mIcon = "Image/Card/card_001";
    std::string smallIcon;
    std::string name;
    std::string typeName;
    std::string _nameLangue;
    bool nameChanged = false;
    std::string DungeonName;
    std::string designer;
    std::string desc;
    std::string LevelUpDesc;
    std::string descEx;
    int32_t toGold = 0;
    std::vector<int32_t> specialDesc;
    int32_t level = 0;
    int32_t maxLevel = 0;
    int32_t lastLevel = 0;
    int32_t nextLevel = 0;
    std::vector<int32_t> levelUps;
    int32_t type = 0;
    int32_t needMp = 0;
    int32_t needAction = 0;
    int32_t operateMathematicalPoint = 0;
    std::vector<int32_t> marks;
    int32_t coolTime = 0;
    int32_t triggerEffectId = 0;
    int32_t triggerEffectValue = 0;
    int32_t sendPriority = 0;
    int32_t dropPriority = 0;
    int32_t triggerFirst = 0;
    int32_t dlcId = 0;
    int32_t disableID = 0;
    int32_t isUnlock = 0;
    std::vector<int32_t> dontPlayWithBuff;
    std::vector<int32_t> specialPara;
    std::vector<SkillLevelValue> skillValue;
    // Kept apart from skillValue; nothing here keeps the two lists the same length.
    std::vector<SkillLevelValue> skillValueHard;
    std::vector<int32_t> fetters;
    int32_t isChess = 0;

    const std::string& icon() const { return mIcon; }
    void SetIcon(std::string value) { mIcon = std::move(value); }
    // Searches the list from the front; an empty list gives false, and duplicates make no
    // difference.
    bool hasMark(int32_t mark) const {
        return std::find(marks.begin(), marks.end(), mark) != marks.end();
    }
};

}  // namespace dh
