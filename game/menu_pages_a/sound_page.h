#pragma once
// The sound page's words and texts (page 7): the two preview numbers, the
// preview music entries, the labels of items 1-7, and the two jump tables in
// the game's code that pick the case of each item with the case addresses
// they hold. The bank_chosen_flag is menu_page_words::bank_chosen_flag.
#include "host/core/types.h"

namespace sound_page {
constexpr u32 preview_sample = 0x461ee0;       // i32, sample number 0-68 the page plays; 0 when it opens
constexpr u32 preview_music_index = 0x461ee4;  // i32, index 0-16 into preview_music_table; 0 when it opens
// 17 x u32, music table entries: [0] plays when the page is left, [16]
// through one click case, each through preview_music_index.
constexpr u32 preview_music_table = 0x461ee8;
constexpr u32 preview_music_count = 17;
constexpr u32 sound_item_labels = 0x461ec4;  // 7 x u32, label texts of items 1-7
constexpr u32 sound_items = 7;

constexpr u32 title = 0x451678;  // text of the page title

// Label fields: a number in characters 22-23, the fixed largest value of the
// sample and track items in 18-19, a bank name in 16-23.
constexpr u32 number_field = 22, largest_field = 18, bank_field = 16;

// format_sound_item's table: 7 x u32 in the game's code, the case of item i.
namespace label_cases {
constexpr u32 jump_table = 0x4124fd;
constexpr u32 music_volume = 0x412531;
constexpr u32 effects_volume = 0x41254e;
constexpr u32 sample = 0x412561;
constexpr u32 music_index = 0x41258f;
constexpr u32 rate_level = 0x4125ba;
constexpr u32 bank = 0x4125d0;
constexpr u32 nothing = 0x412618;
}  // namespace label_cases

// run_page_7's table: 7 x u32 in the game's code, the click case of item i + 1.
namespace click_cases {
constexpr u32 jump_table = 0x4126e5;
constexpr u32 music_volume = 0x412784;
constexpr u32 effects_volume = 0x4127d6;
constexpr u32 sample = 0x412837;
constexpr u32 music_index = 0x412886;
constexpr u32 rate_level = 0x4128ee;
constexpr u32 last_music = 0x412934;
constexpr u32 bank = 0x412957;
}  // namespace click_cases
}  // namespace sound_page
