#pragma once
// message_queue: the ring of four messages that feeds the message bar, its
// counters in the game's initialised data, and the texts the bar takes its
// lines from. The counters start with the values of the game's image and are
// never reset.
#include "host/core/types.h"

namespace message_queue {
constexpr u32 first = 0x464f48, size = 12, count = 4;
constexpr u32 at(u32 k) { return first + size * k; }
constexpr u32 text = 0x00;              // u32, guest address of a 40-column text
constexpr u32 creature = 0x04;          // i32, creature index 0-15, read for the template lines only
constexpr u32 time = 0x08;              // i32, display time in game ticks
constexpr u32 write_index = 0x45f364;   // i32, 0-3: the slot the next message fills
constexpr u32 posted_count = 0x45f368;  // i32, messages posted
constexpr u32 read_index = 0x45f36c;    // i32, 0-3: the slot shown next
constexpr u32 shown_count = 0x45f370;   // i32, messages shown
constexpr u32 on_show_flag = 0x45f374;  // i32, 1 while a queued message holds the bar
}  // namespace message_queue

// The fixed texts the message bar shows while the game plays by itself: 16
// guest addresses of 40-column texts.
namespace extra_texts {
constexpr u32 first = 0x45e0e4, count = 16;
}  // namespace extra_texts

// Lines of text_line_table that a queued message fills in place with a name
// (the creature line is text_line_table::round_start_line), and the fixed
// pieces copied into them.
namespace message_templates {
constexpr u32 suffix_line = 0x45419e;      // creature name, then a suffix
constexpr u32 team_line = 0x4541c7;        // team name, then a suffix
constexpr u32 creature_prefix = 0x45427e;  // 9 bytes: 8 characters and the one the name's first replaces
constexpr u32 creature_prefix_size = 9;
constexpr u32 creature_suffix = 0x4542a7;  // 14 bytes
constexpr u32 creature_suffix_size = 14;
constexpr u32 team_suffix = 0x4542d0;  // 22 bytes
constexpr u32 team_suffix_size = 22;
}  // namespace message_templates
