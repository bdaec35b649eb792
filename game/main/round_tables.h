#pragma once
// The per-round tables that reset_round_tables empties. An object record is
// free when its first position word is 0.
#include "game/explosions/effect_record.h"
#include "game/explosions/particle_record.h"
#include "host/core/types.h"

namespace round_tables {
struct record_table {
    u32 first, count, size;
};
// Records whose first dword alone is cleared, in the order of the reset.
constexpr record_table fragment_records{0x62706a, 10, 28};
constexpr record_table steered_projectile_records{0x628032, 8, 36};
constexpr record_table bouncing_projectile_record{0x628176, 1, 36};
constexpr record_table chunk_records{0x6283d2, 32, 32};
constexpr record_table crate_records{0x6281be, 5, 36};
constexpr record_table effect_records{0x64a9b0, 128, 24};
constexpr record_table walker_record{0x6287d2, 1, 44};
// Mines: x, both speeds, animation counter and timer.
constexpr record_table mine_records{0x627182, 24, 40};
constexpr u32 mine_fields[] = {0x00, 0x10, 0x14, 0x18, 0x20};
// Particles: 8 groups of 128 packed 18-byte records, x at +2.
constexpr record_table particle_records{0x4c0f4e, 1024, 18};
constexpr u32 particle_x = 0x02;
constexpr u32 particle_group_flags = ::particle_group_flags::first, particle_group_count = 8;
constexpr u32 effect_group_flags = ::effect_group_flags::first, effect_group_count = 8;
constexpr u32 particle_group_colours = debris_colour_table::first, colour_entry_size = 16;
constexpr u32 first_particle_colour = 65;  // 65, 66, 67, 68 per group
// 20 rows of 640 bytes behind the message bar, 0x80 = see-through.
constexpr u32 message_bar_strip = 0x4b5150, message_bar_strip_size = 12800;
// The crate schedule.
constexpr u32 next_crate_turn = 0x64b8fc;
constexpr u32 crates_dropped = 0x462308;
}  // namespace round_tables
