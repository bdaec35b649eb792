// The frames of a falling creature and of a thrown one that tumbles or slides.
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 settle_ticks = 50;
constexpr i32 fall_step = 4, fall_cycle = 64;
constexpr i32 last_fall_frame = 0x21b;
constexpr i32 tumble_frames = 0x12f, slide_frames = 0x137;

}  // namespace

// step_fall_and_tumble (0x40d980): EAX = creature n. Returns EAX = the frame
// to show and sets the box offsets: a falling creature (moving flag 0) counts
// its fall counter down by 4 and cycles it through 64; a thrown one drops its
// fall counter and tumbles (phase step 4 in 0..127) or, with its slide flag,
// slides (phase step 2 in 0..63). Keeps EBX, ECX, EDX, ESI, EDI, EBP. No calls.
GUEST_FUNCTION(step_fall_and_tumble) {
    push_callee_saved();
    const u32 n = creature_record::at(regs.eax);
    mem_write32(turn_state_block::camera_hold, settle_ticks);  // 1.
    if (mem_read32(n + creature_record::moving) == 0) {        // 2.
        i32 c = static_cast<i32>(mem_read32(n + creature_record::fall_counter)) - fall_step;
        mem_write32(n + creature_record::fall_counter, static_cast<u32>(c));
        if (c <= 1) {
            c += fall_cycle;
            mem_write32(n + creature_record::fall_counter, static_cast<u32>(c));
        }
        mem_write32(n + creature_record::box_offset_y, 0);
        mem_write32(n + creature_record::box_offset_x, static_cast<u32>(-3));
        regs.eax = static_cast<u32>(last_fall_frame - (c - 1) / 16);
    } else {  // 3.
        mem_write32(n + creature_record::fall_counter, 0);
        u32 phase = mem_read32(n + creature_record::animation_phase);
        const bool sliding = mem_read32(n + creature_record::slippery) != 0;
        phase = sliding ? (phase + 2) & 0x3f : (phase + 4) & 0x7f;
        mem_write32(n + creature_record::animation_phase, phase);
        mem_write32(n + creature_record::box_offset_x, static_cast<u32>(-4));
        mem_write32(n + creature_record::box_offset_y, static_cast<u32>(-2));
        regs.eax = static_cast<u32>((sliding ? slide_frames : tumble_frames) + static_cast<i32>(phase / 16));
    }
    back_edge();  // both paths jump back to the shared exit
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
