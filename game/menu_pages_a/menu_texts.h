#pragma once
// Texts of the game's data that the first menu pages show, by page, and the
// small words those pages keep. The texts come with the game.
#include "host/core/types.h"

namespace menu_texts {
// Shared by several pages.
constexpr u32 placeholder = 0x450b55;   // stands for an item without content
constexpr u32 answer_yes = 0x4515bb;    // first answer of the two-choice pages (at most 3 characters)
constexpr u32 answer_no = 0x4515bf;     // second answer
constexpr u32 back = 0x451611;          // back to the page before
constexpr u32 other_half = 0x451633;    // page 10 item 12 on the first half; page 40 "one name on"
constexpr u32 bank_pattern = 0x451687;  // file pattern of the sound bank files

// Page 1.
constexpr u32 page_1_title_0 = 0x451514;
constexpr u32 page_1_title_12 = 0x451526;
constexpr u32 page_1_title_24 = 0x4515a1;
constexpr u32 page_1_play = 0x45153b;
constexpr u32 page_1_teams = 0x451545;
constexpr u32 page_1_quit = 0x451550;
constexpr u32 page_1_options = 0x45155c;
constexpr u32 page_1_item_5 = 0x451569;
constexpr u32 page_1_item_6 = 0x451571;
constexpr u32 page_1_scenario = 0x45157f;
constexpr u32 page_1_item_8 = 0x45158e;

// Page 2.
constexpr u32 page_2_title = 0x4515ae;

// Page 10.
constexpr u32 page_10_scenario_title = 0x4515c2;
constexpr u32 page_10_title = 0x4515da;
constexpr u32 page_10_heading = 0x4515f3;
constexpr u32 page_10_start = 0x451616;
constexpr u32 page_10_record_on = 0x45161c;
constexpr u32 page_10_record_off = 0x451625;
constexpr u32 page_10_first_half = 0x45162e;

// Page 3 and page 15.
constexpr u32 editor_hint = 0x451638;
constexpr u32 editor_previous = 0x45164c;
constexpr u32 editor_next = 0x451651;
constexpr u32 editor_clear = 0x451656;
constexpr u32 page_15_title = 0x45165c;

// Page 40 and page 12.
constexpr u32 page_40_title = 0x4516ac;
constexpr u32 page_40_back_one = 0x4516c1;
constexpr u32 page_40_pattern = 0x4516c4;
constexpr u32 page_40_kind_1_label = 0x4516da;
constexpr u32 page_40_kind_0_label = 0x4516e5;
constexpr u32 page_12_title = 0x4516f0;

// The read mode file_exists opens with.
constexpr u32 read_mode = 0x451703;
}  // namespace menu_texts

namespace menu_page_words {
constexpr u32 editor_hint_flag = 0x64909c;  // i32, 1 while the team editor's hint shows
constexpr u32 file_list_label = 0x461f3c;   // text, label of page 40's item 4
constexpr u32 file_list_kind = 0x461f47;    // i32 at an odd address: 1 page 40 lists page_40_pattern, 0 bank_pattern
constexpr u32 settings_item_labels = 0x461f4b;  // 5 x u32 at an odd address: texts of page 12's items 1-5
constexpr u32 bank_chosen_flag = 0x461cbc;      // i32, the sound page loaded a bank from its list
constexpr u32 scenario_backup_done = 0x4645f2;  // i32, the scenario series saved the team data
}  // namespace menu_page_words
