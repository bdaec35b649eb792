// The target cursor, the cross-hair with the aim offsets, the target marker
// and the impact marker through the real sprite queue: the conditions that
// hide each, the eight directions of tool state 16, facing 0, divisions
// toward zero, and the impact marker's run of 32 ticks.
#include <functional>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace cr = creature_record;
namespace ts = turn_state_block;

// Runs the cursor routine against the real sprite queue; the tests plant the globals it reads. eax
// is the one general register it need not preserve.
class target_cursor_test : public game_fixture {
protected:
    void draw() {
        ASSERT_TRUE(call_guest(draw_target_cursor));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

// The cursor position is in quarter pixels, divided toward zero: 1923 / 4 = 480, -3 / 4 = 0 and -5
// / 4 = -1. Kind 0 selects the first sprite, 1 and 2 the second.
TEST_F(target_cursor_test, while_a_target_is_chosen_the_camera_goes_to_the_cursor_and_the_cursor_is_queued) {
    struct cursor_case {
        i32 x, y;
        u32 style;
        queued_sprite sprite;
    };
    const cursor_case cases[] = {
        {1923, 801, 0, {projectile_sprites::target_cursor, 480, 200, 16, 14}},
        {-3, -3, 1, {projectile_sprites::target_cursor_second, 0, 0, 16, 14}},
        {-5, 7, 2, {projectile_sprites::target_cursor_second, -1, 1, 16, 14}},
    };
    for (const cursor_case& c : cases) {
        // Emptied for each row, so that entry 0 is the sprite of this draw.
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        mem_write32(ts::target_choice_active, 1);
        write_i32(ts::target_cursor_x, c.x);
        write_i32(ts::target_cursor_y, c.y);
        mem_write32(ts::target_cursor_kind, c.style);
        mem_write32(ts::camera_follow_mode, 2);
        draw();
        ASSERT_EQ(queue_count(), 1u);
        EXPECT_EQ(queued(0), c.sprite);
        // The camera goes 640 quarter pixels, or 160 pixels, to the left of the cursor and 77
        // pixels above it. The target is not held at the edges: a cursor at -3 gives -643.
        EXPECT_EQ(read_i32(ts::camera_target_x), c.x - 640);
        EXPECT_EQ(read_i32(ts::camera_target_y), c.y - 308);
        // Drawing the cursor also ends the follow mode, which was planted as 2.
        EXPECT_EQ(mem_read32(ts::camera_follow_mode), 0u);
    }
}

TEST_F(target_cursor_test, no_choice_an_opening_tool_panel_or_an_action_done_shows_no_cursor) {
    // Each entry breaks one of the conditions; the loop first restores the state in which the
    // cursor would be drawn, so one condition at a time is the cause.
    const std::function<void()> hide[] = {
        [] { mem_write32(ts::target_choice_active, 0); },
        [] { mem_write32(game_options_block::tool_panel_opening, 1); },
        [] { mem_write32(ts::turn_timer_stopped, 1); },  // action_done_flag
    };
    for (const auto& h : hide) {
        mem_write32(ts::target_choice_active, 1);
        mem_write32(game_options_block::tool_panel_opening, 0);
        mem_write32(ts::turn_timer_stopped, 0);
        h();
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 16;
        draw();
        // Hidden means that the camera target and the follow mode stay untouched too, not just
        // that no sprite is queued.
        EXPECT_EQ(snapshot.writes_outside({{stack, 16}}), "");
    }
}

constexpr u32 n = 6;
// Whole pixels 300 and 150 with a fraction in each, which the sprite position must drop.
constexpr i32 cx = 300 * px + 200, cy = 150 * px + 400;

// SetUp builds a creature that can aim: it is current, at rest, under control and in tool state 4.
// The tests change one thing from there.
class crosshair_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_sine_table();
        mem_write32(ts::current_creature, n);
        write_i32(cr::at(n) + cr::x, cx);
        write_i32(cr::at(n) + cr::y, cy);
        write_i32(cr::at(n) + cr::facing, 1);
        mem_write32(ts::controls_enabled, 1);
        write_i32(cr::at(n) + cr::tool_state, 4);
    }
    void draw() {
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        ASSERT_TRUE(call_guest(draw_crosshair));
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The hide flag is cleared by the draw itself, even when it has just hidden the
        // cross-hair, so it has to be set again before each draw it should suppress.
        EXPECT_EQ(mem_read32(ts::crosshair_hidden), 0u);
    }
};

// The table index is the low byte of the angle, and the cosine is read 0x40 entries further on,
// again modulo 256: angle 0x1c0 reads 0xc0 and 0x00. Tool state 16 first rounds down to a multiple
// of 0x20, so 0x25 becomes 0x20 and 0xfe becomes 0xe0. Facing 0 puts the cross-hair on the left,
// as -1 does.
TEST_F(crosshair_test, the_aim_offsets_follow_the_aim_angle_and_the_cross_hair_sits_on_them) {
    struct aim_case {
        u32 angle;
        i32 tool, facing;
        u32 sine, cosine;  // the entries read
        i32 side;          // the cross-hair's side of the creature
    };
    const aim_case cases[] = {
        {0x25, 4, 1, 0x25, 0x65, 1},   {0x25, 16, 1, 0x20, 0x60, 1},  {0x25, 4, -1, 0x25, 0x65, -1},
        {0x25, 16, 0, 0x20, 0x60, -1}, {0x1c0, 11, 1, 0xc0, 0x00, 1}, {0xfe, 16, -1, 0xe0, 0x20, -1},
        {0x40, 67, 0, 0x40, 0x80, -1}, {0x13, 0, 1, 0x13, 0x53, 1},
    };
    for (const aim_case& c : cases) {
        mem_write32(ts::aim_angle, c.angle);
        write_i32(cr::at(n) + cr::tool_state, c.tool);
        write_i32(cr::at(n) + cr::facing, c.facing);
        mem_write32(ts::crosshair_hidden, 0);
        draw();
        // The table entries are scaled by 30 / 65536 with division toward zero, and only the x
        // offset changes sign with the side.
        const i32 oy = sine_entry(c.sine) * 30 / 65536, ox = sine_entry(c.cosine) * 30 / 65536 * c.side;
        EXPECT_EQ(read_i32(ts::aim_offset_y), oy) << std::hex << c.angle << " tool " << c.tool;
        EXPECT_EQ(read_i32(ts::aim_offset_x), ox) << std::hex << c.angle << " tool " << c.tool;
        ASSERT_EQ(queue_count(), 1u);
        // A positive y offset points up, so it is subtracted. The 3 is half of the sprite's width
        // of 6.
        EXPECT_EQ(queued(0),
                  (queued_sprite{projectile_sprites::crosshair, 300 + 4 * c.side + ox - 3, 150 - 6 - oy, 6, 6}));
    }
}

TEST_F(crosshair_test, a_creature_that_cannot_aim_shows_none_and_keeps_the_last_offsets) {
    struct hide_case {
        const char* what;
        std::function<void()> set;
        bool shown;
    };
    // Each entry changes one thing in a creature that can aim. Any sideways speed hides the
    // cross-hair, while a vertical speed does so from 256 in either direction. Tool state 56
    // depends on the rope: state 1 shows it, state 2 does not.
    const hide_case cases[] = {
        {"aiming", [] {}, true},
        {"turn over", [] { mem_write32(ts::input_blocked, 1); }, false},
        {"no control", [] { mem_write32(ts::controls_enabled, 0); }, false},
        {"walking key", [] { mem_write32(ts::crosshair_hidden, 1); }, false},
        {"after a use", [] { mem_write32(turn_event_block::after_use_flag, 1); }, false},
        {"physics counter", [] { write_i32(cr::at(n) + cr::fall_counter, 4); }, false},
        {"action running", [] { mem_write32(ts::tool_move_ticks, 3); }, false},
        {"moving across", [] { write_i32(cr::at(n) + cr::speed_x, -1); }, false},
        {"falling 256", [] { write_i32(cr::at(n) + cr::speed_y, 256); }, false},
        {"rising 256", [] { write_i32(cr::at(n) + cr::speed_y, -256); }, false},
        {"falling 255", [] { write_i32(cr::at(n) + cr::speed_y, 255); }, true},
        {"rising 255", [] { write_i32(cr::at(n) + cr::speed_y, -255); }, true},
        {"an action state", [] { write_i32(cr::at(n) + cr::action_state, 2); }, false},
        {"tool state 5", [] { write_i32(cr::at(n) + cr::tool_state, 5); }, false},
        {"tool state 56, rope armed",
         [] {
             write_i32(cr::at(n) + cr::tool_state, 56);
             mem_write32(ts::rope_state, 1);
         },
         true},
        {"tool state 56, rope attached",
         [] {
             write_i32(cr::at(n) + cr::tool_state, 56);
             mem_write32(ts::rope_state, 2);
         },
         false},
    };
    // Tool states that allow aiming when nothing else forbids it.
    for (const u32 tool : {0u, 4u, 6u, 11u, 16u, 31u, 36u, 39u, 43u, 47u, 54u, 67u}) {
        write_i32(cr::at(n) + cr::tool_state, static_cast<i32>(tool));
        draw();
        EXPECT_EQ(queue_count(), 1u) << "tool state " << tool;
    }
    mem_write32(ts::aim_angle, 0x30);
    for (const hide_case& c : cases) {
        // Undoes the change of the case before; the angle and the marks are planted after it.
        SetUp();
        mem_write32(ts::aim_angle, 0x30);
        // Marks that survive when the cross-hair is hidden, which proves that the offsets are not
        // computed in that case.
        write_i32(ts::aim_offset_x, 1111);
        write_i32(ts::aim_offset_y, 2222);
        c.set();
        draw();
        EXPECT_EQ(queue_count(), c.shown ? 1u : 0u) << c.what;
        // Tool states 4 and 56 use the angle without rounding: 0x30 for y and 0x30 + 0x40 = 0x70
        // for x.
        EXPECT_EQ(read_i32(ts::aim_offset_x), c.shown ? sine_entry(0x70) * 30 / 65536 : 1111) << c.what;
        EXPECT_EQ(read_i32(ts::aim_offset_y), c.shown ? sine_entry(0x30) * 30 / 65536 : 2222) << c.what;
    }
}

class target_marker_test : public game_fixture {};

// Any nonzero flag counts as chosen, as the 5 shows. An x of 0 means no target, while a negative x
// is valid and is queued as it is.
TEST_F(target_marker_test, a_chosen_target_with_an_x_is_marked) {
    for (const auto& [chosen, x, marked] :
         {std::tuple{1u, 412, true}, {0u, 412, false}, {1u, 0, false}, {5u, -3, true}}) {
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        mem_write32(ts::target_marked, chosen);
        write_i32(ts::target_point_x, x);
        write_i32(ts::target_point_y, 77);
        ASSERT_TRUE(call_guest(draw_target_marker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(queue_count(), marked ? 1u : 0u) << chosen << " " << x;
        if (marked) {
            // The point is already in pixels and goes into the queue without scaling or centring.
            EXPECT_EQ(queued(0), (queued_sprite{projectile_sprites::target_marker, x, 77, 6, 6}));
        }
    }
}

// The tick keeps all the listed registers, eax among them, so its caller may hold a value there.
class impact_marker_test : public game_fixture {
protected:
    void tick() {
        ASSERT_TRUE(call_guest(impact_marker_tick));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

// Each tick adds 2, and a counter above 64 ends the marker. From 1 the 31st tick gives 63 and the
// 32nd would give 65, so it becomes 0; from 2 the value 64 still runs and 66 ends it.
TEST_F(impact_marker_test, a_marker_started_at_1_runs_32_ticks_holding_the_camera_then_ends_the_control) {
    for (const auto& [start, ticks] : {std::pair{1, 32}, {2, 32}, {63, 1}}) {
        write_i32(ts::impact_marker_frame, start);
        mem_write32(ts::controls_enabled, 1);
        for (int k = 1; k < ticks; ++k) {
            // Cleared before each tick, so that the 50 has to come from this one.
            mem_write32(ts::camera_hold, 0);
            tick();
            EXPECT_EQ(read_i32(ts::impact_marker_frame), start + 2 * k);
            EXPECT_EQ(read_i32(ts::camera_hold), 50);
            EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);
        }
        mem_write32(ts::camera_hold, 0);
        tick();
        EXPECT_EQ(read_i32(ts::impact_marker_frame), 0) << "start " << start;
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        // Control is taken away on the last tick only; the camera is still held on that tick.
        EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
    }
    // No marker: nothing changes.
    mem_write32(ts::controls_enabled, 1);
    // Neither 0 nor 50, so a hold that was set or cleared without a marker would show.
    mem_write32(ts::camera_hold, 3);
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 4;
    tick();
    EXPECT_EQ(snapshot.writes_outside({{stack, 4}}), "");
}

// The frame is the counter divided by 16, and frames lie 16 bytes apart from the sprite's address:
// counter 33 gives frame 2 at frames + 32. The last value the counter can run to, 64, gives frame
// 4.
TEST_F(impact_marker_test, the_marker_shows_one_frame_for_each_16_of_its_counter) {
    constexpr u32 frames = 0x510000;
    for (const auto& [counter, frame] : {std::pair{3, 0}, {15, 0}, {17, 1}, {33, 2}, {49, 3}, {63, 3}, {64, 4}}) {
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        write_i32(ts::impact_marker_frame, counter);
        mem_write32(ts::impact_marker_sprite, frames);
        write_i32(ts::impact_marker_x, 200 * px + 511);
        // Division toward zero makes this pixel -2; rounding down would give -3.
        write_i32(ts::impact_marker_y, -(2 * px + 1));
        ASSERT_TRUE(call_guest(draw_impact_marker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(queue_count(), 1u);
        EXPECT_EQ(queued(0), (queued_sprite{frames + 16 * static_cast<u32>(frame), 200, -2, 16, 5})) << counter;
    }
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    // Counter 0 means that no marker runs, so nothing is queued although sprite and position are
    // still set.
    write_i32(ts::impact_marker_frame, 0);
    ASSERT_TRUE(call_guest(draw_impact_marker));
    EXPECT_EQ(queue_count(), 0u);
}

}  // namespace
