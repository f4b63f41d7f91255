#pragma once
// The value vocabularies of the sound tables, with the values stored in the files.
#include <cstdint>

namespace dh {

// How clips are taken from a group.
enum class SoundEventHandleType : int32_t { PlayAll = 0, Random = 1, Sequence = 2 };

// The volume group of a sound group's clips.
enum class SoundGroupType : int32_t { None = 0, Music = 1, Sound = 2, Voice = 3 };

enum class SoundExtraHandelType : int32_t {
    None = 0,
    ReduceVolumeByClipType = 1,
    StopPlayByClipType = 2,
    ReduceVolumeByGroupType = 3,
    StopPlayByGroupType = 4
};

// ClipTypeValue of clips in Music groups.
enum class SoundClipMusicType : int32_t {
    None = 0,
    NormalMusic = 1,
    ThemeMusic = 2,
    PanelLayer = 3,
    RecruitThemem = 4,
    RecruitMood = 5,
    BattleTheme = 6,
    BattleMood = 7,
    RoundResult = 8,
    RankResult = 9
};

// ClipTypeValue of clips in Sound groups.
enum class SoundClipSoundType : int32_t {
    None = 0,
    HeroSkill = 1,
    ChessSkill = 2,
    NormalAttack = 3,
    Animation = 4,
    Effect = 5,
    Button = 6,
    Panel = 7,
    Common = 8
};

// ClipTypeValue of clips in Voice groups.
enum class SoundClipVoiceType : int32_t {
    None = 0,
    Click = 1,
    Select = 2,
    UseSkill = 3,
    System = 4,
    Entrance = 5,
    Attach = 6
};

}  // namespace dh
