#pragma once
// The keyboard handler's tables and the two character rings. The rings'
// indices lie in the timer_state block.
//
// Both rings: indices 0-15, empty when read == write, 15 characters at most;
// a 0 is never stored, a get from an empty ring yields 0, and a put that
// fills the ring steps its write index back, dropping the new character.
#include "host/core/types.h"

// One byte per scancode: 1 while the key is held. The handler writes
// entries 0-127 (scancode & 7Fh); install_keyboard clears all 256.
namespace key_table {
constexpr u32 first = 0x632cd8, size = 256;
}

// The character of each make code 0-127 (0: types nothing), one plane:
// initialised data of the game's own image.
namespace scancode_table {
constexpr u32 first = 0x45f62c, size = 128;
}

// Typed characters for the name entry, the menus and the link overlay.
namespace key_queue {
constexpr u32 buffer = 0x628bb8, size = 16;
}

// Characters from the handler (and from the link code) until the link
// exchange moves them on to key_queue.
namespace key_input_queue {
constexpr u32 buffer = 0x628bc8, size = 16;
}

// Values of the instant replay's state word, round_globals_block::replay_state
// (game/main/round_globals.h): 3 while a replay plays back, 4 once it has
// reached the recorded length. The keyboard handler only reads it.
namespace replay_state {
constexpr i32 playing_back = 3;
}  // namespace replay_state
