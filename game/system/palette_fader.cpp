// The palette fader: faded_palette recomputed from work_palette (or blended
// toward a cross-fade palette) at a level 0-255 that moves toward its target
// by 288/50 per elapsed game tick, once per tick, and uploaded once per frame;
// the immediate fade, the 32-step blocking fades of the menus and the quit fade.
#include <algorithm>

#include "game/main/palettes.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/system/palettes.h"
#include "host/core/guest_arithmetic.h"

namespace krnx {

namespace {

constexpr u32 normal_entries = 176, all_entries = 256;
constexpr i32 full_level = 255, dim_level = 80;
constexpr i32 blocking_steps = 31;

u32 tick_count() { return mem_read32(turn_state_block::game_tick_count); }

// target := value, start tick := now; the tick count.
u32 set_fade_target(u32 value) {
    mem_write32(palette_fader_state::target, value);
    const u32 now = tick_count();
    mem_write32(palette_fader_state::start_tick, now);
    return now;
}

// Signed 32-bit arithmetic of the guest, truncated toward zero.
i32 as_i32(u32 v) { return static_cast<i32>(v); }

void copy_palette(u32 from, u32 to) {
    for (u32 i = 0; i < game_palette::size; i += 4) {
        mem_write32(to + i, mem_read32(from + i));
        back_edge();
    }
}

// faded_palette := fade_saved_palette x level / 31, then uploaded.
void upload_blocking_step(i32 level, u32 return_address) {
    for (u32 i = 0; i < game_palette::size; ++i) {
        mem_write8(faded_palette + i, static_cast<u32>(mem_read8(fade_saved_palette + i) * level / blocking_steps));
        back_edge();
    }
    regs.eax = faded_palette;
    guest_call(set_palette, return_address);
}

}  // namespace

// quit_fade_done (0x4104c9): EAX = 1 when the level is 0 and the quit flag is
// set, else 0.
GUEST_FUNCTION(quit_fade_done) {
    regs.eax = mem_read32(palette_fader_state::level) == 0 && mem_read32(palette_fader_state::quit_flag) != 0;
    guest_return();
}

// start_fade (0x4104e4): EAX = target; start tick = now. All registers kept.
GUEST_FUNCTION(start_fade) {
    set_fade_target(regs.eax);
    guest_return();
}

// start_fade_dim (0x4104f8): target 80. EAX = the tick count.
GUEST_FUNCTION(start_fade_dim) {
    regs.eax = set_fade_target(dim_level);
    guest_return();
}

// start_fade_out (0x410510): target 0. EAX = the tick count.
GUEST_FUNCTION(start_fade_out) {
    regs.eax = set_fade_target(0);
    guest_return();
}

// start_quit_fade (0x41051a): the picture on screen becomes the base and fades
// to black, all 256 entries, with the quit flag set. EAX may change.
GUEST_FUNCTION(start_quit_fade) {
    copy_palette(faded_palette, work_palette);
    mem_write32(palette_fader_state::level, full_level);
    mem_write32(palette_fader_state::entries, all_entries);
    regs.eax = set_fade_target(0);
    mem_write32(palette_fader_state::quit_flag, 1);
    guest_return();
}

// start_fade_in (0x41056c): target 255. EAX = the tick count.
GUEST_FUNCTION(start_fade_in) {
    regs.eax = set_fade_target(full_level);
    guest_return();
}

// start_crossfade (0x410579): EAX = palette to blend in from level 0. Calls
// start_fade with target 255. EAX may change.
GUEST_FUNCTION(start_crossfade) {
    mem_write32(palette_fader_state::crossfade_palette, regs.eax);
    mem_write32(palette_fader_state::level, 0);
    regs.eax = full_level;
    guest_call(start_fade, start_crossfade_address);
    guest_return();
}

// upload_faded_palette (0x410593): when the upload flag is set, clears it and
// calls set_palette (faded_palette). EBX kept; EAX may change.
GUEST_FUNCTION(upload_faded_palette) {
    if (mem_read32(palette_fader_state::upload_flag) != 0) {
        mem_write32(palette_fader_state::upload_flag, 0);
        regs.eax = faded_palette;
        guest_call(set_palette, upload_faded_palette_address);
    }
    guest_return();
}

// fade_step (0x4105b1): once per game tick. Moves the level toward the target
// by the ticks elapsed since the start tick x 288 / 50 and recomputes the first
// `entries` entries of faded_palette; at the target a cross-fade palette
// becomes the base. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX may change.
GUEST_FUNCTION(fade_step) {
    const u32 now = tick_count();
    const i32 step = mul_wrapping(as_i32(now - mem_read32(palette_fader_state::start_tick)), 288) / 50;  // 1.
    i32 level = as_i32(mem_read32(palette_fader_state::level));
    const i32 target = as_i32(mem_read32(palette_fader_state::target));
    if (step == 0 || level == target) {  // 2.
        guest_return();
        return;
    }
    mem_write32(palette_fader_state::start_tick, now);  // 3.
    if (level < target) {                               // 4.
        level = std::min(add_wrapping(level, step), target);
    } else {
        level = std::max(sub_wrapping(level, step), target);
    }
    mem_write32(palette_fader_state::level, static_cast<u32>(level));
    const u32 bytes = mem_read32(palette_fader_state::entries) * game_palette::entry_size;  // 5.
    const u32 cross = mem_read32(palette_fader_state::crossfade_palette);
    for (u32 i = 0; i < bytes; ++i) {
        const i32 base = mem_read8(work_palette + i);
        i32 value;
        if (cross != 0) {
            value = base + mul_wrapping(mem_read8(cross + i) - base, level) / full_level;
        } else {
            value = mul_wrapping(base, level) / full_level;
        }
        mem_write8(faded_palette + i, static_cast<u32>(value));
        back_edge();
    }
    mem_write32(palette_fader_state::upload_flag, 1);  // 6.
    if (level == target) {                             // 7.
        if (cross != 0) copy_palette(faded_palette, work_palette);
        mem_write32(palette_fader_state::entries, normal_entries);
        mem_write32(palette_fader_state::crossfade_palette, 0);
    }
    guest_return();
}

// fade_run (0x410718): EAX = target; runs the fade there at once, one step and
// one upload per retrace. Calls fade_step, upload_faded_palette. EDX kept;
// EAX may change.
GUEST_FUNCTION(fade_run) {
    set_fade_target(regs.eax);                                                                   // 1.
    while (mem_read32(palette_fader_state::level) != mem_read32(palette_fader_state::target)) {  // 2.
        guest_call(fade_step, fade_run_address);
        guest_call(upload_faded_palette, fade_run_address);
        mem_write32(palette_fader_state::start_tick, mem_read32(palette_fader_state::start_tick) - 1);
        back_edge();
    }
    guest_return();
}

// fade_out_blocking (0x41074d): keeps faded_palette in fade_saved_palette and
// uploads it at 31/31 down to 0/31, 32 uploads. Calls set_palette.
// EBX, ECX, EDX, ESI, EBP kept; EAX may change.
GUEST_FUNCTION(fade_out_blocking) {
    copy_palette(faded_palette, fade_saved_palette);         // 1.
    for (i32 level = blocking_steps; level >= 0; --level) {  // 2.
        upload_blocking_step(level, fade_out_blocking_address);
        back_edge();
    }
    guest_return();
}

// fade_in_blocking (0x4107aa): uploads fade_saved_palette at 0/31 up to 31/31,
// 32 uploads. Calls set_palette. EAX may change.
GUEST_FUNCTION(fade_in_blocking) {
    for (i32 level = 0; level <= blocking_steps; ++level) {
        upload_blocking_step(level, fade_in_blocking_address);
        back_edge();
    }
    guest_return();
}

}  // namespace krnx
