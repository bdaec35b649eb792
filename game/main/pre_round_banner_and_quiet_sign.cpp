// Two fixed pictures over the top of the view: the banner of the phase
// before play of a round starts, and the blinking sign shown while messages
// and sounds are silenced.
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/play_screen_picture.h"
#include "game/main/round_globals.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 banner_height = 8;
constexpr i32 banner_y = 10;
constexpr u32 banner_left = sprite_files::sprite_at(0, 599);  // also the scenario banner
constexpr u32 banner_right = sprite_files::sprite_at(224, 752);
constexpr u32 rebuild_banner = sprite_files::sprite_at(112, 744);
constexpr u32 banner_left_return = 0x40516f, banner_return = 0x4051bd;

constexpr u32 quiet_sign_a = sprite_files::sprite_at(272, 64), quiet_sign_b = sprite_files::sprite_at(272, 72);
constexpr u32 quiet_sign_width = 32, quiet_sign_height = 8;
constexpr i32 quiet_sign_x = 144, quiet_sign_y = 32;
constexpr u32 quiet_sign_return = 0x405248;
constexpr u32 blink_period = 64;

}  // namespace

// draw_pre_round_banner (0x4050fc): unless the round timer is negative, the
// scenario banner, the banner of a landscape being rebuilt, or the plain
// banner in two pieces meeting at x 201, all at row 10. Calls
// draw_sprite_clipped. EBX, ECX and EDX kept; EAX changed.
GUEST_FUNCTION(draw_pre_round_banner) {
    push_registers({ebx, ecx, edx});
    if (static_cast<i32>(mem_read32(round_timer::address)) >= 0) {       // 1.
        if (mem_read32(round_globals_block::scenario_mode_flag) != 0) {  // 2.
            draw_play_screen_picture(banner_left, 125, banner_y, 76, banner_height, banner_return);
        } else if (mem_read32(game_options_block::setup_word) != 0) {  // 3.
            draw_play_screen_picture(rebuild_banner, 76, banner_y, 168, banner_height, banner_return);
        } else {  // 4.
            draw_play_screen_picture(banner_left, 73, banner_y, 128, banner_height, banner_left_return);
            draw_play_screen_picture(banner_right, 201, banner_y, 46, banner_height, banner_return);
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_quiet_sign (0x4051c1): the blink counter moves on every frame; while
// the quiet flag is set, the menu is closed and the word 0x45dcdb is 0, one
// of the two pictures of the sign (32 frames each) at (144, 32). Calls
// draw_sprite_clipped. EBX, ECX and EDX kept; EAX changed.
GUEST_FUNCTION(draw_quiet_sign) {
    push_registers({ebx, ecx, edx});
    // 1.
    const u32 counter = (mem_read32(round_globals_block::quiet_sign_blink_counter) + 1) & (blink_period - 1);
    mem_write32(round_globals_block::quiet_sign_blink_counter, counter);
    // 2. (menu_driver_words::quiet_flag is the quiet flag)
    if (mem_read32(menu_driver_words::quiet_flag) != 0 && mem_read32(game_options_block::menu_open_flag) == 0 &&
        mem_read32(game_options_block::word_45dcdb) == 0)
        draw_play_screen_picture(counter < blink_period / 2 ? quiet_sign_a : quiet_sign_b, quiet_sign_x, quiet_sign_y,
                                 quiet_sign_width, quiet_sign_height, quiet_sign_return);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
