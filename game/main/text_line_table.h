#pragma once
// text_line_table: the game's fixed on-screen texts, lines of 40 characters
// and a terminating zero in its initialised data. A line is named by the guest
// address of its column 0; column c of line L is the byte at L + c.
#include "host/core/types.h"

namespace text_line_table {
constexpr u32 line_size = 41, columns = 40;
constexpr u32 name_prompt = 0x4542f9;                           // columns 26-39 hold landscape_name
constexpr u32 preview_prompt = 0x454322;                        // columns 26-39 hold landscape_name_copy
constexpr u32 previous_name_line = preview_prompt + line_size;  // columns 26-39: the name before the last new one
constexpr u32 name_column = 26, name_size = 14;
constexpr u32 pause_line = 0x4540fa;  // columns 7-22 the creature's name, 29-38 the landscape's
constexpr u32 resume_line = 0x454123;
constexpr u32 time_out_line = 0x45414c;         // the turn ran out while the tool panel was up
constexpr u32 option_mode_on_line = 0x454b9f;   // option mode comes on
constexpr u32 option_mode_off_line = 0x454bc8;  // and goes off
constexpr u32 action_61_line = 0x4546fa;        // the name line of action 61
constexpr u32 round_start_line = 0x454175;      // posted for the new creature at every turn start
constexpr u32 tool_unlock_text = 0x4541f0;      // posted when a delayed tool becomes available
constexpr u32 team_out_message = 0x454c0b;      // the Space action that takes a team out; not a 41-byte line
constexpr u32 team_out_digit_column = 0x11;     // where team_out_message takes the team's digit
constexpr u32 quip_line = 0x454ec4;

// The 25 tool-name lines, and their templates 25 lines after them.
constexpr u32 tool_lines = 0x454374, tool_templates = 0x454775, tool_line_count = 25;
constexpr u32 tool_line(u32 k) { return tool_lines + line_size * k; }
constexpr u32 tool_template(u32 k) { return tool_templates + line_size * k; }
}  // namespace text_line_table

// Where draw_text_line draws the message bar's line.
namespace message_line_buffer {
constexpr u32 first = 0x4b6a50;
}

// quip_table: 46 guest addresses of NUL-terminated texts.
namespace quip_table {
constexpr u32 first = 0x45e124, count = 46;
}
