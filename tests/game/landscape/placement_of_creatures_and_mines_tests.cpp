// Placement: the spread placement's columns and its failure, the random
// placement's alternating search modes and bounded retries, and the mines:
// the tests that refuse a spot, the laid fields, the dud draws and a mine
// count from a settings file beyond the 24 records.
#include <functional>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/system/entries.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// Runs the guest's place_creatures_on_map and place_mines on a map built in guest memory and
// checks the records they write. The fixture first fills creature and mine records with
// recognisable markers, so a field the guest left alone can be told from one it wrote. For random
// searches, script_spots replaces find_ground_spot with a double that hands out a prepared list of
// spots and notes the mode of each search, so a test knows exactly which spot each creature or
// mine was offered. The mine fixture builds on the creature one and adds doubles for the nearness
// test and the dud draw. Script first, then place, then compare records, modes and the failure
// flag.
struct spot {
    i32 x, y;
};

class placement_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // 0x80 is the empty pixel, so each test starts without ground and adds what it needs.
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        mem_write32(game_options_block::team_count, 4);
        for (u32 k = 0; k < 16; ++k)
            for (u32 f = 0; f < creature_record::size; f += 4) mem_write32(creature_record::at(k) + f, marker(k, f));
    }

    // Each creature and field gets its own value, for example marker(3, 8) = 0x7003008, so a write
    // to the wrong record or field shows as well as a missing one.
    static u32 marker(u32 k, u32 field) { return 0x7000000 + (k << 12) + field; }
    static u32 field(u32 k, u32 offset) { return mem_read32(creature_record::at(k) + offset); }

    // find_ground_spot handing out the spots `next` gives, noting the modes.
    void script_spots(std::function<spot(u32 search)> next) {
        next_spot = std::move(next);
        // The old double has to go before the new one is built: a plain assignment would construct
        // the second while the first still replaced the same function.
        spots.reset();
        spots = std::make_unique<recording_double>(find_ground_spot, 0, [this](const recorded_call& call) {
            // The search number is the count of modes noted so far, so it starts at 0, and
            // clearing modes restarts the script.
            const spot s = next_spot(static_cast<u32>(modes.size()));
            modes.push_back(call.registers.ebx);
            mem_write16(occupancy_test_mask, 0);
            // The guest passes the search mode in ebx and the addresses for the two results in eax
            // and edx.
            mem_write32(call.registers.eax, static_cast<u32>(s.x));
            mem_write32(call.registers.edx, static_cast<u32>(s.y));
        });
    }

    void place_creatures() {
        // Cleared before each call, so failed() speaks only of the latest placement.
        mem_write32(round_globals_block::placement_failed, 0);
        ASSERT_TRUE(call_guest(place_creatures_on_map));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    bool failed() const { return mem_read32(round_globals_block::placement_failed) != 0; }

    std::function<spot(u32)> next_spot;
    std::unique_ptr<recording_double> spots;
    std::vector<u32> modes;
};

TEST_F(placement_test, spread_placement_walks_the_columns_from_the_left) {
    // Creatures of a team stand 25 columns apart and the next team starts 128 columns beyond that
    // step: 108 + 25 + 128 = 261.
    constexpr u32 columns[16] = {33, 58, 83, 108, 261, 286, 311, 336, 489, 514, 539, 564, 717, 742, 767, 792};
    // The surface row depends on the column, so a right row also proves the right column was
    // examined: column 58 has its ground at row 108.
    auto surface = [](u32 x) { return 100 + x % 50; };
    struct {
        const char* name;
        u32 teams;
        // With column 58 bare, creature 1 lands on 59 and every later one also moves by 1, because
        // each column is counted on from the last one used. Creature 0 stays at 33.
        i32 gap;          // a column without ground in rows 16..333, or -1
        u32 last_ground;  // columns up to here have ground
        u32 placed;
        i32 shift;  // columns added from the gap on
    } const cases[] = {
        {"four teams on ground everywhere", 4, -1, 959, 16, 0},
        {"two teams", 2, -1, 959, 8, 0},
        {"a column without ground pushes the rest right", 4, 58, 959, 16, 1},
        {"ground only up to column 700", 4, -1, 700, 12, 0},
        {"ground ending at column 928", 4, -1, 928, 16, 0},
        {"ground ending at column 791", 4, -1, 791, 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Run again for each case, since ground and positions left by the previous one would hide
        // a missing write.
        SetUp();
        mem_write32(game_options_block::team_count, c.teams);
        for (u32 x = 0; x <= c.last_ground; ++x)
            if (static_cast<i32>(x) != c.gap)
                for (u32 y = surface(x); y < 400; y += 7) mem_write8(landscape_map::at(x, y), 0x30);
        place_creatures();
        for (u32 k = 0; k < 16; ++k) {
            SCOPED_TRACE(k);
            const u32 x = columns[k] + (c.gap >= 0 && columns[k] >= static_cast<u32>(c.gap) ? c.shift : 0);
            if (k < c.placed) {
                // Positions are kept in 1/512 pixel, hence the factor here and in the other tests.
                EXPECT_EQ(field(k, creature_record::x), x * 512);
                EXPECT_EQ(field(k, creature_record::y), surface(x) * 512);
            } else {
                EXPECT_EQ(field(k, creature_record::x), marker(k, creature_record::x));
                EXPECT_EQ(field(k, creature_record::y), marker(k, creature_record::y));
            }
            // The spread placement leaves the box fields alone, unlike the random one, which sets
            // them to the position.
            EXPECT_EQ(field(k, creature_record::box_x), marker(k, creature_record::box_x));
        }
        EXPECT_EQ(failed(), c.placed < 4 * c.teams);
    }
    // No team: nothing placed, nothing reported.
    SetUp();
    mem_write32(game_options_block::team_count, 0);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    place_creatures();
    EXPECT_FALSE(failed());
    // The flag is among the permitted writes because place_creatures clears it itself; the rest is
    // stack below esp.
    EXPECT_EQ(snapshot.writes_outside({{round_globals_block::placement_failed, 4}, {regs.esp - 32, 32}}), "");
}

TEST_F(placement_test, random_placement_alternates_the_search_modes_across_creatures) {
    mem_write32(settings_image::random_placement_option, 1);
    mem_write32(game_options_block::team_count, 1);
    for (u32 k = 0; k < 16; ++k) {
        mem_write32(creature_record::at(k) + creature_record::x, 0);
        mem_write32(creature_record::at(k) + creature_record::y, 0);
    }
    // Six searches serve four creatures: the spots at rows 10 and 374 are refused and cost one
    // search each.
    const std::vector<spot> script = {{100, 10}, {100, 200}, {300, 150}, {50, 374}, {500, 100}, {700, 300}};
    script_spots([&script](u32 n) { return script[n]; });
    place_creatures();
    // The mode flips with every search, refused or not, and carries over from creature to
    // creature. Creature 2 is refused in mode 1 and placed in mode 0, so creature 3 starts in mode
    // 1.
    EXPECT_EQ(modes, (std::vector<u32>{0, 1, 0, 1, 0, 1}));
    const spot placed[4] = {{100, 200}, {300, 150}, {500, 100}, {700, 300}};
    for (u32 k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(field(k, creature_record::x), static_cast<u32>(placed[k].x) * 512);
        // A creature is set one row above the spot found: row 200 gives 199.
        EXPECT_EQ(field(k, creature_record::y), static_cast<u32>(placed[k].y - 1) * 512);
        EXPECT_EQ(field(k, creature_record::box_x), field(k, creature_record::x));
        EXPECT_EQ(field(k, creature_record::box_y), field(k, creature_record::y));
    }
    // Only the box field can show that creature 4 was left alone, as the positions of all 16 were
    // zeroed above.
    EXPECT_EQ(field(4, creature_record::box_x), marker(4, creature_record::box_x));
    EXPECT_FALSE(failed());
}

TEST_F(placement_test, random_placement_gives_up_after_512_unusable_spots) {
    // 0x80 rather than 1: the option switches random placement on with a value other than 1 too.
    mem_write32(settings_image::random_placement_option, 0x80);
    mem_write32(game_options_block::team_count, 1);
    // Search 513 (the first creature's last) would be usable; later ones are.
    script_spots([](u32 n) { return n < 512 ? spot{400, 12} : spot{200 + 30 * static_cast<i32>(n - 512), 200}; });
    place_creatures();
    EXPECT_TRUE(failed());
    EXPECT_EQ(field(0, creature_record::x), marker(0, creature_record::x));
    EXPECT_EQ(field(0, creature_record::box_y), marker(0, creature_record::box_y));
    // The next creature is still tried: its first search (number 514) is taken.
    EXPECT_EQ(modes.size(), 513u + 3u);
    EXPECT_EQ(field(1, creature_record::x), 230u * 512);
    EXPECT_EQ(field(3, creature_record::x), 290u * 512);

    // Nothing usable: 513 searches for each creature.
    SetUp();
    mem_write32(settings_image::random_placement_option, 1);
    mem_write32(game_options_block::team_count, 1);
    modes.clear();
    script_spots([](u32) { return spot{400, 380}; });
    place_creatures();
    EXPECT_TRUE(failed());
    EXPECT_EQ(modes.size(), 4u * 513u);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(field(k, creature_record::x), marker(k, creature_record::x));
}

class mine_placement_test : public placement_test {
protected:
    void SetUp() override {
        placement_test::SetUp();
        for (u32 i = 0; i < 24; ++i)
            for (u32 f = 0; f < mine_record::size; f += 4) mem_write32(mine_record::at(i) + f, mine_marker(i, f));
        // An x of 0 marks a free mine record, so the remaining fields can keep their markers.
        for (u32 i = 0; i < 24; ++i) mem_write32(mine_record::at(i) + mine_record::x, 0);
        for (u32 k = 0; k < 16; ++k) {
            // The creatures are parked at columns 900 to 915 in row 30, away from the scripted
            // spots, so none is refused because of them by accident.
            mem_write32(creature_record::at(k) + creature_record::x, (900 + k) * 512);
            mem_write32(creature_record::at(k) + creature_record::y, 30 * 512);
        }
        near = std::make_unique<recording_double>(near_mine, 0,
                                                  [](const recorded_call&) { landscape_fixtures::near_mine_model(); });
        // The real random_range still runs: the first callback checks the bounds asked for, the
        // second notes the result from eax afterwards.
        duds = std::make_unique<pass_through>(
            random_range,
            [](const recorded_call& call) {
                EXPECT_EQ(call.registers.eax, 0u);
                EXPECT_EQ(call.registers.edx, 4u);
            },
            [this](const recorded_call&) { dud_draws.push_back(regs.eax); });
    }

    static u32 mine_marker(u32 i, u32 f) { return 0x6000000 + (i << 12) + f; }
    static u32 mine(u32 i, u32 offset) { return mem_read32(mine_record::at(i) + offset); }

    void place(i32 count) {
        mem_write32(settings_image::mine_count_option, static_cast<u32>(count));
        ASSERT_TRUE(call_guest(place_mines));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // Takes the row after the lift: a mine goes two rows above its spot, so spot row 150 is
    // expected as 148. The previous position must still hold its markers.
    void expect_laid(u32 i, i32 x, i32 y, u32 kind = 0) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mine(i, mine_record::x), static_cast<u32>(x) * 512);
        EXPECT_EQ(mine(i, mine_record::y), static_cast<u32>(y) * 512);
        EXPECT_EQ(mine(i, mine_record::trigger_mode), kind);
        for (u32 f : {mine_record::speed_x, mine_record::speed_y, mine_record::animation_counter,
                      mine_record::fuse_timer, mine_record::motion_hold})
            EXPECT_EQ(mine(i, f), 0u) << f;
        EXPECT_EQ(mine(i, mine_record::previous_x), mine_marker(i, mine_record::previous_x));
        EXPECT_EQ(mine(i, mine_record::previous_y), mine_marker(i, mine_record::previous_y));
    }

    std::unique_ptr<recording_double> near;
    std::unique_ptr<pass_through> duds;
    std::vector<u32> dud_draws;
};

TEST_F(mine_placement_test, a_spot_is_refused_by_height_creatures_other_mines_or_ground) {
    // Row 148, not 150, because the ground test looks at the lifted row.
    mem_write8(landscape_map::at(600, 148), 0x01);
    mem_write32(creature_record::at(6) + creature_record::x, 300 * 512);
    mem_write32(creature_record::at(6) + creature_record::y, 140 * 512);
    const std::vector<spot> script = {{200, 150},   // mine 0
                                      {210, 150},   // near mine 0
                                      {310, 150},   // near creature 6
                                      {400, 18},    // row 16 after the lift: too high
                                      {400, 150},   // mine 1
                                      {600, 150},   // the pixel (600, 148) is ground
                                      {800, 200}};  // mine 2
    script_spots([&script](u32 n) { return script[n]; });
    place(3);
    EXPECT_EQ(modes, std::vector<u32>(7, 0));
    expect_laid(0, 200, 148);
    expect_laid(1, 400, 148);
    expect_laid(2, 800, 198);
    // near_mine asked only for spots spot_unusable let through, with the
    // lifted row.
    ASSERT_EQ(near->count(), 5u);
    EXPECT_EQ(near->calls()[1].registers.eax, 210u);
    EXPECT_EQ(near->calls()[1].registers.edx, 148u);
    EXPECT_TRUE(dud_draws.empty());
    EXPECT_EQ(mine(3, mine_record::y), mine_marker(3, mine_record::y));
}

TEST_F(mine_placement_test, duds_are_drawn_for_laid_mines_only_and_failed_mines_are_freed) {
    // A fixed seed makes the dud draws the same on every run.
    regs.eax = 0x00c0ffee;
    ASSERT_TRUE(call_guest(set_random_seed));
    mem_write32(settings_image::dud_mines_option, 1);
    // Nonzero beforehand, so the 0 expected in mine 2 must have been written by the placement, and
    // record 8 shows that nothing beyond the count is touched.
    for (u32 i = 0; i < 24; ++i) mem_write32(mine_record::at(i) + mine_record::x, 0x1234);
    // Mine 2 finds only unusable spots.
    script_spots([](u32 n) {
        if (n < 2) return spot{100 + 50 * static_cast<i32>(n), 200};
        // Mine 2 uses up searches 2 to 514. Mine 3 then gets search 515, which gives 100 + 50 * 3
        // = 250, so the column again follows from the mine's index.
        if (n < 2 + 513) return spot{500, 380};
        return spot{100 + 50 * static_cast<i32>(n - 512), 200};
    });
    place(8);
    ASSERT_EQ(dud_draws.size(), 7u);
    u32 draw = 0;
    for (u32 i = 0; i < 8; ++i) {
        if (i == 2) {
            EXPECT_EQ(mine(2, mine_record::x), 0u);
            EXPECT_EQ(mine(2, mine_record::trigger_mode), mine_marker(2, mine_record::trigger_mode));
            continue;
        }
        const i32 x = 100 + 50 * static_cast<i32>(i);
        // The draws are consumed in step with the laid mines only; a draw of 0 makes a dud,
        // anything else a normal mine.
        expect_laid(i, x, 198, dud_draws[draw++] == 0 ? mine_record::dud : 0);
    }
    EXPECT_EQ(mine(8, mine_record::x), 0x1234u);
}

TEST_F(mine_placement_test, a_mine_count_beyond_the_records_lays_24_and_none_below_1) {
    // The columns are 36 apart, so no mine is refused for nearness, and the 24th still fits on the
    // map at 40 + 36 * 23 = 868.
    script_spots([](u32 n) { return spot{40 + 36 * static_cast<i32>(n), 200}; });
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    place(1000);
    EXPECT_EQ(modes.size(), 24u);
    for (u32 i = 0; i < 24; ++i) expect_laid(i, 40 + 36 * static_cast<i32>(i), 198);
    EXPECT_EQ(snapshot.writes_outside({{mine_record::first, mine_record::size * mine_record::count},
                                       {occupancy_test_mask, 2},
                                       {settings_image::mine_count_option, 4},
                                       {regs.esp - 64, 64}}),
              "");
    // The count has to be compared as signed: read as unsigned, -1 would be a huge count and lay
    // 24 mines.
    for (i32 count : {0, -1, static_cast<i32>(0x80000000)}) {
        SCOPED_TRACE(count);
        modes.clear();
        guest_memory_snapshot none(0x400000, 0x700000);
        place(count);
        EXPECT_TRUE(modes.empty());
        EXPECT_EQ(none.writes_outside({{settings_image::mine_count_option, 4}, {regs.esp - 64, 64}}), "");
    }
    EXPECT_TRUE(dud_draws.empty());
}

}  // namespace
