// The two name tables over the real rt_strcmp: first names, repeats, case,
// the empty name, full tables, a name longer than an entry, and the counts
// cleared by player_sound_discard_all.
#include <string>

#include "player/sound/entries.h"
#include "player/sound/sound_name_table.h"
#include "tests/player/player_image.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/player/sound/register_checks.h"

namespace {

using namespace zuzi;

// Guest address where each looked-up name is written. The test itself writes here, so every write
// check has to allow a range for it.
constexpr u32 name_address = 0x600000;

std::string numbered(u32 i) {
    std::string name = "n";
    name += std::to_string(i);
    return name;
}

// One row per table lets each test run the same steps on both look-ups. first and count are guest
// addresses, while capacity is a number of 32-byte entries.
struct table_case {
    const char* label;
    recompiled_fn* lookup;
    u32 first, count, capacity, full_code;
};
// The tables refuse a new name with different codes, -6 and -7, so a look-up working on the wrong
// table would show in the full-table test.
const table_case tables[] = {
    {"sound_name_table", &player_sound_lookup_name, sound_name_table::first, sound_name_table::count,
     sound_name_table::capacity, static_cast<u32>(-6)},
    {"name_table_b", &player_sound_lookup_name_b, name_table_b::first, name_table_b::count, name_table_b::capacity,
     static_cast<u32>(-7)},
};

class sound_name_tables_test : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        write_player_image_data();
    }
    // The lookup of one name; its EAX, with the register contract checked.
    u32 look_up(const table_case& t, const std::string& name) {
        write_guest_string(name_address, name);
        // EAX carries the name's address in and the index out, so it is the one register left out
        // of the list that must be kept.
        regs.eax = name_address;
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(*t.lookup));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

TEST_F(sound_name_tables_test, names_get_indexes_in_order_and_a_repeat_finds_its_own) {
    for (const table_case& t : tables) {
        SCOPED_TRACE(t.label);
        // Taken before the first look-up, so the check at the end covers all seven calls together.
        guest_memory_snapshot snapshot;
        EXPECT_EQ(look_up(t, "drum"), 0u);
        EXPECT_EQ(look_up(t, "drum"), 0u);
        EXPECT_EQ(mem_read32(t.count), 1u) << "a repeat adds nothing";
        EXPECT_EQ(look_up(t, "Drum"), 1u) << "case matters";
        EXPECT_EQ(look_up(t, ""), 2u) << "the empty name is a name";
        EXPECT_EQ(look_up(t, "bell"), 3u);
        EXPECT_EQ(look_up(t, ""), 2u);
        EXPECT_EQ(look_up(t, "Drum"), 1u);
        EXPECT_EQ(mem_read32(t.count), 4u);
        // Entries lie 32 bytes apart: index 1 is at first + 32 and index 3 at first + 96.
        EXPECT_EQ(read_guest_string(t.first + 32), "Drum");
        EXPECT_EQ(read_guest_string(t.first + 96), "bell");
        EXPECT_EQ(snapshot.writes_outside({{t.first, 4 * 32}, {t.count, 4}, {name_address, 8}, guest_stack_area}), "");
    }
}

TEST_F(sound_name_tables_test, a_full_table_refuses_new_names_and_still_finds_its_own) {
    for (const table_case& t : tables) {
        SCOPED_TRACE(t.label);
        // The entries are written straight into guest memory and the count set afterwards, so the
        // full state doesn't depend on the look-up under test.
        for (u32 i = 0; i < t.capacity; ++i) {
            write_guest_string(t.first + 32 * i, numbered(i));
        }
        mem_write32(t.count, t.capacity);
        guest_memory_snapshot snapshot;
        EXPECT_EQ(look_up(t, "new"), t.full_code);
        // The last entry is found although the table is full, so the search has to come before the
        // refusal.
        EXPECT_EQ(look_up(t, numbered(t.capacity - 1)), t.capacity - 1);
        EXPECT_EQ(look_up(t, "n0"), 0u);
        EXPECT_EQ(mem_read32(t.count), t.capacity);
        EXPECT_EQ(snapshot.writes_outside({{name_address, 8}, guest_stack_area}), "") << "nothing entered";
        // One below full still takes a name, at the last index.
        mem_write32(t.count, t.capacity - 1);
        // Lowering the count gives up the last numbered name, and "last" takes its index. That
        // fills the table again, so "another" is refused.
        EXPECT_EQ(look_up(t, "last"), t.capacity - 1);
        EXPECT_EQ(look_up(t, "another"), t.full_code);
    }
}

TEST_F(sound_name_tables_test, a_name_longer_than_an_entry_is_entered_as_its_first_31_characters) {
    for (const table_case& t : tables) {
        SCOPED_TRACE(t.label);
        // The pattern marks the entry after the first one. Copying all 40 characters would run 8
        // bytes into it, plus the terminator.
        fill_guest_memory(0x77, t.first + 32, 32);
        const std::string name(40, 'x');
        guest_memory_snapshot snapshot;
        EXPECT_EQ(look_up(t, name), 0u);
        EXPECT_EQ(read_guest_string(t.first), std::string(31, 'x'));
        EXPECT_EQ(mem_read8(t.first + 31), 0u);
        EXPECT_EQ(snapshot.writes_outside({{t.first, 32}, {t.count, 4}, {name_address, 41}, guest_stack_area}), "")
            << "the next entry keeps its bytes";
        // The cut name is an entry like any other: its 31 characters find index 0 again and don't
        // make a second entry.
        EXPECT_EQ(look_up(t, std::string(31, 'x')), 0u);
    }
}

TEST_F(sound_name_tables_test, after_discard_all_the_first_new_name_is_0_again) {
    // Two names go into each table so that index 1 also holds old bytes to look for after the
    // discard.
    for (const table_case& t : tables) look_up(t, "old"), look_up(t, "older");
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(player_sound_discard_all));
    for (const table_case& t : tables) {
        SCOPED_TRACE(t.label);
        EXPECT_EQ(mem_read32(t.count), 0u);
        EXPECT_EQ(read_guest_string(t.first + 32), "older") << "the bytes stay";
        EXPECT_EQ(look_up(t, "fresh"), 0u);
        EXPECT_EQ(look_up(t, "older"), 1u) << "entered anew";
    }
}

}  // namespace
