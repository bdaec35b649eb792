// The frame of a creature without an action: the animation of its tool state,
// which moves on only while the creature walks, with the ground ahead probed at
// the start of each cycle and after a turn.
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 downhill_offset = 5, uphill_offset = 10;

}  // namespace

// animate_standing_creature (0x40f2dd): EAX = creature n (EDX, 0, not read).
// Returns the frame in EAX and EDX; keeps EBX, ECX, ESI, EDI, EBP. Calls
// terrain_step_ignoring_creatures at the first frame of the cycle and while
// the facing differs from the facing before the last turn (+0x34).
GUEST_FUNCTION(animate_standing_creature) {
    push_registers({ebx, ecx, esi, edi, ebp});
    regs.esp -= 8;  // the probe's end column and end row
    const u32 index = regs.eax;
    const u32 n = creature_record::at(index);
    const u32 row = animation_table::at(mem_read32(n + creature_record::tool_state));

    i32 phase = read_i32(n + creature_record::animation_phase) +  // 1.
                read_i32(row + animation_table::step) * read_i32(n + creature_record::walking);
    mem_write32(n + creature_record::animation_phase, static_cast<u32>(phase));
    if (phase < read_i32(row + animation_table::first_frame) * 16) {  // 2.
        phase = read_i32(row + animation_table::first_frame) * 16;
        mem_write32(n + creature_record::animation_phase, static_cast<u32>(phase));
    }
    if (phase >= read_i32(row + animation_table::last_frame) * 16) {  // 3.
        phase = read_i32(row + animation_table::first_frame) * 16;
        mem_write32(n + creature_record::animation_phase, static_cast<u32>(phase));
    }
    const bool cycle_start = phase == read_i32(row + animation_table::first_frame) * 16;
    if (cycle_start) {  // 4.
        mem_write32(n + creature_record::box_x, mem_read32(n + creature_record::x));
        mem_write32(n + creature_record::box_y, mem_read32(n + creature_record::y));
    }
    if (cycle_start ||  // 5.
        mem_read32(n + creature_record::facing) != mem_read32(n + creature_record::marker_word)) {
        push32(mem_read32(n + creature_record::facing));
        push32(regs.esp + 8);  // the end row
        regs.eax = index;
        regs.edx = static_cast<u32>(read_i32(n + creature_record::x) / 512);
        regs.ebx = static_cast<u32>(read_i32(n + creature_record::y) / 512);
        regs.ecx = regs.esp + 8;  // the end column
        guest_call(terrain_step_ignoring_creatures, animate_standing_creature_address);
        mem_write32(n + creature_record::terrain_step, regs.eax);
    }
    mem_write32(n + creature_record::box_offset_x, mem_read32(row + animation_table::box_offset_x));  // 6.
    mem_write32(n + creature_record::box_offset_y, mem_read32(row + animation_table::box_offset_y));
    i32 frame = read_i32(n + creature_record::animation_phase) / 16;  // 7.
    if (index == mem_read32(turn_state_block::current_creature)) {    // 8.
        const i32 offset = read_i32(turn_state_block::slope_frame_offset);
        frame += offset;
        if (offset == downhill_offset)
            mem_write32(n + creature_record::box_offset_y,
                        static_cast<u32>(read_i32(row + animation_table::box_offset_y) + 3));
        if (offset == uphill_offset)
            mem_write32(n + creature_record::box_offset_y,
                        static_cast<u32>(read_i32(row + animation_table::box_offset_y) - 1));
        mem_write32(turn_state_block::slope_frame_offset, 0);
    }
    regs.eax = static_cast<u32>(frame);  // 9.
    regs.edx = regs.eax;
    regs.esp += 8;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
