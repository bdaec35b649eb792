#pragma once
// The instant replay's words and its undo saving: while a recording runs,
// each change of the landscape first saves the rectangle it covers as an
// undo entry (24 bytes: source, target, width, height, source pitch, target
// pitch) with the rectangle's bytes in undo_data; before a playback the
// entries are written back in reverse. Undo saving itself is
// game_options_block::undo_saving_on; the replay state, the replay-available
// word and the end counter are round_globals_block::replay_state,
// replay_recording and replay_event_count (game/main/round_globals.h).
#include "host/core/types.h"

namespace krnx {

namespace replay_words {
constexpr u32 recording = 0x462244;          // u32, non-zero while the keys of each tick are recorded: the
                                             // game tick count when the recording started
constexpr u32 playing = 0x46223c;            // u32, non-zero while a playback runs
constexpr u32 tick_index = 0x462248;         // u32, entries recorded, or the next one read during a playback
constexpr u32 undo_count = 0x462238;         // u32, entries in use, 256 at most
constexpr u32 undo_data_pointer = 0x64b8f0;  // u32, where the next saved bytes go
constexpr u32 undo_entries = 0x6491b0;       // 256 entries of 24 bytes
constexpr u32 play_count = 0x46224c;         // u32, entries a playback plays, 16000 at most
constexpr u32 saved_game_clock = 0x462240;   // u32, game clock when the recording started
// The values of the last group recorded, or read back during a playback;
// -1 at the start of either, so that the first group holds all four.
constexpr u32 last_mask = 0x64b8e0;    // u32, game keys as a control mask
constexpr u32 last_button = 0x64b8e4;  // u32, left button, 0 or 1
constexpr u32 last_y = 0x64b8e8;       // i32, mouse y
constexpr u32 last_x = 0x64b8ec;       // i32, mouse x
}  // namespace replay_words

// One saved rectangle: 256 records of 24 bytes from replay_words::undo_entries.
namespace undo_entry {
constexpr u32 first = replay_words::undo_entries, size = 24, count = 256;
constexpr u32 at(u32 k) { return first + size * k; }
constexpr u32 source = 0x00;        // u32, address the caller draws from; kept, not used again
constexpr u32 target = 0x04;        // u32, address of the rectangle's top-left byte
constexpr u32 width = 0x08;         // i32, bytes per row
constexpr u32 height = 0x0c;        // i32, rows
constexpr u32 source_pitch = 0x10;  // i32, bytes from one source row to the next; kept, not used again
constexpr u32 target_pitch = 0x14;  // i32, bytes from one target row to the next (960 in the landscape)
}  // namespace undo_entry

// 64 KiB of saved landscape bytes, then the replay's 64 KiB of recorded
// entries (16384 u32s: a tick marker, tag 0 in bits 28-31 with the tick count
// in bits 0-27, followed by the values that changed in that tick, tags 1-4 for
// mouse x, mouse y, left button and control mask).
// Both are rewritten before they are next read, so the picture loaders use
// them (and the occupancy mask behind them) as their load area while a round
// is set up.
namespace undo_data {
constexpr u32 first = 0x466350, size = 0x10000;
}  // namespace undo_data
namespace replay_buffer {
constexpr u32 first = 0x476350, size = 0x10000;
constexpr u32 entries = size / 4, played = 16000;  // room, and the most a playback plays
constexpr u32 at(u32 n) { return first + 4 * n; }
constexpr u32 tag_shift = 28, value_bits = 0x0fffffff;
}  // namespace replay_buffer

}  // namespace krnx
