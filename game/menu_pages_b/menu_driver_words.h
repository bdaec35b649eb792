#pragma once
// Words of the menu driver: the demonstration game, the turn state held while
// the menu is up, and the name entry's tick flags.
#include "host/core/types.h"

namespace menu_driver_words {
// i32, 1 while a demonstration game plays: the menu started it after the first
// page was left alone (demo_flag). Messages and sound effects stay silent
// meanwhile (demo_mode_flag or demo_game_flag elsewhere), the preview lasts 99
// ticks and the name entry and the film cycle take their demonstration
// branches. Code that only rewrites tool lines sets it around its calls to
// keep them quiet.
constexpr u32 quiet_flag = 0x46278c;
constexpr u32 demo_idle_seconds = 0x461cb8;     // i32, seconds the first page waits before a demonstration
constexpr u32 saved_target_flag = 0x46211f;     // u32, the target choice flag while the in-game menu is up
constexpr u32 edit_delay_ticks = 0x4621b0;      // i32, the name entry only counts it down while non-zero
constexpr u32 editor_active = 0x4621b4;         // i32 (edit_changed_flag), a key changed the name this tick
constexpr u32 saved_turn_ended = 0x4621d0;      // u32, the turn's input block while the menu is up
constexpr u32 saved_turn_countdown = 0x4621d4;  // i32, the turn start delay while the menu is up
constexpr u32 idle_since_tick = 0x4621d8;       // u32, game tick since which the first page was left alone
}  // namespace menu_driver_words

// The menu results a page handler leaves its page with (a negative page id)
// for menu_tick: a new match, a new round from the settings, and back to the
// round in play.
namespace menu_results {
constexpr i32 new_game = -1, settings_game = -2, close = -3;
}  // namespace menu_results
