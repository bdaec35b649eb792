// The walker's launch beside the current creature and its motion on the
// ground: the hop at a wall ahead or a drop, the landing, the bounce off
// ceilings and off walls in a hop, and while walking the one-pixel step, the
// turn at walls and the following of the ground.
#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/objects/walker_record.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace wr = walker_record;
namespace ts = turn_state_block;

constexpr i32 hop_speed_x = 593, hop_speed_y = -1280, fast_ceiling_bounce = 512, fast_wall_bounce = 256;
constexpr i32 head_room = 15, wall_height = 4, step_height = 3, drop_depth = 8, launch_height = 6;
constexpr i32 fuse_ticks = 500, first_hop_silence = 12, hop_sound_pause = 50, bounce_lock_ticks = 4;
constexpr u32 hop_sample = 17;
// launch_walker's frame: the target pair trace_line fills and its hit pair.
constexpr u32 local_x = 0, local_y = 4, local_hit_x = 8, local_hit_y = 12, locals_bytes = 16;

u32 field(u32 offset) { return wr::first + offset; }
i32 get(u32 offset) { return read_i32(field(offset)); }
void put(u32 offset, i32 value) { write_i32(field(offset), value); }

u32 trace_beside(u32 locals, i32 cx, i32 cy) {
    push32(locals + local_hit_y);
    push32(locals + local_hit_x);
    regs.eax = locals + local_x;
    regs.edx = locals + local_y;
    regs.ebx = static_cast<u32>(cx);
    regs.ecx = static_cast<u32>(cy - launch_height);
    guest_call(trace_line, launch_walker_address);
    return regs.eax;
}

void hop(i32 px, i32 s) {
    put(wr::speed_x, s < 0 ? -hop_speed_x : hop_speed_x);
    put(wr::speed_y, hop_speed_y);
    put(wr::airborne, wr::hopping);
    if (read_i32(ts::walker_sound_cooldown) == 0) {
        play_at_x(hop_sample, px * 512, 255, check_walker_hop_address);
        write_i32(ts::walker_sound_cooldown, hop_sound_pause);
    }
}

}  // namespace

// launch_walker (0x4239da): no arguments. With no creature counted, traces
// one pixel beside the current creature 6 rows up on the side it faces, then
// on the other side; the first free side gets the walker, reset whole (fuse
// 500), moving that way; with both sides walled in nothing is written.
// Leaves the occupancy test mask at 0. Calls trace_line. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP.
GUEST_FUNCTION(launch_walker) {
    push_callee_saved();
    regs.esp -= locals_bytes;
    const u32 locals = regs.esp;
    // 1.-2.
    mem_write16(occupancy_test_mask, 0);
    const u32 record = current_record();
    const i32 cx = pixel_of(mem_read32(record + creature_record::x));
    const i32 cy = pixel_of(mem_read32(record + creature_record::y));
    i32 d = read_i32(record + creature_record::facing);
    // 3.-5.
    write_i32(locals + local_x, cx + d);
    write_i32(locals + local_y, cy - launch_height);
    bool room = trace_beside(locals, cx, cy) == 0;
    if (!room) {
        d = -d;
        write_i32(locals + local_x, cx + d);
        room = trace_beside(locals, cx, cy) == 0;
    }
    // 6.
    if (room) {
        const i32 x = mul_wrapping(read_i32(locals + local_x), 512),
                  y = mul_wrapping(read_i32(locals + local_y) + launch_height, 512);
        put(wr::x, x);
        put(wr::speed_x, 0);
        put(wr::speed_y, 0);
        put(wr::animation_counter, 0);
        put(wr::airborne, 0);
        put(wr::fuse, fuse_ticks);
        put(wr::y, y);
        put(wr::previous_x, x);
        put(wr::previous_y, y);
        write_i32(ts::walker_sound_cooldown, first_hop_silence);
        write_i32(ts::walker_bounce_lock, 0);
        put(wr::direction, d);
        mem_write32(field(wr::sprite_image), d > 0 ? walker_images::right : walker_images::left);
    }
    regs.esp += locals_bytes;
    pop_callee_saved();
    guest_return();
}

// check_walker_hop (0x423b27): EAX = px, EDX = py, EBX = probe distance s
// (pixels, signed), ECX = the y speed after this tick's gravity. Counting
// every creature but the current one: a hop (with its sound at most every 50
// ticks) at a wall s or s / 2 ahead with head room above, or at a drop while
// walking; else a landing on ground below while falling. Keeps ESI, EDI,
// EBP; EAX, EBX, ECX, EDX changed.
GUEST_FUNCTION(check_walker_hop) {
    const i32 px = static_cast<i32>(regs.eax), py = static_cast<i32>(regs.edx);
    const i32 s = static_cast<i32>(regs.ebx), speed_y = static_cast<i32>(regs.ecx);
    // 1.-2.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature ^ (1u << (current_creature() & 31)));
    if (py > 0) {
        const bool ground = blocked_pixel(px, py + 1);
        // 3.-4.
        if ((ground && !blocked_pixel(px, py - head_room) &&
             (blocked_pixel(px + s, py - wall_height) || blocked_pixel(px + guest_idiv(s, 2), py - wall_height))) ||
            (!blocked_pixel(px, py + drop_depth) && get(wr::airborne) == 0)) {
            // 6.
            hop(px, s);
        } else if (ground && speed_y > 0) {
            // 5.
            put(wr::y, mul_wrapping(py, 512));
            put(wr::speed_x, 0);
            put(wr::speed_y, 0);
            put(wr::airborne, 0);
        }
    }
    guest_return();
}

// move_walker (0x423f4e): EAX = px, EDX = py, under the occupancy test mask
// as it stands. The bounce off a ceiling; in a hop the bounce off walls (one
// reversal in four calls); walking, one pixel on, the turn at a wall of more
// than three rows and the ground followed up three rows or down one. Keeps
// EBX, ECX, ESI, EDI, EBP; EAX, EDX changed.
GUEST_FUNCTION(move_walker) {
    const i32 px = static_cast<i32>(regs.eax), py = static_cast<i32>(regs.edx);
    const i32 d = get(wr::direction);
    i32 row = py;
    // 1.
    if (blocked_pixel(px, py - wall_height)) {
        if (get(wr::speed_y) < 0) {
            i32 speed = -get(wr::speed_y);
            if (speed > fast_ceiling_bounce) speed = guest_idiv(mul_wrapping(2, speed), 3);
            put(wr::speed_y, speed);
        }
        row = pixel_of(mem_read32(field(wr::previous_y)));
        if (!blocked_pixel(px, row + 2)) row += 2;
        put(wr::y, mul_wrapping(row, 512));
        put(wr::previous_y, mul_wrapping(row, 512));
    }
    const bool unlocked = read_i32(ts::walker_bounce_lock) == 0;
    if (get(wr::airborne) != 0) {
        // 2.
        put(wr::animation_counter, get(wr::speed_y) < 0 ? 16 : 32);
        if (blocked_pixel(px, row - wall_height) || blocked_pixel(px + d, row - wall_height)) {
            if (unlocked) {
                write_i32(ts::walker_bounce_lock, bounce_lock_ticks);
                i32 speed = -get(wr::speed_x);
                if (magnitude_wrapping(speed) > fast_wall_bounce) speed = guest_idiv(speed, 2);
                put(wr::speed_x, speed);
            }
            put(wr::x, get(wr::previous_x));
        }
    } else {
        // 3.
        put(wr::animation_counter, (get(wr::animation_counter) + 4) % 48);
        add_to_word(field(wr::x), mul_wrapping(512, d));
        if (blocked_pixel(px, row - step_height) || blocked_pixel(px + d, row - step_height)) {
            if (unlocked) {
                write_i32(ts::walker_bounce_lock, bounce_lock_ticks);
                put(wr::direction, -d);
            }
            put(wr::x, get(wr::previous_x));
            put(wr::y, get(wr::previous_y));
            row = pixel_of(mem_read32(field(wr::y)));
        }
        if (blocked_pixel(px, row)) {
            while (row > 0 && blocked_pixel(px, row)) {
                --row;
                back_edge();
            }
        } else if (!blocked_pixel(px, row + 1)) {
            ++row;
        }
        put(wr::y, mul_wrapping(row, 512));
    }
    // 4.
    if (read_i32(ts::walker_bounce_lock) != 0) add_to_word(ts::walker_bounce_lock, -1);
    guest_return();
}

}  // namespace krnx
