// The placement tool with the real fit test, clipped fill, fill_shape, pans
// and stock use over a small map (play_sound a double): the click latch over
// several ticks of one frame, the stock's gate, Space held over blocked and
// free ground with the warning once per press, single and double shapes,
// the turn words of a placement, and the preview's sprites.
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/objects/placement_tool_state.h"
#include "game/sound/entries.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace ts = turn_state_block;
namespace pst = placement_shape_table;
namespace cr = creature_record;

constexpr u32 current = 9, team = 2, tool = 16;
const u32 space = key_state_snapshot::at(key_state_snapshot::space);

// Entry k: image at column 10 + 40 k, row 2 + k of the shape sheet, 6 x 4
// (plus k rows), the second copy 10 + k pixels right, single offset (-3, -2),
// double offset (-8 - k, -1).
void set_up_table() {
    for (u32 k = 0; k < 4; ++k) {
        const i32 values[10] = {10 + 40 * static_cast<i32>(k),
                                2 + static_cast<i32>(k),
                                6,
                                4 + static_cast<i32>(k),
                                10 + static_cast<i32>(k),
                                1,
                                -3,
                                -2,
                                -8 - static_cast<i32>(k),
                                -1};
        for (u32 f = 0; f < 10; ++f) write_i32(pst::at(k) + 4 * f, values[f]);
        for (i32 r = 0; r < 4 + static_cast<i32>(k); ++r)
            for (i32 c = 0; c < 6; ++c)
                mem_write8(placement_shapes::sheet + 320 * static_cast<u32>(2 + k + r) + 10 + 40 * k + c,
                           c == 0 && r == 0 ? 0x80u : 0x40u + k);
    }
}

class placement_tool_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        set_up_table();
        mem_write32(ts::current_creature, current);
        mem_write32(ts::current_team, team);
        mem_write32(ts::current_tool, tool);
        write_i32(cr::at(current) + cr::x, 50 * 512);
        mem_write32(tool_stock_table::at(team, tool), 3);
        mem_write32(ts::placement_tool_active, 1);
        mem_write32(ts::placement_shape, 4);
        aim(400, 200);
        for (u32 w : {ts::turn_timer_stopped, ts::tool_reset_pending, ts::target_choice_active, ts::controls_enabled})
            mem_write32(w, 7);
    }
    static void aim(i32 cx, i32 cy) {
        write_i32(ts::target_cursor_x, 4 * cx + 3);
        write_i32(ts::target_cursor_y, 4 * cy + 2);
    }
    static void button(u32 now, u32 before) {
        mem_write32(frame_globals_block::mouse_left_button, now);
        mem_write32(frame_globals_block::mouse_left_button_before, before);
    }
    static void tick() { ASSERT_TRUE(call_guest(placement_tool_tick)); }
    recording_double sound{play_sound, 0, sound_played};
};

TEST_F(placement_tool_test, one_press_steps_the_shape_once_however_many_ticks_see_it) {
    std::vector<u32> shapes;
    for (u32 press = 0; press < 8; ++press) {
        button(1, 0);  // the frame's poll saw the press: three ticks of that frame
        tick();
        button(1, 1);
        tick();
        tick();
        button(0, 1);  // released at the next poll
        tick();
        shapes.push_back(mem_read32(ts::placement_shape));
    }
    EXPECT_EQ(shapes, (std::vector<u32>{5, 6, 7, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // A held button steps once, and a new press needs the release seen first.
    button(1, 0);
    tick();
    button(1, 1);
    for (int i = 0; i < 5; ++i) tick();
    button(1, 0);  // the latch is still 1: no release was seen
    tick();
    EXPECT_EQ(mem_read32(ts::placement_shape), 5u);
}

TEST_F(placement_tool_test, with_no_stock_or_inactive_nothing_steps_or_places) {
    for (const auto& [stock, active] : {std::pair<u32, u32>{0, 1}, {3, 0}}) {
        mem_write32(tool_stock_table::at(team, tool), stock);
        mem_write32(ts::placement_tool_active, active);
        button(1, 0);
        mem_write8(space, 1);
        guest_memory_snapshot snapshot;
        tick();
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    }
    EXPECT_EQ(sound.count(), 0u);
}

TEST_F(placement_tool_test, space_over_ground_warns_once_and_places_on_free_ground_without_a_new_press) {
    mem_write32(ts::placement_shape, 1);  // single copy of image 1 at (cx - 3, cy - 2), 6 x 5
    fill_ground(380, 190, 420, 220);
    mem_write8(space, 1);
    tick();
    tick();
    tick();
    const u32 pan = pan_of_x(50 * 512);
    EXPECT_EQ(samples_of(sound), (std::vector<sample_call>{{30, pan, 255, current}, {30, pan, 255, current}}));
    EXPECT_EQ(mem_read32(ts::placement_tool_active), 1u);
    EXPECT_EQ(mem_read32(tool_stock_table::at(team, tool)), 3u);
    aim(100, 100);  // free ground, Space still held
    tick();
    ASSERT_EQ(sound.count(), 3u);
    EXPECT_EQ(samples_of(sound)[2], (sample_call{53, pan_of_x(97 * 512), 255, current}));
    EXPECT_EQ(map_at(97, 98), 0x80);  // the image's transparent corner
    EXPECT_EQ(map_at(98, 98), 0x41);
    EXPECT_EQ(map_at(102, 102), 0x41);
    EXPECT_EQ(map_at(103, 102), 0x80);
    EXPECT_EQ(mem_read32(tool_stock_table::at(team, tool)), 2u);
    EXPECT_EQ(mem_read32(ts::placement_tool_active), 0u);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
    EXPECT_EQ(mem_read32(ts::tool_reset_pending), 1u);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
    EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    EXPECT_EQ(mem_read32(placement_latches::space), 1u);
    // The next tick does nothing, Space or not.
    guest_memory_snapshot snapshot;
    tick();
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(placement_tool_test, an_unlimited_stock_stays_and_a_rearmed_tool_under_held_space_stays_quiet) {
    mem_write32(tool_stock_table::at(team, tool), 0xffffffff);
    mem_write32(ts::placement_shape, 0);
    mem_write8(space, 1);
    tick();
    EXPECT_EQ(read_i32(tool_stock_table::at(team, tool)), -1);
    EXPECT_EQ(sound.count(), 1u);
    mem_write32(ts::placement_tool_active, 1);  // armed again, Space still down
    fill_ground(380, 190, 420, 220);
    tick();
    EXPECT_EQ(sound.count(), 1u);  // the latch is still 1: no warning
}

TEST_F(placement_tool_test, a_double_shape_tests_both_copies_and_places_both_or_none) {
    mem_write32(ts::placement_shape, 6);  // image 2 (6 x 6) at (cx - 10, cy - 1) and 12 right, 1 down
    recording_double fit(check_shape_blocked, 4, [](const recorded_call& call) {
        regs.eax = regs.ecx = call.registers.ecx == 402u ? 1 : 0;  // the second copy blocked
    });
    mem_write8(space, 1);
    tick();
    ASSERT_EQ(fit.count(), 2u);
    EXPECT_EQ(fit.calls()[0].registers.ecx, 390u);
    EXPECT_EQ(fit.calls()[0].arguments[0], 199u);
    EXPECT_EQ(fit.calls()[1].registers.ecx, 402u);
    EXPECT_EQ(fit.calls()[1].arguments[0], 200u);
    EXPECT_EQ(fit.calls()[0].registers.ebx, 90u + 320 * 4);
    EXPECT_EQ(fit.calls()[0].registers.eax, 6u);
    EXPECT_EQ(fit.calls()[0].registers.edx, 6u);
    EXPECT_EQ(sound.count(), 2u);
    EXPECT_EQ(map_at(391, 199), 0x80);
}

TEST_F(placement_tool_test, a_free_double_shape_fills_both_copies_and_sounds_at_the_second) {
    mem_write32(ts::placement_shape, 7);  // image 3: 6 x 7 at (cx - 11, cy - 1) and 13 right, 1 down
    mem_write8(space, 1);
    tick();
    EXPECT_EQ(samples_of(sound), (std::vector<sample_call>{{53, pan_of_x(402 * 512), 255, current}}));
    EXPECT_EQ(map_at(390, 200), 0x43);
    EXPECT_EQ(map_at(403, 201), 0x43);
    EXPECT_EQ(map_at(389, 199), 0x80);
    EXPECT_EQ(map_at(388, 200), 0x80);
    EXPECT_EQ(mem_read32(tool_stock_table::at(team, tool)), 2u);
}

TEST_F(placement_tool_test, the_range_rule_refuses_a_far_placement) {
    mem_write32(settings_image::placement_range_rule, 1);
    mem_write32(ts::placement_shape, 0);
    mem_write8(space, 1);
    tick();
    EXPECT_EQ(samples_of(sound)[0].sample, 30u);
    EXPECT_EQ(mem_read32(ts::placement_tool_active), 1u);
}

TEST_F(placement_tool_test, the_preview_shows_one_or_two_copies_where_they_would_go) {
    struct preview_case {
        u32 shape, stock, active;
        std::vector<queued_sprite> sprites;
    };
    const u32 image1 = sprite_files::sprite_at(50, 736 + 3), image3 = sprite_files::sprite_at(130, 736 + 5);
    const preview_case cases[] = {
        {1, 3, 1, {{image1, 397, 198, 6, 5}}},
        {5, 3, 1, {{image1, 391, 199, 6, 5}, {image1, 402, 200, 6, 5}}},
        {7, 0xffffffff, 1, {{image3, 389, 199, 6, 7}, {image3, 402, 200, 6, 7}}},
        {1, 0, 1, {}},
        {1, 3, 0, {}},
    };
    for (const preview_case& c : cases) {
        SCOPED_TRACE(c.shape);
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        mem_write32(ts::placement_shape, c.shape);
        mem_write32(tool_stock_table::at(team, tool), c.stock);
        mem_write32(ts::placement_tool_active, c.active);
        ASSERT_TRUE(call_guest(draw_placement_preview));
        EXPECT_EQ(queued_sprites(), c.sprites);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
