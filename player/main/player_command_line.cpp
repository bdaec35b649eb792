// The player's command line: options after "-" or "/" that choose the sound
// device, the screen mode, the picture position, a palette file, a gamma
// value and the read-ahead depth, then the name of the AVI file as the last
// argument. A wrong command line ends the player with status 1, after a
// message or after the usage text.
#include <bit>

#include "host/core/x87.h"
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_frame.h"
#include "player/main/player_main_strings.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

using namespace player_main_strings;

constexpr u32 sound_blaster = 512, sound_gus = 256, no_sound = 0xffffffff;
constexpr u32 highest_prefill = 256;

enum class option_kind {
    blaster,
    gus,
    no_sound,
    no_skip,
    quiet,
    keep_mode,
    crtc,
    mode_x,
    position,
    palette,
    gamma,
    prefill,
};

struct option_row {
    u32 text;
    option_kind kind;
};

// In the order they are tried.
constexpr option_row options[] = {
    {option_blaster, option_kind::blaster},   {option_gus, option_kind::gus},
    {option_no_sound, option_kind::no_sound}, {option_no_skip, option_kind::no_skip},
    {option_quiet, option_kind::quiet},       {option_keep_mode, option_kind::keep_mode},
    {option_crtc, option_kind::crtc},         {option_mode_x, option_kind::mode_x},
    {option_position, option_kind::position}, {option_palette, option_kind::palette},
    {option_gamma, option_kind::gamma},       {option_prefill, option_kind::prefill},
};

u32 local(u32 offset) { return regs.ebp - offset; }

// rt_printf(format) alone.
void print(u32 format) {
    push32(format);
    guest_call(rt_printf, player_main_address);
    regs.esp += 4;
}

// Unless quiet: rt_printf(message, argument text).
void complain(u32 message, u32 argument) {
    if (mem_read32(player_display_state::quiet_flag) != 0) return;
    push32(argument);
    push32(message);
    guest_call(rt_printf, player_main_address);
    regs.esp += 8;
}

// The usage text, with the gamma and prefill count as the scan has left them.
void show_usage() {
    guest_call(print_usage, player_main_address);                                                         // 1.
    for (const u32 line : {usage_5, usage_6, usage_7}) print(line);                                       // 2.
    push_double(static_cast<double>(std::bit_cast<float>(mem_read32(local(player_main_frame::gamma)))));  // 3.
    push32(usage_gamma);
    guest_call(rt_printf, player_main_address);
    regs.esp += 12;
    push32(regs.edi);  // 4.
    push32(usage_prefill);
    guest_call(rt_printf, player_main_address);
    regs.esp += 8;
    for (const u32 line :  // 5.
         {usage_8, usage_9, usage_10, usage_11, usage_12, usage_13, usage_14, usage_15, usage_16, usage_17, usage_18})
        print(line);
}

// The value argument after the option (n = 1, 2).
u32 value(u32 n) { return mem_read32(regs.ebx + 4 * n); }

// rt_atoi(text).
i32 integer_value(u32 text) {
    regs.eax = text;
    guest_call(rt_atoi, player_main_address);
    return static_cast<i32>(regs.eax);
}

// Carries out one option at EBX with `remaining` arguments from it on; false
// when player_main returns 1. `taken` receives the arguments it consumed.
bool carry_out(option_kind kind, u32 argument, i32 remaining, u32& taken) {
    taken = 1;
    switch (kind) {
        case option_kind::blaster: mem_write32(player_display_state::sound_device_word, sound_blaster); break;
        case option_kind::gus: mem_write32(player_display_state::sound_device_word, sound_gus); break;
        case option_kind::no_sound: mem_write32(player_display_state::sound_device_word, no_sound); break;
        case option_kind::no_skip:
            regs.eax = 0;
            guest_call(set_frame_skipping, player_main_address);
            break;
        case option_kind::quiet: mem_write32(player_display_state::quiet_flag, 1); break;
        case option_kind::keep_mode: mem_write32(local(player_main_frame::keep_mode), 1); break;
        case option_kind::crtc: mem_write32(local(player_main_frame::crtc_table), 1); break;
        case option_kind::mode_x: mem_write32(player_display_state::mode_x_flag, 1); break;
        case option_kind::position:
            if (remaining < 3) {
                complain(position_missing, argument);
                return false;
            }
            mem_write32(local(player_main_frame::picture_x), static_cast<u32>(integer_value(value(1))));
            mem_write32(local(player_main_frame::picture_y), static_cast<u32>(integer_value(value(2))));
            taken = 3;
            break;
        case option_kind::palette:
            if (remaining < 2) {
                complain(palette_missing, argument);
                return false;
            }
            regs.eax = value(1);
            guest_call(load_palette_file, player_main_address);
            taken = 2;
            break;
        case option_kind::gamma: {
            if (remaining < 2) {
                complain(gamma_missing, argument);
                return false;
            }
            regs.eax = value(1);
            guest_call(rt_atof, player_main_address);
            const double v = fpu_top_value();
            mem_write32(local(player_main_frame::gamma), std::bit_cast<u32>(static_cast<float>(v)));
            // Below or unordered fails the lower bound, above the upper one.
            const bool too_low = (fpu_compare(v, read_double(gamma_lowest)) & x87_c0) != 0;
            const bool too_high = !too_low && (fpu_compare(v, read_double(gamma_highest)) & (x87_c0 | x87_c3)) == 0;
            fpu_pop_value();
            if (too_low || too_high) {
                complain(gamma_out_of_range, argument);
                return false;
            }
            taken = 2;
            break;
        }
        case option_kind::prefill: {
            if (remaining < 2) {
                complain(prefill_missing, argument);
                return false;
            }
            const i32 n = integer_value(value(1));
            regs.edi = static_cast<u32>(n);
            if (static_cast<u32>(n - 1) > highest_prefill - 1) {
                complain(prefill_out_of_range, argument);
                return false;
            }
            taken = 2;
            break;
        }
    }
    return true;
}

}  // namespace

// print_usage (0x400020): the four first lines of the usage text, each
// through rt_printf from one reused stack slot. EAX = the last rt_printf's.
GUEST_FUNCTION(print_usage) {
    regs.esp -= 4;
    for (const u32 line : {usage_1, usage_2, usage_3, usage_4}) {
        mem_write32(regs.esp, line);
        guest_call(rt_printf, print_usage_address);
    }
    regs.esp += 4;
    guest_return();
}

bool scan_command_line() {
    i32 remaining = static_cast<i32>(regs.eax) - 1;
    regs.ebx = regs.edx + 4;
    if (remaining > 0) {  // 1.
        for (;;) {
            const u32 argument = mem_read32(regs.ebx);  // 2.
            const u8 lead = mem_read8(argument);
            if (lead != '-' && lead != '/') break;
            const option_row* chosen = nullptr;  // 3.
            for (const option_row& row : options) {
                regs.eax = argument + 1;
                regs.edx = row.text;
                guest_call(rt_strcmp, player_main_address);
                if (regs.eax == 0) {
                    chosen = &row;
                    break;
                }
            }
            if (!chosen) {
                complain(unknown_option, argument);
                return false;
            }
            u32 taken = 0;  // 4.
            if (!carry_out(chosen->kind, argument, remaining, taken)) return false;
            regs.ebx += 4 * taken;  // 5.
            remaining -= static_cast<i32>(taken);
            if (remaining == 0) break;
            back_edge();
        }
    }
    if (remaining == 1) return true;  // 6.
    show_usage();
    return false;
}

}  // namespace zuzi
