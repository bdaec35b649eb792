#pragma once
// link_player_record: 16 records of 13 bytes, one per machine of a link, packed
// without padding; record 0 is this machine's own, record i the latest one
// received from player i. The 31-bit input mask of +0x04: one bit per key of
// key_state_snapshot or mouse-button word.
#include "host/core/types.h"

namespace link_player_record {
constexpr u32 first = 0x66fb28, size = 13, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 frame = 0x00;  // u32, target tick / acknowledgement; in an announcement a random number or session id
constexpr u32 input_mask = 0x04;   // u32, the mask below (bit 31 clear), or announce_marker
constexpr u32 mouse_dx = 0x08;     // s8; in an announcement the countdown in seconds
constexpr u32 mouse_dy = 0x09;     // s8; in an announcement the settings-file checksum
constexpr u32 character = 0x0a;    // u8, one typed character, 0 = none
constexpr u32 team_owners = 0x0b;  // u16, four 4-bit fields: position of the machine playing team t
// Field +0x04 of an announcement; bit 31 set, so never an input mask.
constexpr u32 announce_marker = 0xD72B524D;
}  // namespace link_player_record

// The input mask's bits and the snapshot bytes (scancodes) they stand for.
namespace input_mask_bits {
// Bits 0-28 in order; bit 8 stands for both Shift keys (right Shift first).
constexpr u8 key_scancodes[29] = {
    0x19, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0c, 0x0d, 0x36,        // P, 1-5, minus, equals, right Shift
    0x4b, 0x4d, 0x48, 0x50, 0x1c, 0x39,                          // cursor left, right, up, down, Enter, Space
    0x3b, 0x3c, 0x3d, 0x3e, 0x3f, 0x40, 0x41, 0x42, 0x43, 0x44,  // F1-F10
    0x57, 0x32, 0x38, 0x01,                                      // F11, M, Alt, Esc
};
constexpr u32 shift_bit = 8;
constexpr u8 left_shift = 0x2a;  // the second key of bit 8
constexpr u32 left_button = 1u << 29, right_button = 1u << 30;
constexpr u32 key_bit_count = 29;
}  // namespace input_mask_bits
