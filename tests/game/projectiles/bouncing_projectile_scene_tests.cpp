// Throws of the bouncing projectile from creature 9 over a seeded landscape
// made by the real generator: the aim from the real cross-hair, the real
// launch, then the real tick in each game tick with the real trace, rebound,
// camera, stereo position and random stream until the projectile ends, and
// the real start of its explosion; the sound is recorded (the driver is not
// started). A throw to the left rolls to rest on the ground, lies still for
// the rest of its fuse, earns a bystander's remark and explodes where it
// lies; a steep throw flies above the top of the map untraced; a second
// throw that comes to rest earns no remark.
#include <optional>
#include <string>
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_record.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/sound/entries.h"
#include "tests/game/landscape/landscape_round_fixture.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace bp = bouncing_projectile_record;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr u32 scene_seed = 2256916;  // all 16 creatures placed, gravity 40
constexpr u32 thrower = 9;
constexpr i32 fuse = 250, strength = 40, gravity = 40;
constexpr u32 explosion_sample = 55;

std::string digest(u32 address, u32 size) { return guest_sha1(address, size); }

// One game tick's state of the projectile.
struct step {
    i32 x, y, speed_x, speed_y;
};

class bouncing_projectile_scene_test : public landscape_round_fixture {
protected:
    std::optional<recording_double> sound;
    std::optional<pass_through> explosion;

    void SetUp() override {
        landscape_round_fixture::SetUp();
        mem_write32(settings_image::mine_count_option, 0);
        regs.eax = scene_seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        ASSERT_EQ(read_i32(ts::gravity), gravity);
        plant_sine_table();
        mem_write32(ts::current_creature, thrower);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(cr::at(thrower) + cr::tool_state, 4);
        write_i32(cr::at(thrower) + cr::tool_parameter, strength);
        write_i32(ts::tool_timer_setting, fuse);
    }

    // Aims, throws with launch code 4 and ticks until the projectile ends.
    std::vector<step> throw_projectile(u32 angle, i32 power, i32 facing) {
        sound.reset();
        explosion.reset();
        sound.emplace(play_sound, 0, sound_played);
        // The real start, its registers at entry recorded.
        explosion.emplace(start_explosion);
        mem_write32(ts::aim_angle, angle);
        write_i32(ts::shot_power, power);
        write_i32(cr::at(thrower) + cr::facing, facing);
        EXPECT_TRUE(call_guest(draw_crosshair));
        regs.eax = 4;
        EXPECT_TRUE(call_guest(launch_bouncing_projectile));
        std::vector<step> path = {current_step()};
        while (mem_read32(bp::first + bp::x) != 0 && path.size() <= 400) {
            EXPECT_TRUE(call_guest(bouncing_projectile_tick));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            path.push_back(current_step());
        }
        return path;
    }
    static step current_step() {
        return {read_i32(bp::first + bp::x), read_i32(bp::first + bp::y), read_i32(bp::first + bp::speed_x),
                read_i32(bp::first + bp::speed_y)};
    }
    // The highest creature index within 128 pixels of the point.
    static i32 last_creature_near(i32 x, i32 y) {
        i32 found = -1;
        for (u32 n = 0; n < cr::count; ++n) {
            const i32 cx = read_i32(cr::at(n) + cr::x);
            const i32 dx = (cx - x) / px, dy = (read_i32(cr::at(n) + cr::y) - y) / px;
            if (cx != 0 && dx * dx + dy * dy < 128 * 128) found = static_cast<i32>(n);
        }
        return found;
    }
    // The samples play_sound was asked for, but the explosion's.
    std::vector<recorded_call> remarks() const {
        std::vector<recorded_call> out;
        for (const recorded_call& c : sound->calls())
            if (c.registers.eax != explosion_sample) out.push_back(c);
        return out;
    }
    // The explosion's sound: size 45 plays sample 55 at full volume 160
    // pixels left and 160 right of it.
    u32 explosion_sounds() const {
        u32 n = 0;
        for (const recorded_call& c : sound->calls())
            n += c.registers.eax == explosion_sample && c.registers.ebx == 255;
        return n;
    }
    // Started at the point, and its record taken: the first free one.
    void expect_explosion_at(i32 x, i32 y, u32 record) {
        ASSERT_EQ(explosion->count(), 1u);
        const guest_registers& at = explosion->calls()[0].registers;
        EXPECT_EQ(static_cast<i32>(at.eax), (x / px - 16) * px);
        EXPECT_EQ(static_cast<i32>(at.edx), (y / px - 24) * px);
        EXPECT_EQ(at.ebx, 45u);
        EXPECT_EQ(static_cast<i32>(at.ecx), strength);
        EXPECT_EQ(explosion->calls()[0].arguments[0], 5u);
        namespace er = explosion_record;
        EXPECT_EQ(read_i32(er::at(record) + er::x), static_cast<i32>(at.eax));
        EXPECT_EQ(read_i32(er::at(record) + er::y), static_cast<i32>(at.edx));
        EXPECT_EQ(read_i32(er::at(record) + er::phase), 0);
        EXPECT_EQ(read_i32(er::at(record) + er::blast_size), 45);
        EXPECT_EQ(read_i32(er::at(record) + er::strength), strength);
        EXPECT_EQ(read_i32(er::at(record) + er::lift), 5);
        EXPECT_EQ(explosion_sounds(), 2u);
    }
};

TEST_F(bouncing_projectile_scene_test, a_throw_rolls_to_rest_on_the_ground_earns_a_remark_and_explodes_where_it_lies) {
    const std::string map_before = digest(landscape_map::first, landscape_map::size);
    const std::vector<step> path = throw_projectile(20, 40, -1);
    // The fuse runs its length: launch, 250 ticks, the last one ends it.
    ASSERT_EQ(path.size(), static_cast<size_t>(fuse + 1));
    EXPECT_EQ(path.back().x, 0);
    // It comes to rest and lies still from then on, on a pixel with ground
    // right below it.
    size_t rest = 0;
    while (rest < path.size() - 1 && (path[rest].speed_x != 0 || path[rest].speed_y != 0)) ++rest;
    ASSERT_LT(rest, path.size() - 40);
    const step still = path[rest];
    EXPECT_LT(still.x / px, 514 - 100);  // rolled well to the left of the thrower
    for (size_t k = rest; k + 1 < path.size(); ++k) {
        EXPECT_EQ(path[k].x, still.x) << k;
        EXPECT_EQ(path[k].y, still.y) << k;
        EXPECT_EQ(path[k].speed_y, 0) << k;
    }
    EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(still.x / px), static_cast<u32>(still.y / px))),
              landscape_map::empty);
    EXPECT_NE(mem_read8(landscape_map::at(static_cast<u32>(still.x / px), static_cast<u32>(still.y / px + 1))),
              landscape_map::empty);
    // Hard rebounds on the way showed the squashed images.
    bool squashed = false;
    for (size_t k = 0; k < rest; ++k) squashed |= path[k].speed_y < -256 && k > 0 && path[k - 1].speed_y > 256;
    EXPECT_TRUE(squashed);
    // The last creature within reach of the resting place remarks 33 ticks
    // before the end, once.
    const i32 speaker = last_creature_near(still.x, still.y);
    ASSERT_GE(speaker, 0);
    ASSERT_EQ(remarks().size(), 1u);
    const guest_registers remark = remarks()[0].registers;
    EXPECT_TRUE(remark.eax == 16 || remark.eax == 23 || remark.eax == 31) << remark.eax;
    EXPECT_EQ(remark.ecx, static_cast<u32>(speaker));
    EXPECT_EQ(read_i32(remark_words::remark_x), still.x);
    expect_explosion_at(still.x, still.y, 0);
    EXPECT_EQ(digest(landscape_map::first, landscape_map::size), map_before);

    // The next throw that comes to rest earns no remark: remark_x stays.
    const std::vector<step> second = throw_projectile(10, 80, 1);
    ASSERT_EQ(second.size(), static_cast<size_t>(fuse + 1));
    EXPECT_EQ(second[second.size() - 2].speed_x, 0);
    EXPECT_EQ(second[second.size() - 2].speed_y, 0);
    EXPECT_TRUE(remarks().empty());
    expect_explosion_at(second[second.size() - 2].x, second[second.size() - 2].y, 1);
    EXPECT_EQ(read_i32(speech_words::remark_countdown), 0);
}

TEST_F(bouncing_projectile_scene_test, a_steep_throw_flies_above_the_top_untraced_and_explodes_there) {
    const std::vector<step> path = throw_projectile(60, 150, 1);
    ASSERT_EQ(path.size(), static_cast<size_t>(fuse + 1));
    // Free flight all the way: x by the same speed each tick, y by a speed
    // that gravity raises by 40 with bit 0 set.
    step expected = path[0];
    i32 highest = expected.y;
    for (size_t k = 1; k + 1 < path.size(); ++k) {
        expected.x += expected.speed_x;
        expected.y += expected.speed_y;
        expected.speed_y = (expected.speed_y + gravity) | 1;
        EXPECT_EQ(path[k].x, expected.x) << k;
        EXPECT_EQ(path[k].y, expected.y) << k;
        EXPECT_EQ(path[k].speed_y, expected.speed_y) << k;
        if (path[k].y < highest) highest = path[k].y;
    }
    EXPECT_LT(highest / px, -400);  // far above the map, where nothing is traced
    // The last tick comes back onto the map (row 29) and is traced from far
    // above: the walk steps along y and may end a pixel short across.
    const i32 last_x = (expected.x + expected.speed_x) / px, last_y = (expected.y + expected.speed_y) / px;
    ASSERT_EQ(explosion->count(), 1u);
    const guest_registers& at = explosion->calls()[0].registers;
    EXPECT_NEAR(static_cast<i32>(at.eax) / px, last_x - 16, 1);
    EXPECT_EQ(static_cast<i32>(at.edx), (last_y - 24) * px);
    EXPECT_EQ(read_i32(explosion_record::at(0) + explosion_record::x), static_cast<i32>(at.eax));
    EXPECT_TRUE(remarks().empty());
    EXPECT_EQ(explosion_sounds(), 2u);
}

}  // namespace
