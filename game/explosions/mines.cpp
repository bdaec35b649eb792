// The mines: dropped by the mine tool or laid with the landscape, they fall
// and bounce under gravity, go off when a creature comes near (at once, or
// after a fuse for laid mines under the fuse option), and leave below row
// 382 with a splash or beside the map silently.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/explosion_data.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/mine_record.h"
#include "game/main/creature_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/projectiles/entries.h"
#include "game/renderer/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace mr = mine_record;
namespace cr = creature_record;
namespace ts = turn_state_block;
using namespace explosion_arithmetic;

constexpr i32 moving_hold = 50;
constexpr u32 bounce_sample = 40, fuse_sample = 30;
constexpr i32 loud_bounce_speed = 256;
constexpr i32 quiet_action_state = 24;
constexpr u32 random_fuse_option = 4;
constexpr i32 lowest_row = 382;
constexpr u32 splash_volume = 128;

// The guest stack frame of one mine's tick: the path's end point that
// line_blocked rewrites, its stop point, and the speed copies for
// bounce_move.
namespace frame {
constexpr u32 size = 24;
constexpr u32 end_x = 0, end_y = 4, stop_x = 8, stop_y = 12, speed_x = 16, speed_y = 20;
}  // namespace frame

// The explosion of a mine: freed, the creature the last box query found
// moved back by a step of its speed, then start_explosion 24 pixels left of
// and above the mine.
void explode_mine(u32 record, i32 px, i32 py) {
    // 1.
    mem_write32(record + mr::x, 0);
    // 2.
    const u32 creature = cr::at(mem_read32(ts::box_test_creature));
    write_i32(creature + cr::x, sub_wrapping(read_i32(creature + cr::x), read_i32(creature + cr::speed_x)));
    write_i32(creature + cr::y, sub_wrapping(read_i32(creature + cr::y), read_i32(creature + cr::speed_y)));
    // 3.
    push32(5);
    regs.eax = static_cast<u32>(position_of(px - 24));
    regs.edx = static_cast<u32>(position_of(py - 24));
    regs.ebx = 45;
    regs.ecx = 50;
    guest_call(start_explosion, mine_tick_address);
}

// 8. A creature at the mine sets it off or lights its fuse.
void test_contact(u32 record, i32 px, i32 py) {
    regs.eax = static_cast<u32>(position_of(px - 1));
    regs.edx = static_cast<u32>(position_of(py - 2));
    regs.ebx = 9216;
    regs.ecx = 11264;
    guest_call(creature_in_box, mine_tick_address);
    if (regs.eax == 0) return;
    if (mem_read32(ts::teleport_arrive_ticks) != 0) return;
    if (read_i32(cr::at(mem_read32(ts::current_creature)) + cr::action_state) == quiet_action_state) return;
    const u32 trigger = mem_read32(record + mr::trigger_mode);
    if (mem_read32(ts::tool_close_countdown) != 0 && trigger != 0) return;
    if (trigger == mr::dud) return;
    const u32 option = mem_read32(settings_image::mine_fuse_option);
    if (option == 0 || trigger != 0) {
        explode_mine(record, px, py);
        return;
    }
    if (mem_read32(record + mr::fuse_timer) != 0) return;
    const u32 fuse =
        option == random_fuse_option ? static_cast<u32>(draw_random(2, 150, mine_tick_address)) & ~1u : option * 50;
    mem_write32(record + mr::fuse_timer, fuse);
}

void mine_step(u32 n) {
    const u32 record = mr::at(n);
    // 1.
    const i32 speed_y = add_wrapping(read_i32(record + mr::speed_y), read_i32(ts::gravity));
    write_i32(record + mr::speed_y, speed_y);
    const i32 previous_x = read_i32(record + mr::x), previous_y = read_i32(record + mr::y);
    write_i32(record + mr::previous_x, previous_x);
    write_i32(record + mr::previous_y, previous_y);
    const i32 speed_x = read_i32(record + mr::speed_x);
    const i32 x = add_wrapping(previous_x, speed_x), y = add_wrapping(previous_y, speed_y);
    write_i32(record + mr::x, x);
    write_i32(record + mr::y, y);
    // 2.
    const i32 ppx = pixel_of(previous_x), ppy = pixel_of(previous_y);
    // 3.
    i32 hold = read_i32(record + mr::motion_hold);
    if (hold < 0) hold = 0;
    if (hold != 0) --hold;
    write_i32(record + mr::motion_hold, hold);
    // 4.
    if (speed_x != 0) write_i32(ts::camera_hold, moving_hold);
    // 5.
    i32 step = speed_x / 64;
    if (step == 0) step = speed_x >= 0 ? 1 : -1;
    write_i32(record + mr::animation_counter, add_wrapping(read_i32(record + mr::animation_counter), step) & 127);
    // 6.
    regs.esp -= frame::size;
    const u32 locals = regs.esp;
    write_i32(locals + frame::end_x, pixel_of(x));
    write_i32(locals + frame::end_y, pixel_of(y));
    push32(locals + frame::stop_y);
    push32(locals + frame::stop_x);
    push32(static_cast<u32>(ppy));
    regs.eax = n;
    regs.edx = locals + frame::end_x;
    regs.ebx = locals + frame::end_y;
    regs.ecx = static_cast<u32>(ppx);
    guest_call(line_blocked, mine_tick_address);
    const bool blocked = regs.eax != 0;
    const i32 px = read_i32(locals + frame::end_x), py = read_i32(locals + frame::end_y);
    // 7.
    if (blocked) {
        write_i32(record + mr::x, add_wrapping(position_of(px), x & 511));
        write_i32(record + mr::y, add_wrapping(position_of(py), y & 511));
        mem_write32(locals + frame::speed_x, mem_read32(record + mr::speed_x));
        mem_write32(locals + frame::speed_y, mem_read32(record + mr::speed_y));
        push32(0);
        regs.eax = static_cast<u32>(px);
        regs.edx = static_cast<u32>(py);
        regs.ebx = locals + frame::speed_x;
        regs.ecx = locals + frame::speed_y;
        guest_call(bounce_move, mine_tick_address);
        const i32 new_speed_x = read_i32(locals + frame::speed_x), new_speed_y = read_i32(locals + frame::speed_y);
        write_i32(record + mr::speed_x, new_speed_x);
        write_i32(record + mr::speed_y, new_speed_y);
        if (new_speed_x == 0) mem_write32(record + mr::animation_counter, 0);
        if (magnitude_wrapping(new_speed_y) > loud_bounce_speed || magnitude_wrapping(new_speed_x) > loud_bounce_speed)
            play_current(bounce_sample, pan_at(position_of(px), mine_tick_address), 255, mine_tick_address);
    }
    regs.esp += frame::size;
    // 8.
    test_contact(record, px, py);
    // 9.
    const u32 fuse = mem_read32(record + mr::fuse_timer);
    if (fuse != 0) {
        if ((fuse & 15) == 0)
            play_current(fuse_sample, pan_at(read_i32(record + mr::x), mine_tick_address), 128, mine_tick_address);
        mem_write32(record + mr::fuse_timer, fuse - 2);
        if (fuse - 2 == 0) explode_mine(record, px, py);
    }
    // 10.
    if (py > lowest_row) {
        regs.eax = static_cast<u32>(position_of(px));
        regs.edx = splash_volume;
        guest_call(play_splash_at_x, mine_tick_address);
        mem_write32(record + mr::x, 0);
    } else if (static_cast<u32>(px) > landscape_map::width) {
        mem_write32(record + mr::x, 0);
    }
}

}  // namespace

// add_mine (0x420479): EAX = x, EDX = y (1/512 pixel). The lowest free mine
// record (record 0 when all are live) becomes a dropped mine at rest there.
// EDX = the record's index; EAX changed; EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(add_mine) {
    // 1.
    u32 n = 0;
    for (u32 i = 0; i < mr::count; ++i) {
        if (mem_read32(mr::at(i) + mr::x) == 0) {
            n = i;
            break;
        }
        back_edge();
    }
    // 2.
    const u32 record = mr::at(n);
    mem_write32(record + mr::x, regs.eax);
    mem_write32(record + mr::y, regs.edx);
    for (u32 field : {mr::speed_x, mr::speed_y, mr::animation_counter, mr::fuse_timer, mr::motion_hold})
        mem_write32(record + field, 0);
    mem_write32(record + mr::trigger_mode, mr::dropped);
    regs.eax = record;
    regs.edx = n;
    guest_return();
}

// mine_tick (0x4204ea): every live mine in index order falls (gravity) and
// moves, steps its animation by its x speed, traces its path (line_blocked)
// and rebounds (bounce_move, the bounce sound above 256), meets a creature
// (creature_in_box) that sets it off or lights its fuse, counts its fuse down
// with a beep every 16, and leaves below row 382 (play_splash_at_x) or beside
// the map. Every register but EAX kept.
GUEST_FUNCTION(mine_tick) {
    push_callee_saved();
    for (u32 n = 0; n < mr::count; ++n) {
        back_edge();
        if (mem_read32(mr::at(n) + mr::x) != 0) mine_step(n);
    }
    pop_callee_saved();
    guest_return();
}

// draw_mines (0x420914): queue_sprite of every live mine's 16 x 7 frame
// (animation counter / 16), 4 pixels left of and above its pixel. EAX
// changed; every other register kept.
GUEST_FUNCTION(draw_mines) {
    push_registers({ebx, ecx, edx});
    for (u32 n = 0; n < mr::count; ++n) {
        back_edge();
        const u32 record = mr::at(n);
        const i32 x = read_i32(record + mr::x);
        if (x == 0) continue;
        push32(explosion_data::mine_height);
        regs.eax = explosion_data::mine_sprites +
                   explosion_data::mine_width * static_cast<u32>(read_i32(record + mr::animation_counter) / 16);
        regs.edx = static_cast<u32>(pixel_of(x) - 4);
        regs.ebx = static_cast<u32>(pixel_of(read_i32(record + mr::y)) - 4);
        regs.ecx = explosion_data::mine_width;
        guest_call(queue_sprite, draw_mines_address);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
