// The tool-name lines of the text line table: rebuilt from their templates,
// then each tool's stock of the current team written into its line.
#include "game/main/text_line_table.h"
#include "game/main/entries.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"

namespace krnx {

namespace {

// The lines in the order they are restored: 0 to 11, 13 to 24, then 12.
constexpr u32 restore_order[text_line_table::tool_line_count] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13,
                                                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 12};

// The lines that get a stock, with their tool, in the order written. Lines
// 21 to 23 get none.
struct tool_name_line {
    u32 line, tool;
};
constexpr tool_name_line stock_lines[] = {{0, 0},   {1, 2},  {2, 4},   {3, 8},   {4, 12},  {5, 13}, {6, 11},  {7, 6},
                                          {8, 17},  {9, 7},  {10, 3},  {11, 20}, {13, 10}, {14, 5}, {15, 16}, {16, 1},
                                          {17, 18}, {18, 9}, {19, 15}, {20, 14}, {24, 19}, {12, 21}};

}  // namespace

// refresh_tool_names (0x402a5e): the 40 columns of the 25 tool-name lines
// from their templates, then write_tool_count for the 22 tools; the current
// tool is 0 afterwards. EDX kept; EAX changed.
GUEST_FUNCTION(refresh_tool_names) {
    push32(regs.edx);  // 1.
    // 2.
    for (u32 column = 0; column < text_line_table::columns; ++column) {
        for (u32 k : restore_order)
            mem_write8(text_line_table::tool_line(k) + column, mem_read8(text_line_table::tool_template(k) + column));
        back_edge();
    }
    // 3.
    for (const tool_name_line& entry : stock_lines) {
        mem_write32(turn_state_block::current_tool, entry.tool);
        regs.eax = text_line_table::tool_line(entry.line);
        guest_call(write_tool_count, refresh_tool_names_address);
    }
    // 4.
    mem_write32(turn_state_block::current_tool, 0);
    regs.edx = pop32();
    guest_return();
}

}  // namespace krnx
