// The computer player's hands on the keyboard: it reaches a tool, a tool
// parameter and mode, a facing, an aim and a shot power only by setting the
// key states that turn control reads later in the same tick.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;
namespace ks = key_state_snapshot;
namespace ts = turn_state_block;

constexpr u32 key_up = 0x48, key_down = 0x50, key_f1 = 0x3b, key_digit_1 = 0x02;
constexpr u32 key_minus = 0x0c, key_equals = 0x0d;

void press(u32 scancode) { mem_write8(ks::at(scancode), 1); }

// The function key of a tool state, 0 for none.
u32 function_key(i32 tool) {
    switch (tool) {
        case 0:
        case 43: return key_f1;
        case 4:
        case 36: return key_f1 + 1;
        case 6:
        case 39: return key_f1 + 2;
        case 25:
        case 34: return key_f1 + 3;
        case 11:
        case 51: return key_f1 + 4;
        case 22:
        case 38: return key_f1 + 5;
        case 16:
        case 20: return key_f1 + 6;
        case 61: return key_f1 + 8;
        default: return 0;
    }
}

bool reached(i32 wanted, i32 held) {
    return held == wanted || (wanted == 36 && held == 54) || (wanted == 39 && held == 47) ||
           (wanted == 51 && held == 62);
}

// The parameter rounded to a multiple of 50 (a remainder of 25 down), 50..250.
i32 rounded_parameter(i32 parameter) {
    const i32 r = parameter % 50;
    i32 value = r <= 25 ? sub_wrapping(parameter, r) : add_wrapping(sub_wrapping(parameter, r), 50);
    if (value < 50) value = 50;
    if (value > 250) value = 250;
    return value;
}

bool straight_tool(i32 tool) { return tool == 6 || tool == 39; }

}  // namespace

// ai_drive_tool (0x425aa3): EAX = wanted tool state, EDX = wanted tool
// parameter (ticks), EBX = wanted mode. EAX = 1 when the controlled creature
// holds the tool (for 4 and 36 with the parameter and mode), else 0 after
// pressing, on every 16th call, its function key and for 4 and 36 the digit
// and minus or equals keys still needed. Nothing before 50 control ticks.
// Keeps EBX, ECX, ESI, EDI; EDX changed.
GUEST_FUNCTION(ai_drive_tool) {
    const i32 wanted = static_cast<i32>(regs.eax), mode = static_cast<i32>(regs.ebx);
    // 1.
    if (read_i32(cp::control_ticks) < 50) {
        regs.eax = 0;
        guest_return();
        return;
    }
    // 2.
    const i32 parameter = rounded_parameter(static_cast<i32>(regs.edx));
    regs.edx = static_cast<u32>(parameter);
    const bool timed = wanted == 4 || wanted == 36;
    const bool settings_match =
        parameter == read_i32(ts::tool_timer_setting) && mode == read_i32(ts::tool_switch_setting);
    // 3.
    if (!timed || settings_match) {
        if (reached(wanted, read_i32(controlled_field(cr::tool_state)))) {
            mem_write32(cp::key_press_count, 0);
            regs.eax = 1;
            guest_return();
            return;
        }
    }
    // 4.
    const u32 count = mem_read32(cp::key_press_count) + 1;
    mem_write32(cp::key_press_count, count);
    if ((count & 15) == 0) {
        const u32 key = function_key(wanted);
        if (key != 0) press(key);
        if (timed) {
            if (parameter != read_i32(ts::tool_timer_setting))
                press(key_digit_1 + static_cast<u32>(parameter / 50) - 1);
            if (mode != read_i32(ts::tool_switch_setting)) press(mode != 0 ? key_minus : key_equals);
        }
    }
    // 5.
    regs.eax = 0;
    guest_return();
}

// ai_drive_aim (0x4259c6): EAX = wanted aim, EDX = wanted facing, EBX =
// wanted power, ECX = hold flag (non-zero: EAX = 0 at once). Turns with Left
// or Right (then waits three calls), moves the aim with Up or Down, then
// charges with Space; EAX = 1 once facing and aim are right and the power has
// reached the wanted value (17..150, 149 above 150, 17 for tools 6 and 39,
// which report on the tick Space is pressed). Keeps EDX, ESI, EDI, EBP; EBX
// is left with the clamped power.
GUEST_FUNCTION(ai_drive_aim) {
    // 1.
    if (regs.ecx != 0) {
        regs.eax = 0;
        guest_return();
        return;
    }
    const i32 aim = static_cast<i32>(regs.eax), facing = static_cast<i32>(regs.edx);
    // 2.
    const bool straight = straight_tool(read_i32(cp::plan_tool));
    i32 power = straight ? 17 : static_cast<i32>(regs.ebx);
    if (power < 17) power = 17;
    if (power > 150) power = 149;
    regs.ebx = static_cast<u32>(power);
    // 3.
    if (facing != read_i32(controlled_field(cr::facing))) {
        press(facing < 0 ? ks::cursor_left : ks::cursor_right);
        mem_write32(cp::facing_wait, 3);
    }
    // 4.
    const u32 wait = mem_read32(cp::facing_wait) & 3;
    mem_write32(cp::facing_wait, wait);
    regs.eax = 0;
    if (wait == 0) {
        const i32 current_aim = read_i32(ts::aim_angle);
        if (aim != current_aim) {
            // 5.
            press(aim > current_aim ? key_up : key_down);
        } else if (read_i32(ts::shot_power) >= power) {
            // 6.
            regs.eax = 1;
            guest_return();
            return;
        } else {
            press(ks::space);
            if (straight) {
                regs.eax = 1;
                guest_return();
                return;
            }
        }
    }
    // 7.
    if (wait != 0) mem_write32(cp::facing_wait, wait - 1);
    guest_return();
}

// ai_drive_planned_shot (0x4270f4): no arguments. ai_drive_tool with the
// plan's tool, parameter and mode; once held, waits ai_aim_delay calls, then
// ai_drive_aim with the plan's aim, facing and power. EAX = 1 when the shot
// is aimed and charged, else 0. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(ai_drive_planned_shot) {
    push_registers({ebx, ecx, edx});
    // 1.
    regs.eax = mem_read32(cp::plan_tool);
    regs.edx = mem_read32(cp::plan_parameter);
    regs.ebx = mem_read32(cp::plan_mode);
    guest_call(ai_drive_tool, ai_drive_planned_shot_address);
    if (regs.eax != 0) {
        // 2.
        const u32 delay = mem_read32(cp::aim_delay);
        if (delay != 0) {
            mem_write32(cp::aim_delay, delay - 1);
            regs.eax = 0;
        } else {
            // 3.
            regs.eax = mem_read32(cp::plan_aim);
            regs.edx = mem_read32(cp::plan_facing);
            regs.ebx = mem_read32(cp::plan_power);
            regs.ecx = 0;
            guest_call(ai_drive_aim, ai_drive_planned_shot_address);
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
