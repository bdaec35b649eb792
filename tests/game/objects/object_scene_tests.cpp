// The object kinds through the real game_tick on a landscape made by the real
// generator, each to its end state: every routine of the round runs for real
// but the computer player's, the menus' and the round timer's.
#include <algorithm>

#include "game/explosions/explosion_record.h"
#include "game/objects/entries.h"
#include "game/objects/walker_record.h"
#include "tests/game/explosions/seeded_round_scene.h"

namespace {

using namespace krnx;
using namespace round_scene;
namespace er = explosion_record;
namespace wr = walker_record;

i32 walker(u32 offset) { return read_i32(wr::first + offset); }

class objects_scene_test : public seeded_round_scene {
protected:
    counted_call explosions_{start_explosion};
};

TEST_F(objects_scene_test, a_walker_walks_hops_a_wall_and_goes_off_in_its_500th_tick) {
    // A wall 8 rows high 70 pixels right of the current creature, facing it.
    const i32 wall = cx + 70;
    for (i32 c = wall; c < wall + 4; ++c)
        for (i32 r = ground_row - 8; r < ground_row; ++r)
            mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), 0x21);
    ASSERT_TRUE(call_guest(launch_walker));
    ASSERT_EQ(walker(wr::x), (cx + 1) * 512);
    ASSERT_EQ(walker(wr::direction), 1);

    // One pixel a tick on the level ground up to the wall.
    i32 walked = 0;
    while (walker(wr::airborne) == 0 && ticks < 100) {
        const i32 x = walker(wr::x);
        tick();
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        if (walker(wr::airborne) == 0) {
            EXPECT_EQ(walker(wr::x), x + 512) << ticks;
            EXPECT_EQ(walker(wr::y), (ground_row - 1) * 512) << ticks;
            ++walked;
        }
    }
    ASSERT_EQ(walker(wr::airborne), wr::hopping);
    EXPECT_EQ(walker(wr::speed_x), 593);
    EXPECT_EQ(walker(wr::speed_y), -1280);
    EXPECT_GT(walked, 20);
    EXPECT_LT(walker(wr::x) / 512, wall);

    // On until its fuse runs out: the 500th tick frees it and starts its
    // size-75 explosion 12 pixels left of and 24 above where it stood.
    i32 last_x = 0, last_y = 0, furthest = 0;
    while (walker(wr::x) != 0 && ticks < 600) {
        last_x = walker(wr::x);
        last_y = walker(wr::y);
        furthest = std::max(furthest, last_x / 512);
        tick();
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        if (ticks < 500) ASSERT_NE(walker(wr::x), 0) << ticks;
    }
    EXPECT_GT(furthest, wall + 4);  // over the wall
    ASSERT_EQ(ticks, 500);
    ASSERT_EQ(explosions_.count(), 1u);
    const guest_registers& blast = explosions_.calls()[0].registers;
    EXPECT_EQ(blast.ebx, 75u);
    EXPECT_EQ(static_cast<i32>(blast.eax), last_x + walker(wr::speed_x) - 12 * 512);
    EXPECT_EQ(static_cast<i32>(blast.edx), last_y + walker(wr::speed_y) - read_i32(ts::gravity) - 24 * 512);
    u32 found = 0;
    for (u32 g = 0; g < er::count; ++g)
        if (read_i32(er::at(g) + er::x) == static_cast<i32>(blast.eax) &&
            read_i32(er::at(g) + er::y) == static_cast<i32>(blast.edx) && read_i32(er::at(g) + er::blast_size) == 75)
            ++found;
    EXPECT_EQ(found, 1u);
}

}  // namespace
