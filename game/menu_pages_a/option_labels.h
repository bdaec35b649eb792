#pragma once
// The labels of the option pages 5, 41 and 42, which carry each option's
// value in their own characters, and what page 5 needs of the game's data
// and code: its title and the two switch tables of its value drawer and its
// handler.
#include "host/core/types.h"

// 27 x u32 of the game's data: guest address of an option item's label, 11
// for page 5, 11 for page 41, 5 for page 42. A label is at least 30
// characters; 24-29 hold the value field (numbers and on/off in 27-29).
namespace option_labels {
constexpr u32 first = 0x461fa3, count = 27;
constexpr u32 page_5 = first, page_41 = first + 4 * 11, page_42 = first + 4 * 22;
constexpr u32 value_field = 24, short_value_field = 27;
}  // namespace option_labels

// Page 5's title.
namespace game_options_page_texts {
constexpr u32 title = 0x451798;
}  // namespace game_options_page_texts

// Two switch tables of 11 dwords in the game's code, one entry per option
// index of page 5: the case of draw_game_option_values and the action case
// of run_page_5. The case addresses are those of the game's own tables, in
// index order; entry 8 of the value table is the drawer's exit.
namespace game_option_value_cases {
constexpr u32 table = 0x413729, count = 11;
constexpr u32 cases[count] = {0x41376c, 0x41378a, 0x4137a8, 0x4137c6, 0x413851, 0x41386d,
                              0x413899, 0x4138a4, 0x4138dd, 0x4138ad, 0x4138b6};
}  // namespace game_option_value_cases
namespace game_option_action_cases {
constexpr u32 table = 0x4139b1, count = 11;
constexpr u32 cases[count] = {0x413a70, 0x413aa9, 0x413ae0, 0x413b22, 0x413b2e, 0x413b5a,
                              0x413b63, 0x413b6c, 0x413b75, 0x413b89, 0x413b92};
}  // namespace game_option_action_cases
