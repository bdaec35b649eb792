// The fragments' tick over small maps: motion, gravity's limit and spin; the
// contact with landscape and with any creature and the blast by kind and
// bonus; the boring kind's countdown, digging and blast; the rows and columns
// where fragments are tested, splash or vanish (the real splash and x_pan,
// play_sound a double); and the sprites through the real sprite queue.
#include <vector>

#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/main/game_state_region.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/sound/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace fr = fragment_record;
namespace ts = turn_state_block;
namespace cr = creature_record;

// Creature 6 belongs to team 6 / 4 = 1, which the bonus flag below relies on. The tool parameter
// 40 comes back as the blast strength, doubled to 80 by the bonus.
constexpr u32 current = 6, tool_parameter = 40;
constexpr i32 gravity = 61;

class fragment_tick_test : public game_fixture {
protected:
    // Each test starts on empty ground, so a contact can come only from ground or occupancy bits
    // the test puts there itself.
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        mem_write32(ts::current_creature, current);
        write_i32(cr::at(current) + cr::tool_parameter, tool_parameter);
        write_i32(ts::gravity, gravity);
    }
    // A fragment in record n whose pixel after this tick's move is (px, py).
    void place(u32 n, i32 kind, i32 px, i32 py, i32 speed_x = 0, i32 speed_y = 0) {
        // The tick adds the speed before it looks at the pixel, so the speed is subtracted here in
        // advance and (px, py) is the pixel that gets tested.
        const u32 r = fr::at(n);
        // A fraction toward zero's far side, so the pixel is px (py) itself.
        write_i32(r + fr::x, px * 512 + (px < 0 ? -200 : 200) - speed_x);
        // For py = -3 at rest this stores -1736, which divided by 512 truncates to -3; adding 200
        // instead would give -1336, pixel -2.
        write_i32(r + fr::y, py * 512 + (py < 0 ? -200 : 200) - speed_y);
        write_i32(r + fr::speed_x, speed_x);
        write_i32(r + fr::speed_y, speed_y);
        write_i32(r + fr::fragment_kind, kind);
        // A count left by an earlier case would read as a contact already made, so it is cleared
        // with the rest.
        write_i32(r + fr::fuse_count, 0);
        write_i32(r + fr::spin_angle, 0);
    }
    // These doubles stand in for the real routines: no explosion record is made and no crater is
    // dug, so ground put down by a test stays whole through its ticks.
    recording_double start{start_explosion, 4, explosion_started};
    recording_double crater{draw_crater, 16};
    recording_double sound{play_sound, 0, sound_played};
};

TEST_F(fragment_tick_test, with_no_fragment_nothing_is_written) {
    // A live fragment sets the camera hold to 50; 7 is a value that shows whether an empty table
    // leaves the word alone.
    write_i32(ts::camera_hold, 7);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(fragment_tick));
    // The 64 bytes below esp are the stack the call itself uses; a write anywhere else fails the
    // test.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    EXPECT_EQ(read_i32(ts::camera_hold), 7);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(fragment_tick_test, a_free_fragment_moves_falls_up_to_its_limit_and_spins_its_way) {
    struct motion_case {
        i32 speed_x, speed_y, spin, speed_y_after, spin_after;
    };
    // Gravity is added while the speed is below 8192, so 8191 still grows to 8252, past the limit,
    // and 8192 stays. Spin goes 8 a tick, up for a positive speed_x and down for zero or negative,
    // wrapping at 128: 120 + 8 gives 0, 4 - 8 gives 124.
    const motion_case cases[] = {
        {300, 100, 0, 161, 8},
        {0, 8191, 124, 8252, 116},
        {-5, 8192, 4, 8192, 124},
        {1, -9000, 120, -8939, 0},
    };
    for (const motion_case& c : cases) {
        SCOPED_TRACE(c.speed_y);
        place(0, 0, 400, 100, c.speed_x, c.speed_y);
        write_i32(fr::at(0) + fr::spin_angle, c.spin);
        ASSERT_TRUE(call_guest(fragment_tick));
        EXPECT_EQ(read_i32(fr::at(0) + fr::x), 400 * 512 + 200);
        // This holds only if the move uses the old speed: with gravity added first, y would end 61
        // further down.
        EXPECT_EQ(read_i32(fr::at(0) + fr::y), 100 * 512 + 200);
        EXPECT_EQ(read_i32(fr::at(0) + fr::speed_y), c.speed_y_after);
        EXPECT_EQ(read_i32(fr::at(0) + fr::spin_angle), c.spin_after);
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
    }
    EXPECT_EQ(start.count(), 0u);
}

TEST_F(fragment_tick_test, a_contact_blasts_by_kind_bonus_and_row_of_small_fragments) {
    struct blast_case {
        i32 kind;
        u32 bonus, row_flag, size;
        i32 strength;
    };
    // The bonus turns a size-24 blast of strength 40 into size 45 and strength 80, unless the row
    // flag is set, which brings back 24 and 40. Kind 54 keeps 55 and 40 even with the bonus.
    const blast_case cases[] = {
        {54, 1, 0, 55, 40}, {0, 0, 0, 24, 40}, {0, 1, 0, 45, 80}, {0, 1, 1, 24, 40}, {3, 1, 0, 45, 80},
    };
    const u32 bonus_flag = team_crate_flags::at(current / 4) + 4;
    for (const blast_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.bonus << c.row_flag);
        recording_double blasts(start_explosion, 4, explosion_started);
        mem_write32(bonus_flag, c.bonus);
        mem_write32(turn_event_block::small_fragment_flag, c.row_flag);
        place(2, c.kind, 300, 200);
        // The ground lies one row below the fragment's own pixel, and that already counts as
        // contact.
        put_ground(300, 201);
        ASSERT_TRUE(call_guest(fragment_tick));
        // An x of 0 marks the record as free.
        EXPECT_EQ(read_i32(fr::at(2) + fr::x), 0);
        // The blast starts 8 pixels left of and 28 above the fragment: 300 - 8 = 292, 200 - 28 =
        // 172.
        EXPECT_EQ(explosions_of(blasts), (std::vector<explosion_call>{{292 * 512, 172 * 512, c.size, c.strength, 10}}));
    }
}

TEST_F(fragment_tick_test, every_creature_stops_a_fragment_the_current_one_included) {
    // There is no ground here; bit 6 of the mask word at the fragment's pixel is the sole cause of
    // the blast.
    mem_write16(occupancy_mask::word_at(500, 150), 1u << current);
    place(0, 0, 500, 150);
    ASSERT_TRUE(call_guest(fragment_tick));
    EXPECT_EQ(explosions_of(start), (std::vector<explosion_call>{{492 * 512, 122 * 512, 24, 40, 10}}));
}

TEST_F(fragment_tick_test, the_rows_and_columns_that_test_splash_or_remove) {
    struct edge_case {
        i32 kind, px, py;
        bool live, blast;
        u32 splash_volume;  // 0 none
    };
    // With ground filled in, surviving shows that a place is not tested: rows 386, 8 and -3 and
    // column 960 live, row 9 blasts. From row 387 the fragment splashes, at volume 128 for kind 0
    // and 255 for 54 and 67. Columns -1 and 961 remove it silently, but at row 390 the splash
    // comes first.
    const edge_case cases[] = {
        {0, 100, 386, true, false, 0},     {0, 100, 387, false, false, 128}, {54, 100, 387, false, false, 255},
        {67, 100, 390, false, false, 255}, {0, 100, 8, true, false, 0},      {0, 100, 9, false, true, 0},
        {0, 100, -3, true, false, 0},      {0, 960, 200, true, false, 0},    {0, 961, 200, false, false, 0},
        {0, -1, 200, false, false, 0},     {0, 961, 390, false, false, 128},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        recording_double blasts(start_explosion, 4, explosion_started);
        recording_double splash(play_sound, 0, sound_played);
        // Ground everywhere a probe of these fragments could look.
        fill_ground(0, 1, 959, 399);
        place(4, c.kind, c.px, c.py);
        ASSERT_TRUE(call_guest(fragment_tick));
        EXPECT_EQ(read_i32(fr::at(4) + fr::x) != 0, c.live);
        EXPECT_EQ(blasts.count(), c.blast ? 1u : 0u);
        ASSERT_EQ(splash.count(), c.splash_volume != 0 ? 1u : 0u);
        if (c.splash_volume != 0) {
            EXPECT_EQ(splash.calls()[0].registers.ebx, c.splash_volume);
            EXPECT_EQ(splash.calls()[0].registers.edx, pan_of_x(c.px * 512));
        }
        clear_landscape();
    }
}

TEST_F(fragment_tick_test, a_slightly_negative_x_is_pixel_0_and_stays) {
    fill_ground(0, 1, 959, 399);
    // -300 / 512 truncates to 0, so this is column 0, unlike the -1 case above, which is stored as
    // -712 and removed.
    write_i32(fr::at(0) + fr::x, -300);
    write_i32(fr::at(0) + fr::y, 100 * 512);
    ASSERT_TRUE(call_guest(fragment_tick));
    EXPECT_EQ(read_i32(fr::at(0) + fr::x), 0);  // it hit the ground of column 0
    EXPECT_EQ(start.count(), 1u);
    EXPECT_EQ(static_cast<i32>(start.calls()[0].registers.eax), -8 * 512);
}

// A boring fragment that meets the ground in its first tick, followed tick by
// tick: (tick, countdown after it, digs in it).
TEST_F(fragment_tick_test, a_boring_fragment_digs_and_blasts_on_the_twelfth_tick_from_its_contact) {
    // Without gravity the speed stays at 0 or 101, on either side of the digging threshold of 100.
    write_i32(ts::gravity, 0);
    for (const i32 speed_y : {0, 101}) {
        SCOPED_TRACE(speed_y);
        recording_double blasts(start_explosion, 4, explosion_started);
        recording_double digs(draw_crater, 16);
        fill_ground(0, 201, 959, 399);
        place(1, 67, 300, 200, 0, speed_y);
        std::vector<i32> countdowns;
        std::vector<u32> dig_ticks;
        // The bound allows a 13th tick, so a blast that came late would show as an extra countdown
        // entry.
        for (u32 tick = 1; tick <= 13 && read_i32(fr::at(1) + fr::x) != 0; ++tick) {
            const u32 digs_before = digs.count();
            // Keep it in the band: back to the same row every tick.
            write_i32(fr::at(1) + fr::y, 200 * 512 + 200 - speed_y);
            ASSERT_TRUE(call_guest(fragment_tick));
            // Freeing clears x but the count stays readable, which is how the twelfth tick still
            // yields its 0.
            countdowns.push_back(read_i32(fr::at(1) + fr::fuse_count));
            if (digs.count() != digs_before) dig_ticks.push_back(tick);
        }
        EXPECT_EQ(countdowns, (std::vector<i32>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // A slow fragment digs when the count after the tick is a multiple of four, 8 and 4 at
        // ticks 4 and 8. A fast one digs each tick until the twelfth, which blasts instead.
        EXPECT_EQ(dig_ticks,
                  speed_y > 100 ? std::vector<u32>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) : std::vector<u32>({4, 8}));
        ASSERT_EQ(explosions_of(blasts), (std::vector<explosion_call>{{292 * 512, 172 * 512, 55, 40, 10}}));
        const recorded_call& dig = digs.calls()[0];
        EXPECT_EQ(dig.registers.eax, fragment_images::crater);
        EXPECT_EQ(dig.registers.edx, landscape_map::first);
        // The crater is asked for at the fragment's own pixel (300, 200), without the blast's
        // offset.
        EXPECT_EQ(dig.registers.ebx, 300u);
        EXPECT_EQ(dig.registers.ecx, 200u);
        EXPECT_EQ(std::vector<u32>(dig.arguments, dig.arguments + 4), (std::vector<u32>{11, 11, 320, 960}));
        clear_landscape();
    }
}

TEST_F(fragment_tick_test, a_boring_countdown_waits_outside_the_band) {
    place(0, 67, 300, 390 - 4);  // row 386: not tested
    // A count of 7 means the contact is already made, so the row alone decides whether it goes on.
    write_i32(fr::at(0) + fr::fuse_count, 7);
    write_i32(ts::gravity, 0);
    ASSERT_TRUE(call_guest(fragment_tick));
    EXPECT_EQ(read_i32(fr::at(0) + fr::fuse_count), 7);
    EXPECT_EQ(crater.count(), 0u);
}

class draw_fragments_test : public game_fixture {};

TEST_F(draw_fragments_test, each_kind_queues_its_frame_of_its_size) {
    const i32 kinds[] = {54, 67, 0, 12};
    // Records 0, 2, 4 and 6 are filled; the free ones between them must be passed over without
    // ending the walk.
    for (u32 n = 0; n < 4; ++n) {
        // The fraction 511 must be dropped, not rounded: record 0 is at pixel 100 and its sprite
        // at 100 - 5 = 95.
        write_i32(fr::at(2 * n) + fr::x, (100 + 10 * static_cast<i32>(n)) * 512 + 511);
        write_i32(fr::at(2 * n) + fr::y, 50 * 512);
        write_i32(fr::at(2 * n) + fr::fragment_kind, kinds[n]);
        // 127 is the highest angle before the wrap, so it picks the last frame reached: 7 for
        // heavy and plain, 3 for boring.
        write_i32(fr::at(2 * n) + fr::spin_angle, 127);
    }
    ASSERT_TRUE(call_guest(draw_fragments));
    EXPECT_EQ(queued_sprites(), (std::vector<queued_sprite>{
                                    {fragment_images::heavy + 16 * 7, 95, 46, 16, 11},
                                    {fragment_images::boring + 16 * 3, 107, 44, 7, 16},
                                    {fragment_images::plain + 16 * 7, 115, 46, 3, 3},
                                    {fragment_images::plain + 16 * 7, 125, 46, 3, 3},
                                }));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
