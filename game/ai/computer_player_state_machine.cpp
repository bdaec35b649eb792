// The plan of a computer turn: one numbered state a tick, each calling one
// planner or driver whose result chooses the next state. The state is found
// through the game's own switch tables in its code image.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

using namespace ai;
namespace code = computer_player_code;
namespace ts = turn_state_block;

// The state each entry of the address table belongs to (0: none).
constexpr i32 state_of_entry[code::state_count] = {0,   1,   2,   5,   7,   8,   9,   10,  11,  90,  91,
                                                   92,  100, 110, 200, 205, 210, 220, 230, 240, 400, 500,
                                                   700, 710, 800, 900, 905, 910, 950, 955, 960};

constexpr u32 call_from = ai_state_machine_address;

void call_with(recompiled_fn action, u32 eax) {
    regs.eax = eax;
    guest_call(action, call_from);
}

void call_walk_toward(u32 column_word, i32 direction) {
    regs.eax = mem_read32(column_word);
    regs.edx = static_cast<u32>(direction);
    guest_call(ai_walk_toward, call_from);
}

// ai_drive_aim toward aim 64 facing right with power 150.
void aim_up_and_charge() {
    regs.eax = 64;
    regs.edx = 1;
    regs.ebx = 150;
    regs.ecx = 0;
    guest_call(ai_drive_aim, call_from);
}

// Shot start: 1 px left of and 6 px above the creature, aim after 8 ticks.
void shot_start() {
    write_i32(cp::shot_x, sub_wrapping(read_i32(controlled_field(cr::x)), 512));
    write_i32(cp::shot_y, sub_wrapping(read_i32(controlled_field(cr::y)), 3072));
    mem_write32(cp::aim_delay, 8);
}

void next(i32 state) { write_i32(cp::state, state); }

// States 905 and 955: strike when standing within 2 px of the attack column.
void strike_when_close(i32 after) {
    const i32 column = pixels(read_i32(controlled_field(cr::x)));
    const i32 off = sub_wrapping(column, read_i32(cp::attack_column));
    if (off > 2 || off < -2) {
        next(5);
        return;
    }
    guest_call(ai_strike_close, call_from);
    if (regs.eax != 0) next(after);
}

// State 92: a strike or a safe spot when both curved plans miss by more than
// 32 px, else the better curved plan, else the fallback.
void choose_after_curved_searches() {
    if (read_i32(bouncing_plan::miss) > 1024 && read_i32(steered_plan::miss) > 1024) {
        guest_call(ai_plan_strike, call_from);
        if (regs.eax != 0) {
            shot_start();
            next(700);
            return;
        }
        call_with(ai_plan_safe_spot, 2);
        if (regs.eax != 0) {
            shot_start();
            next(110);
            return;
        }
    }
    guest_call(ai_pick_shot_plan, call_from);
    if (regs.eax != 0) {
        guest_call(ai_plan_power_and_aim, call_from);
        next(100);
    } else {
        next(800);
    }
}

void run_state(i32 state) {
    switch (state) {
        case 1:
            call_with(ai_plan_walk_attack, static_cast<u32>(-1));
            next(regs.eax != 0 ? 900 : 2);
            break;
        case 2:
            call_with(ai_plan_walk_attack, 1);
            next(regs.eax != 0 ? 950 : 5);
            break;
        case 900:
            call_walk_toward(cp::attack_column, -1);
            if (regs.eax != 0) next(905);
            break;
        case 905: strike_when_close(910); break;
        case 910:
            call_walk_toward(cp::retreat_column, 1);
            if (regs.eax != 0) next(0);
            break;
        case 950:
            call_walk_toward(cp::attack_column, 1);
            if (regs.eax != 0) next(955);
            break;
        case 955: strike_when_close(960); break;
        case 960:
            call_walk_toward(cp::retreat_column, -1);
            if (regs.eax != 0) next(0);
            break;
        case 5:
        case 210:
            call_with(ai_plan_walk_spot, static_cast<u32>(-1));
            next(state == 5 ? 7 : 220);
            break;
        case 7:
        case 220:
            call_with(ai_plan_walk_spot, 1);
            next(state == 7 ? 8 : 230);
            break;
        case 8:
        case 230:
            guest_call(ai_walk_over_terrain, call_from);
            if (regs.eax != 0) {
                shot_start();
                next(state == 8 ? 9 : 240);
            }
            break;
        case 9:
            call_with(ai_plan_safe_spot, 1);
            if (regs.eax != 0) {
                shot_start();
                next(110);
            } else {
                next(10);
            }
            break;
        case 10:
            guest_call(ai_plan_drop_shot, call_from);
            next(regs.eax != 0 ? 110 : 11);
            break;
        case 11:
            call_with(ai_search_straight_shot, 0);
            if (regs.eax != 0) {
                guest_call(ai_plan_power_and_aim, call_from);
                next(read_i32(cp::plan_tool) == 6 ? 200 : 100);
            } else {
                next(90);
            }
            break;
        case 90:
            guest_call(ai_search_steered_shot, call_from);
            next(91);
            break;
        case 91:
            guest_call(ai_search_bouncing_shot, call_from);
            next(92);
            break;
        case 92: choose_after_curved_searches(); break;
        case 100:
        case 200:
            guest_call(ai_drive_planned_shot, call_from);
            if (regs.eax != 0) next(state == 100 ? 0 : 205);
            break;
        case 110:
        case 700:
            guest_call(ai_click_target, call_from);
            if (regs.eax != 0) next(state == 110 ? 0 : 710);
            break;
        case 205:
            if (mem_read32(ts::camera_hold) == 0 && mem_read32(ts::controls_enabled) != 0) next(210);
            break;
        case 240:
            call_with(ai_search_straight_shot, 1);
            if (regs.eax != 0) {
                guest_call(ai_plan_power_and_aim, call_from);
                mem_write32(cp::plan_tool, 6);
                next(100);
            } else {
                mem_write32(cp::shot_speed_x, 0);
                write_i32(cp::shot_speed_y, -12000);
                next(400);
            }
            break;
        case 400:
        case 710:
            aim_up_and_charge();
            if (regs.eax != 0) next(0);
            break;
        case 800: next(500); break;
        case 500:
            regs.eax = 61;
            regs.edx = 50;
            regs.ebx = 1;
            guest_call(ai_drive_tool, call_from);
            if (regs.eax != 0) mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
            break;
        default: break;
    }
}

}  // namespace

// ai_state_machine (0x428ecc): no arguments, no result. Runs the state
// ai_state: states outside 1..960 return at once; the others are looked up
// with repne scasw in the value table (ECX = 31, EDI = 0x428e14, AX =
// state - 1) and continue at the code address of the address table entry
// the scan leaves in ECX. A place that is none of the function's own goes
// to the entry table. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_state_machine) {
    // 1.
    regs.eax = mem_read32(cp::state) - 1;
    if (regs.eax > 959) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx, edx, esi, edi, ebp});
    // 2.
    regs.ecx = code::state_count;
    regs.edi = code::state_values;
    scas(2, string_prefix_repne, 0);
    const u32 target = mem_read32(code::state_targets + 4 * regs.ecx);
    regs.edx = static_cast<u32>(controlled_creature()) * cr::size;
    // 3.
    u32 entry = 0;
    while (entry < code::state_count && code::state_places[entry] != target) ++entry;
    if (entry == code::state_count)
        guest_call_indirect(target, call_from);
    else
        run_state(state_of_entry[entry]);
    pop_registers({ebx, ecx, edx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
