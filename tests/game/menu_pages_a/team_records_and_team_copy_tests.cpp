// The team copy into the match's slot and name tables, through the real
// label builders' slots as doubles, and the edited team record cleared.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace tr = team_record;

// Runs the guest's copy_teams and clear_team_record on prepared memory and checks the words, texts
// and registers they leave. For the copy, name_team fills team records, slots says which record
// each of the four slots takes, and copy makes the call. The tables are then compared with values
// set beforehand, so a word left alone can be told from one written. Both label builders are
// replaced by doubles, so only their calls are checked here. The clearing test needs none of these
// helpers and uses a memory snapshot to catch stray writes.
class team_copy_test : public menu_fixture {
protected:
    // Appending 16 spaces and cutting to 16 makes each name fill its field, so nothing of an
    // earlier name stays behind. The vector must hold at least four names, because creatures[c] is
    // not range checked.
    static void name_team(u32 r, const std::string& team, const std::vector<std::string>& creatures) {
        write_guest_bytes(tr::at(r), (team + std::string(16, ' ')).substr(0, 16));
        for (u32 c = 0; c < 4; ++c)
            write_guest_bytes(tr::at(r) + tr::entry(c + 1), (creatures[c] + std::string(16, ' ')).substr(0, 16));
    }
    // A slot holds a record number, or -1 for an empty slot, stored as 0xffffffff.
    static void slots(i32 a, i32 b, i32 c, i32 d) {
        const i32 v[] = {a, b, c, d};
        for (u32 s = 0; s < 4; ++s) mem_write32(ms::slot_team_table + 4 * s, static_cast<u32>(v[s]));
    }
    // A failed ASSERT_TRUE leaves only this helper, and the calling test goes on. EAX is missing
    // from the preserved registers, so the copy may change it.
    void copy() {
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::copy_teams));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    recording_double creature_labels{krnx::build_creature_labels};
    recording_double team_labels{krnx::build_team_labels};
};

TEST_F(team_copy_test, slots_take_their_records_and_empty_slots_blank_names) {
    name_team(7, "ALPHA   XYZWVUTS", {"ONE", "TWO", "THREE", "FOUR FIVE SIX 78"});
    name_team(19, "AB", {"R1", "", "R3", ""});
    mem_write32(settings_image::team_control + 4 * 7, 2);
    mem_write32(settings_image::team_start_health + 4 * 7, 150);
    mem_write32(settings_image::team_control + 4 * 19, 3);
    mem_write32(settings_image::team_start_health + 4 * 19, 75);
    // Slot 3 is empty below, so 444 surviving shows that the copy leaves the health of an empty
    // slot alone.
    mem_write32(ms::slot_health_table + 4 * 3, 444);
    // With 'x' in all 16 creature names and 4 team names, the blanks expected later must have been
    // written by the copy.
    fill_guest_memory('x', creature_names::first, 256);
    fill_guest_memory('x', team_names::first, 64);
    // Record 7 fills slots 0 and 2, so one record may serve two slots.
    slots(7, 19, 7, -1);
    copy();
    EXPECT_EQ(read_guest_text(team_names::at(0), 16), "ALPHA           ");  // characters 8-15 never copied
    // Creature names are indexed 4 * slot + creature: 3 is the fourth of slot 0, 5 the second of
    // slot 1, and 12-15 belong to the empty slot 3.
    EXPECT_EQ(read_guest_text(creature_names::at(3), 16), "FOUR FIVE SIX 78");
    EXPECT_EQ(read_guest_text(creature_names::at(5), 16),
              std::string(16, ' '));  // a creature out of use copied all the same
    EXPECT_EQ(read_guest_text(team_names::at(1), 16), "AB              ");
    EXPECT_EQ(read_guest_text(team_names::at(3), 16), std::string(16, ' '));
    for (u32 c = 12; c < 16; ++c) EXPECT_EQ(read_guest_text(creature_names::at(c), 16), std::string(16, ' '));
    // Widths are 5 per character: ALPHA gives 25, AB gives 10, and the blank name of slot 3 still
    // gives 5. The empty slot gets control 3.
    const i32 controls[] = {2, 3, 2, 3}, healths[] = {150, 75, 150, 444}, widths[] = {25, 10, 25, 5};
    for (u32 s = 0; s < 4; ++s) {
        EXPECT_EQ(read_i32(ms::slot_control_table + 4 * s), controls[s]) << s;
        EXPECT_EQ(read_i32(ms::slot_health_table + 4 * s), healths[s]) << s;
        EXPECT_EQ(read_i32(team_names::widths + 4 * s), widths[s]) << s;
    }
    EXPECT_EQ(creature_labels.count(), 1u);
    EXPECT_EQ(team_labels.count(), 1u);
    EXPECT_EQ(team_labels.calls()[0].return_address, copy_teams_address);
}

TEST_F(team_copy_test, a_self_playing_match_gives_every_team_control_0) {
    name_team(1, "B", {"A", "B", "C", "D"});
    // The record's own control is 3, so the 0 in slots 0 and 1 can only come from the flag set
    // next.
    mem_write32(settings_image::team_control + 4 * 1, 3);
    mem_write32(menu_driver_words::quiet_flag, 1);
    slots(1, 1, -1, -1);
    copy();
    EXPECT_EQ(read_i32(ms::slot_control_table), 0);
    EXPECT_EQ(read_i32(ms::slot_control_table + 4), 0);
    EXPECT_EQ(read_i32(ms::slot_control_table + 8), 3);  // an empty slot still 3
}

TEST_F(team_copy_test, the_name_width_counts_from_the_last_non_space_of_eight) {
    struct width_case {
        const char* name;
        i32 width;
    };
    // The width is 5 times the position of the last non-space, with a minimum of 5. In "A  D" the
    // inner spaces count, giving 4 * 5 = 20, and seven leading spaces before H give 40.
    for (const width_case c : {width_case{"AB", 10}, width_case{"A", 5}, width_case{"", 5}, width_case{"ABCDEFGH", 40},
                               width_case{"A  D", 20}, width_case{"       H", 40}}) {
        name_team(0, c.name, {"", "", "", ""});
        slots(0, -1, -1, -1);
        copy();
        EXPECT_EQ(read_i32(team_names::widths), c.width) << c.name;
    }
}

TEST_F(team_copy_test, clearing_the_edited_team_keeps_its_picture_and_bank) {
    // Non-zero filling makes both cleared and untouched bytes visible.
    fill_guest_memory(0x5a, tr::at(6), tr::size);
    fill_guest_memory(0x5a, team_stats_record::at(6), 24);
    fill_guest_memory(0x33, settings_image::team_image + 14 * 6, 14);
    mem_write32(ms::edited_team, 6);
    // Taken after the preparation, so that only writes made by the call are compared.
    guest_memory_snapshot snapshot;
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::clear_team_record));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // Entry 0 is the team and 1-4 its creatures. Each has a 16-byte name and one word in each of
    // the four tables.
    for (u32 k = 0; k < 5; ++k) {
        EXPECT_EQ(read_guest_text(tr::at(6) + tr::entry(k), 16), std::string(16, ' '));
        EXPECT_EQ(read_guest_text(tr::at(6) + tr::entry(k) + 16, 2), "\x5a\x5a");  // bytes 16-17 stay
        for (u32 field : {tr::sum_a, tr::sum_b, tr::in_use, tr::rounds})
            EXPECT_EQ(mem_read32(tr::at(6) + field + 4 * k), 0u);
    }
    EXPECT_EQ(read_guest_bytes(team_stats_record::at(6), 24), std::vector<u8>(24, 0));
    EXPECT_EQ(read_i32(settings_image::team_control + 4 * 6), 3);
    EXPECT_EQ(read_i32(settings_image::team_start_health + 4 * 6), 100);
    // The team_image bytes are not among the allowed ranges, so any change to them is reported
    // here. The whole record is allowed, which is why bytes 16-17 need their own check above. The
    // offset 24 is 4 * 6, team 6's word, and the 16 bytes below ESP are the stack used by the
    // call.
    EXPECT_EQ(snapshot.writes_outside({{tr::at(6), tr::size},
                                       {team_stats_record::at(6), 24},
                                       {settings_image::team_control + 24, 4},
                                       {settings_image::team_start_health + 24, 4},
                                       {regs.esp - 16, 16}}),
              "");
}

}  // namespace
