#pragma once
// Texts and words of the pages around the end of a round: page 20 (a round
// without a winner), the in-game menu page 30, the round and match results
// pages 21 and 22 and the match awards page 23. The texts come with the game;
// the team-line templates, the awards' figure template, jump tables and
// operands lie in the game's code image.
#include "host/core/types.h"

namespace match_page_texts {
// Page 20.
constexpr u32 round_over_title = 0x451820;
constexpr u32 time_up_line = 0x45182c;
constexpr u32 extra_time_item = 0x45183d;  // also item 1 of page 30
constexpr u32 next_round_item = 0x45184f;  // also item 1 of page 21

// Page 30.
constexpr u32 in_game_title = 0x45185e;
constexpr u32 new_round_item = 0x45186c;
constexpr u32 resume_item = 0x45187c;
constexpr u32 scenario_resume_item = 0x451888;
constexpr u32 leave_item = 0x451899;

// Page 21: lines whose two-character number fields the builder writes.
constexpr u32 round_title = 0x462091;             // rounds played at +6
constexpr u32 time_up_round_title = 0x462077;     // rounds played at +6
constexpr u32 scenario_title = 0x4620cb;          // scenario number + 1 at +10
constexpr u32 time_up_scenario_title = 0x4620ad;  // scenario number at +10
constexpr u32 round_number_offset = 6, scenario_number_offset = 10;
constexpr u32 score_line = 0x46212f;  // running score at +15, five characters
constexpr u32 score_offset = 15, score_width = 5;
constexpr u32 scenario_lost_item = 0x4518be;
constexpr u32 scenario_won_item = 0x4518ab;

// Page 22.
constexpr u32 tied_match_title = 0x4518cf;
constexpr u32 match_title = 0x4518eb;
constexpr u32 awards_title = 0x4518f8;  // page 22's item and page 23's title

// Page 23.
constexpr u32 save_item = 0x451943;
}  // namespace match_page_texts

// u32: guest address of the text line that receives the next scenario's code
// from its character 18 on (page 21 after a won scenario).
namespace scenario_code_line {
constexpr u32 address = 0x46212b;
constexpr u32 code_offset = 18;
}  // namespace scenario_code_line

// Music entries (indices into music_table) of the pages; page 22 plays
// scenario_page_texts::final_music.
namespace page_music {
constexpr u32 awards_entry = 0x461f18;         // u32, page 23
constexpr u32 round_won_entry = 0x461f1c;      // u32, page 21
constexpr u32 scenario_lost_entry = 0x461f24;  // u32, page 21 after a lost scenario
}  // namespace page_music

// The return address of the add_menu_item call in the tail that the builders
// of pages 20 and 30 share for their last item.
namespace match_page_code {
constexpr u32 shared_item_tail = 0x414de7;
}  // namespace match_page_code

// The five tool panel words the in-game menu keeps while it is up, in the
// order they are saved: position, closing, opening, the pointer word and the
// flip request (tool_panel_save).
namespace tool_panel_save {
constexpr u32 first = 0x46210b, count = 5;
constexpr u32 position = first;             // i32
constexpr u32 velocity = first + 4;         // i32
constexpr u32 open_flag = first + 8;        // i32
constexpr u32 pointer_active = first + 12;  // i32
constexpr u32 flip_request = first + 16;    // i32
}  // namespace tool_panel_save

// The three templates of the winning teams' lines in the game's code: the
// first 8 characters of a copy are replaced by the team's name.
namespace team_line_templates {
constexpr u32 round_line = 0x4103b1;     // 24 bytes, page 21 in a match
constexpr u32 match_line = 0x4103c9;     // 24 bytes, page 22
constexpr u32 scenario_line = 0x4103e1;  // 28 bytes, page 21 in scenario mode
constexpr u32 round_line_size = 24, match_line_size = 24, scenario_line_size = 28;
constexpr u32 name_length = 8;
}  // namespace team_line_templates

// The match awards page: its words, the figure template and the four award
// categories' jump tables and operands in the game's code.
namespace match_awards {
constexpr u32 leave_lock = 0x46214c;       // i32, item 1 is offered only while 0 (nothing writes it)
constexpr u32 save_countdown = 0x462150;   // i32, handler calls until the save; 0 while the page waits
constexpr u32 figure_template = 0x4103fd;  // 7 bytes: "(00 K)" and a zero
constexpr u32 figure_template_size = 7;
// Four dwords each, entry k the code of category k for one step.
constexpr u32 name_steps = 0x4157f1;
constexpr u32 figure_steps = 0x415801;
constexpr u32 heading_steps = 0x415811;
constexpr u32 least_damage_start = 0x41582e;  // i32 operand, the running minimum's start
constexpr u32 least_damage_none = 0x415b7b;   // i32 operand, no winner while the minimum equals it
// Category k's headings and the code the steps name for it.
constexpr u32 heading_texts[4] = {0x451909, 0x45191c, 0x451927, 0x451935};
constexpr u32 name_targets[4] = {0x415a89, 0x415a9b, 0x415aa9, 0x415ab7};
constexpr u32 figure_targets[4] = {0x415b0f, 0x415b20, 0x415b4d, 0x415b77};
constexpr u32 heading_targets[4] = {0x415bc7, 0x415bce, 0x415bd5, 0x415bdc};
}  // namespace match_awards
