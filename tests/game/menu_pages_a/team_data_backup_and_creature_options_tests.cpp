// The settings image put aside and given back byte for byte, the creatures of
// a team record that play for every count, and the three tool settings that
// flag all creatures and re-select the current creature's tool slots.
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

// Calls four guest routines directly and compares guest memory before and after: the backup and
// restore of the settings image, the count of creatures that play in a team record, and the tool
// settings spread over the creature records. The tests fill the target memory with marker values
// first, so that a skipped write is seen as well as a wrong one. Memory snapshots then limit the
// writes to the expected range and 64 bytes of stack. The backup must run before the restore,
// which copies back whatever the backup area holds.
class team_data_test : public game_fixture {};

// Different small seeds give a different byte at each position, so two images cannot be mixed up.
// i * 31 alone would repeat after 256 bytes; the i / 251 part shifts it, so a copy displaced by
// 256 is noticed too.
std::vector<u8> pattern(u32 seed) {
    std::vector<u8> bytes(settings_image::size);
    for (u32 i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 31 + seed + i / 251);
    return bytes;
}

TEST_F(team_data_test, restore_after_backup_gives_the_image_back_byte_for_byte) {
    const std::vector<u8> own = pattern(1);
    write_guest_bytes(settings_image::first, own.data(), settings_image::size);
    // The backup area starts with other bytes, so a backup that copied nothing fails.
    write_guest_bytes(settings_backup::first, pattern(2).data(), settings_image::size);
    // Taken after both areas are filled, so that only the routine's own writes count.
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 64;
    ASSERT_TRUE(call_guest(backup_team_data));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(settings_backup::first, settings_image::size), own);
    EXPECT_EQ(snapshot.writes_outside({{settings_backup::first, settings_image::size}, {stack, 64}}), "");
    // A scenario overwrites the live image; the restore brings it back.
    write_guest_bytes(settings_image::first, pattern(3).data(), settings_image::size);
    ASSERT_TRUE(call_guest(restore_team_data));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(settings_image::first, settings_image::size), own);
    // The backup is still whole after the restore, so it can be given back more than once.
    EXPECT_EQ(read_guest_bytes(settings_backup::first, settings_image::size), own);
}

TEST_F(team_data_test, set_team_creature_count_keeps_entries_0_to_the_count) {
    struct count_case {
        const char* name;
        i32 count;
        std::vector<bool> plays;  // entries 0 (the team) to 4
    };
    // Entry i plays when i is not above the count, compared as signed numbers: a count of 2 keeps
    // 0, 1 and 2. Counts above 4 end at the five entries there are. The most negative number would
    // count as huge if the comparison were unsigned.
    const count_case cases[] = {
        {"0: the team alone", 0, {true, false, false, false, false}},
        {"2: creatures 1 and 2", 2, {true, true, true, false, false}},
        {"4: all", 4, {true, true, true, true, true}},
        {"9: all", 9, {true, true, true, true, true}},
        {"-1: not even the team", -1, {false, false, false, false, false}},
        {"-2147483648", static_cast<i32>(0x80000000u), {false, false, false, false, false}},
    };
    constexpr u32 t = 17;
    const u32 record = team_record::at(t);
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 i = 0; i < 5; ++i) {
            // The text is 18 characters: NAME, a digit and eleven letters make the 16 of the name,
            // and the two marks behind it must survive the blanking.
            write_guest_bytes(record + team_record::entry(i), "NAME" + std::to_string(i) + "ABCDEFGHIJK" + "!?");
            // 7 is neither 0 nor 1, so both outcomes must really be written.
            mem_write32(record + team_record::in_use + 4 * i, 7);
        }
        regs.eax = t;
        regs.edx = static_cast<u32>(c.count);
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 64;
        ASSERT_TRUE(call_guest(set_team_creature_count));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        for (u32 i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const std::string name = read_guest_text(record + team_record::entry(i), 18);
            EXPECT_EQ(name, c.plays[i] ? "NAME" + std::to_string(i) + "ABCDEFGHIJK!?" : std::string(16, ' ') + "!?");
            // An entry that plays gets exactly 1 and does not keep its old 7.
            EXPECT_EQ(mem_read32(record + team_record::in_use + 4 * i), c.plays[i] ? 1u : 0u);
        }
        EXPECT_EQ(snapshot.writes_outside({{record, team_record::size}, {stack, 64}}), "");
    }
}

// The three slot routines are replaced by doubles in one trace, which keeps the order of the calls
// between them.
class creature_options_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        trace.watch(select_tool_slot_3, "select_tool_slot_3");
        trace.watch(select_tool_slot_9, "select_tool_slot_9");
        trace.watch(select_tool_slot_5, "select_tool_slot_5");
    }
    call_trace trace;
};

TEST_F(creature_options_test, each_non_zero_setting_flags_all_creatures_and_reselects_its_slot) {
    struct option_case {
        const char* name;
        u32 tool_18, tool_19, tool_20;
        std::vector<std::string> calls;
        u32 flag_90, flag_94, flag_98;
    };
    // A setting counts when it is not zero, whatever its sign, hence the 0xffffffff. With all
    // three set the calls follow tools 20, 19 and 18, which gives slots 3, 9 and 5.
    const option_case cases[] = {
        {"none", 0, 0, 0, {}, 0, 0, 0},
        {"tool 20: +0x94 and slot 3", 0, 0, 5, {"select_tool_slot_3"}, 0, 1, 0},
        {"tool 19: +0x98 and slot 9", 0, 0xffffffffu, 0, {"select_tool_slot_9"}, 0, 0, 1},
        {"tool 18: +0x90 and slot 5", 2, 0, 0, {"select_tool_slot_5"}, 1, 0, 0},
        {"all three: slots 3, 9, 5",
         1,
         1,
         1,
         {"select_tool_slot_3", "select_tool_slot_9", "select_tool_slot_5"},
         1,
         1,
         1},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The routine only sets flags, so those of the case before must be cleared by hand.
        for (u32 n = 0; n < cr::count; ++n)
            for (u32 f : {cr::option_slot_5, cr::option_slot_3, cr::option_slot_9}) mem_write32(cr::at(n) + f, 0);
        mem_write32(settings_image::tool_amounts + 4 * 18, c.tool_18);
        mem_write32(settings_image::tool_amounts + 4 * 19, c.tool_19);
        mem_write32(settings_image::tool_amounts + 4 * 20, c.tool_20);
        const std::size_t before = trace.names().size();
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 64;
        ASSERT_TRUE(call_guest(apply_creature_options));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(trace.names_from(before), c.calls);
        for (u32 n = 0; n < cr::count; ++n) {
            EXPECT_EQ(mem_read32(cr::at(n) + cr::option_slot_5), c.flag_90) << n;
            EXPECT_EQ(mem_read32(cr::at(n) + cr::option_slot_3), c.flag_94) << n;
            EXPECT_EQ(mem_read32(cr::at(n) + cr::option_slot_9), c.flag_98) << n;
        }
        // With all settings at zero, not even a flag that is already 0 may be written.
        if (c.calls.empty()) {
            EXPECT_EQ(snapshot.writes_outside({{stack, 64}}), "");
        }
    }
    // A zero setting clears no flag.
    mem_write32(cr::at(4) + cr::option_slot_3, 1);
    mem_write32(settings_image::tool_amounts + 4 * 20, 0);
    ASSERT_TRUE(call_guest(apply_creature_options));
    EXPECT_EQ(mem_read32(cr::at(4) + cr::option_slot_3), 1u);
}

}  // namespace
