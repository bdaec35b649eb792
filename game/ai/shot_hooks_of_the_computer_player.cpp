// The hooks the projectile kinds call while the computer player has the
// turn: its planned start point, speed and fuse written into the projectile
// just launched, and its level-0 steered shot ended after the planned time.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/game_state_region.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

// The projectile records' fields the hooks write (36-byte records).
constexpr u32 record_size = 36;
constexpr u32 field_x = 0x00, field_y = 0x04, field_speed_x = 0x10, field_speed_y = 0x14, field_fuse = 0x1c;

// The plan's start point and speed into a record; EAX = the record.
void place_plan(u32 record) {
    mem_write32(record + field_x, mem_read32(cp::shot_x));
    mem_write32(record + field_y, mem_read32(cp::shot_y));
    mem_write32(record + field_speed_x, mem_read32(cp::shot_speed_x));
    mem_write32(record + field_speed_y, mem_read32(cp::shot_speed_y));
}

void pre_step(u32 record, u32 from) {
    regs.eax = record + field_x;
    regs.edx = record + field_y;
    regs.ebx = record + field_speed_x;
    regs.ecx = record + field_speed_y;
    guest_call(ai_pre_step_shot, from);
}

}  // namespace

// ai_place_bouncing_shot (0x4294ad): EAX = bouncing record index. The plan's
// start and speed, pre-stepped; fuse := ai_plan_parameter - the steps. EAX =
// the steps. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(ai_place_bouncing_shot) {
    push_registers({ebx, ecx, edx, esi});
    // 1.-2.
    const u32 record = game_state_region::bouncing_projectile + record_size * regs.eax;
    place_plan(record);
    // 3.
    pre_step(record, ai_place_bouncing_shot_address);
    // 4.
    mem_write32(record + field_fuse, mem_read32(cp::plan_parameter) - regs.eax);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// ai_place_steered_shot (0x42950f): EAX = steered record index. The plan's
// start and speed, pre-stepped; ai_steer_delay := ai_plan_parameter. EAX =
// ai_plan_parameter. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(ai_place_steered_shot) {
    push_registers({ebx, ecx, edx});
    const u32 record = game_state_region::steered_projectiles + record_size * regs.eax;
    place_plan(record);
    pre_step(record, ai_place_steered_shot_address);
    regs.eax = mem_read32(cp::plan_parameter);
    mem_write32(cp::steer_delay, regs.eax);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// ai_set_steered_start (0x4295ad): EAX = steered record index. The plan's
// start and speed only. EAX = index x 9. Keeps EDX.
GUEST_FUNCTION(ai_set_steered_start) {
    regs.eax *= 9;
    place_plan(game_state_region::steered_projectiles + 4 * regs.eax);
    guest_return();
}

// ai_steer_shot (0x42956d): EAX, EDX = addresses of the projectile's pixel x
// and y, EBX, ECX = of the stop point. At level 0 with the steered plan
// (tool 0) while active, counts ai_steer_delay down; once it is negative the
// stop point := the projectile and EAX = 1. Else EAX = 0. No other register
// changed.
GUEST_FUNCTION(ai_steer_shot) {
    if (mem_read32(cp::active) != 0 && mem_read32(cp::plan_tool) == 0 && mem_read32(cp::level) == 0) {
        const i32 delay = sub_wrapping(read_i32(cp::steer_delay), 1);
        write_i32(cp::steer_delay, delay);
        if (delay < 0) {
            mem_write32(regs.ebx, mem_read32(regs.eax));
            mem_write32(regs.ecx, mem_read32(regs.edx));
            regs.eax = 1;
            guest_return();
            return;
        }
    }
    regs.eax = 0;
    guest_return();
}

}  // namespace krnx
