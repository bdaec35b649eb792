// The video player's main function: the command line, the movie opened
// through the AVI engine, the picture placed, the video mode, palettes and
// gamma table set, the frame buffers and post-frame callbacks handed to the
// codec, the interrupt-time memory locked, the keyboard handler and
// critical-error stub in place, playback, and all of it undone again. Exit
// status 0 at the movie's end, 2 when ESC stopped it, 1 on any failure
// (a movie whose records stopped coming before its last frame included).
#include <algorithm>
#include <bit>

#include "game/system/entries.h"
#include "host/core/x87.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/main/player_main_frame.h"
#include "player/main/player_main_strings.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

using namespace player_display_state;

constexpr u32 screen_width = 320, screen_rows = 200;
constexpr u32 frame_buffer_bytes = screen_width * screen_rows;
constexpr u32 mode_13h = 0x13;
constexpr u32 vga_memory = 0xa0000;
constexpr u32 mode_x_row_bytes = 80, mode_x_page_bytes = 0x8000;
constexpr u32 separate_previous_frame = 4, own_palettes = 8, split_palettes = 16;
constexpr i32 most_colours = 255, most_split_colours = 127;
constexpr u32 escape_scan_code = 1, escape_character = 27;

u32 local(u32 offset) { return regs.ebp - offset; }
u32 read_local(u32 offset) { return mem_read32(local(offset)); }
bool quiet() { return mem_read32(quiet_flag) != 0; }

// Unless quiet: rt_printf(message) alone.
void report(u32 message) {
    if (quiet()) return;
    push32(message);
    guest_call(rt_printf, player_main_address);
    regs.esp += 4;
}

void call(recompiled_fn callee) { guest_call(callee, player_main_address); }

// The way out of player_main: the five saved registers back, EAX = status.
void leave(u32 status) {
    regs.esp = regs.ebp;
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    regs.eax = status;
    guest_return();
}

// An exit after open_avi: the movie closed (its sound stopped), the engine
// shut down when asked, the message unless quiet; status 1.
void fail_after_open(u32 message, bool shut_down) {
    call(close_avi);
    if (shut_down) call(shutdown_avi_engine);
    report(message);
    leave(1);
}

// Step 7: both coordinates centred when either is negative; a position
// from the option is held where the picture stays on the screen.
void place_picture() {
    const i64 width = mem_read32(picture_width), rows = mem_read32(picture_rows);
    i32 x = static_cast<i32>(read_local(player_main_frame::picture_x));
    i32 y = static_cast<i32>(read_local(player_main_frame::picture_y));
    if (x < 0 || y < 0) {
        x = static_cast<i32>(screen_width - static_cast<u32>(width)) / 2;
        y = static_cast<i32>(screen_rows - static_cast<u32>(rows)) / 2;
    } else {
        x = static_cast<i32>(std::min<i64>(x, std::max<i64>(0, screen_width - width)));
        y = static_cast<i32>(std::min<i64>(y, std::max<i64>(0, screen_rows - rows)));
    }
    mem_write32(local(player_main_frame::picture_x), static_cast<u32>(x));
    mem_write32(local(player_main_frame::picture_y), static_cast<u32>(y));
}

// Step 12: gamma_table[i] = the low byte of truncate(pow(i x K1, gamma) x K2
// x K3), through rt_pow, rt_fpu_truncate and the 32-bit integer store.
void build_gamma_table() {
    const double gamma = std::bit_cast<float>(read_local(player_main_frame::gamma));
    for (u32 i = 0; i < gamma_table_size; ++i) {
        push_double(gamma);
        push_double(static_cast<double>(i) * read_double(player_main_strings::gamma_k1));
        call(rt_pow);
        fpu_top_value() = fpu_top_value() * read_double(player_main_strings::gamma_k2);
        fpu_top_value() = fpu_top_value() * read_double(player_main_strings::gamma_k3);
        call(rt_fpu_truncate);
        fpu_store_int(local(player_main_frame::scratch), 4, fpu_pop_value());
        mem_write8(gamma_table + i, mem_read8(local(player_main_frame::scratch)));
        back_edge();
    }
}

// Step 13: two pages 0x8000 apart in mode X, one page in mode 13h.
void set_page_fields() {
    const i32 x = static_cast<i32>(read_local(player_main_frame::picture_x));
    const u32 y = read_local(player_main_frame::picture_y);
    if (mem_read32(mode_x_flag) != 0) {
        const u32 origin = vga_memory + y * mode_x_row_bytes + static_cast<u32>(x / 4);
        mem_write32(back_page_start, 0);
        mem_write32(front_page_start, mode_x_page_bytes);
        mem_write32(back_page_origin, origin);
        mem_write32(front_page_origin, origin + mode_x_page_bytes);
    } else {
        const u32 origin = vga_memory + y * screen_width + static_cast<u32>(x);
        mem_write32(back_page_start, 0);
        mem_write32(front_page_start, 0);
        mem_write32(back_page_origin, origin);
        mem_write32(front_page_origin, origin);
    }
}

// player_lock_region(address, size); a failure turns DAC colour 0 red.
void lock(u32 address, u32 size) {
    regs.eax = address;
    regs.edx = size;
    call(player_lock_region);
    if (regs.eax != 0) return;
    push32(regs.ebx);
    push32(regs.ecx);
    regs.eax = 0;
    set_lo8(regs.edx, 63);
    set_lo8(regs.ebx, 0);
    set_lo8(regs.ecx, 0);
    guest_call(krnx::set_dac_colour, player_main_address);
    regs.ecx = pop32();
    regs.ebx = pop32();
}

}  // namespace

// check_abort_key (0x400260): EAX = 1 (and abort_flag = 1) while ESC is held
// down, else 0; with the keyboard switch set, when rt_kbhit reports a key
// and rt_getch returns ESC. Keeps every register but EAX. Calls
// player_key_state (or rt_kbhit, rt_getch).
GUEST_FUNCTION(check_abort_key) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    bool escape = false;
    if (mem_read32(player_main_data::keyboard_switch) != 0) {
        guest_call(rt_kbhit, check_abort_key_address);
        if (regs.eax != 0) {
            guest_call(rt_getch, check_abort_key_address);
            escape = regs.eax == escape_character;
        }
    } else {
        regs.eax = escape_scan_code;  // 2.
        guest_call(player_key_state, check_abort_key_address);
        escape = regs.eax != 0;
    }
    if (escape) mem_write32(abort_flag, 1);  // 3.
    regs.eax = escape ? 1 : 0;
    regs.ecx = pop32();  // 4.
    regs.ebx = pop32();
    guest_return();
}

// player_main (0x400690): EAX = argc, EDX = argv. EAX = exit status 0, 1 or
// 2; keeps EBX, ECX, ESI, EDI, EBP. Calls, in order: the option scan's
// rt_strcmp, rt_atoi, rt_atof, load_palette_file, set_frame_skipping,
// print_usage and rt_printf; set_audio_callbacks, init_avi_engine, open_avi,
// get_video_info; player_save_video_mode, player_set_video_mode,
// player_write_crtc_table, init_mode_x, player_set_palette, rt_pow,
// rt_fpu_truncate, rt_malloc, set_frame_buffers, set_frame_callbacks,
// player_lock_region (set_dac_colour), player_install_keyboard,
// install_critical_error_stub, prefill_chunk_ring, run_playback,
// player_remove_keyboard, remove_critical_error_stub,
// player_restore_video_mode, close_avi, shutdown_avi_engine.
GUEST_FUNCTION(player_main) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.ebp = regs.esp;
    regs.esp -= player_main_frame::local_bytes;
    mem_write32(local(player_main_frame::picture_x), 0xffffffff);
    mem_write32(local(player_main_frame::picture_y), 0xffffffff);
    mem_write32(local(player_main_frame::gamma), std::bit_cast<u32>(1.0f));
    regs.edi = static_cast<u32>(player_main_frame::default_prefill);
    mem_write32(local(player_main_frame::keep_mode), 0);
    mem_write32(local(player_main_frame::crtc_table), 0);

    if (!scan_command_line()) return leave(1);  // 2.

    regs.eax = audio_open_callback_address;  // 3.
    regs.edx = audio_close_callback_address;
    call(set_audio_callbacks);
    call(init_avi_engine);            // 4.
    regs.eax = mem_read32(regs.ebx);  // 5.
    call(open_avi);
    if (regs.eax == 0) {
        call(shutdown_avi_engine);
        report(player_main_strings::movie_not_playable);
        return leave(1);
    }
    regs.eax = video_flags;  // 6.
    call(get_video_info);
    place_picture();  // 7.

    const u32 flags = mem_read32(video_flags);
    if ((flags & (own_palettes | split_palettes)) == 0 && mem_read32(palette_file_count) == 0)  // 8.
        return fail_after_open(player_main_strings::palette_needed, true);
    const i32 colours = static_cast<i32>(mem_read32(colour_count));  // 9.
    if (colours > most_colours || ((flags & split_palettes) != 0 && colours > most_split_colours))
        return fail_after_open(player_main_strings::too_many_colours, true);

    const bool keep_mode = read_local(player_main_frame::keep_mode) != 0;
    if (!keep_mode) {  // 10.
        call(player_save_video_mode);
        regs.eax = mode_13h;
        call(player_set_video_mode);
        if (read_local(player_main_frame::crtc_table) != 0) call(player_write_crtc_table);
        if (mem_read32(mode_x_flag) != 0) call(init_mode_x);
    }
    regs.eax = 1;  // 11.
    regs.edx = palette_table;
    regs.ebx = mem_read32(palette_file_count);
    call(player_set_palette);
    build_gamma_table();  // 12.
    set_page_fields();    // 13.

    regs.eax = frame_buffer_bytes;  // 14.
    call(rt_malloc);
    regs.ecx = regs.eax;
    if ((flags & separate_previous_frame) != 0) {
        regs.eax = frame_buffer_bytes;
        call(rt_malloc);
    }
    regs.esi = regs.eax;
    if (regs.ecx == 0 || regs.esi == 0) return fail_after_open(player_main_strings::no_frame_memory, false);

    regs.eax = regs.ecx;  // 15.
    regs.edx = regs.esi;
    regs.ebx = player_main_data::frame_row_length;
    call(set_frame_buffers);
    regs.eax = present_frame_modex_address;  // 16.
    regs.edx = palette_callback_address;
    call(set_frame_callbacks);
    lock(regs.ecx, frame_buffer_bytes);  // 17.
    lock(regs.esi, frame_buffer_bytes);
    lock(player_main_data::locked_code, player_main_data::locked_code_size);
    lock(player_main_data::locked_data, player_main_data::locked_data_size);

    if (mem_read32(player_main_data::single_step_switch) != 0) {
        for (;;) {
            call(step_frame);
            call(rt_getch);
            if (regs.eax == escape_character) break;
            back_edge();
        }
    }
    const bool own_keyboard = mem_read32(player_main_data::keyboard_switch) == 0;
    if (own_keyboard) {  // 18.
        call(player_install_keyboard);
        call(install_critical_error_stub);
    }
    regs.eax = regs.edi;  // 19.
    call(prefill_chunk_ring);
    regs.eax = check_abort_key_address;  // 20.
    call(run_playback);
    if (own_keyboard) {  // 21.
        call(player_remove_keyboard);
        call(remove_critical_error_stub);
    }
    if (!keep_mode) call(player_restore_video_mode);  // 22.
    call(close_avi);                                  // 23.
    call(shutdown_avi_engine);                        // 24.
    const u32 offset = mem_read32(sound_feed::sync_frame_offset);
    if (offset != 0) {
        push32(offset);
        push32(player_main_strings::sync_offset_format);
        call(rt_printf);
        regs.esp += 8;
    }
    if (mem_read32(abort_flag) != 0) return leave(2);  // 25.
    // Playback that ended before the last frame: the records stopped coming.
    const u32 total = mem_read32(avi_header_block::avi_main_header + main_header_fields::total_frames);
    leave(mem_read32(chunk_ring::frame_counter) < total ? 1 : 0);
}

}  // namespace zuzi
