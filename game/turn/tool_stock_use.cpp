// One use of the current tool taken from the current team's stock: a stock
// above 0 goes down by one, none left stays 0 and an unlimited stock is left
// alone. consume_current_tool also rewrites the tool's name line and shows it
// after every use of a counted tool.
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ts = turn_state_block;

// 4 x (team x 22 + tool), the entry's byte offset in the table, as EAX.
void entry_offset() {
    regs.edx = mem_read32(ts::current_team);
    regs.eax = regs.edx * (tool_stock_table::tool_count / 2);
    regs.edx = mem_read32(ts::current_tool);
    regs.eax = 4 * (regs.eax * 2 + regs.edx);
}

}  // namespace

// use_tool_stock (0x409661): no arguments. Takes one use of current_tool from
// current_team's stock when it is above 0 (signed). EAX = the entry's byte
// offset; keeps EBX, ECX, EDX.
GUEST_FUNCTION(use_tool_stock) {
    // 1.
    push_registers({ebx, ecx, edx});
    // 2.
    entry_offset();
    // 3.
    const u32 entry = tool_stock_table::first + regs.eax;
    regs.ebx = mem_read32(entry);
    if (static_cast<i32>(regs.ebx) > 0) {
        regs.ecx = regs.ebx - 1;
        mem_write32(entry, regs.ecx);
    }
    // 4.
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// consume_current_tool (0x4097ab): no arguments. use_tool_stock, then the
// count written into the current tool's name line (write_tool_count) and,
// unless the stock is unlimited, the line shown (show_message). Every
// register but EAX kept.
GUEST_FUNCTION(consume_current_tool) {
    // 1.
    push_registers({edx});
    // 2.
    guest_call(use_tool_stock, consume_current_tool_address);
    // 3.
    regs.eax = mem_read32(ts::current_tool_line);
    guest_call(write_tool_count, consume_current_tool_address);
    // 4.
    regs.edx = mem_read32(ts::current_team);
    regs.eax = regs.edx * tool_stock_table::tool_count + mem_read32(ts::current_tool);
    const i32 stock = static_cast<i32>(mem_read32(tool_stock_table::first + 4 * regs.eax));
    // 5.
    if (stock >= 0) {
        regs.eax = mem_read32(ts::current_tool_line);
        guest_call(show_message, consume_current_tool_address);
    }
    // 6.
    pop_registers({edx});
    guest_return();
}

}  // namespace krnx
