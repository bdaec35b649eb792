// The blasts on creatures against an independent model of the centre, the
// damage, the push and the raise, for both kinds; the reach's bounds, the
// minimum damage, the tool overrides at impact, the victim and near-miss
// records, the cries drawn from the real random stream and panned by the real
// creature_pan, the current creature's loss of control and the volley
// divide. add_damage is the real one; max_axis_distance, release_rope,
// release_cord and play_sound are doubles.
#include <cstdint>
#include <vector>

#include "game/explosions/entries.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/objects/entries.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace sw = speech_words;

constexpr u32 current = 3;  // team 0
constexpr u32 victim_countdown = sw::first_blast_damage + 4;

// Positions are in 1/512 pixel, size and extra in whole pixels. The centre is derived from x and
// y, and extra moves it further down. at_impact selects both the function under test and the
// formulas of the model.
struct blast_call {
    i32 x, y, size, strength, extra;
    bool at_impact;
};

// The model: what one creature at (xn, yn) with speeds (vx, vy) takes.
struct outcome {
    bool hit, near;
    i32 damage, vx, vy;
};

// Rounds toward zero on both sides, so -511 to 511 all give pixel 0 and -2049 / 512 gives -4.
// Rounding down would put creatures left of or above the centre a pixel farther away and change
// their damage.
std::int64_t trunc_div(std::int64_t a, std::int64_t b) { return a / b; }

// Works in the order centre, distance, damage, push: an ordinary push is scaled by the final
// damage, so the bonus and the cap must be settled first. The last three arguments matter at
// impact only; tool is the current creature's, pending that of the creature hit.
outcome model(const blast_call& b, i32 xn, i32 yn, i32 vx, i32 vy, i32 tool = 0, i32 pending = 0,
              i32 tool_parameter = 0) {
    const std::int64_t half = b.size / 2;
    std::int64_t cx = b.x + half * 512;
    // Larger blasts of the first kind go only seven tenths of the half size sideways: size 60 has
    // half 30, and 30 * 3584 / 10 = 10752 is 21 pixels. The vertical centre keeps the full half.
    if (!b.at_impact && b.size > 50) cx = b.x + trunc_div(half * 3584, 10);
    const std::int64_t cy = b.y + (b.extra + half + (b.at_impact ? 3 : 6)) * 512;
    const std::int64_t dx = trunc_div(xn - cx, 512), dy = trunc_div(yn - cy, 512);
    const std::int64_t d2 = dx * dx + dy * dy, r2 = std::int64_t{b.size} * b.size;
    // Both bounds are strict and the reach is the whole size. For size 20 a hit needs d2 below 400
    // and a near miss d2 between 400 and 1296, so exactly 20 or 36 pixels count as neither.
    outcome o{d2 < r2, r2 < d2 && d2 < std::int64_t{b.size + 16} * (b.size + 16), 0, vx, vy};
    if (!o.hit) return o;
    std::int64_t q;
    if (!b.at_impact) {
        // Fades with the squared distance, truncating at each step. Strength 10 and size 20 at the
        // centre: 400 * 235 / 256 = 367, 10 * 367 / 400 = 9, which reaches the threshold 7 and
        // gains 1, making 10.
        q = trunc_div(b.strength * trunc_div((r2 - d2) * 235, 256), r2);
        if (q >= trunc_div(b.strength * 75, 100)) q += b.strength / 10;
        // The zero test comes before the cap, so a hit of strength 0 still costs 1.
        q = q == 0 ? 1 : q > b.strength ? b.strength : q;
    } else {
        // At impact the fade has no 235 / 256 factor, the bonus needs strictly more than three
        // quarters, and a weak hit may come out as 0.
        q = trunc_div(b.strength * (r2 - d2), r2);
        if (q > trunc_div(b.strength * 3, 4)) q += b.strength / 10;
        // These two tools discard the computed damage: the creature takes tool_parameter until its
        // pending damage reaches 50 or 80, then nothing. The cap that follows still cuts a
        // parameter above the strength.
        if (tool == 39 || tool == 47) q = pending >= (tool == 39 ? 50 : 80) ? 0 : tool_parameter;
        if (q > b.strength) q = b.strength;
    }
    o.damage = static_cast<i32>(q);
    std::int64_t px0 = dx, py0 = dy, amount = q;
    // Three tools push diagonally with a fixed force, even when the damage is 0. The sign comes
    // from the raw offset, so a fraction of a pixel to the left still pushes left, and a zero
    // offset counts as right or down. For size 20: 30 * 10240 / (20 * 20) = 768 on each axis.
    if (b.at_impact && (tool == 6 || tool == 39 || tool == 47)) {
        px0 = xn - cx < 0 ? -b.size * 512 : b.size * 512;
        py0 = yn - cy < 0 ? -b.size * 512 : b.size * 512;
        amount = 30;
    }
    std::int64_t m = std::max(px0 < 0 ? -px0 : px0, py0 < 0 ? -py0 : py0), d;
    std::int64_t scale;
    if (!b.at_impact) {
        // The centre gives no direction, so an upward one is put in, which also keeps the divisor
        // from being 0. Damage 10 then gives 10 * -512 * 512 / 8192 = -320.
        if (m == 0) m = 512, py0 = -512;
        d = m * 16;
        scale = 512;
    } else {
        // Without one of the three tools the offsets are already pixel counts, so for sizes up to
        // 512 this quotient is 0 and the vertical part becomes -512. An ordinary hit at impact is
        // thus thrown up by damage * 512 / 20 wherever it stands, and sideways by damage * dx /
        // 20.
        std::int64_t pixels = m / 512;
        if (pixels == 0) pixels = 1, py0 = -512;
        d = pixels * 20;
        scale = 1;
    }
    o.vx = static_cast<i32>(vx + trunc_div(amount * px0 * scale, d));
    // The old vertical speed is halved, the horizontal one kept whole. Setting the lowest bit
    // keeps the vertical push from being 0: -320 becomes -319, 768 becomes 769, and 0 becomes 1.
    o.vy = static_cast<i32>(vy / 2 + (trunc_div(amount * py0 * scale, d) | 1));
    return o;
}

class blast_creatures_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        mem_write32(ts::current_creature, current);
        mem_write32(ts::current_team, 0);
        // The cry test passes the same 800 to pan_of, so the two must change together.
        mem_write32(ts::camera_x, 800);
        write_i32(sw::blast_marker, -1);
        place(current, 900 * 512, 300 * 512);  // far from every blast of these tests
        mem_write32(random_stream::seed, 0x4321);
    }
    // moving defaults to 1 because a resting creature that is hit cries and takes a draw from the
    // random stream. The counter 40 lets a reset to 0 show. pending_damage is left alone, so a
    // test that places a creature again must set it itself.
    static void place(u32 n, i32 x, i32 y, i32 vx = 0, i32 vy = 0, u32 moving = 1) {
        const u32 r = cr::at(n);
        write_i32(r + cr::x, x);
        write_i32(r + cr::y, y);
        write_i32(r + cr::speed_x, vx);
        write_i32(r + cr::speed_y, vy);
        mem_write32(r + cr::moving, moving);
        write_i32(r + cr::health, 100);
        write_i32(r + cr::fall_counter, 40);
        write_i32(r + cr::last_attacker, -1);
    }
    // Both functions take the same arguments: extra is the one word on the stack, matching the 4
    // passed to call_guest, and the rest goes in registers.
    static ::testing::AssertionResult run(const blast_call& b) {
        push_arguments({static_cast<u32>(b.extra)});
        regs.eax = static_cast<u32>(b.x);
        regs.edx = static_cast<u32>(b.y);
        regs.ebx = static_cast<u32>(b.size);
        regs.ecx = static_cast<u32>(b.strength);
        return call_guest(b.at_impact ? blast_creatures_at_impact : blast_creatures, 4);
    }
    recording_double sound_{play_sound, 0, sound_played};
    recording_double axis_{max_axis_distance, 0, larger_axis};
    // The doubles count on through all the cases of a test, so a looping test has to compare with
    // a count taken before its call.
    recording_double rope_{release_rope, 0, registers_changed};
    recording_double cord_{release_cord, 0, registers_changed};
};

TEST_F(blast_creatures_test, each_creature_takes_the_damage_push_and_raise_of_the_model) {
    const blast_call calls[] = {
        {200 * 512 + 100, 100 * 512 + 50, 30, 40, 5, false},
        {200 * 512, 100 * 512, 60, 70, 0, false},
        {200 * 512 + 100, 100 * 512 + 50, 20, 40, 0, true},
        {300 * 512, 80 * 512 - 7, 16, 25, 0, true},
        {200 * 512, 100 * 512, 45, 50, 5, false},
    };
    // Offsets of the creatures from the point, in 1/512 pixel, with speeds.
    struct placed {
        i32 ox, oy, vx, vy;
    };
    // Odd fractions test the truncation: in the first call 10 * 512 + 511 lies 2049 units left of
    // the centre, which is 4 pixels, not 5. The last entry is outside even the ring of the first
    // call (55 pixels against 46) but is hit by the second, larger one.
    const placed creatures[] = {
        {0, 0, 0, 0},
        {15 * 512, 26 * 512, 300, -400},
        {25 * 512 + 100, 20 * 512, -50, 1000},
        {-3 * 512, 30 * 512 - 1, 0, 7},
        {40 * 512, -2 * 512, 60, 0},
        {10 * 512 + 511, 12 * 512, 1, 1},
        {-20 * 512, 9 * 512, -700, 20},
        {12 * 512, 18 * 512 + 200, 0, -5},
        {70 * 512, 26 * 512, 0, 0},
    };
    constexpr u32 first = 4;
    for (const blast_call& b : calls) {
        SCOPED_TRACE(testing::Message() << "size " << b.size << (b.at_impact ? " at impact" : ""));
        for (u32 i = 0; i < std::size(creatures); ++i) {
            const placed& p = creatures[i];
            // Placed again for each call, since a hit changes the height and the speeds.
            place(first + i, b.x + p.ox, b.y + p.oy, p.vx, p.vy);
            write_i32(cr::at(first + i) + cr::pending_damage, 0);
        }
        mem_write32(ts::blast_hit_flag, 0);
        ASSERT_TRUE(run(b));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        bool any_hit = false;
        for (u32 i = 0; i < std::size(creatures); ++i) {
            SCOPED_TRACE(i);
            const placed& p = creatures[i];
            const u32 r = cr::at(first + i);
            const outcome o = model(b, b.x + p.ox, b.y + p.oy, p.vx, p.vy);
            any_hit |= o.hit;
            EXPECT_EQ(read_i32(r + cr::pending_damage), o.damage);
            EXPECT_EQ(read_i32(r + cr::speed_x), o.vx);
            EXPECT_EQ(read_i32(r + cr::speed_y), o.vy);
            EXPECT_EQ(read_i32(r + cr::y), b.y + p.oy - (o.hit ? 512 : 0));
            EXPECT_EQ(read_i32(r + cr::fall_counter), o.hit ? 0 : 40);
            // place does not set the facing, so it is known only after a hit; a speed of 0 faces
            // -1.
            if (o.hit) {
                EXPECT_EQ(read_i32(r + cr::facing), o.vx > 0 ? 1 : -1);
            }
        }
        EXPECT_TRUE(any_hit);
        EXPECT_EQ(mem_read32(ts::blast_hit_flag), 1u);
    }
}

TEST_F(blast_creatures_test, a_creature_at_the_centre_is_pushed_straight_up) {
    // Strength 10 at the centre: damage 10 for both kinds.
    for (bool at_impact : {false, true}) {
        SCOPED_TRACE(at_impact);
        const blast_call b{100 * 512, 100 * 512, 20, 10, 0, at_impact};
        // Half of size 20 to the right and 10 + 3 or 10 + 6 pixels down, which makes both offsets
        // 0 and leaves the sideways speed 77 as it was.
        place(6, b.x + 10 * 512, b.y + (at_impact ? 13 : 16) * 512, 77, 0);
        write_i32(cr::at(6) + cr::pending_damage, 0);
        ASSERT_TRUE(run(b));
        EXPECT_EQ(read_i32(cr::at(6) + cr::pending_damage), 10);
        EXPECT_EQ(read_i32(cr::at(6) + cr::speed_x), 77);
        EXPECT_EQ(read_i32(cr::at(6) + cr::speed_y), at_impact ? -255 : -319);
    }
}

TEST_F(blast_creatures_test, reach_bounds_minimum_damage_and_the_tool_overrides_at_impact) {
    // The expected values are written out so that the model is itself checked against the table.
    // vx and vy are filled in for the tool rows only.
    struct bound_case {
        const char* name;
        bool at_impact;
        i32 strength, dx, dy, tool, pending, tool_parameter;
        bool hit;
        i32 damage, vx, vy;
        bool near;
    };
    // Size 20: R2 = 400, outer ring (36)^2 = 1296.
    const bound_case cases[] = {
        {"d2 = size^2", false, 30, 20, 0, 0, 0, 0, false, 0, 0, 0, false},
        {"d2 = (size + 16)^2", false, 30, 36, 0, 0, 0, 0, false, 0, 0, 0, false},
        {"in the ring", false, 30, 0, -35, 0, 0, 0, false, 0, 0, 0, true},
        {"strength 0 still 1", false, 0, 3, 4, 0, 0, 0, true, 1, 0, 0, false},
        {"strength 0 at impact", true, 0, 3, 4, 0, 0, 0, true, 0, 0, 0, false},
        {"tool 39, 50 pending", true, 40, 3, -4, 39, 50, 33, true, 0, 768, -767, false},
        {"tool 39, 49 pending", true, 40, -3, 4, 39, 49, 33, true, 33, -768, 769, false},
        {"tool 47, 80 pending", true, 40, 5, 5, 47, 80, 12, true, 0, 768, 769, false},
        {"tool 6: the push only", true, 40, -2, -2, 6, 0, 12, true, 40, -768, -767, false},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.name);
        const blast_call b{100 * 512, 100 * 512, 20, c.strength, 0, c.at_impact};
        const i32 cx = b.x + 10 * 512, cy = b.y + (c.at_impact ? 13 : 16) * 512;
        // The overrides look at the current creature's tool, so creature 9 needs only its pending
        // damage.
        write_i32(cr::at(current) + cr::tool_state, c.tool);
        write_i32(cr::at(current) + cr::tool_parameter, c.tool_parameter);
        // The added 100 keeps a positive pixel but shortens a negative one: -2 gives -924, which
        // truncates to -1. For tool 6 that leaves d2 = 2, then 40 * 398 / 400 = 39, plus 4, capped
        // at 40.
        place(9, cx + c.dx * 512 + 100, cy + c.dy * 512 + 100);
        write_i32(cr::at(9) + cr::pending_damage, c.pending);
        // A victim left from the case before would keep this blast from recording its own.
        for (u32 w : {sw::first_hurt_creature, sw::first_blast_damage, sw::own_team_near_miss, sw::enemy_near_miss})
            mem_write32(w, 0);
        ASSERT_TRUE(run(b));
        const outcome o =
            model(b, cx + c.dx * 512 + 100, cy + c.dy * 512 + 100, 0, 0, c.tool, c.pending, c.tool_parameter);
        EXPECT_EQ(o.hit, c.hit);
        EXPECT_EQ(o.near, c.near);
        EXPECT_EQ(read_i32(cr::at(9) + cr::pending_damage) - c.pending, c.hit ? c.damage : 0);
        EXPECT_EQ(o.damage, c.hit ? c.damage : 0);
        if (c.tool != 0) {
            EXPECT_EQ(read_i32(cr::at(9) + cr::speed_x), c.vx);
            EXPECT_EQ(read_i32(cr::at(9) + cr::speed_y), c.vy);
        }
        EXPECT_EQ(read_i32(cr::at(9) + cr::speed_x), o.vx);
        EXPECT_EQ(read_i32(cr::at(9) + cr::speed_y), o.vy);
        // No damage, no victim; a near miss marks the turn.
        const i32 victim = read_i32(sw::first_hurt_creature);
        // The word holds index + 1, leaving 0 for nobody: creature 9 reads 10. A near miss without
        // a victim reads -1.
        EXPECT_EQ(victim, c.hit && c.damage > 0 ? 10 : c.near ? -1 : 0);
    }
}

TEST_F(blast_creatures_test, the_victim_is_the_lowest_index_of_the_largest_damage_and_the_near_miss_the_highest) {
    const blast_call b{100 * 512, 100 * 512, 20, 40, 0, false};
    const i32 cx = b.x + 10 * 512, cy = b.y + 16 * 512;
    // Creatures 5 and 9 equally hurt (same distance), 12 less; 1 (own team) and
    // 14 pass near; the current creature was last hurt by creature 5.
    place(5, cx + 3 * 512, cy);
    // Mirrored offsets give 5 and 9 the same d2 of 9 and the same damage, 39 of 40, so only the
    // index can decide between them.
    place(9, cx - 3 * 512, cy);
    place(12, cx + 12 * 512, cy);
    place(1, cx + 30 * 512, cy);
    place(14, cx, cy + 25 * 512);
    write_i32(cr::at(current) + cr::last_attacker, 5);
    write_i32(sw::blast_marker, 0);
    ASSERT_TRUE(run(b));
    const i32 q = model(b, cx + 3 * 512, cy, 0, 0).damage;
    EXPECT_EQ(read_i32(sw::first_hurt_creature), 6);
    EXPECT_EQ(read_i32(sw::first_blast_damage), q);
    EXPECT_EQ(read_i32(victim_countdown), 0);
    EXPECT_EQ(mem_read32(sw::big_hit), q > 20 ? 1u : 0u);
    // The victim is the creature that last hurt the current one. That counts as revenge and uses
    // up the memory of it: last_attacker goes back to -1.
    EXPECT_EQ(mem_read32(sw::revenge), 1u);
    EXPECT_EQ(read_i32(cr::at(current) + cr::last_attacker), -1);
    EXPECT_EQ(mem_read32(sw::own_team_hit), 0u);  // nobody of team 0 was hit

    // A second blast with the victim recorded hurts but records nothing.
    guest_memory_snapshot words(sw::first_hurt_creature, sw::first_hurt_creature + 12);
    place(2, cx, cy);
    ASSERT_TRUE(run(b));
    EXPECT_GT(read_i32(cr::at(2) + cr::pending_damage), 0);
    EXPECT_EQ(words.writes_outside({}), "");
    EXPECT_EQ(mem_read32(sw::own_team_hit), 0u);

    // Near misses only: the victim word -1, and one draw in four remembers the
    // highest index with the team flags.
    for (u32 seed = 0; seed < 64; ++seed) {
        SCOPED_TRACE(seed);
        // At x 0 these lie 110 pixels left of the centre, outside the ring, which leaves 1 and 14
        // as the only near ones.
        for (u32 n : {2u, 5u, 9u, 12u}) mem_write32(cr::at(n) + cr::x, 0);
        // 0x77 marks a word as untouched. The victim word has to go back to 0 afterwards, or the
        // blast would record nothing.
        for (u32 w : {sw::first_hurt_creature, sw::near_miss_speaker, sw::own_team_near_miss, sw::enemy_near_miss})
            mem_write32(w, 0x77);
        mem_write32(sw::first_hurt_creature, 0);
        mem_write32(random_stream::seed, seed);
        ASSERT_TRUE(run(b));
        u32 model_seed = seed;
        const bool remembered = draw(0, 3, model_seed) == 0;
        // One draw is taken whether or not the miss is remembered. The near creatures are moving
        // and unhurt, so no cry takes another.
        EXPECT_EQ(mem_read32(random_stream::seed), model_seed);
        EXPECT_EQ(read_i32(sw::first_hurt_creature), -1);
        EXPECT_EQ(mem_read32(sw::near_miss_speaker), remembered ? 14u : 0x77u);
        EXPECT_EQ(mem_read32(sw::own_team_near_miss), remembered ? 1u : 0x77u);
        EXPECT_EQ(mem_read32(sw::enemy_near_miss), remembered ? 1u : 0x77u);
    }
}

TEST_F(blast_creatures_test, resting_creatures_cry_in_index_order_from_the_random_stream) {
    const blast_call b{100 * 512, 100 * 512, 30, 40, 0, false};
    const i32 cx = b.x + 15 * 512, cy = b.y + 21 * 512;
    place(2, cx + 5 * 512, cy, 0, 0, 0);
    // Hit like the other two, but already moving, so it stays silent and takes no draw.
    place(7, cx - 5 * 512, cy, 0, 0, 1);
    place(11, cx + 20 * 512, cy, 0, 0, 0);
    mem_write32(random_stream::seed, 0x1234);
    ASSERT_TRUE(run(b));
    u32 seed = 0x1234;
    std::vector<sound_call> expected;
    // Each draw changes the seed for the next, so another order would expect other sounds. The
    // draw picks one of the sounds 6, 7 and 8.
    for (u32 n : {2u, 11u}) {
        const u32 r = static_cast<u32>(draw(0, 2, seed));
        expected.push_back({6 + r, pan_of(read_i32(cr::at(n) + cr::x), 800), 255, n});
    }
    std::vector<sound_call> played;
    for (const recorded_call& call : sound_.calls()) played.push_back(sound_of(call));
    EXPECT_EQ(played, expected);
    EXPECT_EQ(mem_read32(random_stream::seed), seed);
    for (u32 n : {2u, 7u, 11u}) EXPECT_EQ(mem_read32(cr::at(n) + cr::moving), 1u);
}

TEST_F(blast_creatures_test, the_raise_tests_the_point_four_pixels_up_on_the_map_only) {
    struct raise_case {
        const char* name;
        i32 column, row;
        bool block_above, occupied_above;
        bool raised;
    };
    // The point tested is four rows up though the raise is one pixel. It counts only from row 1
    // on: ground at row 1 stops a creature in row 5, while ground at row 0 is ignored for one in
    // row 4.
    const raise_case cases[] = {
        {"free", 100, 200, false, false, true},
        {"ground above", 100, 200, true, false, false},
        {"creature above", 100, 200, false, true, false},
        {"row 5, ground at row 1", 100, 5, true, false, false},
        {"row 4", 100, 4, true, false, true},
        {"row 0", 100, 0, false, false, true},
        {"column -1", -1, 200, false, false, true},
        {"column 960", 960, 200, false, false, true},
        {"row 403 over the map's end", 100, 403, false, false, true},
    };
    for (const raise_case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        if (c.block_above) ground(static_cast<u32>(c.column), static_cast<u32>(c.row - 4));
        if (c.occupied_above)
            mem_write16(occupancy_mask::word_at(static_cast<u32>(c.column), static_cast<u32>(c.row - 4)), 1u << 8);
        const i32 x = c.column * 512 + 200, y = c.row * 512 + 100;
        place(8, x, y);
        // Puts the centre on the creature itself, so each case is a hit and only the point above
        // decides the raise.
        const blast_call b{x - 10 * 512, y - 16 * 512, 20, 30, 0, false};
        ASSERT_TRUE(run(b));
        EXPECT_EQ(read_i32(cr::at(8) + cr::y), c.raised ? y - 512 : y);
    }
}

TEST_F(blast_creatures_test, the_current_creature_lets_go_and_loses_its_control) {
    struct control_case {
        bool at_impact;
        u32 rope, cord;
        i32 tool, move_ticks;
        u32 ropes_released, cords_released;
    };
    // The rows show the states that matter: the rope is released at 2 but not at 0 or 1, the cord
    // at 2 and 3 but not at 0 or 1.
    const control_case cases[] = {
        {false, 2, 0, 0, 0, 1, 0},
        {false, 1, 2, 31, 5, 0, 1},
        {true, 2, 3, 31, 5, 1, 1},
        {true, 0, 1, 0, 9, 0, 0},
    };
    for (const control_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at_impact << " rope " << c.rope << " cord " << c.cord);
        const blast_call b{100 * 512, 100 * 512, 20, 30, 0, c.at_impact};
        // The centre is 16 or 13 pixels down, so this one position is a hit for both kinds.
        place(current, b.x + 10 * 512, b.y + 14 * 512, 0, 0);
        write_i32(cr::at(current) + cr::tool_state, c.tool);
        const u32 ropes = rope_.count(), cords = cord_.count();
        mem_write32(ts::rope_state, c.rope);
        mem_write32(ts::cord_state, c.cord);
        write_i32(ts::tool_move_ticks, c.move_ticks);
        for (u32 w : {ts::tool_motion_flag, ts::teleport_depart_ticks, ts::teleport_arrive_ticks, ts::aim_locked,
                      ts::camera_follow_mode})
            mem_write32(w, 9);
        write_i32(ts::shot_power, 120);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::turn_timer_stopped, 0);
        mem_write32(ts::repeat_shot_count, 0);
        mem_write32(ts::current_creature_hurt, 0);
        mem_write32(sw::self_hit, 0);
        ASSERT_TRUE(run(b));
        EXPECT_EQ(rope_.count() - ropes, c.ropes_released);
        EXPECT_EQ(cord_.count() - cords, c.cords_released);
        EXPECT_EQ(mem_read32(sw::self_hit), 1u);
        EXPECT_EQ(mem_read32(ts::current_creature_hurt), 1u);
        EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
        EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
        EXPECT_EQ(mem_read32(ts::repeat_shot_count), 2u);
        EXPECT_EQ(mem_read32(ts::aim_locked), 0u);
        const bool teleport = c.tool == 31;
        EXPECT_EQ(mem_read32(ts::tool_motion_flag), teleport || !c.at_impact ? 0u : 9u);
        EXPECT_EQ(mem_read32(ts::camera_follow_mode), teleport ? 0u : 9u);
        // The power drops to 16 with tool 31, or when the first kind finds move ticks running; the
        // first row keeps 120 because its ticks are 0.
        EXPECT_EQ(read_i32(ts::shot_power), teleport || (!c.at_impact && c.move_ticks != 0) ? 16 : 120);
        // Only the first kind clears the tick words; at impact they keep their presets even with
        // tool 31.
        for (u32 w : {ts::tool_move_ticks, ts::teleport_depart_ticks, ts::teleport_arrive_ticks})
            EXPECT_EQ(mem_read32(w),
                      c.at_impact ? (w == ts::tool_move_ticks ? static_cast<u32>(c.move_ticks) : 9u) : 0u);
    }
}

TEST_F(blast_creatures_test, a_volley_divides_the_speeds_at_impact) {
    struct volley_case {
        i32 countdown, scenery, divisor;
    };
    // The divisors fit a quarter of the countdown, or an eighth with scenery 5, but at least 1: 84
    // / 4 = 21 and 84 / 8 = 10, while 7 / 8 and 3 / 4 truncate to 0 and leave the speeds whole.
    const volley_case cases[] = {{84, 2, 21}, {84, 5, 10}, {7, 5, 1}, {3, 2, 1}};
    for (const volley_case& c : cases) {
        SCOPED_TRACE(c.countdown);
        const blast_call b{100 * 512, 100 * 512, 20, 30, 0, true};
        const i32 x = b.x + 4 * 512, y = b.y + 13 * 512;
        place(8, x, y, 1000, -2000);
        write_i32(ts::aim_locked, c.countdown);
        write_i32(frame_globals_block::scenery_set, c.scenery);
        ASSERT_TRUE(run(b));
        const outcome o = model(b, x, y, 1000, -2000);
        // The division covers old speed and push together: 1000 - 9 = 991 and -1000 - 767 = -1767
        // become 47 and -84 with divisor 21.
        EXPECT_EQ(read_i32(cr::at(8) + cr::speed_x), o.vx / c.divisor);
        EXPECT_EQ(read_i32(cr::at(8) + cr::speed_y), o.vy / c.divisor);
        EXPECT_EQ(mem_read32(ts::aim_locked), static_cast<u32>(c.countdown));  // only the current creature clears it
    }
}

}  // namespace
