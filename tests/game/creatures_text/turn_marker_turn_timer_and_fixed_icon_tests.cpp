// The turn marker's flight and bounce, its place in the sprite queue, the
// turn timer's digits and when it hides, and the fixed icon.
#include <algorithm>

#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/renderer/entries.h"
#include "game/renderer/sprite_queue.h"
#include "game/video_primitives/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

// Images lie in a sheet 320 bytes wide, so an address is base + 320 * row + column: the marker is
// at row 545, column 304, and the digits start in row 0 at column 240.
constexpr u32 marker_image = 0x4f1db0 + 320 * 545 + 304;
constexpr u32 digit_images = 0x4f1db0 + 240;

class turn_marker_test : public game_fixture {
protected:
    static constexpr u32 creature = 6;
    const u32 record = creature_record::at(creature);
    void SetUp() override {
        game_fixture::SetUp();
        write_i32(turn::current_creature, creature);
        // Creature positions and the marker's height count 512 units to a pixel, which puts the
        // creature at pixel (300, 200). The expected values in the tests below rest on this scale.
        write_i32(record + creature_record::x, 512 * 300);
        write_i32(record + creature_record::y, 512 * 200);
    }
    void tick() {
        ASSERT_TRUE(call_guest(update_turn_marker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(turn_marker_test, pausing_puts_the_marker_32_pixels_above_the_creature) {
    // Every word the call has to set starts with some other value, so one that is left alone fails
    // the checks.
    write_i32(record + creature_record::marker_release, 1);
    write_i32(record + creature_record::marker_word, -1);
    write_i32(turn::turn_marker_flag, 500);
    write_i32(turn::turn_marker_speed, -900);
    write_i32(turn::turn_marker_height, -40960);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(start_turn_marker));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_i32(record + creature_record::marker_release), 0);
    EXPECT_EQ(read_i32(record + creature_record::marker_word), 0);
    EXPECT_EQ(read_i32(turn::turn_marker_flag), 0);
    EXPECT_EQ(read_i32(turn::turn_marker_speed), 1);
    // 32 pixels * 512 = 16384, and a smaller y is higher up. The speed of 1 set along with it is
    // positive, so the marker starts out falling.
    EXPECT_EQ(read_i32(turn::turn_marker_height), 512 * 200 - 16384);
    // The 12 bytes from turn_marker_flag on take in the flag, the speed and the height, which lie
    // next to each other.
    EXPECT_EQ(snapshot.writes_outside(
                  {{record + 0x84, 4}, {record + 0x34, 4}, {turn::turn_marker_flag, 12}, {regs.esp - 64, 64}}),
              "");
}

// Each tick adds the speed to the height and then gravity to the speed. A bounce starts at -24 *
// gravity, so the speeds run from -24 to +24 times gravity and cancel out after 49 ticks. Start
// speed and pull scale together, which is why gravity changes the height of the bounce but not its
// length.
TEST_F(turn_marker_test, a_bounce_repeats_every_50_ticks_whatever_the_gravity) {
    for (const i32 gravity : {61, 40}) {
        SCOPED_TRACE(gravity);
        write_i32(turn::gravity, gravity);
        write_i32(turn::turn_marker_flag, 0);
        write_i32(turn::turn_marker_height, 512 * 200);
        write_i32(turn::turn_marker_speed, -24 * gravity);
        i32 highest = 512 * 200;
        for (int t = 1; t <= 49; ++t) {
            tick();
            highest = std::min(highest, read_i32(turn::turn_marker_height));
            // The speed is 0 in the 25th tick, so the top is held for two ticks. It lies (24 + 23
            // + ... + 1) * gravity = 300 * gravity above the creature, 18300 units or nearly 36
            // pixels at gravity 61.
            if (t == 24 || t == 25) {
                EXPECT_EQ(read_i32(turn::turn_marker_height), 512 * 200 - 300 * gravity) << t;
            }
        }
        EXPECT_EQ(highest, 512 * 200 - 300 * gravity);
        // Being level with the creature does not yet count as a bounce: the speed is still 25 *
        // gravity here. Only the next move, which would pass below, snaps the height back and
        // resets the speed.
        EXPECT_EQ(read_i32(turn::turn_marker_height), 512 * 200) << "back at the creature's y after 49 ticks";
        EXPECT_EQ(read_i32(turn::turn_marker_speed), 25 * gravity);
        tick();
        EXPECT_EQ(read_i32(turn::turn_marker_height), 512 * 200) << "bounced in the 50th";
        EXPECT_EQ(read_i32(turn::turn_marker_speed), -24 * gravity);
    }
}

TEST_F(turn_marker_test, a_turn_start_falls_onto_the_creature_and_a_release_flies_off_and_parks) {
    write_i32(turn::gravity, 61);
    write_i32(turn::turn_marker_flag, 0);
    write_i32(turn::turn_marker_speed, 1);
    write_i32(turn::turn_marker_height, 512 * 200 - 16384);
    // Falling: the height moves with the speed from before the gravity step.
    tick();
    EXPECT_EQ(read_i32(turn::turn_marker_height), 512 * 200 - 16384 + 1);
    EXPECT_EQ(read_i32(turn::turn_marker_speed), 62);
    int ticks = 1;
    // A bounce is the only thing that turns the speed negative here. The limit of 100 ends the
    // loop if none comes.
    while (read_i32(turn::turn_marker_speed) > 0 && ticks < 100) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(read_i32(turn::turn_marker_height), 512 * 200);
    EXPECT_EQ(read_i32(turn::turn_marker_speed), -24 * 61);
    // After n ticks the fall is n + 61 * n * (n - 1) / 2 units: 15456 for 23 and 16860 for 24. The
    // 24th is the first to pass 16384, so it bounces.
    EXPECT_EQ(ticks, 24);

    // The creature moves: the next bounce snaps to its new y.
    write_i32(record + creature_record::y, 512 * 190);
    // Both values are needed: the speed already equals that of a fresh bounce before the first
    // pass, and only the height tells that the new y was used.
    while (read_i32(turn::turn_marker_speed) != -24 * 61 || read_i32(turn::turn_marker_height) != 512 * 190) {
        tick();
        ASSERT_LT(++ticks, 200);
    }

    // Released: pulled up by 85 a tick against gravity, off the landscape.
    write_i32(record + creature_record::marker_release, 1);
    const i32 speed = read_i32(turn::turn_marker_speed), height = read_i32(turn::turn_marker_height);
    tick();
    // The pull of 85 comes before the move and gravity after it, so the first step already
    // includes the pull. From then on the speed changes by 61 - 85 = -24 a tick.
    EXPECT_EQ(read_i32(turn::turn_marker_height), height + speed - 85);
    EXPECT_EQ(read_i32(turn::turn_marker_speed), speed - 85 + 61);
    ticks = 0;
    // The park height is 80 pixels above the map's top, -80 * 512 = -40960. From the bounce at y
    // 190 the marker takes 61 ticks, the one above included, and ends at -41129.
    while (read_i32(turn::turn_marker_height) > -40960) {
        tick();
        ASSERT_LT(++ticks, 400);
    }
    // The marker keeps whatever height it overshot to, so the read value is compared and not the
    // limit itself. The speed freezes along with it.
    const i32 parked = read_i32(turn::turn_marker_height), parked_speed = read_i32(turn::turn_marker_speed);
    for (int t = 0; t < 5; ++t) tick();
    EXPECT_EQ(read_i32(turn::turn_marker_height), parked);
    EXPECT_EQ(read_i32(turn::turn_marker_speed), parked_speed);
}

TEST_F(turn_marker_test, a_waiting_marker_or_one_parked_stays_and_the_round_start_wait_pulls_it_up) {
    struct wait_case {
        i32 delay, height, wait, release;
        i32 height_after, speed_after;
    };
    // Speed is 7 and gravity 61 in all cases. The delay and the park height are tested before any
    // movement, so the third case stays put although both of its pulls are on. In the last one the
    // wait alone pulls: 1000 + 7 - 85 = 922, then the speed becomes -17.
    const wait_case cases[] = {
        {3, 1000, 0, 0, 1000, 7},                     // waits
        {0, -40960, 0, 0, -40960, 7},                 // parked
        {0, -50000, 5, 1, -50000, 7},                 // parked higher still
        {0, -40959, 0, 0, -40952, 68},                // just below the park: moves
        {0, 1000, 5, 0, 1000 + 7 - 85, 7 - 85 + 61},  // the round-start wait
    };
    write_i32(turn::gravity, 61);
    for (const wait_case& c : cases) {
        write_i32(turn::turn_marker_flag, c.delay);
        write_i32(turn::turn_marker_height, c.height);
        write_i32(turn::turn_marker_speed, 7);
        write_i32(game_options_block::preview_countdown, c.wait);
        write_i32(record + creature_record::marker_release, c.release);
        tick();
        EXPECT_EQ(read_i32(turn::turn_marker_height), c.height_after) << c.height;
        EXPECT_EQ(read_i32(turn::turn_marker_speed), c.speed_after) << c.height;
        EXPECT_EQ(read_i32(turn::turn_marker_flag), c.delay) << "game_tick counts the delay down";
    }
}

TEST_F(turn_marker_test, the_marker_is_queued_above_the_creature_unless_it_waits_or_the_creature_is_absent) {
    struct queue_case {
        i32 x, height, delay;
        bool queued;
        i32 left, top;
    };
    // The sprite's corner is 8 pixels left of the creature's x and 38 above the marker's height.
    // Units are turned into pixels by rounding towards zero: -1000 / 512 gives -1, hence top -39
    // and not -40. Only an x of exactly 0 means absent, as -1000 is still queued.
    const queue_case cases[] = {
        {512 * 300 + 511, 512 * 200, 0, true, 292, 162},
        {512 * 300, -40960, 0, true, 292, -118},
        {512 * 10, -1000, 0, true, 2, -39},
        {-1000, 512 * 50 + 511, 0, true, -9, 12},
        {512 * 300, 512 * 200, 1, false, 0, 0},
        {0, 512 * 200, 0, false, 0, 0},
    };
    for (const queue_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.height << " " << c.delay);
        // Two entries are taken to be in the queue already, so the marker must go into index 2 and
        // leave those before it alone.
        write_i32(frame_globals_block::sprite_queue_count, 2);
        write_i32(record + creature_record::x, c.x);
        write_i32(turn::turn_marker_height, c.height);
        write_i32(turn::turn_marker_flag, c.delay);
        ASSERT_TRUE(call_guest(draw_turn_marker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(mem_read32(frame_globals_block::sprite_queue_count), c.queued ? 3u : 2u);
        if (!c.queued) continue;
        const u32 entry = sprite_queue_entry::at(2);
        EXPECT_EQ(mem_read32(entry + sprite_queue_entry::sprite), marker_image);
        EXPECT_EQ(read_i32(entry + sprite_queue_entry::x), c.left);
        EXPECT_EQ(read_i32(entry + sprite_queue_entry::y), c.top);
        EXPECT_EQ(read_i32(entry + sprite_queue_entry::width), 16);
        EXPECT_EQ(read_i32(entry + sprite_queue_entry::height), 16);
    }
}

TEST_F(turn_marker_test, the_fixed_icon_is_drawn_at_44_161_through_the_clipped_sprite_drawer) {
    // The double stands in for the drawer and records registers and stack arguments; 16 is the
    // size of the four stack arguments in bytes.
    recording_double drawer(draw_sprite_clipped, 16);
    ASSERT_TRUE(call_guest(draw_fixed_icon));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(drawer.count(), 1u);
    const recorded_call& call = drawer.calls()[0];
    // Row 561 and column 288 of the same image sheet as the marker's.
    EXPECT_EQ(call.registers.eax, 0x4f1db0u + 320 * 561 + 288);
    EXPECT_EQ(call.registers.edx, 0x54b2f0u);
    EXPECT_EQ(call.registers.ebx, 44u);
    EXPECT_EQ(call.registers.ecx, 161u);
    EXPECT_EQ(call.arguments[0], 20u);
    EXPECT_EQ(call.arguments[1], 7u);
    EXPECT_EQ(call.arguments[2], 320u);
    EXPECT_EQ(call.arguments[3], 320u);
    EXPECT_EQ(call.return_address, draw_fixed_icon_address);
}

TEST_F(turn_marker_test, the_timer_shows_whole_seconds_from_00_to_99) {
    recording_double copy(copy_rect_see_through);
    write_i32(settings_image::turn_time_option, 30);
    write_i32(game_options_block::tool_panel_position, 176);
    struct timer_case {
        i32 countdown;
        u32 tens, units;
    };
    // The countdown runs at 50 to the second and the remainder is dropped: 3499 shows 69 and 3500
    // shows 70. Values below 0 show 00, and 5000 and above stay at 99. The lowest value is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const timer_case cases[] = {
        {99, 0, 1},  {49, 0, 0},   {0, 0, 0},    {-49, 0, 0},  {-1000, 0, 0}, {-2147483647 - 1, 0, 0},
        {250, 0, 5}, {3499, 6, 9}, {3500, 7, 0}, {4999, 9, 9}, {5000, 9, 9},  {2147483647, 9, 9},
    };
    for (const timer_case& c : cases) {
        write_i32(turn::turn_countdown, c.countdown);
        // The double keeps all earlier calls, so each case finds its own two, tens before units,
        // from the count at its start.
        const u32 before = copy.count();
        ASSERT_TRUE(call_guest(draw_turn_timer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(copy.count(), before + 2) << c.countdown;
        const guest_registers& tens = copy.calls()[before].registers;
        const guest_registers& units = copy.calls()[before + 1].registers;
        EXPECT_EQ(tens.eax, digit_images + 8 * c.tens) << c.countdown;
        EXPECT_EQ(units.eax, digit_images + 8 * c.units) << c.countdown;
        // The digits sit 40 rows above the panel position, so 176 gives row 136. Columns 16 and 24
        // put the 8 pixel wide digits side by side.
        EXPECT_EQ(tens.edx, 0x54b2f0u + 320 * 136 + 16);
        EXPECT_EQ(units.edx, 0x54b2f0u + 320 * 136 + 24);
        for (const guest_registers* r : {&tens, &units}) {
            EXPECT_EQ(r->ebx, 8u);
            EXPECT_EQ(r->ecx, 15u);
        }
        EXPECT_EQ(copy.calls()[before].return_address, draw_turn_timer_address);
    }
}

TEST_F(turn_marker_test, the_timer_follows_the_panel_hides_when_unlimited_and_blinks_in_the_wait) {
    recording_double copy(copy_rect_see_through);
    write_i32(turn::turn_countdown, 1234);
    struct show_case {
        i32 option, wait, panel;
        bool shown;
    };
    // Option 70 hides the timer while no wait is running. During the wait the option no longer
    // matters and bit 3 of the countdown decides: 0 to 7 and 16 to 23 show, 8 to 15 hide, so it
    // changes every 8 counts. A wait of 0 counts as no wait.
    const show_case cases[] = {
        {30, 0, 132, true},  {30, 0, 150, true},   {10, 0, 176, true},  {70, 0, 176, false}, {70, 7, 176, true},
        {70, 8, 176, false}, {70, 15, 176, false}, {70, 16, 176, true}, {30, 8, 176, false}, {30, 23, 176, true},
    };
    for (const show_case& c : cases) {
        write_i32(settings_image::turn_time_option, c.option);
        write_i32(game_options_block::preview_countdown, c.wait);
        write_i32(game_options_block::tool_panel_position, c.panel);
        const u32 before = copy.count();
        ASSERT_TRUE(call_guest(draw_turn_timer));
        ASSERT_EQ(copy.count(), before + (c.shown ? 2 : 0)) << c.option << " " << c.wait;
        if (c.shown) {
            // Panel positions 132, 150 and 176 give rows 92, 110 and 136, so the timer moves along
            // with the panel as it slides.
            EXPECT_EQ(copy.calls()[before].registers.edx, 0x54b2f0u + 320 * static_cast<u32>(c.panel - 40) + 16);
        }
    }
}

}  // namespace
