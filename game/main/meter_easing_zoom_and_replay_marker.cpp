// The shown power and wind follow their values a little every tick, the
// playfield zooms between its two scales, and the replay marker blinks while
// a replay plays.
#include <algorithm>

#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "host/core/saved_registers.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/turn/entries.h"
#include "game/video_primitives/entries.h"

namespace krnx {

namespace {

constexpr i32 power_step = 2;
constexpr u32 normal_scale = 0x10000, overview_scale = 0x20000, zoom_step = 1536;
constexpr u32 marker_width = 16, marker_height = 18;
constexpr u32 marker_image = sprite_files::sprite_at(240, 46);
constexpr u32 marker_target = work_buffer::at(8, 12);

}  // namespace

// step_shown_power_and_wind (0x403b27): one tick; the shown power moves by up
// to 2 and the shown wind by 1 toward their values. ECX, EDX, ESI and EDI
// kept; EAX changed.
GUEST_FUNCTION(step_shown_power_and_wind) {
    // 1.
    const i32 power = static_cast<i32>(mem_read32(turn_state_block::shot_power));
    const i32 shown = static_cast<i32>(mem_read32(turn_state_block::shown_power));
    if (shown < power) {
        mem_write32(turn_state_block::shown_power, static_cast<u32>(std::min(shown + power_step, power)));
    } else if (shown > power) {
        mem_write32(turn_state_block::shown_power, static_cast<u32>(std::max(shown - power_step, power)));
    }
    // 2.
    const i32 wind = static_cast<i32>(mem_read32(turn_state_block::wind));
    const i32 shown_wind = static_cast<i32>(mem_read32(turn_state_block::shown_wind));
    if (shown_wind != wind)
        mem_write32(turn_state_block::shown_wind, static_cast<u32>(shown_wind + (shown_wind < wind ? 1 : -1)));
    regs.eax = mem_read32(turn_state_block::shown_wind);
    guest_return();
}

// update_zoom (0x403b8e): one tick of the zoom key and the zoom change. Calls
// begin_turn while the zoom runs with the key up. EBX, ECX, EDX, ESI, EDI and
// EBP kept; EAX changed.
GUEST_FUNCTION(update_zoom) {
    push_callee_saved();
    // 1.
    if (mem_read8(key_state_snapshot::at(key_state_snapshot::alt)) == 0) {
        // 2.
        const bool key = mem_read8(key_state_snapshot::at(key_state_snapshot::zoom)) != 0;
        if (mem_read32(game_options_block::menu_open_flag) == 0 &&
            mem_read32(game_options_block::preview_countdown) == 0 &&
            mem_read32(round_globals_block::game_pause_flag) == 0 && key) {
            if (mem_read32(turn_state_block::zoom) == normal_scale &&
                mem_read32(turn_state_block::zoom_transition) == 0)
                mem_write32(turn_state_block::zoom_transition, 1);
            if (mem_read32(turn_state_block::zoom) == overview_scale &&
                mem_read32(turn_state_block::zoom_transition) == 0)
                mem_write32(turn_state_block::zoom_transition, 2);
        }
        // 3.
        regs.eax = mem_read32(turn_state_block::zoom_transition);
        if (regs.eax != 0) {
            i32 zoom = static_cast<i32>(mem_read32(turn_state_block::zoom));
            if (regs.eax == 1) {
                zoom += zoom_step;
                if (zoom >= static_cast<i32>(overview_scale)) {
                    zoom = overview_scale;
                    mem_write32(turn_state_block::zoom_transition, 0);
                }
                mem_write32(turn_state_block::zoom, static_cast<u32>(zoom));
            } else if (regs.eax == 2) {
                zoom -= zoom_step;
                if (zoom <= static_cast<i32>(normal_scale)) {
                    zoom = normal_scale;
                    mem_write32(turn_state_block::zoom_transition, 0);
                }
                mem_write32(turn_state_block::zoom, static_cast<u32>(zoom));
            }
            if (mem_read8(key_state_snapshot::at(key_state_snapshot::zoom)) == 0)
                guest_call(begin_turn, update_zoom_address);
            mem_write32(turn_state_block::turn_marker_flag, 0);
        }
    }
    pop_callee_saved();
    guest_return();
}

// draw_replay_marker (0x403f55): one frame; while a phase runs and the menu
// is closed the phase steps 1..8, and phases 4 to 8 draw the marker into the
// work buffer. EBX, ECX and EDX kept; EAX changed.
GUEST_FUNCTION(draw_replay_marker) {
    push_registers({ebx, ecx, edx});
    // 1.
    regs.eax = mem_read32(round_globals_block::replay_marker_phase);
    if (regs.eax != 0 && mem_read32(game_options_block::menu_open_flag) == 0) {
        regs.eax = (regs.eax & 7) + 1;
        mem_write32(round_globals_block::replay_marker_phase, regs.eax);
    }
    // 2.
    if (static_cast<i32>(regs.eax) > 3) {
        regs.eax = marker_image;
        regs.edx = marker_target;
        regs.ebx = marker_width;
        regs.ecx = marker_height;
        guest_call(copy_rect_see_through, draw_replay_marker_address);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
