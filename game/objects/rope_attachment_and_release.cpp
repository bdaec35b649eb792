// The rope of the current creature: its attachment where its projectile
// strikes (the anchor, the length measured on the x87, the swing angle from
// the arcsine table), the unit step toward the anchor, the release that
// hands the swing to the creature's own speed and arms the rope again, the
// reset of the line tools at a turn reset, and a diagonal probe below the
// target cursor that only the entry table reaches.
#include <cmath>

#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/key_state_snapshot.h"
#include "game/objects/entries.h"
#include "game/objects/line_keys.h"
#include "game/objects/line_tool_state.h"
#include "game/objects/object_calls.h"
#include "host/core/saved_registers.h"
#include "host/core/x87.h"
#include "runtime/entries.h"
#include "game/renderer/sine_table.h"

namespace krnx {

namespace {

using namespace objects;
namespace lt = line_tool_state;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 hold_ticks = 25, shortest_rope = 2048, one_unit_short_of_up = 3071 * 512, up_start_push = 32;
constexpr i32 loud_release = 8192, fall_on_release = 1024;
constexpr u32 release_sample = 63;

void fpu_push(double value) {
    regs.fpu.top = (regs.fpu.top - 1) & 7;
    regs.fpu.slots[regs.fpu.top] = value;
}
double& fpu_st0() { return regs.fpu.slots[regs.fpu.top & 7]; }
double fpu_pop() {
    const double value = fpu_st0();
    regs.fpu.top = (regs.fpu.top + 1) & 7;
    return value;
}

// The whole-pixel length of (dx, dy) as the game measures it: fild of the
// 32-bit sum, fsqrt, rt_fpu_truncate and fistp into line_length.
void measure_length(i32 dx, i32 dy) {
    fpu_push(static_cast<double>(mul_wrapping(dx, dx) + mul_wrapping(dy, dy)));
    fpu_st0() = std::sqrt(fpu_st0());
    guest_call(rt_fpu_truncate, attach_rope_address);
    fpu_store_int(lt::line_length, 4, fpu_pop());
}

}  // namespace

// compute_line_step (0x4226e5): EAX, EDX = start x, y; EBX, ECX = target x, y
// (1/512 pixel); stack: the address of the x step (nearest the return
// address), then of the y step (removed). One pixel (512) along the longer
// axis toward the target, the other axis in proportion; the y axis when the
// two are equal. Keeps ESI, EDI, EBP; EAX, EBX, ECX, EDX changed.
GUEST_FUNCTION(compute_line_step) {
    const u32 x_step = mem_read32(regs.esp + 4), y_step = mem_read32(regs.esp + 8);
    const i32 sx = static_cast<i32>(regs.eax), sy = static_cast<i32>(regs.edx);
    const i32 tx = static_cast<i32>(regs.ebx), ty = static_cast<i32>(regs.ecx);
    // 1.
    const i32 dx = guest_idiv(static_cast<i32>(regs.ebx - regs.eax), 512);
    const i32 dy = guest_idiv(static_cast<i32>(regs.ecx - regs.edx), 512);
    // 2.-4.
    if (magnitude_wrapping(dy) < magnitude_wrapping(dx)) {
        write_i32(x_step, sx < tx ? 512 : -512);
        write_i32(y_step, guest_idiv(mul_wrapping(dy, 512), magnitude_wrapping(dx)));
    } else {
        write_i32(y_step, sy < ty ? 512 : -512);
        write_i32(x_step, guest_idiv(mul_wrapping(dx, 512), dy == 0 ? 1 : magnitude_wrapping(dy)));
    }
    guest_return(8);
}

// attach_rope (0x4227ba): no arguments. The anchor at the line's far end (the
// strike point), the step toward it, the length in whole pixels, the swing
// angle of the line end around the anchor, the hold of 25 ticks; a rope
// shorter than 4 pixels is let go at once. Calls compute_line_step,
// rt_fpu_truncate, release_rope. Keeps EBX, ECX, EDX, ESI, EDI, EBP; the x87
// stack is left as found.
GUEST_FUNCTION(attach_rope) {
    push_callee_saved();
    // 1.-2.
    mem_write32(lt::swing_speed, 0);
    mem_write32(lt::rope_state, 2);
    mem_write32(lt::rope_anchor_x, mem_read32(lt::line_far_x));
    mem_write32(lt::rope_anchor_y, mem_read32(lt::line_far_y));
    // 3.
    push32(lt::rope_step_y);
    push32(lt::rope_step_x);
    regs.eax = mem_read32(lt::line_end_x);
    regs.edx = mem_read32(lt::line_end_y);
    regs.ebx = mem_read32(lt::rope_anchor_x);
    regs.ecx = mem_read32(lt::rope_anchor_y);
    guest_call(compute_line_step, attach_rope_address);
    // 4.
    mem_write32(lt::line_prev_x, mem_read32(lt::line_end_x));
    mem_write32(lt::line_prev_y, mem_read32(lt::line_end_y));
    // 5.
    const i32 dx = guest_idiv(static_cast<i32>(mem_read32(lt::rope_anchor_x) - mem_read32(lt::line_end_x)), 512);
    const i32 dy = guest_idiv(static_cast<i32>(mem_read32(lt::rope_anchor_y) - mem_read32(lt::line_end_y)), 512);
    // 6.
    measure_length(dx, dy);
    if (read_i32(lt::line_length) == 0) write_i32(lt::line_length, 1);
    const i32 length = read_i32(lt::line_length);
    // 7.-8.
    const i32 index = guest_idiv(mul_wrapping(dy, 2048), length) + 2048;
    const i32 arcsine = read_i32(arcsine_table::at(index - 2048));
    const i32 a = dx >= 0 ? arcsine + 2048 : 4096 - arcsine;
    // 9.
    write_i32(lt::rope_hold, hold_ticks);
    write_i32(lt::swing_sound_cooldown, 0);
    write_i32(lt::contact_lock, 0);
    write_i32(lt::swing_angle, mul_wrapping(a, 512));
    write_i32(lt::previous_swing_angle, mul_wrapping(a, 512));
    write_i32(lt::line_length, mul_wrapping(length, 512));
    // 10.
    if (read_i32(lt::line_length) < shortest_rope) {
        const u32 record = current_record();
        mem_write32(lt::line_end_x, mem_read32(record + cr::x));
        mem_write32(lt::line_prev_x, mem_read32(record + cr::x));
        mem_write32(lt::line_end_y, mem_read32(record + cr::y));
        mem_write32(lt::line_prev_y, mem_read32(record + cr::y));
        guest_call(release_rope, attach_rope_address);
    }
    // 11.
    if (read_i32(lt::swing_angle) == one_unit_short_of_up) add_to_word(lt::swing_speed, -up_start_push);
    pop_callee_saved();
    guest_return();
}

// reset_line_tools (0x42295e): no arguments. The line's points and the
// anchor copy cleared, rope and cord out of use. Keeps every register.
GUEST_FUNCTION(reset_line_tools) {
    for (u32 i = 0; i < lt::cleared_point_words; ++i) mem_write32(lt::cleared_points + 4 * i, 0);
    mem_write32(lt::rope_state, 0);
    mem_write32(lt::cord_state, 0);
    guest_return();
}

// release_rope (0x422993): no arguments. The current creature lets go: 17/16
// of the line end's last step as its speed, 2 pixels down when the pixel 2
// below it is free, facing its motion, handed to the physics with the
// landing grace; the sample 63 of a fast swing; the line cleared and the rope
// armed again; the turn time penalty after a swing; Space taken as up.
// Calls creature_pan, play_sound, select_rope_tool, turn_time_penalty. Keeps
// every register but EAX.
GUEST_FUNCTION(release_rope) {
    push_callee_saved();
    const u32 c = current_creature(), record = cr::at(c);
    // 1.
    const i32 px = pixel_of(mem_read32(record + cr::x)), py = pixel_of(mem_read32(record + cr::y));
    // 2.-4.
    hand_line_motion_to(record);
    mem_write32(lt::rope_state, 0);
    if (!blocked_pixel(px, py + 2)) add_to_word(record + cr::y, fall_on_release);
    // 5.
    if (magnitude_wrapping(read_i32(lt::swing_speed)) > loud_release)
        play_at_current(release_sample, release_rope_address);
    // 6.
    for (u32 i = 0; i < lt::cleared_point_words; ++i) mem_write32(lt::cleared_points + 4 * i, 0);
    // 7.
    mem_write32(ts::line_release_flag, 1);
    mem_write32(ts::tool_motion_flag, 0);
    mem_write32(ts::turn_timer_stopped, 0);
    // 8.
    guest_call(select_rope_tool, release_rope_address);
    // 9.
    if (mem_read32(lt::rope_swung) != 0) guest_call(turn_time_penalty, release_rope_address);
    mem_write32(lt::rope_swung, 0);
    // 10.
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 0);
    pop_callee_saved();
    guest_return();
}

// probe_target_diagonal (0x42262c): no arguments. Walks the five pixels from
// 2 left of and 5 above the target cursor's pixel down to the right and
// stops at the first blocked one: EAX = 1 then, else 0. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP.
GUEST_FUNCTION(probe_target_diagonal) {
    i32 x = guest_idiv(read_i32(ts::target_cursor_x), 4) - 2;
    const i32 bottom = guest_idiv(read_i32(ts::target_cursor_y), 4);
    u32 result = 0;
    for (i32 y = bottom - 5; y < bottom && result == 0; ++y, ++x) {
        result = blocked_pixel(x, y) ? 1 : 0;
        back_edge();
    }
    regs.eax = result;
    guest_return();
}

}  // namespace krnx
