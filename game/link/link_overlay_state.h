#pragma once
// The in-game link overlay: a strip of 9 rows shown over the message bar
// while a text message is written, and the messages as they are sent and
// received. Guest data of KRNX.EXE; the state block is initialised data.
#include "host/core/types.h"

namespace link_overlay_state {
constexpr u32 state = 0x46282c;                 // u32, 0, 10, 20, 30, 40, 60, 70 or 80; others read as 0
constexpr u32 input_line = 0x462830;            // 41 bytes: addressee 0-7, separator 8, text 9-38, cursor 39
constexpr u32 prompt_line = 0x462859;           // 41 bytes; column 22 the number of teams
constexpr u32 not_addressed_notice = 0x462882;  // 41 bytes
constexpr u32 own_team_notice = 0x4628ab;       // 41 bytes
constexpr u32 cursor = 0x4628d4;                // i32, column 9-39 of the input line
constexpr u32 addressee = 0x4628d8;             // i32, team 0-3, 4 = all teams
constexpr u32 allowed_characters = 0x4628dc;    // 53 bytes
constexpr u32 send_position = 0x462911;         // i32, 0-44; 44 = nothing left to send
constexpr u32 receive_length = 0x462915;        // i32, 0-40
constexpr u32 receive_addressee = 0x462919;     // u32
constexpr u32 receive_sender = 0x46291d;        // u32, sender team 0-3
constexpr u32 receiving = 0x462921;             // u32, 1 between a start byte and the message's end
constexpr u32 shown = 0x462925;                 // u32, 1 from a shown message until the tool line is posted again
constexpr u32 strip_pointer = 0x462929;         // u32, first link_overlay row shown; 0 = overlay hidden
constexpr u32 strip_tick = 0x46292d;            // u32, tick count when the strip last moved or a line was drawn
// Notices drawn into the strip (game texts).
constexpr u32 sent_notice = 0x451f96;
constexpr u32 cancelled_notice = 0x451fbf;
constexpr u32 line_length = 40, allowed_count = 53;
constexpr u32 state_typing = 40;
}  // namespace link_overlay_state

// 20 rows of 640 bytes; the left 320 shown, bytes 0x80 and above see-through.
// Rows 10-17 hold the 40 character cells of the drawn line.
namespace link_overlay {
constexpr u32 first = 0x66bda0, row = 640, rows = 20, size = 12800;
constexpr u32 text = 0x66d6a0;  // row 10
}  // namespace link_overlay

// The message as sent, 44 bytes with bit 7 set, and as received, 41 bytes.
namespace link_message_out {
constexpr u32 first = 0x66fc98, size = 44;
}
namespace link_message_in {
constexpr u32 first = 0x66fd0c, size = 41;
}
