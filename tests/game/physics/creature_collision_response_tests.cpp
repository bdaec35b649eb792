// The collision response on a planted landscape with the real push and
// setters and the real random stream; the pan, the sample and the crater are
// doubles (the crater empties the pixels under its shape).
#include <vector>

#include "game/explosions/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

constexpr u32 n = 5;
constexpr u32 fraction = 0x123;  // the low 9 bits of x and y, kept by the snaps

class resolve_contacts_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        mem_write32(turn_state_block::speed_damping, 256);  // no friction unless a case sets it
        mem_write32(random_stream::seed, 0x2222);
        mem_write32(random_stream::addend, 0x33);
        mem_write16(occupancy_test_mask, 0xffff);
    }
    static void ground(i32 x, i32 y) { mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), 0x10); }
    static void set(u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
    static i32 get(u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
    // Creature n with its pixel near the stop point and the given speeds.
    static void creature(i32 speed_x, i32 speed_y, u32 moving = 0, i32 fall_counter = 0) {
        set(cr::x, 1000 * 512 + fraction);  // the snaps replace the pixel
        set(cr::y, 1000 * 512 + fraction);
        set(cr::speed_x, speed_x);
        set(cr::speed_y, speed_y);
        set(cr::moving, static_cast<i32>(moving));
        set(cr::fall_counter, fall_counter);
        set(cr::facing, 1);
        set(cr::action_state, 0);
    }
    // The call at stop point (x, y) with the trace result.
    static void resolve(i32 x, i32 y, u32 blocked) {
        regs.eax = n;
        regs.edx = blocked;
        regs.ebx = static_cast<u32>(x);
        regs.ecx = static_cast<u32>(y);
        ASSERT_TRUE(call_guest(resolve_creature_contacts));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0u);
    }
    // The samples played: sample numbers, each checked for volume, bank and pan.
    std::vector<u32> samples() const {
        std::vector<u32> played;
        for (const recorded_call& call : sound_.calls()) {
            EXPECT_EQ(call.registers.ebx, 255u);
            EXPECT_EQ(call.registers.ecx, n);
            EXPECT_EQ(call.registers.edx, 100 + n);
            played.push_back(call.registers.eax);
        }
        return played;
    }
    // The impact sample the next draw of the stream picks.
    u32 next_impact(u32 base) { return base + static_cast<u32>(physics_test::next_draw(0, 2, seed_, 0x33)); }

    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    recording_double crater_{draw_crater, 16, physics_test::crater_cut};
    u32 seed_ = 0x2222;
};

TEST_F(resolve_contacts_test, a_wall_beside_the_stop_point_bounces_back_sixty_percent) {
    struct wall_case {
        i32 speed_x;
        u32 moving;
        i32 speed_x_after;
        bool bounced;
    };
    const wall_case cases[] = {
        {-700, 0, 420, true},  {7, 0, -4, true},      {1, 0, 0, true},  {-1, 0, 0, true},
        {1000, 0, -600, true}, {1000, 1, -600, true}, {0, 0, 0, false}, {-2147483647 - 1, 0, 0, true},
    };
    for (const wall_case& c : cases) {
        SCOPED_TRACE(c.speed_x);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        ground(c.speed_x < 0 ? 497 : 504, 196);
        creature(c.speed_x, 300, c.moving);
        set(cr::marker_word, 9);
        resolve(500, 200, 0);
        if (c.speed_x == -2147483647 - 1) {
            EXPECT_EQ(get(cr::speed_x), static_cast<i32>(static_cast<u32>(c.speed_x) * static_cast<u32>(-60)) / 100);
        } else {
            EXPECT_EQ(get(cr::speed_x), c.speed_x_after);
        }
        EXPECT_EQ(get(cr::x), c.bounced ? static_cast<i32>(500 * 512 + fraction) : 1000 * 512 + fraction);
        EXPECT_EQ(get(cr::y), 1000 * 512 + fraction);  // no landing: y is not snapped
        EXPECT_EQ(get(cr::speed_y), 300);
        EXPECT_EQ(get(cr::facing), c.moving ? -1 : 1);
        EXPECT_EQ(get(cr::marker_word), c.moving ? -1 : 9);
    }
    // A wall on the other side, or the probe rows and columns outside the
    // map, bounce nothing: at column 2 the left probe wraps; at column 956
    // the right probe (column 960) would read column 0 of the next row.
    struct quiet_case {
        i32 x, speed_x, ground_x, ground_y;
    };
    const quiet_case quiet[] = {{500, -700, 504, 196}, {500, 700, 497, 196}, {2, -700, 959, 195}, {956, 700, 0, 197}};
    for (const quiet_case& c : quiet) {
        SCOPED_TRACE(testing::Message() << "quiet at " << c.x << " speed " << c.speed_x);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        ground(c.ground_x, c.ground_y);
        creature(c.speed_x, 300);
        resolve(c.x, 200, 0);
        EXPECT_EQ(get(cr::speed_x), c.speed_x);
        EXPECT_EQ(get(cr::x), 1000 * 512 + fraction);
    }
    EXPECT_TRUE(samples().empty());
}

TEST_F(resolve_contacts_test, a_ceiling_eight_rows_up_bounces_an_upward_creature) {
    struct ceiling_case {
        i32 speed_y;
        u32 no_bounce;
        i32 ground_row;  // ceiling row above the stop row 100
        i32 speed_y_after;
        bool sample;
    };
    const ceiling_case cases[] = {
        {-65, 0, 92, 65, true},
        {-64, 0, 92, 64, false},
        {300, 0, 92, 300, false},
        {-65, 1, 92, -65, false},
        {-65, 0, 91, -65, false},
        {-65, 0, 93, -65, false},
        // The most negative speed negates to itself: still upward, no sample.
        {-2147483647 - 1, 0, 92, -2147483647 - 1, false},
    };
    for (const ceiling_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed_y << " flag " << c.no_bounce << " row " << c.ground_row);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        ground(300, c.ground_row);
        mem_write32(turn_state_block::tool_6_flag, c.no_bounce);
        creature(0, c.speed_y);
        const u32 before = sound_.count();
        resolve(300, 100, 0);
        EXPECT_EQ(get(cr::speed_y), c.speed_y_after);
        ASSERT_EQ(sound_.count(), before + (c.sample ? 1 : 0));
        if (c.sample) {
            EXPECT_EQ(sound_.calls().back().registers.eax, next_impact(3));
            EXPECT_EQ(sound_.calls().back().return_address, resolve_creature_contacts_address);
        }
    }
    samples();
    // Row 0 above the stop row 8 is never a ceiling.
    fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
    mem_write32(turn_state_block::tool_6_flag, 0);
    ground(300, 0);
    creature(0, -500);
    resolve(300, 8, 0);
    EXPECT_EQ(get(cr::speed_y), -500);
}

TEST_F(resolve_contacts_test, ground_friction_applies_whenever_the_vertical_speed_is_zero) {
    struct friction_case {
        u32 factor;
        i32 speed_x, speed_y, speed_x_after;
    };
    const friction_case cases[] = {
        {230, 1000, 0, 898}, {230, -1000, 0, -898}, {230, 101, 0, 90}, {230, 1, 0, 0},
        {248, 1000, 0, 968}, {230, 1000, 1, 1000},  {230, -1, 0, 0},   {248, -7, 0, -6},
    };
    for (const friction_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.speed_x);
        mem_write32(turn_state_block::speed_damping, c.factor);
        creature(c.speed_x, c.speed_y);
        resolve(400, 150, 0);  // nothing around: no contact at all
        EXPECT_EQ(get(cr::speed_x), c.speed_x_after);
    }
}

TEST_F(resolve_contacts_test, a_landing_thrown_creature_cuts_its_imprint) {
    // A frame of 16 x 16 with a solid square 4..11 in the middle.
    constexpr u32 frame_address = 0x700000;
    fill_guest_memory(0x80, frame_address, 320 * 16);
    for (u32 r = 4; r < 12; ++r)
        for (u32 c = 4; c < 12; ++c) mem_write8(frame_address + 320 * r + c, 0x33);
    for (i32 facing : {1, -1}) {
        SCOPED_TRACE(facing);
        fill_guest_memory(0x10, landscape_map::first, landscape_map::size);  // all ground
        creature(0, 600, 1);  // no speed across: no wall bounce turns it round
        set(cr::facing, facing);
        set(cr::box_x, 100 * 512 + 511);
        set(cr::box_y, 50 * 512 + 7);
        set(cr::box_offset_x, -3);
        set(cr::box_offset_y, 0);
        set(cr::sprite_set, static_cast<i32>(frame_address));
        const u32 before = crater_.count();
        resolve(200, 60, 1);
        ASSERT_EQ(crater_.count(), before + 1);
        const recorded_call& cut = crater_.calls().back();
        const i32 left = facing > 0 ? 90 : 94;
        EXPECT_EQ(cut.registers.eax, frame_address);
        EXPECT_EQ(cut.registers.edx, landscape_map::first);
        EXPECT_EQ(cut.registers.ebx, static_cast<u32>(left));
        EXPECT_EQ(cut.registers.ecx, 38u);
        EXPECT_EQ(cut.arguments[0], 16u);
        EXPECT_EQ(cut.arguments[1], 16u);
        EXPECT_EQ(cut.arguments[2], 320u);
        EXPECT_EQ(cut.arguments[3], 960u);
        EXPECT_EQ(cut.return_address, resolve_creature_contacts_address);
        // The hole: the square under the frame, nothing around it.
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(left + 4), 42)), 0x80u);
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(left + 11), 49)), 0x80u);
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(left + 3), 42)), 0x10u);
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(left + 12), 49)), 0x10u);
        EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(left + 4), 41)), 0x10u);
        // The landing itself: y on the stop row, vertical speed 0.
        EXPECT_EQ(get(cr::y), 60 * 512 + static_cast<i32>(fraction));
        EXPECT_EQ(get(cr::speed_y), 0);
    }
}

TEST_F(resolve_contacts_test, hard_landings_and_impacts_follow_the_speed_thresholds) {
    struct landing_case {
        const char* what;
        i32 speed_x, speed_y;
        u32 moving;
        i32 fall_counter;
        u32 slippery;
        i32 action_after;
        std::vector<u32> samples;  // 3 stands for the impact sample drawn
        i32 slide_after;
    };
    const landing_case cases[] = {
        {"throw 1793", 255, 1793, 1, 0, 0, 13, {20}, 0},
        {"throw 1793 slippery", 255, 1793, 1, 0, 1, 13, {20}, 0},
        {"throw 1792", 255, 1792, 1, 0, 1, 0, {3}, 1},
        {"throw 1793 fast across", 256, 1793, 1, 0, 0, 0, {3}, 0},
        {"throw 512", 300, 512, 1, 0, 0, 0, {}, 0},
        {"throw 513", 300, 513, 1, 0, 1, 0, {3}, 1},
        {"fall 1537", 100, 1537, 0, 30, 0, 14, {25}, 0},
        {"fall 1536", 100, 1536, 0, 30, 0, 0, {}, 0},
        // The hard fall stops it: still the imprint, then no throw sample, and
        // with no speed left it settles.
        {"fall and throw 1900", 100, 1900, 1, 30, 0, 12, {25}, 0},
    };
    for (const landing_case& c : cases) {
        SCOPED_TRACE(c.what);
        creature(c.speed_x, c.speed_y, c.moving, c.fall_counter);
        set(cr::action_state, 0);
        set(cr::slippery, 0);
        set(cr::sprite_set, 0x700000);
        mem_write32(game_options_block::slippery_ground_flag, c.slippery);
        const u32 before = sound_.count();
        resolve(400, 150, 1);
        EXPECT_EQ(get(cr::action_state), c.action_after);
        EXPECT_EQ(get(cr::slippery), c.slide_after);
        EXPECT_EQ(get(cr::speed_y), 0);
        EXPECT_EQ(get(cr::y), 150 * 512 + static_cast<i32>(fraction));
        std::vector<u32> played;
        for (u32 k = before; k < sound_.count(); ++k) played.push_back(sound_.calls()[k].registers.eax);
        std::vector<u32> expected;
        for (u32 s : c.samples) expected.push_back(s == 3 ? next_impact(3) : s);
        EXPECT_EQ(played, expected);
    }
    samples();
}

TEST_F(resolve_contacts_test, a_fall_ends_when_it_has_come_to_rest) {
    struct fall_case {
        const char* what;
        i32 speed_x, speed_y;
        u32 blocked;
        u32 ticks_before;
        u32 ticks_after;
        bool ended;
    };
    const fall_case cases[] = {
        {"landed slowly", 895, 800, 1, 0, 1, true},
        {"landed fast across", 896, 800, 1, 0, 1, false},
        {"landed fast across, fifth tick", -896, 800, 1, 4, 5, true},
        {"in the air", 0, 800, 0, 2, 3, false},
        {"in the air, fifth tick", 0, 800, 0, 4, 5, true},
        {"in the air, moving", 300, 800, 0, 2, 2, false},
        {"level, no landing", 500, 0, 0, 0, 1, true},
    };
    for (const fall_case& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(turn_state_block::jump_tick_counter, c.ticks_before);
        creature(c.speed_x, c.speed_y, 0, 40);
        set(cr::jump_flag, 1);
        set(cr::update_request, 0);
        resolve(400, 150, c.blocked);
        EXPECT_EQ(mem_read32(turn_state_block::jump_tick_counter), c.ticks_after);
        EXPECT_EQ(get(cr::fall_counter), c.ended ? 0 : 40);
        EXPECT_EQ(get(cr::jump_flag), c.ended ? 0 : 1);
        EXPECT_EQ(get(cr::update_request), c.ended ? 1 : 0);
    }
}

TEST_F(resolve_contacts_test, a_slow_thrown_creature_settles_on_the_ground) {
    struct settle_case {
        const char* what;
        i32 speed_x, speed_y;
        i32 ground_row;  // -1: none
        bool settled;
    };
    const settle_case cases[] = {
        {"on its pixel", 101, -101, 150, true},  {"on the pixel below", 101, -101, 151, true},
        {"too fast across", 102, 0, 151, false}, {"too fast down", 0, 102, 151, false},
        {"in the air", 0, 50, -1, false},        {"two rows above the ground", 10, 10, 152, false},
    };
    for (const settle_case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        if (c.ground_row >= 0) ground(400, c.ground_row);
        creature(c.speed_x, c.speed_y, 1);
        set(cr::terrain_step, 77);
        resolve(400, 150, 0);
        EXPECT_EQ(get(cr::moving), c.settled ? 0 : 1);
        EXPECT_EQ(get(cr::action_state), c.settled ? 12 : 0);
        EXPECT_EQ(get(cr::terrain_step), c.settled ? 0 : 77);
    }
    // In the air but with contact this tick (a wall bounce): settles.
    fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
    ground(404, 146);
    creature(150, 20, 1);
    resolve(400, 150, 0);
    EXPECT_EQ(get(cr::x), 400 * 512 + static_cast<i32>(fraction));  // bounced
    EXPECT_EQ(get(cr::speed_x), 0);
    EXPECT_EQ(get(cr::moving), 0);
    EXPECT_EQ(get(cr::action_state), 12);
}

TEST_F(resolve_contacts_test, rows_from_400_down_are_empty) {
    // The bytes after the map are other data: under a stop row of 399 they
    // make no ground for the settling, nor a ceiling above row 408 or a wall.
    fill_guest_memory(0x10, landscape_map::first + landscape_map::size, 960 * 12);
    creature(50, 50, 1);
    resolve(400, 399, 0);
    EXPECT_EQ(get(cr::moving), 1);
    creature(-300, -500, 0);
    resolve(400, 409, 0);
    EXPECT_EQ(get(cr::speed_y), -500);
    EXPECT_EQ(get(cr::speed_x), -300);
    EXPECT_TRUE(samples().empty());
}

TEST_F(resolve_contacts_test, action_state_29_becomes_30_at_the_landing) {
    creature(400, 700);
    set(cr::action_state, 29);
    set(cr::animation_phase, 5);
    resolve(400, 150, 1);
    EXPECT_EQ(get(cr::action_state), 30);
    EXPECT_EQ(get(cr::animation_phase), 0);
    EXPECT_EQ(get(cr::speed_x), 0);
    EXPECT_EQ(get(cr::speed_y), 0);
    // Not blocked: nothing lands.
    creature(400, 700);
    set(cr::action_state, 29);
    resolve(400, 150, 0);
    EXPECT_EQ(get(cr::action_state), 29);
    EXPECT_EQ(get(cr::speed_y), 700);
    EXPECT_EQ(get(cr::y), 1000 * 512 + static_cast<i32>(fraction));
}

TEST_F(resolve_contacts_test, the_push_comes_first_and_only_the_landscape_blocks_afterwards) {
    // Creature 9 rests beside n and is pushed; its occupancy bits around n's
    // stop point do not make a wall or a ground.
    constexpr u32 k = 9;
    creature(600, 200, 1);
    set(cr::x, 400 * 512);
    set(cr::y, 150 * 512);
    for (u32 cx = 396; cx <= 408; cx += 2)
        for (u32 cy = 140; cy <= 152; cy += 2) mem_write16(occupancy_mask::word_at(cx, cy), 1 << k);
    resolve(400, 150, 0);
    EXPECT_EQ(mem_read32(cr::at(k) + cr::speed_x), 600u);
    EXPECT_EQ(mem_read32(cr::at(k) + cr::moving), 1u);
    EXPECT_EQ(get(cr::speed_x), 600);  // no bounce
    EXPECT_EQ(get(cr::moving), 1);     // no settling
    ASSERT_EQ(sound_.count(), 1u);
    EXPECT_EQ(sound_.calls()[0].registers.eax, next_impact(6));
    EXPECT_EQ(sound_.calls()[0].return_address, push_touched_creature_address);
}

}  // namespace
