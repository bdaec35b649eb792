#pragma once
// The channels of player_sb_set_mixer_volume: the channel picks a case from
// the jump table at the routine's entry, and each case writes one stereo
// volume register of the mixer (channel 4 none).
#include "host/core/types.h"

namespace sb_mixer_volume_cases {
constexpr u32 jump_table = 0x40f984, count = 6;  // 6 case addresses by channel
struct volume_case {
    u32 code;
    u8 mixer_register;
    bool writes;
};
constexpr volume_case cases[count] = {
    {0x40fa1c, 0x22, true},   // master
    {0x40fa23, 0x04, true},   // voice
    {0x40fa2a, 0x26, true},   // FM
    {0x40fa31, 0x2e, true},   // line
    {0x40fa38, 0x00, false},  // none
    {0x40fa3f, 0x28, true},   // CD
};
}  // namespace sb_mixer_volume_cases
