// The tool-name lines rebuilt from their templates with the stock written in.
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using text_line_test = game_fixture;

// Pads to 40 characters with dots, so "TOOL 7" gets 34 of them. With its end byte the string fills
// the 41 bytes of a line, and the number makes each template different.
std::string template_text(u32 k) {
    std::string text = "TOOL " + std::to_string(k);
    return text + std::string(40 - text.size(), '.');
}

TEST_F(text_line_test, refresh_restores_all_25_lines_then_writes_22_counts_in_order) {
    for (u32 k = 0; k < 25; ++k) {
        write_guest_string(text_line_table::tool_template(k), template_text(k));
        write_guest_string(text_line_table::tool_line(k), std::string(40, 'x'));  // an earlier count
    }
    // Any value but 0 will do here: the routine must leave 0 behind, and that has to be seen as a
    // store.
    mem_write32(turn_state_block::current_tool, 7);
    std::vector<std::pair<u32, u32>> writes;  // line, tool
    // The tool is passed in the current_tool word and not in a register, so the double has to read
    // it during the call. Afterwards only the final 0 is left.
    recording_double count(write_tool_count, 0, [&](const recorded_call& call) {
        writes.emplace_back(call.registers.eax, mem_read32(turn_state_block::current_tool));
        if (writes.size() == 1) {  // every line restored before the first count
            for (u32 k = 0; k < 25; ++k)
                EXPECT_EQ(read_guest_string(text_line_table::tool_line(k), 41), template_text(k));
        }
        mem_write8(call.registers.eax + 30, '9');
    });
    guest_memory_snapshot snapshot(0x400000,
                                   0x700000);  // the game's image and data
    ASSERT_TRUE(call_guest(refresh_tool_names));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(turn_state_block::current_tool), 0u);
    const std::pair<u32, u32> expected_order[] = {
        {0, 0},   {1, 2},   {2, 4},  {3, 8},   {4, 12}, {5, 13},  {6, 11}, {7, 6},   {8, 17},  {9, 7},   {10, 3},
        {11, 20}, {13, 10}, {14, 5}, {15, 16}, {16, 1}, {17, 18}, {18, 9}, {19, 15}, {20, 14}, {24, 19}, {12, 21}};
    ASSERT_EQ(writes.size(), 22u);
    for (std::size_t n = 0; n < writes.size(); ++n) {
        EXPECT_EQ(writes[n].first, text_line_table::tool_line(expected_order[n].first)) << n;
        EXPECT_EQ(writes[n].second, expected_order[n].second) << n;
        // The return address shows that each call comes from refresh_tool_names itself.
        EXPECT_EQ(count.calls()[n].return_address, refresh_tool_names_address);
    }
    for (u32 k : {21u, 22u, 23u}) EXPECT_EQ(read_guest_string(text_line_table::tool_line(k), 41), template_text(k));
    EXPECT_EQ(snapshot.writes_outside(
                  {{text_line_table::tool_lines, 25 * 41}, {turn_state_block::current_tool, 4}, {regs.esp - 64, 64}}),
              "");
}

}  // namespace
