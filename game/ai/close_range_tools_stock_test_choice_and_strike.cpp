// The close-range tools of the walk attack, tried in a fixed order against
// the victim's health by level: whether the team has one, whether one suits
// the victim, and the strike itself with the tool selected and Space.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/main/key_state_snapshot.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;

struct close_tool {
    u32 tool;
    i32 margin;  // taken below L + margin health
    u32 tool_state;
};
// In the order of the tests; tool 9 only while tool 19 has no stock.
constexpr close_tool close_tools[] = {{6, 20, 25}, {7, 30, 34}, {9, 50, 51}, {8, 70, 11}};
constexpr u32 blocking_tool = 19;

bool in_stock(u32 tool) { return own_stock(tool) != 0; }

bool available(const close_tool& t) { return in_stock(t.tool) && (t.tool != 9 || !in_stock(blocking_tool)); }

// The first tool that suits the victim's health, or nullptr.
const close_tool* suitable_tool() {
    const i32 limit = mul_wrapping(40, read_i32(cp::level)), health = read_i32(cp::victim_health);
    for (const close_tool& t : close_tools)
        if (available(t) && health < add_wrapping(limit, t.margin)) return &t;
    return nullptr;
}

}  // namespace

// ai_has_close_tool (0x427585): no arguments. EAX = 1 when tool 6, 7 or 8 is
// in stock, or tool 9 while tool 19 has none; else 0. Keeps every other
// register.
GUEST_FUNCTION(ai_has_close_tool) {
    regs.eax = 0;
    for (const close_tool& t : close_tools)
        if (available(t)) regs.eax = 1;
    guest_return();
}

// ai_close_tool_suits (0x427600): no arguments. EAX = 1 when a close-range
// tool in stock suits ai_victim_health at the level, else 0. Presses nothing.
// Keeps EBX, ECX, EDX, EDI.
GUEST_FUNCTION(ai_close_tool_suits) {
    regs.eax = suitable_tool() != nullptr ? 1 : 0;
    guest_return();
}

// ai_strike_close (0x42770f): no arguments. Drives the first suitable tool
// (ai_drive_tool with its tool state, 50, 1) and presses Space once it is
// held: EAX = 1 then, else 0. Keeps EBX, ECX, EDX, EDI.
GUEST_FUNCTION(ai_strike_close) {
    push_registers({ebx, ecx, edx, edi});
    regs.eax = 0;
    if (const close_tool* t = suitable_tool()) {
        regs.eax = t->tool_state;
        regs.edx = 50;
        regs.ebx = 1;
        guest_call(ai_drive_tool, ai_strike_close_address);
        if (regs.eax != 0) {
            mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
            regs.eax = 1;
        }
    }
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

}  // namespace krnx
