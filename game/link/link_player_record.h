#pragma once
// link_player_record: 16 records of 13 bytes, packed, one per player index;
// record 0 is this machine's own. Fields little-endian and unaligned.
#include "host/core/types.h"

namespace link_player_record {
constexpr u32 first = 0x66fb28, size = 13, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 frame = 0x00;            // u32, target tick (play); random number or session id (session start)
constexpr u32 input_mask = 0x04;       // u32, 31-bit input mask; announce_marker in an announcement
constexpr u32 mouse_dx = 0x08;         // s8; the sender's countdown in an announcement
constexpr u32 mouse_dy = 0x09;         // s8; the sender's settings-file checksum in an announcement
constexpr u32 character = 0x0a;        // u8, one typed character, 0 = none
constexpr u32 team_owner_word = 0x0b;  // u16, field t (bits 4t-4t+3): position of the machine playing team t
}  // namespace link_player_record

// The input mask of an announcement: bit 31 set, so never an input mask.
constexpr u32 announce_marker = 0xD72B524D;
