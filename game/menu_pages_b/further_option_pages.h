#pragma once
// What the option pages 41 and 42 and their value texts need of the game's
// data and code: the titles, the option words they step and the switch
// tables of their value drawers and handlers (case addresses of the game's
// own tables, in index order).
#include "game/menu_pages_a/settings_image.h"
#include "host/core/types.h"

namespace further_option_page_texts {
constexpr u32 page_41_title = 0x4517a6;
constexpr u32 page_42_title = 0x4517bb;
}  // namespace further_option_page_texts

// The option words: 11 from the first rule word for page 41, 5 from the
// crate contents option for page 42, index i at first + 4 i.
namespace page_41_words {
constexpr u32 first = settings_image::tool_delay_options, count = 11;
constexpr u32 at(u32 index) { return first + 4 * index; }
}  // namespace page_41_words
namespace page_42_words {
constexpr u32 first = settings_image::crate_contents_option, count = 5;
constexpr u32 at(u32 index) { return first + 4 * index; }
}  // namespace page_42_words

// write_level_value's table: levels 0-3, "OFF", "MIN", "MED", "MAX".
namespace level_value_cases {
constexpr u32 table = 0x413c65, count = 4;
constexpr u32 cases[count] = {0x413c87, 0x413c9a, 0x413cad, 0x413cc0};
}  // namespace level_value_cases

namespace page_41_value_cases {
constexpr u32 table = 0x413cd5, count = 11;
constexpr u32 cases[count] = {0x413d16, 0x413d2b, 0x413d33, 0x413d3b, 0x413d50, 0x413d58,
                              0x413d60, 0x413d68, 0x413d70, 0x413d78, 0x413d80};
}  // namespace page_41_value_cases
namespace page_41_action_cases {
constexpr u32 table = 0x413e25, count = 11;
constexpr u32 cases[count] = {0x413ed3, 0x413ee7, 0x413efb, 0x413f0c, 0x413f1d, 0x413f2e,
                              0x413f37, 0x413f48, 0x413f51, 0x413f5a, 0x413f63};
}  // namespace page_41_action_cases

namespace page_42_value_cases {
constexpr u32 table = 0x413fe9, count = 5;
constexpr u32 cases[count] = {0x414028, 0x41403b, 0x41404b, 0x414107, 0x414114};
}  // namespace page_42_value_cases
// The mine fuse option's own texts by value 0-4: "OFF", "  1", "  2", "  3", "  R".
namespace five_way_value_cases {
constexpr u32 table = 0x413ffd, count = 5;
constexpr u32 cases[count] = {0x414062, 0x414083, 0x4140a4, 0x4140c5, 0x4140e6};
}  // namespace five_way_value_cases
namespace page_42_action_cases {
constexpr u32 table = 0x4141c1, count = 5;
constexpr u32 cases[count] = {0x414259, 0x41426a, 0x414273, 0x4142a3, 0x4142ac};
}  // namespace page_42_action_cases
