#pragma once
// A link player record as the tests build and read it: its 13 bytes, the
// frame and the input mask (or announcement marker) as little-endian words.
#include <array>

#include "game/link/link_player_record.h"
#include "host/core/types.h"

using link_record_bytes = std::array<u8, link_player_record::size>;

inline u32 word_of(const link_record_bytes& r, u32 at) {
    return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<u32>(r[at + 3]) << 24;
}
inline void set_word(link_record_bytes& r, u32 at, u32 value) {
    for (u32 i = 0; i < 4; ++i) r[at + i] = static_cast<u8>(value >> 8 * i);
}
inline u32 frame_of(const link_record_bytes& r) { return word_of(r, link_player_record::frame); }
inline bool is_announcement(const link_record_bytes& r) {
    return word_of(r, link_player_record::input_mask) == link_player_record::announce_marker;
}
