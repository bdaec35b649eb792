// A whole explosion through the real game_tick over a landscape made by the
// real generator: turn control, the creature update and physics, the mines,
// the explosions, the projectiles, the object kinds (crates, fragments,
// chunks, the placement tool, rope, cord and walker), the line trace, the
// undo, the random stream, the pans, add_damage, play_sound (the game kept
// quiet) and the menu driver all run for real. A size-45 explosion beside
// the current creature blasts it and two others, sets off a crate and throws
// a placed mine against a creature, samples the ground's colours, throws its
// debris and effects, cuts its crater exactly as an independent
// rasterisation, and once camera_hold has run out the turn passes and the
// menu driver books it. The landscape's digest after the scene is pinned.
#include <cstdint>
#include <vector>

#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/replay_words.h"
#include "host/core/sha1.h"
#include "tests/game/explosions/seeded_round_scene.h"

namespace {

using namespace krnx;
using namespace round_scene;
namespace er = explosion_record;
namespace pr = particle_record;
namespace ef = effect_record;
namespace crate = explosion_data::crate;

// The creatures the scene moves beside the current one: one left of the
// blast centre, one at its rim that the mine reaches.
constexpr u32 second = 9, toucher = 13;
constexpr u32 thrown_mine = 3;

// The damage and push of blast_creatures for a size-45 explosion of strength
// 50 and lift 5 at (x, y) on a creature at (xn, yn) with speeds (vx, vy),
// computed apart from the game's code.
struct blasted {
    i32 damage, vx, vy;
};
blasted expected_blast(i32 x, i32 y, i32 xn, i32 yn, i32 vx, i32 vy) {
    const std::int64_t dx = (xn - (x + 22 * 512)) / 512, dy = (yn - (y + 33 * 512)) / 512;
    const std::int64_t d2 = dx * dx + dy * dy;
    std::int64_t q = 50 * ((2025 - d2) * 235 / 256) / 2025;
    if (q >= 37) q += 5;
    if (q > 50) q = 50;
    if (q == 0) q = 1;
    std::int64_t m = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy), py0 = dy;
    if (m == 0) m = 512, py0 = -512;
    return {static_cast<i32>(q), static_cast<i32>(vx + q * dx * 512 / (m * 16)),
            static_cast<i32>(vy / 2 + ((q * py0 * 512 / (m * 16)) | 1))};
}

class explosion_scene_test : public seeded_round_scene {
protected:
    void SetUp() override {
        seeded_round_scene::SetUp();
        // Two creatures stand beside the current one, and one mine is placed
        // in the air 30 pixels right of it.
        stand(second, cx - 20);
        stand(toucher, cx + 44);
        write_i32(mr::at(thrown_mine) + mr::x, (cx + 26) * 512 + 100);
        write_i32(mr::at(thrown_mine) + mr::y, (ground_row - 12) * 512);
        // Crates 53 pixels left of the crates' blast centre (in reach of 54)
        // and 54 and a half right of it (out of reach: the centre lies half a
        // pixel right of crate_centre_x). With no speed, no appearance delay
        // and no parachute time they count as landed crates, which crate_tick
        // leaves where they are put.
        crate_centre_x = cx + 5;
        crate_centre_y = ground_row - 7;
        write_i32(crate::at(1) + crate::x, (crate_centre_x - 53) * 512);
        write_i32(crate::at(1) + crate::y, crate_centre_y * 512);
        write_i32(crate::at(3) + crate::x, (crate_centre_x + 55) * 512);
        write_i32(crate::at(3) + crate::y, crate_centre_y * 512);
        settle_boxes();
    }

    i32 crate_centre_x = 0, crate_centre_y = 0;
    // The toucher's x and x speed as mine_tick found them, at each call.
    struct toucher_state {
        i32 x, speed_x;
    };
    std::vector<toucher_state> at_mine_tick;

    // Real routines whose calls the scene looks at.
    pass_through restore_{restore_under_crate};
    pass_through mine_tick_{
        mine_tick, [this](const recorded_call&) {
            at_mine_tick.push_back({read_i32(cr::at(toucher) + cr::x), read_i32(cr::at(toucher) + cr::speed_x)});
        }};
};

TEST_F(explosion_scene_test, a_size_45_explosion_beside_the_current_creature_runs_its_phases_and_the_turn_passes) {
    // The point 22 pixels left of and 33 above the current creature.
    const i32 x = read_i32(cr::at(current) + cr::x) - 22 * 512, y = read_i32(cr::at(current) + cr::y) - 33 * 512;
    const i32 px = x / 512, py = y / 512;
    push_arguments({5});
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = 45;
    regs.ecx = 50;
    ASSERT_TRUE(call_guest(start_explosion, 4));

    // 1. Phase 1 in the next tick; the two explosion sounds played.
    tick();
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 1);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    ASSERT_EQ(sound_.count(), 2u);
    EXPECT_EQ(sound_.calls()[0].registers.eax, 55u);

    // 2. The blasts, on the creatures where the physics left them.
    struct before {
        u32 n;
        i32 x, y, vx, vy;
    };
    std::vector<before> blasted_ones;
    for (u32 n : {current, second, toucher})
        blasted_ones.push_back({n, read_i32(cr::at(n) + cr::x), read_i32(cr::at(n) + cr::y),
                                read_i32(cr::at(n) + cr::speed_x), read_i32(cr::at(n) + cr::speed_y)});
    const size_t sounds_before_blast = sound_.count();
    tick();
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 2);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    const u32 a = cr::at(current);
    EXPECT_EQ(read_i32(a + cr::pending_damage), 50);  // 45 and the bonus of 5
    EXPECT_EQ(read_i32(a + cr::speed_y), blasted_ones[0].vy / 2 - 1599);
    EXPECT_EQ(read_i32(a + cr::y), blasted_ones[0].y - 512);
    for (const before& b : blasted_ones) {
        SCOPED_TRACE(b.n);
        const blasted e = expected_blast(x, y, b.x, b.y, b.vx, b.vy);
        EXPECT_EQ(read_i32(cr::at(b.n) + cr::pending_damage), e.damage);
        EXPECT_EQ(read_i32(cr::at(b.n) + cr::speed_x), e.vx);
        EXPECT_EQ(read_i32(cr::at(b.n) + cr::speed_y), e.vy);
    }
    u32 cries = 0;
    for (size_t i = sounds_before_blast; i < sound_.count(); ++i) {
        const guest_registers& s = sound_.calls()[i].registers;
        if (s.eax >= 6 && s.eax <= 8 && s.ecx == current) ++cries;
    }
    EXPECT_EQ(cries, 1u);
    EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
    // The crate in reach: freed, its explosion 24 pixels left of and above
    // it, advanced in the same pass; the one out of reach stays.
    EXPECT_EQ(read_i32(crate::at(1) + crate::x), 0);
    EXPECT_EQ(read_i32(er::at(1) + er::x), (crate_centre_x - 53 - 24) * 512);
    EXPECT_EQ(read_i32(er::at(1) + er::y), (crate_centre_y - 24) * 512);
    EXPECT_EQ(read_i32(er::at(1) + er::blast_size), 45);
    EXPECT_EQ(read_i32(er::at(1) + er::strength), 50);
    EXPECT_EQ(read_i32(er::at(1) + er::lift), 0);
    EXPECT_EQ(read_i32(er::at(1) + er::phase), 1);
    EXPECT_EQ(read_i32(crate::at(3) + crate::x), (crate_centre_x + 55) * 512);
    EXPECT_EQ(restore_.count(), 0u);  // nothing was saved under it
    // The mine thrown to the right, toward the toucher.
    EXPECT_GT(read_i32(mr::at(thrown_mine) + mr::speed_x), 0);
    EXPECT_EQ(mem_read32(ts::mine_blasted_flag), 1u);

    // 3. onward. The mine reaches the toucher and goes off at once: freed,
    // the toucher moved back one step of its speed, a new explosion at the
    // mine's pixel less 24 in both axes.
    i32 mine_x = 0, mine_y = 0;
    while (read_i32(mr::at(thrown_mine) + mr::x) != 0 && ticks < 10) {
        // Where this tick's move takes it, in free air: gravity first.
        mine_x = read_i32(mr::at(thrown_mine) + mr::x) + read_i32(mr::at(thrown_mine) + mr::speed_x);
        mine_y = read_i32(mr::at(thrown_mine) + mr::y) + read_i32(mr::at(thrown_mine) + mr::speed_y) + 40;
        tick();
        EXPECT_EQ(read_i32(er::at(0) + er::phase), ticks);
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
    }
    ASSERT_EQ(read_i32(mr::at(thrown_mine) + mr::x), 0);
    ASSERT_LT(ticks, 5);  // before the medium kind of the first explosion
    ASSERT_FALSE(at_mine_tick.empty());
    const toucher_state t = at_mine_tick.back();
    EXPECT_EQ(read_i32(cr::at(toucher) + cr::x), t.x - t.speed_x);
    const u32 mine_blast = 2;
    EXPECT_EQ(read_i32(er::at(mine_blast) + er::x), (mine_x / 512 - 24) * 512);
    EXPECT_EQ(read_i32(er::at(mine_blast) + er::y), (mine_y / 512 - 24) * 512);
    EXPECT_EQ(read_i32(er::at(mine_blast) + er::blast_size), 45);
    EXPECT_EQ(read_i32(er::at(mine_blast) + er::strength), 50);
    EXPECT_EQ(read_i32(er::at(mine_blast) + er::lift), 5);
    EXPECT_EQ(read_i32(er::at(mine_blast) + er::phase), 1);

    // 4, 5. The medium kind: colours first, over 47 rows from (px + 24,
    // py), then debris, effects and crater.
    while (ticks < 4) tick();
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 4);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    std::vector<u8> map = map_bytes();
    std::vector<u32> colours = {65, 66, 67, 68};
    u32 count = 0, last = 0;
    for (i32 k = 0; k < 47 && count < 4; k += 2) {
        const u32 c = map[static_cast<u32>(py + k) * 960 + static_cast<u32>(px + 24)];
        if (c != 0x80 && c != colours[last]) colours[last = count++] = c;
    }
    EXPECT_GE(count, 2u);
    const u32 undo_before = mem_read32(replay_words::undo_count);
    tick();
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 5);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    for (u32 r = 0; r < 4; ++r) EXPECT_EQ(mem_read32(debris_colour_table::slot(0, r)), colours[r]);
    EXPECT_EQ(mem_read32(particle_group_flags::at(0)), 1u);
    for (u32 i = 0; i < 128; ++i) {
        const u32 p = pr::at(i);
        if (i >= 64) {
            EXPECT_EQ(read_i32(p + pr::x), 0) << i;
            continue;
        }
        EXPECT_EQ(read_i32(p + pr::x), x + 12288);
        EXPECT_EQ(read_i32(p + pr::y), y + 16384);
        const u32 colour = mem_read8(p + pr::colour);
        EXPECT_TRUE(colour == colours[0] || colour == colours[1] || colour == colours[2] || colour == colours[3]);
    }
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(read_i32(ef::at(i) + ef::x), i < 12 ? x + 12288 : 0) << i;
    // The crater as an independent rasterisation at (px - 2, py + 6), saved
    // first for the undo.
    ASSERT_EQ(mem_read32(replay_words::undo_count), undo_before + 1);
    const u32 entry = undo_entry::at(undo_before);
    EXPECT_EQ(mem_read32(entry + undo_entry::target),
              landscape_map::at(static_cast<u32>(px - 2), static_cast<u32>(py + 6)));
    EXPECT_EQ(mem_read32(entry + undo_entry::width), 41u);
    EXPECT_EQ(mem_read32(entry + undo_entry::height), 41u);
    for (i32 r = 0; r < 41; ++r)
        for (i32 c = 0; c < 41; ++c)
            if (in_crater_shape(c, r)) map[static_cast<u32>(py + 6 + r) * 960 + static_cast<u32>(px - 2 + c)] = 0x80;
    EXPECT_TRUE(map_bytes() == map);

    // 6 to 10. Each phase holds the camera; the 10th frees the record.
    for (int phase = 6; phase <= 10; ++phase) {
        SCOPED_TRACE(phase);
        tick();
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        EXPECT_EQ(read_i32(er::at(0) + er::x) == 0, phase == 10);
        if (phase < 10) {
            EXPECT_EQ(read_i32(er::at(0) + er::phase), phase);
        }
    }

    // The other explosions end, the debris and the creatures come to rest,
    // and once camera_hold has run out the turn passes.
    i32 hold_before = read_i32(ts::camera_hold);
    while (end_turn_.count() == 0 && ticks < 2000) {
        hold_before = read_i32(ts::camera_hold);
        tick();
    }
    ASSERT_EQ(end_turn_.count(), 1u);
    EXPECT_EQ(hold_before, 1);  // game_tick took it to 0 before turn_update
    for (u32 g = 0; g < er::count; ++g) EXPECT_EQ(read_i32(er::at(g) + er::x), 0) << g;
    // end_turn hands the turn over once what it starts itself has settled.
    const int first_end = ticks;
    while (mem_read32(ts::current_creature) == current && ticks < first_end + 1000) tick();
    EXPECT_NE(mem_read32(ts::current_creature), current);
    EXPECT_EQ(mem_read32(ts::current_team), 2u);
    // The menu driver booked the turn as the next one began: the health each
    // creature lost, what the current one dealt to the other teams.
    EXPECT_LT(read_i32(cr::at(current) + cr::health), 100);
    EXPECT_EQ(round_in_play::expect_turn_booked(current), 2);  // the second and the toucher

    // The landscape after the scene, the same on every platform.
    char digest[41];
    const std::vector<u8> after = map_bytes();
    sha1_hex(after.data(), after.size(), digest);
    EXPECT_STREQ(digest, "529935a9643715f3f090a89d8d7b9c04c7e15887");
}

}  // namespace
