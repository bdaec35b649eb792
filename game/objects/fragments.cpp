// The fragments the projectile code throws out: each flies under gravity and
// spins; on touching landscape or a creature it explodes, or, for the boring
// kind, sinks on digging small craters and goes off on the twelfth tick from
// its first contact; below the playfield it splashes. And their sprites.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_state_region.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/objects/object_calls.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace fr = fragment_record;

constexpr i32 settle_ticks = 50, fall_speed_limit = 8192, spin_step = 8;
constexpr i32 contact_ticks = 12, dig_slow_fall = 100, dig_slow_drift = 1024;
constexpr i32 top_tested_row = 9, bottom_tested_row = 385, lowest_row = 386, columns = 960;
constexpr i32 explosion_left = 8, explosion_up = 28;
constexpr u32 heavy_size = 55, small_size = 24, bonus_size = 45, explosion_stack_word = 10;
constexpr u32 loud_splash = 255, quiet_splash = 128;
constexpr u32 crater_side = 11, sheet_row = 320;

i32 tool_parameter() { return read_i32(current_record() + creature_record::tool_parameter); }

bool touches(i32 px, i32 py) { return blocked_pixel(px, py) || blocked_pixel(px, py + 1); }

void explode_at(i32 px, i32 py, u32 size, i32 strength) {
    explode((px - explosion_left) * 512, (py - explosion_up) * 512, size, strength, explosion_stack_word,
            fragment_tick_address);
}

// A plain fragment's blast: the team's bonus doubles it, except in a turn that
// started the row of small fragments.
void explode_plain(i32 px, i32 py) {
    const bool bonus = mem_read32(team_crate_flags::at(current_creature() / 4) + 4) != 0 &&
                       mem_read32(turn_event_block::small_fragment_flag) == 0;
    if (bonus)
        explode_at(px, py, bonus_size, mul_wrapping(2, tool_parameter()));
    else
        explode_at(px, py, small_size, tool_parameter());
}

void dig(i32 px, i32 py) {
    push32(landscape_map::width);
    push32(sheet_row);
    push32(crater_side);
    push32(crater_side);
    regs.eax = fragment_images::crater;
    regs.edx = landscape_map::first;
    regs.ebx = static_cast<u32>(px);
    regs.ecx = static_cast<u32>(py);
    guest_call(draw_crater, fragment_tick_address);
}

void bore(u32 record, i32 px, i32 py) {
    // 5.1.1.
    if (read_i32(record + fr::fuse_count) == 0 && touches(px, py)) write_i32(record + fr::fuse_count, contact_ticks);
    // 5.1.2.
    const i32 countdown = read_i32(record + fr::fuse_count);
    if (countdown == 0) return;
    write_i32(record + fr::fuse_count, countdown - 1);
    if (countdown - 1 == 0) {
        write_i32(record + fr::x, 0);
        explode_at(px, py, heavy_size, tool_parameter());
        return;
    }
    const bool slow = ((countdown - 1) & 3) != 0 && read_i32(record + fr::speed_y) <= dig_slow_fall &&
                      magnitude_wrapping(read_i32(record + fr::speed_x)) <= dig_slow_drift;
    if (!slow) dig(px, py);
}

void move_fragment(u32 record) {
    // 1.
    write_i32(turn_state_block::camera_hold, settle_ticks);
    // 2.
    const i32 speed_x = read_i32(record + fr::speed_x), speed_y = read_i32(record + fr::speed_y);
    add_to_word(record + fr::x, speed_x);
    add_to_word(record + fr::y, speed_y);
    if (speed_y < fall_speed_limit) add_to_word(record + fr::speed_y, read_i32(turn_state_block::gravity));
    // 3.
    const i32 spin = read_i32(record + fr::spin_angle) + (speed_x > 0 ? spin_step : -spin_step);
    write_i32(record + fr::spin_angle, spin & 127);
    // 4.
    const i32 px = pixel_of(mem_read32(record + fr::x)), py = pixel_of(mem_read32(record + fr::y));
    const i32 kind = read_i32(record + fr::fragment_kind);
    // 5.
    if (py >= top_tested_row && py <= bottom_tested_row && px >= 0 && px < columns) {
        if (kind == fr::boring) {
            bore(record, px, py);
        } else if (touches(px, py)) {
            write_i32(record + fr::x, 0);
            if (kind == fr::heavy)
                explode_at(px, py, heavy_size, tool_parameter());
            else
                explode_plain(px, py);
        }
    }
    // 6.
    if (py > lowest_row) {
        regs.eax = static_cast<u32>(px * 512);
        regs.edx = kind == fr::heavy || kind == fr::boring ? loud_splash : quiet_splash;
        guest_call(play_splash_at_x, fragment_tick_address);
        write_i32(record + fr::x, 0);
    } else if (static_cast<u32>(px) > static_cast<u32>(columns)) {
        write_i32(record + fr::x, 0);
    }
}

}  // namespace

// fragment_tick (0x420989): no arguments. Moves every live fragment, records
// 0-9 in order: gravity and spin, contact with landscape or any creature (the
// occupancy test mask as the chunks left it), the blast or the boring kind's
// digging, the splash below row 386. Calls start_explosion, draw_crater,
// play_splash_at_x. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(fragment_tick) {
    push_callee_saved();
    for (u32 n = 0; n < fr::count; ++n) {
        if (mem_read32(fr::at(n) + fr::x) != 0) move_fragment(fr::at(n));
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

// draw_fragments (0x420da9): no arguments. Queues each live fragment's frame
// by its kind and spin phase. Calls queue_sprite. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP.
GUEST_FUNCTION(draw_fragments) {
    push_callee_saved();
    for (u32 n = 0; n < fr::count; ++n) {
        const u32 record = fr::at(n);
        if (mem_read32(record + fr::x) != 0) {
            const i32 px = pixel_of(mem_read32(record + fr::x)), py = pixel_of(mem_read32(record + fr::y));
            const i32 kind = read_i32(record + fr::fragment_kind), spin = read_i32(record + fr::spin_angle);
            if (kind == fr::heavy)
                queue(fragment_images::heavy + 16 * static_cast<u32>(spin / 16), px - 5, py - 4, 16, 11,
                      draw_fragments_address);
            else if (kind == fr::boring)
                queue(fragment_images::boring + 16 * static_cast<u32>(spin / 32), px - 3, py - 6, 7, 16,
                      draw_fragments_address);
            else
                queue(fragment_images::plain + 16 * static_cast<u32>(spin / 16), px - 5, py - 4, 3, 3,
                      draw_fragments_address);
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
