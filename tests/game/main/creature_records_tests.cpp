// setup_creatures and count_creatures_in_play: every record's start state,
// the team that plays first, and the count of creatures on the landscape.
#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "tests/game/main/main_doubles.h"

namespace {

using creature_records_test = game_fixture;

// Sixteen records lie back to back, four to a team, so creature = 4 * team + position. Creature 6
// is position 2 of team 1, and its record starts 6 * 172 = 1032 bytes in.
constexpr u32 records = 0x627542, record_size = 172;
constexpr u32 poison = 0xC5C5C5C5;

// Offset and start value of every field setup_creatures writes (health aside).
constexpr u32 start_fields[][2] = {
    {0x00, 0},  {0x04, 0}, {0x08, 0},        {0x10, 0},        {0x14, 256}, {0x18, 1},  {0x1c, 0},           {0x20, 1},
    {0x24, 10}, {0x28, 0}, {0x30, 0},        {0x34, 0},        {0x38, 0},   {0x3c, 0},  {0x44, 0},           {0x48, 4},
    {0x4c, 0},  {0x50, 0}, {0x60, 0},        {0x68, 0},        {0x6c, 0},   {0x70, 50}, {0x74, 0xFFFFFFFFu}, {0x78, 16},
    {0x7c, 0},  {0x80, 0}, {0x84, 0},        {0x88, 150},      {0x8c, 1},   {0x90, 0},  {0x94, 0},           {0x98, 0},
    {0x9c, 0},  {0xa0, 0}, {0xa4, 0x4f1db0}, {0xa8, 0x4f1db0},
};
// Setup must leave the poison in these six dwords. With the 36 of start_fields and the health at
// 0x64 they make up the whole record of 43 dwords.
constexpr u32 untouched_fields[] = {0x0c, 0x2c, 0x40, 0x54, 0x58, 0x5c};

// select_next_creature as turn control does it: teams (current + 1) AND 3
// onward, in each the creatures after the one that played last, the first
// not out of play becomes current.
void pass_turn_on(const recorded_call&) {
    // Both loops wrap: t = 4 comes back to the current team and k = 4 to the creature that played
    // last. With team 3 current and last position 3, the first try is team 0, position 0. If no
    // record has 0 at 0x7c, both globals keep their values.
    const u32 team_now = mem_read32(0x6288e4);
    for (u32 t = 1; t <= 4; ++t) {
        const u32 team = (team_now + t) & 3;
        const u32 last = mem_read32(0x628a4c + 4 * team);
        for (u32 k = 1; k <= 4; ++k) {
            const u32 creature = 4 * team + ((last + k) & 3);
            if (mem_read32(records + record_size * creature + 0x7c) == 0) {
                mem_write32(0x6288e0, creature);
                mem_write32(0x6288e4, team);
                return;
            }
        }
    }
}

// Stands in for the four callees of setup_creatures and notes what they see. One double captures
// this, so the object must stay where it was built until the guest call is over.
struct set_up_creatures {
    call_trace trace;
    // 99 is no team number, so a run that never reaches select_next_creature cannot pass for a
    // right one.
    u32 team_before_passing = 99;
    recording_double* draw;
    explicit set_up_creatures(u32 r) {
        draw = &trace.watch(krnx::random_range, "random_range", 0, [r](const recorded_call&) {
            regs.eax = r;
            regs.edx = r;
        });
        trace.watch(krnx::select_next_creature, "select_next_creature", 0, [this](const recorded_call& call) {
            // Has to be read before pass_turn_on, which overwrites the current team.
            team_before_passing = mem_read32(0x6288e4);
            pass_turn_on(call);
        });
        trace.watch(krnx::build_creature_labels, "build_creature_labels");
        trace.watch(krnx::build_team_labels, "build_team_labels");
    }
};

void write_start_health(const u32 (&health)[4]) {
    for (u32 t = 0; t < 4; ++t) mem_write32(0x45dcef + 4 * t, health[t]);
}

TEST_F(creature_records_test, setup_creatures_puts_every_record_in_its_start_state) {
    // The poison equals none of the start values, so a field that setup_creatures misses fails its
    // comparison instead of matching leftover memory.
    fill_guest_memory(0xC5, records, 16 * record_size);
    // Four different values show whether a record takes its own team's health: record 6 belongs to
    // team 6 / 4 = 1 and must get 150.
    constexpr u32 team_health[4] = {100, 150, 75, 5};
    write_start_health(team_health);
    mem_write32(0x45dcd3, 4);
    set_up_creatures doubles(0);
    // Taken after the inputs are seeded, so that the seeding does not count as a write of
    // setup_creatures.
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::setup_creatures));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(doubles.trace.names(), (std::vector<std::string>{"random_range", "select_next_creature",
                                                               "build_creature_labels", "build_team_labels"}));
    for (u32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const u32 record = records + record_size * i;
        // Creature 0 plays first here and has 16 at 0x48 instead of 4, which is checked further
        // down.
        for (const auto& field : start_fields)
            if (!(i == 0 && field[0] == 0x48)) {
                EXPECT_EQ(mem_read32(record + field[0]), field[1]) << std::hex << field[0];
            }
        EXPECT_EQ(mem_read32(record + 0x64), team_health[i / 4]);
        for (u32 offset : untouched_fields) EXPECT_EQ(mem_read32(record + offset), poison) << std::hex << offset;
    }
    // r = 0: the current team is 3 until the turn passes on to team 0 and its
    // position 0.
    EXPECT_EQ(doubles.team_before_passing, 3u);
    EXPECT_EQ(mem_read32(0x6288e0), 0u);
    EXPECT_EQ(mem_read32(records + 0x48), 16u);
    EXPECT_EQ(mem_read32(0x6289e8), 16u);
    EXPECT_EQ(mem_read32(0x6289ec), 0x454374u);
    EXPECT_EQ(mem_read32(0x628904), 150u);
    EXPECT_EQ(mem_read32(0x628a04), 1u);
    EXPECT_EQ(mem_read32(0x45f6a0), 0u);
    for (u32 t = 1; t < 4; ++t) EXPECT_EQ(mem_read32(0x45f6a0 + 4 * t), 16u);
    // Position 3 counts as last played in each team, so the search, which starts one further on,
    // begins at (3 + 1) & 3 = 0.
    for (u32 t = 0; t < 4; ++t) EXPECT_EQ(mem_read32(0x628a4c + 4 * t), 3u);

    std::vector<guest_range> expected;
    for (u32 i = 0; i < 16; ++i)
        for (const auto& field : start_fields) expected.push_back({records + record_size * i + field[0], 4});
    for (u32 i = 0; i < 16; ++i) expected.push_back({records + record_size * i + 0x64, 4});
    // The globals and per-team tables that may change, and last the 64 bytes of stack below ESP
    // that the call itself uses.
    expected.insert(expected.end(), {{0x628904, 4},
                                     {0x628a04, 4},
                                     {0x45f6a0, 16},
                                     {0x628a4c, 16},
                                     {0x6288e0, 8},
                                     {0x6289e8, 8},
                                     {regs.esp - 64, 64}});
    EXPECT_EQ(snapshot.writes_outside(expected), "");
}

// setup_creatures stores the team before the drawn one, (r + 3) & 3, and lets select_next_creature
// step on from it. For r = 2 that is team 1, then team 2, whose first creature is 4 * 2 = 8.
TEST_F(creature_records_test, the_first_team_comes_from_one_draw_of_the_random_stream) {
    struct row {
        u32 teams, r, team_before, first_creature;
    };
    for (const row& c : {row{2, 0, 3, 0}, row{2, 1, 0, 4}, row{3, 2, 1, 8}, row{4, 3, 2, 12}}) {
        SCOPED_TRACE(c.r);
        mem_write32(0x45dcd3, c.teams);
        set_up_creatures doubles(c.r);
        ASSERT_TRUE(call_guest(krnx::setup_creatures));
        ASSERT_EQ(doubles.draw->count(), 1u);
        EXPECT_EQ(doubles.draw->calls()[0].registers.eax, 0u);
        // The upper bound is the last team number, not the number of teams: with 2 teams the draw
        // runs from 0 to 1.
        EXPECT_EQ(doubles.draw->calls()[0].registers.edx, c.teams - 1);
        EXPECT_EQ(doubles.draw->calls()[0].return_address, krnx::setup_creatures_address);
        EXPECT_EQ(doubles.team_before_passing, c.team_before);
        EXPECT_EQ(mem_read32(0x6288e0), c.first_creature);
        EXPECT_EQ(mem_read32(records + record_size * c.first_creature + 0x48), 16u);
        for (u32 i = 0; i < 16; ++i)
            if (i != c.first_creature) {
                EXPECT_EQ(mem_read32(records + record_size * i + 0x48), 4u) << i;
            }
    }
}

TEST_F(creature_records_test, count_creatures_in_play_counts_records_with_an_x) {
    set_up_creatures doubles(0);
    ASSERT_TRUE(call_guest(krnx::setup_creatures));
    // Poisoned first, so that 16 can only come from a store by the call.
    mem_write32(0x45dccf, poison);
    ASSERT_TRUE(call_guest(krnx::count_creatures_in_play));
    EXPECT_EQ(mem_read32(0x45dccf), 16u);
    EXPECT_TRUE(preserved({reg_edx}));

    // Absent creatures are not counted, whatever their health.
    for (u32 i : {1u, 6u, 15u}) mem_write32(records + record_size * i + 0x18, 0);
    mem_write32(records + record_size * 6 + 0x64, 100);
    // Only the sign bit is set: the field counts when it is not zero, so a negative value is still
    // in play. Creature 3 stays in, and the count is 16 - 3 = 13.
    mem_write32(records + record_size * 3 + 0x18, 0x80000000u);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::count_creatures_in_play));
    EXPECT_EQ(mem_read32(0x45dccf), 13u);
    EXPECT_EQ(snapshot.writes_outside({{0x45dccf, 4}, {regs.esp - 16, 16}}), "");
}

}  // namespace
