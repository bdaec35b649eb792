#pragma once
// The instant replay's words and its undo saving: while a recording runs,
// each change of the landscape first saves the rectangle it covers as an
// undo entry (24 bytes: source, target, width, height, source pitch, target
// pitch) with the rectangle's bytes in undo_data; before a playback the
// entries are written back in reverse. Undo saving itself is
// game_options_block::undo_saving_flag and the replay state
// replay_state::address (game/system/key_queues.h).
#include "host/core/types.h"

namespace krnx {

namespace replay_words {
constexpr u32 recording = 0x462244;          // u32, non-zero while the keys of each tick are recorded
constexpr u32 playing = 0x46223c;            // u32, non-zero while a playback runs
constexpr u32 tick_index = 0x462248;         // u32, ticks recorded, or the position during a playback
constexpr u32 available = 0x45f6c0;          // u32, a recording can be played back
constexpr u32 end_counter = 0x45f6bc;        // u32, counted against its copy during a playback
constexpr u32 undo_count = 0x462238;         // u32, entries in use, 256 at most
constexpr u32 undo_data_pointer = 0x64b8f0;  // u32, where the next saved bytes go
constexpr u32 undo_entries = 0x6491b0;       // 256 entries of 24 bytes
}  // namespace replay_words

// 64 KiB of saved landscape bytes, then the replay's 64 KiB of key masks.
// Both are rewritten before they are next read, so the picture loaders use
// them (and the occupancy mask behind them) as their load area while a round
// is set up.
namespace undo_data {
constexpr u32 first = 0x466350, size = 0x10000;
}  // namespace undo_data
namespace replay_buffer {
constexpr u32 first = 0x476350, size = 0x10000;
}  // namespace replay_buffer

}  // namespace krnx
