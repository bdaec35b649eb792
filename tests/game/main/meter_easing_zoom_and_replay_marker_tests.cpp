// The shown power and wind, the zoom between the two scales and the replay
// marker.
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "game/video_primitives/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using meter_zoom_test = game_fixture;

// The shown power closes its gap by at most 2 a call and the shown wind by at most 1. Power 40
// against a shown 16 gives 18, and 16 against 30 gives 28, while 17 against 16 takes a single step
// of 1 and lands on 17. Wind -2 against 0 gives -1. Wind 7 against 7 checks that a value already
// reached stays put.
TEST_F(meter_zoom_test, shown_power_and_wind_step_toward_their_values_without_overshoot) {
    struct {
        i32 power, shown, next_shown, wind, shown_wind, next_wind;
    } cases[] = {
        {17, 16, 17, 5, 3, 4},
        {40, 16, 18, -2, 0, -1},
        {16, 17, 16, 0, 0, 0},
        {16, 30, 28, 7, 7, 7},
    };
    for (const auto& c : cases) {
        mem_write32(turn_state_block::shot_power, static_cast<u32>(c.power));
        mem_write32(turn_state_block::shown_power, static_cast<u32>(c.shown));
        mem_write32(turn_state_block::wind, static_cast<u32>(c.wind));
        mem_write32(turn_state_block::shown_wind, static_cast<u32>(c.shown_wind));
        ASSERT_TRUE(call_guest(step_shown_power_and_wind));
        EXPECT_TRUE(preserved({reg_ecx, reg_edx, reg_esi, reg_edi}));
        EXPECT_EQ(read_i32(turn_state_block::shown_power), c.next_shown) << c.power << " " << c.shown;
        EXPECT_EQ(read_i32(turn_state_block::shown_wind), c.next_wind) << c.wind << " " << c.shown_wind;
    }
}

// The scales lie 0x10000 = 65536 apart and a tick moves the zoom by 1536. 42 ticks cover 64512,
// and the 43rd has only 1024 left, so it must stop on the exact scale instead of running past it.
TEST_F(meter_zoom_test, the_zoom_key_zooms_out_in_43_ticks_and_the_round_start_zooms_back_in) {
    recording_double begin(begin_turn);
    mem_write32(turn_state_block::zoom, 0x10000);
    mem_write8(key_state_snapshot::at(key_state_snapshot::zoom), 1);
    // Any non-zero value serves here: it makes the clearing at the start of a zoom visible.
    mem_write32(turn_state_block::turn_marker_flag, 9);
    ASSERT_TRUE(call_guest(update_zoom));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_i32(turn_state_block::zoom_transition), 1);
    // The tick that sees the key both starts transition 1 and takes the first step, which is why
    // the tick count below starts at 1.
    EXPECT_EQ(read_i32(turn_state_block::zoom), 0x10000 + 1536);
    EXPECT_EQ(read_i32(turn_state_block::turn_marker_flag), 0);
    // The key has to come up here, because begin_turn is not called while it is held and the count
    // of 42 below would stay at 0.
    mem_write8(key_state_snapshot::at(key_state_snapshot::zoom), 0);
    int ticks = 1;
    // The bound of 100 ends the loop when a transition never finishes, and the tick count then
    // fails instead of the test hanging.
    while (read_i32(turn_state_block::zoom_transition) != 0 && ticks < 100) {
        ASSERT_TRUE(call_guest(update_zoom));
        ++ticks;
    }
    EXPECT_EQ(ticks, 43);
    EXPECT_EQ(read_i32(turn_state_block::zoom), 0x20000);
    EXPECT_EQ(begin.count(), 42u) << "begin_turn each tick with the key up";

    // The round start's transition 2, the preview over: back to 1:1 in 43.
    mem_write32(turn_state_block::zoom_transition, 2);
    // This transition was written directly and no step has been taken yet, so the count starts at
    // 0, not 1.
    ticks = 0;
    while (read_i32(turn_state_block::zoom_transition) != 0 && ticks < 100) {
        ASSERT_TRUE(call_guest(update_zoom));
        ++ticks;
    }
    EXPECT_EQ(ticks, 43);
    EXPECT_EQ(read_i32(turn_state_block::zoom), 0x10000);
}

// The zoom key is down in all rows, so what differs is the state that should block it. Alt freezes
// even a transition under way. The menu, the preview countdown and the pause flag keep a new one
// from starting, and so does a zoom of 0x18000, which is neither scale. The last row has no
// blocker: from 0x20000 the key starts transition 2 and steps down to 0x20000 - 1536 = 0x1FA00 at
// once.
TEST_F(meter_zoom_test, alt_the_menu_the_preview_and_a_zoom_between_scales_start_nothing) {
    recording_double begin(begin_turn);
    struct {
        u32 zoom, transition, alt, menu, preview, pause;
        u32 zoom_after, transition_after;
    } cases[] = {
        {0x18000, 1, 1, 0, 0, 0, 0x18000, 1},  // Alt: no step at all
        {0x18000, 0, 0, 0, 0, 0, 0x18000, 0},  // between the scales: the key starts nothing
        {0x10000, 0, 0, 1, 0, 0, 0x10000, 0}, {0x10000, 0, 0, 0, 5, 0, 0x10000, 0},
        {0x20000, 0, 0, 0, 0, 1, 0x20000, 0}, {0x20000, 0, 0, 0, 0, 0, 0x20000 - 1536, 2},
    };
    for (const auto& c : cases) {
        mem_write32(turn_state_block::zoom, c.zoom);
        mem_write32(turn_state_block::zoom_transition, c.transition);
        mem_write8(key_state_snapshot::at(key_state_snapshot::alt), c.alt);
        mem_write8(key_state_snapshot::at(key_state_snapshot::zoom), 1);
        mem_write32(game_options_block::menu_open_flag, c.menu);
        mem_write32(game_options_block::preview_countdown, c.preview);
        mem_write32(round_globals_block::game_pause_flag, c.pause);
        ASSERT_TRUE(call_guest(update_zoom));
        EXPECT_EQ(mem_read32(turn_state_block::zoom), c.zoom_after) << std::hex << c.zoom;
        EXPECT_EQ(mem_read32(turn_state_block::zoom_transition), c.transition_after) << std::hex << c.zoom;
    }
    EXPECT_EQ(begin.count(), 0u) << "the key is held";
}

TEST_F(meter_zoom_test, the_replay_marker_shows_in_5_of_8_frames_and_stands_with_the_menu_open) {
    recording_double copy(copy_rect_see_through);
    mem_write32(round_globals_block::replay_marker_phase, 3);
    std::string shown;
    for (int frame = 0; frame < 16; ++frame) {
        // The count is compared before and after the call, so a frame is marked as shown only if
        // this very call copied something.
        const u32 before = copy.count();
        ASSERT_TRUE(call_guest(draw_replay_marker));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        shown += copy.count() > before ? '#' : '.';
    }
    EXPECT_EQ(shown, "#####...#####...");
    const auto& call = copy.calls()[0];
    // Rows are 320 bytes apart, so the source is column 240 of row 46 (offset 14960) and the
    // target is column 8 of row 12 (offset 3848).
    EXPECT_EQ(call.registers.eax, 0x4f1db0u + 320 * 46 + 240);
    EXPECT_EQ(call.registers.edx, 0x54b2f0u + 320 * 12 + 8);
    EXPECT_EQ(call.registers.ebx, 16u);
    EXPECT_EQ(call.registers.ecx, 18u);
    EXPECT_EQ(call.return_address, draw_replay_marker_address);

    mem_write32(game_options_block::menu_open_flag, 1);
    const u32 phase = mem_read32(round_globals_block::replay_marker_phase);
    ASSERT_TRUE(call_guest(draw_replay_marker));
    EXPECT_EQ(mem_read32(round_globals_block::replay_marker_phase), phase);
    // Phase 0 means no marker: nothing is copied and the phase does not start counting by itself.
    // The second run of five above shows that the count wraps without getting stuck on this value.
    mem_write32(round_globals_block::replay_marker_phase, 0);
    mem_write32(game_options_block::menu_open_flag, 0);
    const u32 before = copy.count();
    ASSERT_TRUE(call_guest(draw_replay_marker));
    EXPECT_EQ(copy.count(), before);
    EXPECT_EQ(mem_read32(round_globals_block::replay_marker_phase), 0u);
}

}  // namespace
