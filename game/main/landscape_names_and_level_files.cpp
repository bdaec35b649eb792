// Landscape names of random digits, and the level picture files a name or
// the demo mode can ask the round set-up to load.
#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "host/core/saved_registers.h"
#include "game/system/directory_names.h"
#include "game/system/directory_scan.h"
#include "game/system/entries.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

constexpr u32 digit_positions = 10, most_dropped = 5;
constexpr u32 entry_buffer_size = 256;

// rt_sprintf(buffer, format, argument); the caller removes the arguments.
void format_name(u32 buffer, u32 format, u32 argument, u32 caller_address) {
    push32(argument);
    push32(format);
    push32(buffer);
    guest_call(rt_sprintf, caller_address);
    regs.esp += 12;
}

u32 draw(u32 lo, u32 hi, u32 caller_address) {
    regs.eax = lo;
    regs.edx = hi;
    guest_call(random_range, caller_address);
    return regs.eax;
}

}  // namespace

// random_landscape_name (0x403137): landscape_name := 5 to 10 random digits
// and a zero, spaces after it; 11 draws of the random stream. Calls
// random_range. All registers but EAX kept.
GUEST_FUNCTION(random_landscape_name) {
    push_registers({ebx, ecx, edx, esi});             // 1.
    for (u32 p = 0; p < landscape_name::size; ++p) {  // 2.
        mem_write8(landscape_name::first + p, ' ');
        back_edge();
    }
    for (u32 p = 0; p < digit_positions; ++p) {  // 3.
        mem_write8(landscape_name::first + p, '0' + draw(0, 9, random_landscape_name_address));
        back_edge();
    }
    const u32 dropped = draw(0, most_dropped, random_landscape_name_address);  // 4.
    for (u32 p = digit_positions - dropped; p < digit_positions; ++p) {        // 5.
        mem_write8(landscape_name::first + p, ' ');
        back_edge();
    }
    mem_write8(landscape_name::first + digit_positions - dropped, 0);
    pop_registers({ebx, ecx, edx, esi});  // 6.
    guest_return();
}

// check_level_file (0x4031b2): EAX = landscape name. level_file_name built
// from it; with link play off, level_file_flag := 1 when that file exists
// (never cleared here). Calls rt_sprintf, data_file_exists. All registers but
// EAX kept.
GUEST_FUNCTION(check_level_file) {
    push_registers({ecx, esi, edi});  // 1.
    format_name(level_file::name, level_file::name_format, regs.eax,
                check_level_file_address);  // 2.
    // 3.
    regs.edi = level_file::name;
    while (mem_read8(regs.edi) != 0) {
        ++regs.edi;
        back_edge();
    }
    regs.esi = level_file::suffix;
    for (;;) {
        const u8 c = mem_read8(regs.esi++);
        mem_write8(regs.edi++, c);
        if (c == 0) break;
        back_edge();
    }
    // 4.
    if (mem_read32(link_play::link_play_on) == 0) {
        regs.eax = level_file::name;
        guest_call(data_file_exists, check_level_file_address);
        if (regs.eax != 0) mem_write32(game_options_block::level_file_flag, 1);
    }
    pop_registers({ecx, esi, edi});  // 5.
    guest_return();
}

// pick_random_level_file (0x402d8f): in demo mode without link play, one
// time in four, level_file_name := a random file of the level directory and
// level_file_flag := 1. Calls random_range, scan_directory, rt_sprintf. All
// registers but EAX kept.
//
// A level directory without files gives no name to load: the flag is left
// alone and the round gets a generated landscape (the draws stay the same).
//
// The pages that list files (the sound page, the team editor's sound bank
// item, the file list page) fill the same directory_names with their own
// folder's names, and nothing empties it again: one of their names taken as
// a level picture names no file, and the picture loader ends the game. So the
// level directory is scanned again whenever the list holds another pattern's
// names; while it holds the level directory's own, it is not, and the draws
// are as they always were.
GUEST_FUNCTION(pick_random_level_file) {
    push_registers({ebx, edx, esi});  // 1.
    regs.esp -= entry_buffer_size;
    const u32 buffer = regs.esp;
    // 2.
    if (mem_read32(menu_driver_words::quiet_flag) != 0 && mem_read32(link_play::link_play_on) == 0 &&
        draw(0, 3, pick_random_level_file_address) == 0) {  // 3.
        // 4.
        if (mem_read32(directory_names::directory_count) == 0 ||
            !directory_names_scanned_for(level_file::search_pattern)) {
            regs.eax = level_file::search_pattern;
            guest_call(scan_directory, pick_random_level_file_address);
        }
        // 5.
        const u32 count = mem_read32(directory_names::directory_count);
        const i32 last = static_cast<i32>(count) - 1;
        const u32 entry = draw(0, last < 0 ? 0 : static_cast<u32>(last), pick_random_level_file_address);
        if (count != 0) {
            // 6.
            u32 n = 0;
            for (; n < directory_names::entry_size; ++n) {
                const u8 c = mem_read8(directory_names::at(entry) + n);
                if (c == ' ') break;
                mem_write8(buffer + n, c);
                back_edge();
            }
            mem_write8(buffer + n, 0);
            // 7.
            format_name(level_file::name, level_file::entry_format, buffer, pick_random_level_file_address);
            mem_write32(game_options_block::level_file_flag, 1);
        }
    }
    regs.esp += entry_buffer_size;  // 8.
    pop_registers({ebx, edx, esi});
    guest_return();
}

}  // namespace krnx
