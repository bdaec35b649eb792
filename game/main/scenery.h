#pragma once
// Scenery sets: a palette, the landscape fill picture, a background pair and
// an extra file for the playfield renderers. The file names are strings of the
// game's data; which number reaches which case comes from the game's jump
// tables, so the cases are listed by the address of their code. The pair and
// the extra file are loaded into scenery_buffers (game/main/scenery_buffers.h).
#include "host/core/types.h"

// Second file of each set, passed to the landscape's shape fill.
namespace landscape_fill_picture {
constexpr u32 first = 0x4da290, size = 77472;
}  // namespace landscape_fill_picture

namespace scenery_pairs {
constexpr u32 jump_table = 0x400a20;  // 6 case addresses by pair number
constexpr u32 count = 6;
struct pair_case {
    u32 code;
    u32 first_name;
    u32 second_name;
};
constexpr pair_case cases[count] = {
    {0x400a59, 0x450046, 0x450057}, {0x400a77, 0x450068, 0x45007a}, {0x400a92, 0x45008c, 0x45009c},
    {0x400aad, 0x4500ac, 0x4500bc}, {0x400ac8, 0x4500ac, 0x4500cc}, {0x400ae3, 0x4500dc, 0x4500ec},
};
}  // namespace scenery_pairs

// Extra files by number (0, 1, 2).
namespace scenery_extras {
constexpr u32 count = 3;
constexpr u32 names[count] = {0x4500fc, 0x450107, 0x450116};
}  // namespace scenery_extras

namespace scenery_sets {
constexpr u32 jump_table = 0x400b58;  // 15 case addresses by set number + 1
constexpr u32 count = 15;
// A pair of from_picture: the level picture's pair and extra numbers.
constexpr i32 from_picture = -2;
struct set_case {
    u32 code;
    u32 palette_name;  // 0: none
    u32 fill_name;     // 0: none
    i32 pair;
    i32 extra;
};
constexpr set_case cases[count] = {
    {0x400bd1, 0x450125, 0x45013a, 0, 0},         {0x400bfd, 0x45014d, 0x45015f, 0, 0},
    {0x400c18, 0x45016f, 0x450181, 1, 1},         {0x400c4a, 0x450191, 0x4501a3, 2, 2},
    {0x400c7c, 0x4501b3, 0x4501c7, 0, 0},         {0x400c9a, 0x4501d9, 0x4501ec, 0, 0},
    {0x400cb8, 0x4501fd, 0x450210, 0, 0},         {0x400cd6, 0x450221, 0x450232, 0, 0},
    {0x400cf4, 0x450241, 0x450253, 0, 0},         {0x400d12, 0x450263, 0x450277, 1, 0},
    {0x400d3a, 0x450289, 0x45029b, 5, 0},         {0x400d62, 0x4502ab, 0x4502bd, 4, 0},
    {0x400d8a, 0x4502cd, 0x4502df, 0, 0},         {0x400da8, 0x4502ef, 0x450301, 3, 0},
    {0x400dd0, 0, 0, from_picture, from_picture},
};
}  // namespace scenery_sets
