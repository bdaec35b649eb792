#pragma once
// Texts and words of the scenario pages: the start page of each scenario
// (page 43) with its code entry, the results list (page 44) and the page
// after the last scenario (page 45). The title of all three is the first
// page's scenario item, menu_texts::page_1_scenario.
#include "host/core/types.h"

namespace scenario_page_texts {
// Page 43.
constexpr u32 code_sizing_text = 0x4517d0;  // the first text of item 1, which sizes its rectangle
constexpr u32 code_prompt = 0x4517e2;       // nine characters before the code
constexpr u32 start_item = 0x4517ec;        // item 2: start the scenario
// Page 44.
constexpr u32 results_title = 0x4517f1;
constexpr u32 result_line_table = 0x462017;  // 10 x u32, texts of the ten result lines (odd address)
// Page 45; page 21 shows the same item text and page 22 plays the same music.
constexpr u32 final_lines = 0x46203f;  // 10 x u32, texts of the ten lines (odd address)
constexpr u32 final_item = 0x451809;
constexpr u32 final_music = 0x461f20;  // u32, music_table entry of the page
}  // namespace scenario_page_texts

// The code entry of page 43: item 1's text holds the prompt and then the
// typed characters (or the scenario's code), each followed by a zero byte.
namespace code_entry {
constexpr u32 item_text = 0x63399c, size = 32;
constexpr u32 typed = item_text + 9;  // the characters after the prompt
constexpr u32 most_typed = 8;
constexpr u32 entry_flag = 0x46200f;    // i32, 1 while a code is typed (odd address)
constexpr u32 entry_length = 0x462013;  // i32, characters typed, 0..8 (odd address)
}  // namespace code_entry
