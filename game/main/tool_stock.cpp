// The teams' tool stock: filled from the settings' tool counts when play
// starts, emptied by a new game, or topped up when the stock carries over.
#include "game/main/entries.h"
#include "host/core/saved_registers.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"

namespace krnx {

namespace {

// Tools 0-20 from their run of settings, tool 21 from its own word.
u32 tool_setting(u32 tool) {
    return tool < tool_stock_table::tool_count - 1 ? settings_image::tool_amounts + 4 * tool
                                                   : settings_image::tool_21_count;
}

}  // namespace

// set_team_tool_counts (0x4037fb): every team's entry k := setting k. EDX
// kept; EAX changed.
GUEST_FUNCTION(set_team_tool_counts) {
    push32(regs.edx);
    for (u32 tool = 0; tool < tool_stock_table::tool_count; ++tool) {
        regs.eax = mem_read32(tool_setting(tool));
        for (u32 team = 0; team < tool_stock_table::team_count; ++team)
            mem_write32(tool_stock_table::at(team, tool), regs.eax);
        back_edge();
    }
    regs.edx = pop32();
    guest_return();
}

// clear_team_tool_counts (0x40383f): every team's entry k := -1 when setting
// k is -1, else 0. EDX kept; EAX changed.
GUEST_FUNCTION(clear_team_tool_counts) {
    push32(regs.edx);
    for (u32 tool = 0; tool < tool_stock_table::tool_count; ++tool) {
        const i32 setting = static_cast<i32>(mem_read32(tool_setting(tool)));
        regs.eax = setting == tool_stock_table::unlimited ? static_cast<u32>(tool_stock_table::unlimited) : 0;
        for (u32 team = 0; team < tool_stock_table::team_count; ++team)
            mem_write32(tool_stock_table::at(team, tool), regs.eax);
        back_edge();
    }
    regs.edx = pop32();
    guest_return();
}

// add_team_tool_counts (0x403896): setting k added to every team's entry k
// unless the setting is -1; the entries themselves are not tested. EBX, ECX,
// EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(add_team_tool_counts) {
    push_callee_saved();
    for (u32 tool = 0; tool < tool_stock_table::tool_count; ++tool) {
        regs.edx = mem_read32(tool_setting(tool));
        if (static_cast<i32>(regs.edx) != tool_stock_table::unlimited) {
            for (u32 team = 0; team < tool_stock_table::team_count; ++team) {
                regs.eax = mem_read32(tool_stock_table::at(team, tool)) + regs.edx;
                mem_write32(tool_stock_table::at(team, tool), regs.eax);
            }
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
