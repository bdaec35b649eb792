// The teams' tool stock filled from the settings' tool counts.
#include "game/main/entries.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "tests/support/game_fixture.h"

namespace {

using tool_stock_test = game_fixture;

// Tools 0 to 20 are consecutive dwords, so tool 5 is read from tool_amounts + 20, while tool 21
// has a word of its own elsewhere.
u32 setting_address(u32 tool) {
    return tool < 21 ? settings_image::tool_amounts + 4 * tool : settings_image::tool_21_count;
}

// Settings: tool k = k + 1, except tool 5 = 3, tool 6 = -1 and tool 21 = 7.
void write_settings() {
    for (u32 k = 0; k < 22; ++k) mem_write32(setting_address(k), k + 1);
    mem_write32(setting_address(5), 3);
    mem_write32(setting_address(6), static_cast<u32>(-1));
    mem_write32(setting_address(21), 7);
    // Code that simply ran on through the array would give tool 21 a stock of 99 instead of 7.
    mem_write32(settings_image::tool_amounts + 4 * 21,
                99);  // the dword after tool 20 is not read
}

i32 stock(u32 team, u32 tool) { return static_cast<i32>(mem_read32(tool_stock_table::at(team, tool))); }

// The snapshot must be taken before the call, since writes are judged against it. The allowed
// ranges are the 4 x 22 = 88 stock dwords and 64 bytes of stack. A failed ASSERT here leaves only
// this helper, and the calling test goes on.
void run(recompiled_fn& fn, std::initializer_list<guest_register_name> kept) {
    guest_memory_snapshot snapshot(0x400000,
                                   0x700000);  // the game's image and data
    ASSERT_TRUE(call_guest(fn));
    EXPECT_TRUE(preserved(kept));
    EXPECT_EQ(snapshot.writes_outside({{tool_stock_table::first, 4 * 88}, {regs.esp - 64, 64}}), "");
}

TEST_F(tool_stock_test, clear_set_and_add_follow_the_settings_for_every_team) {
    write_settings();
    // Clearing is not a plain fill with 0: a tool whose setting is -1 gets -1 as its stock.
    run(krnx::clear_team_tool_counts, {reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp});
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(stock(team, 5), 0);
        EXPECT_EQ(stock(team, 6), -1);
        EXPECT_EQ(stock(team, 21), 0);
    }
    run(krnx::set_team_tool_counts, {reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp});
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(stock(team, 0), 1);
        EXPECT_EQ(stock(team, 5), 3);
        EXPECT_EQ(stock(team, 6), -1);
        EXPECT_EQ(stock(team, 21), 7) << "tool 21 from its own word";
    }
    // The addition runs on the stock just set, so 3 + 3 = 6 and 7 + 7 = 14, but the -1 of tool 6
    // stays and does not become -2.
    run(krnx::add_team_tool_counts, {reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp});
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(stock(team, 5), 6);
        EXPECT_EQ(stock(team, 6), -1);
        EXPECT_EQ(stock(team, 21), 14);
    }
}

TEST_F(tool_stock_test, the_addition_does_not_test_for_unlimited_and_zero_adds_nothing) {
    write_settings();
    mem_write32(setting_address(4), 4);
    mem_write32(setting_address(9), 0);
    for (u32 team = 0; team < 4; ++team) {
        // Only the setting decides what is special: a stock of -1 with a setting of 4 is summed
        // like any other, to 3.
        mem_write32(tool_stock_table::at(team, 4), static_cast<u32>(-1));
        // A different stock for each team shows that the old value is kept, not overwritten with
        // the setting's 0.
        mem_write32(tool_stock_table::at(team, 9), team);
    }
    run(krnx::add_team_tool_counts, {reg_edx, reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp});
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(stock(team, 4), 3);
        EXPECT_EQ(stock(team, 9), static_cast<i32>(team));
    }
}

}  // namespace
