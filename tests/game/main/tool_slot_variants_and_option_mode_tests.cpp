// The slots 3, 5 and 9 following the current creature's variant flags, option
// mode switched on and off, and the first tool a team still has.
#include <memory>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_slot_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

// Both indexes are nonzero, so a routine that ignored them and used record 0 would read the wrong
// creature or the wrong stock row. Team 1 also has another team's row directly before it in the
// stock table, which the test with a missing tool number depends on.
constexpr u32 creature = 7, team = 1;

// Entry k's fields, distinct per entry and field.
u32 field(u32 entry, u32 offset) { return 0x10000 * (entry + 1) + offset; }

// Slots and the contents copied into them live in one table: slots 3, 5 and 9 are filled from
// entries 24 to 26 or 27 to 29. Seeding each field with its own value lets a test tell from the
// value alone which entry a copy came from.
class tool_slot_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Thirty entries reach through 29, the last alternative. As an example of the seeds, entry
        // 24 gets 0x190010 at +16, while slot 3 starts with 0x40010 there.
        for (u32 k = 0; k < 30; ++k)
            for (u32 offset = 0; offset < tool_slot_entry::size; offset += 4)
                mem_write32(tool_slot_entry::at(k) + offset, field(k, offset));
        mem_write32(turn::current_creature, creature);
        mem_write32(turn::current_team, team);
    }
    // The flags are passed in the order 5, 3, 9, not in numeric order; swapping two arguments
    // compiles without complaint.
    void set_flags(u32 n, u32 slot_5, u32 slot_3, u32 slot_9) {
        mem_write32(creature_record::at(n) + creature_record::option_slot_5, slot_5);
        mem_write32(creature_record::at(n) + creature_record::option_slot_3, slot_3);
        mem_write32(creature_record::at(n) + creature_record::option_slot_9, slot_9);
    }
    // The slot holds entry k's +0, +4, +8 and +16 and its own +12.
    static void expect_slot(u32 slot, u32 entry) {
        SCOPED_TRACE("slot " + std::to_string(slot) + " entry " + std::to_string(entry));
        const u32 at = tool_slot_entry::at(slot), from = tool_slot_entry::at(entry);
        // The source entry is read from memory rather than recomputed with field(), because the
        // derived fixture replaces the selectors and tool numbers of these entries.
        for (u32 offset : {tool_slot_entry::name_line, tool_slot_entry::selector, tool_slot_entry::icon_offset,
                           tool_slot_entry::tool_number})
            EXPECT_EQ(mem_read32(at + offset), mem_read32(from + offset)) << "+" << offset;
        // No set-up overwrites +12, so the slot must still have its first seed. For slot 3 that is
        // 0x4000C; a whole-entry copy from 24 would leave 0x19000C.
        EXPECT_EQ(mem_read32(at + tool_slot_entry::name_only), field(slot, 12));
    }
};

TEST_F(tool_slot_test, each_slot_follows_its_flag_of_the_current_creature) {
    struct flags {
        u32 slot_5, slot_3, slot_9;
        u32 entry_5, entry_3, entry_9;
    };
    // A zero flag picks entries 27 to 29 and any nonzero flag picks 24 to 26. The odd values rule
    // out narrower tests: 0x100 has a zero low byte, -1 is negative when signed, and 2 is nonzero
    // without being 1.
    const flags cases[] = {
        {0, 0, 0, 28, 27, 29},     {1, 1, 1, 25, 24, 26},
        {0x100, 0, 0, 25, 27, 29}, {0, static_cast<u32>(-1), 0, 28, 24, 29},
        {0, 0, 2, 28, 27, 26},
    };
    for (const flags& c : cases) {
        set_flags(creature, c.slot_5, c.slot_3, c.slot_9);
        // The other creatures hold the opposite flags.
        for (u32 n = 0; n < 16; ++n)
            if (n != creature) set_flags(n, c.slot_5 == 0, c.slot_3 == 0, c.slot_9 == 0);
        struct selector {
            recompiled_fn fn;
            u32 slot, entry;
        };
        for (const selector& s :
             {selector{select_tool_slot_5, 5, c.entry_5}, selector{select_tool_slot_3, 3, c.entry_3},
              selector{select_tool_slot_9, 9, c.entry_9}}) {
            ASSERT_TRUE(call_guest(s.fn));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            // With flag 5 set, for example, eax must be 0x1A0010, the seed at +16 of entry 25.
            // Since eax carries this result, it is left out of the preserved registers above.
            EXPECT_EQ(regs.eax, field(s.entry, 16)) << "the tool number copied";
            expect_slot(s.slot, s.entry);
        }
    }
}

TEST_F(tool_slot_test, a_selector_writes_only_its_slot) {
    set_flags(creature, 1, 0, 1);
    // Taken after the flags are written, so that only the routine's own writes are compared.
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(select_tool_slot_3));
    // The first range covers +0 to +11 and the second +16 to +19, which leaves the slot's +12 as a
    // forbidden write. The last range allows for the stack used by the call.
    EXPECT_EQ(snapshot.writes_outside({{tool_slot_entry::at(3), 12},
                                       {tool_slot_entry::at(3) + tool_slot_entry::tool_number, 4},
                                       {regs.esp - 16, 16}}),
              "");
}

// The 19 first slots each run their own selector routine; a double on each
// notes the slot and the quiet flag it ran under.
class first_stocked_tool_test : public tool_slot_test {
protected:
    // The base set-up has to come first: it seeds the whole table and would wipe out the selectors
    // and tool numbers stored here.
    void SetUp() override {
        tool_slot_test::SetUp();
        // The position in this list is the slot number, which mostly differs from the number in
        // the routine's name: slot 3 runs select_tool_8 and slot 9 runs select_tool_6. Reordering
        // the list changes the expected slots in the tests.
        const std::vector<std::pair<recompiled_fn*, u32>> selectors = {
            {&select_tool_0, select_tool_0_address},   {&select_tool_2, select_tool_2_address},
            {&select_tool_4, select_tool_4_address},   {&select_tool_8, select_tool_8_address},
            {&select_tool_19, select_tool_19_address}, {&select_tool_9, select_tool_9_address},
            {&select_tool_12, select_tool_12_address}, {&select_tool_13, select_tool_13_address},
            {&select_tool_11, select_tool_11_address}, {&select_tool_6, select_tool_6_address},
            {&select_tool_17, select_tool_17_address}, {&select_tool_7, select_tool_7_address},
            {&select_tool_3, select_tool_3_address},   {&select_tool_20, select_tool_20_address},
            {&select_tool_21, select_tool_21_address}, {&select_tool_10, select_tool_10_address},
            {&select_tool_5, select_tool_5_address},   {&select_tool_18, select_tool_18_address},
            {&select_tool_1, select_tool_1_address},
        };
        for (u32 s = 0; s < selectors.size(); ++s) {
            mem_write32(tool_slot_entry::at(s) + tool_slot_entry::selector, selectors[s].second);
            // Slots 0 to 18 get tools 3 to 21, so a slot index used as a tool number gives a wrong
            // result, and tools 0 to 2 belong to none of these slots.
            mem_write32(tool_slot_entry::at(s) + tool_slot_entry::tool_number, (s + 3) % 22);
            // The slot is captured by value because the loop variable changes. The quiet flag must
            // be read during the call, since it is put back before the scan returns.
            doubles.push_back(
                std::make_unique<recording_double>(*selectors[s].first, 0, [this, s](const recorded_call&) {
                    ran.push_back(s);
                    quiet_seen.push_back(mem_read32(menu_driver_words::quiet_flag));
                }));
        }
        // The alternative contents of slots 3, 5 and 9 with tools and
        // selectors of their own slot.
        for (u32 slot : {3u, 5u, 9u})
            for (u32 entry : {slot == 3 ? 24u : slot == 5 ? 25u : 26u, slot == 3 ? 27u : slot == 5 ? 28u : 29u}) {
                const u32 at = tool_slot_entry::at(entry);
                mem_write32(at + tool_slot_entry::selector, selectors[slot].second);
                mem_write32(at + tool_slot_entry::tool_number, (slot + 3) % 22);
            }
        action_61 = std::make_unique<recording_double>(select_action_61);
    }
    void TearDown() override {
        // As members, the doubles would otherwise live on until after the base tear-down.
        doubles.clear();
        action_61.reset();
        tool_slot_test::TearDown();
    }
    // The team's stock: none of anything but the given tools.
    static void stock_only(std::initializer_list<std::pair<u32, i32>> stocked) {
        // The other teams hold 9 of everything, so a scan of the wrong row finds stock at once
        // instead of passing by luck.
        for (u32 t = 0; t < 4; ++t)
            for (u32 tool = 0; tool < tool_stock_table::tool_count; ++tool)
                mem_write32(tool_stock_table::at(t, tool), t == team ? 0 : 9);
        for (const auto& [tool, count] : stocked)
            mem_write32(tool_stock_table::at(team, tool), static_cast<u32>(count));
    }

    // Indexed by slot, in step with the selector list.
    std::vector<std::unique_ptr<recording_double>> doubles;
    std::unique_ptr<recording_double> action_61;
    // Parallel lists with one element per selector call, in call order.
    std::vector<u32> ran, quiet_seen;
};

TEST_F(first_stocked_tool_test, the_first_slot_with_a_count_or_unlimited_stock_is_selected_silently) {
    struct stock_case {
        const char* name;
        std::vector<std::pair<u32, i32>> stocked;
        i32 slot;  // -1: action 61
    };
    // Slot s holds tool (s + 3) % 22.
    const stock_case cases[] = {
        {"slot 0 stocked", {{3, 2}}, 0},
        {"unlimited counts", {{7, -1}, {12, 1}}, 4},
        {"a later slot", {{20, 1}}, 17},
        {"tool 21 is slot 18", {{21, 4}}, 18},
        {"tools 0-2 are slots 19-21, not scanned", {{0, 1}, {1, 1}, {2, 1}}, -1},
        {"nothing left", {}, -1},
    };
    // The value 5 shows that the flag is saved and restored, not merely reset to 0 or 1.
    for (u32 quiet : {0u, 1u, 5u})
        for (const stock_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", quiet " + std::to_string(quiet));
            stock_only({});
            for (const auto& [tool, count] : c.stocked)
                mem_write32(tool_stock_table::at(team, tool), static_cast<u32>(count));
            mem_write32(menu_driver_words::quiet_flag, quiet);
            // Marker values that reveal whether the routine itself writes the current tool and its
            // line.
            mem_write32(turn::current_tool, 4);
            mem_write32(turn::current_tool_line, 0x1234);
            ran.clear();
            quiet_seen.clear();
            // The doubles live through all cases, so calls are compared with the count before this
            // one.
            const u32 actions = action_61->count();
            ASSERT_TRUE(call_guest(select_first_stocked_tool));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
            EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), quiet) << "put back";
            if (c.slot >= 0) {
                EXPECT_EQ(ran, std::vector<u32>{static_cast<u32>(c.slot)});
                EXPECT_EQ(quiet_seen, std::vector<u32>{1});
                EXPECT_EQ(doubles[static_cast<u32>(c.slot)]->calls().back().return_address, 0x4046a9u);
                EXPECT_EQ(action_61->count(), actions);
                // The double writes no tool, so the marker staying at 4 shows that the scan leaves
                // this to the slot's selector.
                EXPECT_EQ(mem_read32(turn::current_tool), 4u);
            } else {
                EXPECT_TRUE(ran.empty());
                EXPECT_EQ(action_61->count(), actions + 1);
                // select_action_61 is only a double here, so the scan itself must have stored the
                // 61 and its text line.
                EXPECT_EQ(mem_read32(turn::current_tool), 61u);
                EXPECT_EQ(mem_read32(turn::current_tool_line), text_line_table::action_61_line);
            }
        }
}

TEST_F(first_stocked_tool_test, a_slot_without_a_tool_number_is_passed_over) {
    // Tool 4 belongs to slot 1, the slot expected once slot 0 is skipped.
    stock_only({{4, 1}});
    mem_write32(tool_slot_entry::at(0) + tool_slot_entry::tool_number, static_cast<u32>(-1));
    // The dword before team 1's row, tool 21 of team 0, is stocked: it is not
    // taken for slot 0.
    mem_write32(tool_stock_table::at(0, 21), 9);
    ASSERT_TRUE(call_guest(select_first_stocked_tool));
    EXPECT_EQ(ran, std::vector<u32>{1});
}

TEST_F(first_stocked_tool_test, option_mode_on_sets_every_flag_and_makes_tools_19_and_20_unlimited) {
    recording_double message(show_message_at_once);
    // Tool 5 makes slot 2 selectable, so a stray scan for a stocked tool would show up in ran.
    stock_only({{5, 2}});
    for (u32 n = 0; n < 16; ++n) set_flags(n, 0, 0, 0);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(enable_option_mode));
    EXPECT_TRUE(preserved({reg_edx, reg_edi, reg_ebp}));
    for (u32 n = 0; n < 16; ++n)
        for (u32 f : {creature_record::option_slot_5, creature_record::option_slot_3, creature_record::option_slot_9})
            EXPECT_EQ(mem_read32(creature_record::at(n) + f), 1u) << n;
    // Entries 24 to 26 can only be chosen if the slots are refilled after the current creature's
    // flags are set.
    expect_slot(3, 24);
    expect_slot(5, 25);
    expect_slot(9, 26);
    ASSERT_EQ(message.count(), 1u);
    EXPECT_EQ(message.calls()[0].registers.eax, text_line_table::option_mode_on_line);
    EXPECT_EQ(mem_read32(game_options_block::option_mode_flag), 1u);
    for (u32 t = 0; t < 4; ++t) {
        EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(t, 19))), -1);
        EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(t, 20))), -1);
        // The neighbouring tool 18 keeps its seeded count: 0 for team 1 and 9 for the others.
        EXPECT_EQ(mem_read32(tool_stock_table::at(t, 18)), t == team ? 0u : 9u);
    }
    std::vector<guest_range> written{{game_options_block::option_mode_flag, 4}, {regs.esp - 64, 64}};
    for (u32 slot : {3u, 5u, 9u}) written.push_back({tool_slot_entry::at(slot), tool_slot_entry::size});
    // Twelve bytes from the slot 5 flag span the three flags of a creature; the eight bytes per
    // team below span tools 19 and 20.
    for (u32 n = 0; n < 16; ++n) written.push_back({creature_record::at(n) + creature_record::option_slot_5, 12});
    for (u32 t = 0; t < 4; ++t) written.push_back({tool_stock_table::at(t, 19), 8});
    EXPECT_EQ(snapshot.writes_outside(written), "");
    EXPECT_TRUE(ran.empty()) << "no tool is selected";

    // On again: everything rewritten, no second message.
    set_flags(3, 0, 0, 0);
    mem_write32(tool_stock_table::at(2, 20), 1);
    ASSERT_TRUE(call_guest(enable_option_mode));
    EXPECT_EQ(message.count(), 1u);
    EXPECT_EQ(mem_read32(creature_record::at(3) + creature_record::option_slot_3), 1u);
    EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(2, 20))), -1);
}

TEST_F(first_stocked_tool_test, option_mode_off_clears_the_flags_and_gives_the_team_a_tool_it_still_has) {
    recording_double message(show_message_at_once);
    // The mode must be on beforehand, because switching off from the off state takes the silent
    // path tested at the end.
    mem_write32(game_options_block::option_mode_flag, 1);
    for (u32 n = 0; n < 16; ++n) set_flags(n, 1, 1, 1);
    stock_only({});  // the team is out of every tool of slots 0-18
    // Set after stock_only, which would overwrite it. An unlimited count of another team shows
    // whether switching off takes back what switching on gave.
    mem_write32(tool_stock_table::at(0, 19), static_cast<u32>(-1));
    ASSERT_TRUE(call_guest(disable_option_mode));
    EXPECT_TRUE(preserved({reg_edx, reg_edi}));
    for (u32 n = 0; n < 16; ++n)
        for (u32 f : {creature_record::option_slot_5, creature_record::option_slot_3, creature_record::option_slot_9})
            EXPECT_EQ(mem_read32(creature_record::at(n) + f), 0u) << n;
    expect_slot(3, 27);
    expect_slot(5, 28);
    expect_slot(9, 29);
    ASSERT_EQ(message.count(), 1u);
    EXPECT_EQ(message.calls()[0].registers.eax, text_line_table::option_mode_off_line);
    // With no stock in slots 0 to 18, the search for a tool ends in its fallback, action 61.
    EXPECT_EQ(action_61->count(), 1u);
    EXPECT_EQ(mem_read32(turn::current_tool), 61u);
    EXPECT_EQ(mem_read32(turn::current_tool_line), text_line_table::action_61_line);
    EXPECT_EQ(mem_read32(game_options_block::option_mode_flag), 0u);
    EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(0, 19))), -1) << "the stock is left alone";

    // Off again: flags cleared and slots selected silently, the current tool
    // kept.
    set_flags(2, 1, 1, 1);
    // The stock is still empty, so another search would replace this 6 with 61 and raise the
    // action count to 2.
    mem_write32(turn::current_tool, 6);
    ASSERT_TRUE(call_guest(disable_option_mode));
    EXPECT_EQ(message.count(), 1u);
    EXPECT_EQ(action_61->count(), 1u);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(mem_read32(turn::current_tool), 6u);
    EXPECT_EQ(mem_read32(creature_record::at(2) + creature_record::option_slot_9), 0u);
}

}  // namespace
