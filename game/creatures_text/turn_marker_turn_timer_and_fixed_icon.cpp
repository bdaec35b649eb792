// The turn marker that bobs above the creature whose turn it is, the turn
// timer's two digits above the tool panel, and the fixed icon of the view.
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/renderer/entries.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 marker_release = creature_record::marker_release;  // not 0: the marker flies off
constexpr u32 facing_copy = creature_record::marker_word;

constexpr i32 marker_start_above = 0x4000;     // 32 pixels
constexpr i32 marker_parked_height = -0xa000;  // this high or higher it no longer moves
constexpr i32 marker_release_pull = 85;        // upward pull per tick once released
constexpr i32 marker_bounce_factor = -24;      // bounce speed in gravities
constexpr i32 marker_half_width = 8, marker_top_above = 38;
constexpr u32 marker_size = 16;
constexpr u32 marker_image = sprite_files::sprite_at(304, 545);

constexpr u32 icon_image = sprite_files::sprite_at(288, 561);
constexpr u32 icon_x = 44, icon_y = 161, icon_width = 20, icon_height = 7;

constexpr u32 digit_images = sprite_files::sprite_at(240, 0);
constexpr u32 digit_width = 8, digit_height = 15;
constexpr u32 timer_left = 16, timer_above_panel = 40;
constexpr i32 ticks_per_second = 50, largest_shown = 99;
constexpr i32 unlimited_turn_time = 70;
constexpr u32 blink_bit = 8;

u32 current_creature_record() { return creature_record::at(mem_read32(turn_state_block::current_creature)); }

}  // namespace

// start_turn_marker (0x400fe9): no arguments. Puts the marker 32 pixels above
// the current creature, at speed 1, shown at once, and clears the creature's
// marker release and facing copy. Keeps every register but EAX.
GUEST_FUNCTION(start_turn_marker) {
    const u32 creature = current_creature_record();
    mem_write32(creature + marker_release, 0);  // 1.
    mem_write32(creature + facing_copy, 0);
    mem_write32(turn_state_block::turn_marker_speed, 1);  // 2.
    mem_write32(turn_state_block::turn_marker_flag, 0);
    regs.eax = mem_read32(creature + creature_record::y) - static_cast<u32>(marker_start_above);
    mem_write32(turn_state_block::turn_marker_height, regs.eax);
    guest_return();
}

// update_turn_marker (0x40103b): one tick. A shown marker that is not parked
// falls with gravity and bounces at the current creature's y; once released
// or during the round-start wait it is pulled upward. Keeps every register
// but EAX.
GUEST_FUNCTION(update_turn_marker) {
    // 1.
    if (mem_read32(turn_state_block::turn_marker_flag) != 0 ||
        read_i32(turn_state_block::turn_marker_height) <= marker_parked_height) {
        guest_return();
        return;
    }
    const u32 creature = current_creature_record();
    u32 speed = mem_read32(turn_state_block::turn_marker_speed);
    // 2.
    if (mem_read32(creature + marker_release) != 0 || mem_read32(game_options_block::preview_countdown) != 0)
        speed -= static_cast<u32>(marker_release_pull);
    // 3. The height moves with the speed from before the gravity step.
    const u32 gravity = mem_read32(turn_state_block::gravity);
    const u32 height = mem_read32(turn_state_block::turn_marker_height) + speed;
    mem_write32(turn_state_block::turn_marker_height, height);
    mem_write32(turn_state_block::turn_marker_speed, speed + gravity);
    // 4.
    regs.eax = mem_read32(creature + creature_record::y);
    if (static_cast<i32>(height) > static_cast<i32>(regs.eax)) {
        mem_write32(turn_state_block::turn_marker_height, regs.eax);
        mem_write32(turn_state_block::turn_marker_speed, static_cast<u32>(marker_bounce_factor) * gravity);
    }
    guest_return();
}

// draw_turn_marker (0x4010f9): queues the 16 x 16 marker above the current
// creature through queue_sprite, unless the marker waits or the creature is
// absent. Keeps every register but EAX.
GUEST_FUNCTION(draw_turn_marker) {
    const u32 creature = current_creature_record();
    const i32 x = read_i32(creature + creature_record::x);
    if (mem_read32(turn_state_block::turn_marker_flag) != 0 || x == 0) {  // 1.
        guest_return();
        return;
    }
    push_registers({ebx, ecx, edx});
    push32(marker_size);  // 2.
    regs.eax = marker_image;
    regs.edx = static_cast<u32>(x / 512 - marker_half_width);
    regs.ebx = static_cast<u32>(read_i32(turn_state_block::turn_marker_height) / 512 - marker_top_above);
    regs.ecx = marker_size;
    guest_call(queue_sprite, draw_turn_marker_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_fixed_icon (0x40115c): the 20 x 7 icon at (44, 161) of the work
// buffer through draw_sprite_clipped. Keeps every register but EAX.
GUEST_FUNCTION(draw_fixed_icon) {
    push_registers({ebx, ecx, edx});
    push32(work_buffer::width);  // target and source line widths, height, width
    push32(sprite_files::sprite_sheet_width);
    push32(icon_height);
    push32(icon_width);
    regs.eax = icon_image;
    regs.edx = work_buffer::first;
    regs.ebx = icon_x;
    regs.ecx = icon_y;
    guest_call(draw_sprite_clipped, draw_fixed_icon_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_turn_timer (0x40118a): the turn countdown in whole seconds as two
// 8 x 15 digits at x 16 and 24, 40 rows above the tool panel, through
// copy_rect_see_through. Hidden with an unlimited turn time outside the
// round-start wait, and in every other group of 8 counts of the wait. A
// countdown below 0 shows 00, one of 100 seconds or more shows 99. Keeps
// every register but EAX.
GUEST_FUNCTION(draw_turn_timer) {
    // 1.
    i32 seconds = read_i32(turn_state_block::turn_countdown) / ticks_per_second;
    if (seconds < 0) seconds = 0;
    if (seconds > largest_shown) seconds = largest_shown;
    const u32 wait = mem_read32(game_options_block::preview_countdown);
    // 2., 3.
    if ((read_i32(settings_image::turn_time_option) == unlimited_turn_time && wait == 0) || (wait & blink_bit) != 0) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx, edx});
    // 4.
    const u32 row = mem_read32(game_options_block::tool_panel_position) - timer_above_panel;
    const u32 target = work_buffer::first + work_buffer::width * row + timer_left;
    regs.eax = digit_images + digit_width * static_cast<u32>(seconds / 10);
    regs.edx = target;
    regs.ebx = digit_width;
    regs.ecx = digit_height;
    guest_call(copy_rect_see_through, draw_turn_timer_address);
    regs.eax = digit_images + digit_width * static_cast<u32>(seconds % 10);
    regs.edx = target + digit_width;
    regs.ebx = digit_width;
    regs.ecx = digit_height;
    guest_call(copy_rect_see_through, draw_turn_timer_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
