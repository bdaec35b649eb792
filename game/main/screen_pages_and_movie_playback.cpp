// Screen pages and movie playback: the work buffer put on every screen page,
// and the films of the CD played by running the video player as a child
// program, with the game's own interrupt handlers, sound and music out of the
// way and its screen and game clock put back afterwards.
#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/movie_table.h"
#include "host/core/saved_registers.h"
#include "game/main/screen_pages.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/system/random_stream.h"
#include "game/system/timer_state.h"
#include "game/video_primitives/entries.h"
#include "host/core/string_ops.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

// rep stosd of zeros over the first dwords of the work buffer.
void clear_work_buffer(u32 dwords) {
    regs.edi = work_buffer::first;
    regs.ecx = dwords;
    regs.eax = 0;
    stos(4, 1);
}

}  // namespace

// copy_work_buffer_to_pages (0x400123): no arguments; with display_flag set the
// work buffer goes to the four mode-X pages in order (copy_screen_to_planes),
// else to the linear screen (copy_screen_buffer). EDX kept; EAX changed.
GUEST_FUNCTION(copy_work_buffer_to_pages) {
    push32(regs.edx);
    if (mem_read32(frame_globals_block::display_flag) != 0) {
        for (u32 page : screen_pages::pages) {
            regs.eax = work_buffer::first;
            regs.edx = page;
            guest_call(copy_screen_to_planes, copy_work_buffer_to_pages_address);
        }
    } else {
        regs.eax = work_buffer::first;
        regs.edx = screen_pages::linear_screen;
        guest_call(copy_screen_buffer, copy_work_buffer_to_pages_address);
    }
    regs.edx = pop32();
    guest_return();
}

// play_movie (0x40017c): EAX = guest address of the film name, EDX = fade-in
// flag. Keeps the game clock, blacks out palette and screen, takes out the
// keyboard and timer handlers, the sound driver and the music, runs the video
// player through rt_spawn_path (mode 0, waiting for it) with the command line
// built in a 192-byte stack frame, then installs handlers, sound and mouse
// again, redraws the play screen onto every page, fades in when asked and
// puts the game clock back. EBX, ECX, ESI, EDI, EBP kept; EAX, EDX changed.
GUEST_FUNCTION(play_movie) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 film_name = regs.eax;
    const u32 fade_in = regs.edx;
    // 1.
    mem_write32(movie_table::movie_clock_save, mem_read32(timer_state::game_clock));
    // 2.
    mem_write32(palette_fader_state::entries, 256);
    regs.eax = 0;
    guest_call(fade_run, play_movie_address);
    // 3.
    clear_work_buffer(work_buffer::size / 4);
    guest_call(copy_work_buffer_to_pages, play_movie_address);
    // 4.
    guest_call(remove_keyboard, play_movie_address);
    guest_call(remove_timer, play_movie_address);
    // 5.
    guest_call(sound_stop, play_movie_address);
    // 6.
    guest_call(cd_get_volume, play_movie_address);
    regs.edx = 0;
    guest_call(fade_cd_volume, play_movie_address);
    guest_call(cd_pause, play_movie_address);
    // 7.
    regs.esp -= movie_table::frame_size;
    const u32 path = regs.esp;
    const u32 second = path + movie_table::path_room;
    const u32 cd_path = mem_read32(movie_table::cd_path_pointer);
    push32(film_name);
    push32(cd_path);
    push32(movie_table::path_format);
    push32(path);
    guest_call(rt_sprintf, play_movie_address);
    regs.esp += 16;
    // 8.
    push32(cd_path);
    push32(movie_table::second_format);
    push32(second);
    guest_call(rt_sprintf, play_movie_address);
    regs.esp += 12;
    // 9.
    const u32 before_arguments = regs.esp;
    push32(0);
    push32(path);
    if (mem_read32(frame_globals_block::display_flag) != 0) push32(movie_table::option_mode_x);
    push32(movie_table::option_b);
    push32(movie_table::option_a);
    push32(second);
    push32(movie_table::player_name);
    push32(movie_table::player_name);
    push32(0);
    guest_call(rt_spawn_path, play_movie_address);
    regs.esp = before_arguments;
    // 10.
    regs.eax = 0;
    guest_call(set_palette, play_movie_address);
    // 11.
    guest_call(install_timer, play_movie_address);
    guest_call(install_keyboard, play_movie_address);
    // 12.
    regs.eax = mem_read32(settings_image::rate_level_option) * 1000 + 5000;
    guest_call(sound_init, play_movie_address);
    // 13.
    mem_write32(game_options_block::status_strip_offset, 40);
    mem_write32(game_options_block::preview_countdown, 1);
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write32(turn_state_block::turn_timer_stopped, 1);
    // 14.
    guest_call(setup_mouse, play_movie_address);
    guest_call(poll_mouse, play_movie_address);
    // 15.
    guest_call(draw_panel_background, play_movie_address);
    guest_call(reset_power_and_wind, play_movie_address);
    guest_call(draw_frame, play_movie_address);
    // 16.
    if (mem_read32(game_options_block::first_movie_flag) != 0) clear_work_buffer(158 * work_buffer::width / 4);
    // 17.
    guest_call(copy_work_buffer_to_pages, play_movie_address);
    // 18.
    mem_write32(palette_fader_state::entries, 256);
    if (fade_in != 0) {
        regs.eax = 255;
        guest_call(fade_run, play_movie_address);
    }
    // 19.
    mem_write32(palette_fader_state::entries, 176);
    mem_write32(game_options_block::preview_countdown, 0);
    mem_write32(game_options_block::menu_open_flag, 0);
    mem_write32(turn_state_block::turn_timer_stopped, 0);
    mem_write32(timer_state::game_clock, mem_read32(movie_table::movie_clock_save));
    regs.esp += movie_table::frame_size;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// play_first_movie (0x400356): no arguments; mode X set first when the pages
// are in use, first_movie_flag := 1, the first film with a fade in, then
// movie_index := random seed mod 10. EBX, ECX, EDX kept. Not called by the
// game.
GUEST_FUNCTION(play_first_movie) {
    push32(regs.edx);
    // 1.
    if (mem_read32(frame_globals_block::display_flag) != 0) {
        mem_write32(game_options_block::mode_set_flag, 1);
        guest_call(set_mode_x, play_first_movie_address);
    }
    // 2.
    mem_write32(game_options_block::first_movie_flag, 1);
    // 3.
    regs.eax = movie_table::first_film_name;
    regs.edx = 1;
    guest_call(play_movie, play_first_movie_address);
    // 4.
    mem_write32(movie_table::movie_index, mem_read32(random_stream::seed) % 10);
    regs.edx = pop32();
    guest_return();
}

// play_next_movie (0x4003a0): no arguments; once per game tick. With a film
// requested and the films option on, movie_index steps on through a cycle of
// 12 (demonstration) or 9 (index 0 skipped) and that film plays without a
// fade in; the request is dropped either way. EBX, ECX, EDX, ESI, EBP kept;
// EAX = 0.
GUEST_FUNCTION(play_next_movie) {
    push32(regs.edx);
    // 1.
    if (mem_read32(movie_table::movie_request) != 0 && mem_read32(settings_image::movie_option) != 0) {
        const bool demo = mem_read32(menu_driver_words::quiet_flag) != 0;
        const i32 cycle = demo ? 12 : 9;
        i32 index = (static_cast<i32>(mem_read32(movie_table::movie_index)) + 1) % cycle;
        mem_write32(movie_table::movie_index, static_cast<u32>(index));
        if (index == 0 && !demo) {
            index = 1;
            mem_write32(movie_table::movie_index, 1);
        }
        regs.eax = mem_read32(movie_table::at(static_cast<u32>(index)));
        regs.edx = 0;
        guest_call(play_movie, play_next_movie_address);
    }
    // 2.
    mem_write32(movie_table::movie_request, 0);
    regs.eax = 0;
    regs.edx = pop32();
    guest_return();
}

}  // namespace krnx
