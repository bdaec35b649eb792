// The rope's attachment (the real step routine and the run-time's x87
// truncation, an arcsine table of the test's own), the line step over a table
// of directions, the release with the real point test, pan and turn time
// penalty (the sample and the rope selector doubles), the reset of the line
// tools and the diagonal probe below the target cursor.
#include <cmath>
#include <vector>

#include "game/landscape/entries.h"
#include "game/main/key_state_snapshot.h"
#include "game/objects/entries.h"
#include "game/objects/line_tool_state.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "tests/game/objects/objects_doubles.h"
#include "game/renderer/sine_table.h"

namespace {

using namespace objects_test;
namespace lt = line_tool_state;
namespace ts = turn_state_block;
namespace cr = creature_record;

// Runs the routines that fix a rope to its anchor, step a line, let the creature go and reset the
// line tools, each on guest memory set up by the test. Attaching turns the line's two ends into a
// length and an angle, and calls release_rope when the rope is too short. Releasing turns the last
// step of the line's end into the creature's speed and then selects the rope again. The doubles
// count calls, and some check memory at the moment they are entered, which pins the order of the
// steps.
constexpr u32 current = 11;
const u32 space = key_state_snapshot::at(key_state_snapshot::space);

// The test's arcsine table: entry i = (i - 2048) / 2, -1024 .. 1024.
void set_up_arcsine() {
    // A straight line in place of a real arcsine lets the tests write each expected angle as half
    // the signed index.
    for (u32 i = 0; i < arcsine_table::count; ++i)
        write_i32(arcsine_table::at(static_cast<i32>(i) - 2048), (static_cast<i32>(i) - 2048) / 2);
}

class attach_rope_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        set_up_arcsine();
        mem_write32(ts::current_creature, current);
        write_i32(cr::at(current) + cr::x, 300 * 512 + 17);
        write_i32(cr::at(current) + cr::y, 200 * 512 + 40);
    }
    void attach(i32 end_x, i32 end_y, i32 far_x, i32 far_y) {
        write_i32(lt::line_end_x, end_x);
        write_i32(lt::line_end_y, end_y);
        write_i32(lt::line_far_x, far_x);
        write_i32(lt::line_far_y, far_y);
        // The speed starts at 77 so that its reset shows. The x87 stack top must come back
        // unchanged, because values left on that small stack would add up over calls.
        write_i32(lt::swing_speed, 77);
        const u32 top = regs.fpu.top;
        ASSERT_TRUE(call_guest(attach_rope));
        EXPECT_EQ(regs.fpu.top, top);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    recording_double release{release_rope};
};

TEST_F(attach_rope_test, the_length_and_angle_come_from_the_whole_pixels_to_the_anchor) {
    struct attach_case {
        i32 dx, dy;  // anchor minus end, pixels
        i32 length, angle;
    };
    // The table index is dy * 2048 / length. With dx of 0 or more the angle is 2048 plus the
    // entry, with dx below 0 it is 4096 minus the entry. For (3, -4) the index is -1638, the entry
    // -819 and the angle 1229; for (-7, -1) the entry is -146 and the angle 4242, not wrapped at
    // 4096.
    const attach_case cases[] = {
        {0, -50, 50, 1024},                          // straight above: hanging down
        {3, -4, 5, 2048 + (-4 * 2048 / 5) / 2},      // a perfect square
        {7, -1, 7, 2048 + (-2048 / 7) / 2},          // sqrt(50) truncated
        {-7, -1, 7, 4096 - (-2048 / 7) / 2},         // anchor to the left
        {-100, 0, 100, 4096},                        // level, to the left
        {149, 3, 149, 2048 + (3 * 2048 / 149) / 2},  // sqrt(22210) truncated
    };
    for (const attach_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // The ends must be subtracted first and the difference then cut toward zero. For dy = -4
        // the far end is 2078 units up, which gives 4 pixels; taking each end's own pixel first
        // would give 250 - 245 = 5.
        const i32 end_x = 400 * 512 + 100, end_y = 250 * 512 + 7;
        // Fractions on the far side of zero's: the whole-pixel differences are dx, dy.
        const i32 far_x = end_x + c.dx * 512 + (c.dx < 0 ? -30 : 30),
                  far_y = end_y + c.dy * 512 + (c.dy < 0 ? -30 : 30);
        attach(end_x, end_y, far_x, far_y);
        EXPECT_EQ(read_i32(lt::line_length), c.length * 512);
        EXPECT_EQ(read_i32(lt::swing_angle), c.angle * 512);
        EXPECT_EQ(read_i32(lt::previous_swing_angle), c.angle * 512);
        EXPECT_EQ(read_i32(lt::rope_state), 2);
        EXPECT_EQ(read_i32(lt::rope_hold), 25);
        EXPECT_EQ(read_i32(lt::swing_speed), 0);
        EXPECT_EQ(read_i32(lt::rope_anchor_x), far_x);
        EXPECT_EQ(read_i32(lt::line_prev_y), end_y);
        EXPECT_EQ(release.count(), 0u);
    }
}

TEST_F(attach_rope_test, one_unit_short_of_straight_up_starts_the_swing_with_a_push) {
    // This entry makes the 3-4-5 triangle answer 1023 instead of 819, so the angle is 3071, one
    // short of 3072. The other attachments leave the speed at 0; here it must be -32.
    write_i32(arcsine_table::at(4 * 2048 / 5), 1023);
    attach(100 * 512, 100 * 512, 103 * 512, 104 * 512);
    EXPECT_EQ(read_i32(lt::swing_angle), 3071 * 512);
    EXPECT_EQ(read_i32(lt::swing_speed), -32);
}

TEST_F(attach_rope_test, a_rope_shorter_than_4_pixels_is_let_go_at_once_from_the_creature) {
    for (const i32 d : {0, 3}) {
        SCOPED_TRACE(d);
        // The checks run inside the double, at the moment of the call, so the line's end and
        // previous end must already be at the creature by then. The release takes the speed from
        // the difference of those two points, and equal points give none.
        recording_double let_go(release_rope, 0, [](const recorded_call&) {
            EXPECT_EQ(read_i32(lt::line_end_x), 300 * 512 + 17);
            EXPECT_EQ(read_i32(lt::line_prev_x), 300 * 512 + 17);
            EXPECT_EQ(read_i32(lt::line_end_y), 200 * 512 + 40);
            EXPECT_EQ(read_i32(lt::line_prev_y), 200 * 512 + 40);
        });
        attach(50 * 512, 60 * 512, (50 + d) * 512, 60 * 512);
        EXPECT_EQ(let_go.count(), 1u);
        // The length is still the one between the old end and the anchor, not measured from the
        // creature. A length of 0 is stored as 1 pixel.
        EXPECT_EQ(read_i32(lt::line_length), (d == 0 ? 1 : 3) * 512);
        EXPECT_EQ(read_i32(lt::swing_angle), 2048 * 512);
    }
}

class compute_line_step_test : public game_fixture {};

TEST_F(compute_line_step_test, one_pixel_along_the_longer_axis_and_a_share_along_the_other) {
    struct step_case {
        i32 sx, sy, tx, ty, x_step, y_step;
    };
    // Distances count in whole pixels: 30 * 512 / 100 gives 153, and -2 * 512 / 7 gives -146, cut
    // toward zero. Equal distances take a full step in y. So do ends less than a pixel apart,
    // where the y step is 512 if the target is larger and -512 if there is no difference at all.
    const step_case cases[] = {
        {0, 0, 100 * 512, 30 * 512, 512, 153},
        {100 * 512, 0, 0, 30 * 512, -512, 153},
        {0, 0, 30 * 512, -100 * 512, 153, -512},
        {0, 0, -40 * 512, -40 * 512, -512, -512},
        {0, 0, 511, 511, 0, 512},
        {512, 0, 512, 0, 0, -512},
        {0, 0, 7 * 512, -2 * 512, 512, -146},
        {0, 0, 100, 3 * 512, 0, 512},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty);
        // The start travels in eax and edx, the target in ebx and ecx, and the addresses for the
        // two steps on the stack, 8 bytes in all.
        push_arguments({0x500104, 0x500100});
        regs.eax = static_cast<u32>(c.sx);
        regs.edx = static_cast<u32>(c.sy);
        regs.ebx = static_cast<u32>(c.tx);
        regs.ecx = static_cast<u32>(c.ty);
        ASSERT_TRUE(call_guest(compute_line_step, 8));
        EXPECT_EQ(read_i32(0x500100), c.x_step);
        EXPECT_EQ(read_i32(0x500104), c.y_step);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }
}

class release_rope_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        mem_write32(ts::current_creature, current);
        write_i32(cr::at(current) + cr::x, 300 * 512 + 17);
        write_i32(cr::at(current) + cr::y, 200 * 512 + 40);
        write_i32(lt::line_end_x, 300 * 512);
        write_i32(lt::line_prev_x, 300 * 512 - 1000);
        write_i32(lt::line_end_y, 200 * 512);
        write_i32(lt::line_prev_y, 200 * 512 + 257);
        for (u32 w : {lt::line_far_x, lt::line_far_y, lt::rope_anchor_x, lt::rope_anchor_y}) write_i32(w, 9);
        write_i32(lt::rope_state, 2);
        write_i32(ts::turn_countdown, 1000);
        write_i32(ts::tool_motion_flag, 1);
        write_i32(ts::turn_timer_stopped, 1);
        mem_write8(space, 1);
    }
    void let_go() {
        ASSERT_TRUE(call_guest(release_rope));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The double demands rope state 0 on entry and then sets 1. Finding 1 after the release proves
    // that the state is cleared before the selector runs and not touched afterwards.
    recording_double select{select_rope_tool, 0, [](const recorded_call&) {
                                EXPECT_EQ(read_i32(lt::rope_state), 0);
                                write_i32(lt::rope_state, 1);
                            }};
    recording_double sound{play_sound, 0, sound_played};
};

TEST_F(release_rope_test, the_swing_s_last_step_becomes_the_creature_s_speed_and_the_rope_is_armed_again) {
    write_i32(lt::rope_swung, 1);
    let_go();
    const u32 r = cr::at(current);
    // The speed is the last step times 272 / 256: 1000 gives 1062 and -257 gives -273, cut toward
    // zero.
    EXPECT_EQ(read_i32(r + cr::speed_x), 1000 * 272 / 256);
    EXPECT_EQ(read_i32(r + cr::speed_y), -257 * 272 / 256);
    EXPECT_EQ(read_i32(r + cr::y), 200 * 512 + 40 + 1024);
    EXPECT_EQ(read_i32(r + cr::facing), 1);
    EXPECT_EQ(read_i32(r + cr::moving), 1);
    EXPECT_EQ(read_i32(r + cr::box_offset_x), 0);
    EXPECT_EQ(read_i32(r + cr::box_offset_y), 0);
    for (u32 w : {lt::line_end_x, lt::line_end_y, lt::line_far_x, lt::line_far_y, lt::rope_anchor_x, lt::rope_anchor_y})
        EXPECT_EQ(read_i32(w), 0);
    EXPECT_EQ(read_i32(lt::line_prev_x), 300 * 512 - 1000);
    EXPECT_EQ(read_i32(ts::line_release_flag), 1);
    EXPECT_EQ(read_i32(ts::tool_motion_flag), 0);
    EXPECT_EQ(read_i32(ts::turn_timer_stopped), 0);
    EXPECT_EQ(select.count(), 1u);
    EXPECT_EQ(read_i32(lt::rope_state), 1);
    // A rope that has swung costs time, here 1000 down to 750; the fast swing test below does not
    // set rope_swung and keeps its 1000.
    EXPECT_EQ(read_i32(ts::turn_countdown), 750);
    EXPECT_EQ(read_i32(lt::rope_swung), 0);
    // The key byte is cleared, so the press that let go is not seen again by the next reader of
    // the snapshot.
    EXPECT_EQ(mem_read8(space), 0);
    EXPECT_EQ(sound.count(), 0u);
}

TEST_F(release_rope_test, the_creature_drops_2_pixels_only_onto_a_free_pixel) {
    struct below_case {
        bool ground, creature;
        u16 mask;
        i32 y_after;
    };
    // The pixel tested is 2 rows below the creature, (300, 202). A creature's bit there blocks
    // only if the test mask includes it, so with mask 0 the drop still happens.
    const below_case cases[] = {
        {false, false, 0xffff, 200 * 512 + 40 + 1024},
        {true, false, 0xffff, 200 * 512 + 40},
        {false, true, 0xffff, 200 * 512 + 40},
        {false, true, 0, 200 * 512 + 40 + 1024},
    };
    for (const below_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ground << c.creature << c.mask);
        clear_landscape();
        write_i32(cr::at(current) + cr::y, 200 * 512 + 40);
        if (c.ground) put_ground(300, 202);
        if (c.creature) mem_write16(occupancy_mask::word_at(300, 202), 1u << 3);
        mem_write16(occupancy_test_mask, c.mask);
        let_go();
        EXPECT_EQ(read_i32(cr::at(current) + cr::y), c.y_after);
    }
    // Below the map's bottom the pixel is free.
    write_i32(cr::at(current) + cr::y, 398 * 512);
    let_go();
    EXPECT_EQ(read_i32(cr::at(current) + cr::y), 400 * 512);
}

TEST_F(release_rope_test, a_fast_swing_sounds_and_an_early_release_costs_no_time) {
    for (const auto& [speed, sounds] : {std::pair<i32, u32>{8192, 0}, {-8192, 0}, {8193, 1}, {-9000, 1}}) {
        SCOPED_TRACE(speed);
        recording_double sample(play_sound, 0, sound_played);
        write_i32(lt::swing_speed, speed);
        // The first release leaves line_end_x at 0, so in later rounds the end lies even further
        // left of this point and the creature still faces left.
        write_i32(lt::line_prev_x, 300 * 512 + 10);  // moving left
        let_go();
        EXPECT_EQ(read_i32(cr::at(current) + cr::facing), -1);
        ASSERT_EQ(sample.count(), sounds);
        if (sounds != 0) {
            EXPECT_EQ(samples_of(sample)[0], (sample_call{63, pan_of_x(300 * 512 + 17), 255, current}));
        }
        EXPECT_EQ(read_i32(ts::turn_countdown), 1000);
    }
}

class line_tools_test : public game_fixture {};

TEST_F(line_tools_test, reset_clears_the_points_and_both_states_only) {
    for (u32 a = lt::line_end_x; a < lt::line_end_x + 32; a += 4) write_i32(a, 5);
    write_i32(lt::rope_state, 2);
    write_i32(lt::cord_state, 3);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reset_line_tools));
    // Six words of points and the two neighbouring state words may change, plus 16 bytes of stack.
    // The loop above filled eight words, so line_prev_x behind the points must keep its 5.
    EXPECT_EQ(snapshot.writes_outside({{lt::line_end_x, 24}, {lt::rope_state, 8}, {regs.esp - 16, 16}}), "");
    for (u32 a = lt::line_end_x; a < lt::line_end_x + 24; a += 4) EXPECT_EQ(read_i32(a), 0);
    EXPECT_EQ(read_i32(lt::line_prev_x), 5);
    EXPECT_EQ(read_i32(lt::rope_state), 0);
    EXPECT_EQ(read_i32(lt::cord_state), 0);
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(line_tools_test, the_diagonal_probe_tests_five_pixels_below_and_left_of_the_cursor) {
    clear_landscape();
    write_i32(ts::target_cursor_x, 4 * 200 + 3);
    write_i32(ts::target_cursor_y, 4 * 100 + 1);
    struct probe_case {
        i32 x, y;
        u32 result;
    };
    // The cursor counts in quarter pixels, so it stands at (200, 100) with the remainders dropped.
    // The points run from (198, 95) to (202, 99), one right and one down each time; (203, 100) is
    // one step past the last. The entry with y 0 places no ground.
    const probe_case cases[] = {{198, 95, 1}, {202, 99, 1}, {200, 97, 1}, {203, 100, 0}, {199, 95, 0}, {0, 0, 0}};
    for (const probe_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        clear_landscape();
        if (c.y > 0) put_ground(c.x, c.y);
        ASSERT_TRUE(call_guest(probe_target_diagonal));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // At the map's top rows the points above row 1 are free.
    write_i32(ts::target_cursor_y, 4 * 3);
    // The cursor at row 3 puts the third point at (200, 0), inside this ground, and the answer is
    // still 0.
    fill_ground(195, 0, 205, 0);
    ASSERT_TRUE(call_guest(probe_target_diagonal));
    EXPECT_EQ(regs.eax, 0u);
}

}  // namespace
