// The pause key with the CD music faded out and in, the start-up fade-in and
// the banner.
#include <memory>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/landscape_name.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/renderer/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

// Runs update_pause_state with the sound and message functions replaced by recording doubles, so
// the tests can read from the recorded calls what the pause key set off. A test that wants the
// real fade drops the fade double first.
class pause_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The order here fixes the indices used below: quiet[0] is start_turn_marker, quiet[1]
        // cd_pause and quiet[2] cd_resume.
        for (recompiled_fn* slot : {&start_turn_marker, &cd_pause, &cd_resume})
            quiet.push_back(std::make_unique<recording_double>(*slot));
        message = std::make_unique<recording_double>(show_message);
        volume_set = std::make_unique<recording_double>(cd_set_volume);
        // The player reports its volume in EAX, so a pause sees 200 as the level to fade down
        // from.
        volume_get = std::make_unique<recording_double>(cd_get_volume, 0, [](const recorded_call&) { regs.eax = 200; });
        fade = std::make_unique<recording_double>(fade_cd_volume);
        // Without a round in play the pause key is ignored, so the tests start with one running.
        // The music setting of 10 stands for the full volume of 255.
        mem_write32(turn_state_block::round_in_play, 1);
        mem_write32(settings_image::music_volume_option, 10);
    }
    void TearDown() override {
        // The doubles are released before the base class tears down, while the fixture they were
        // set up in still exists.
        quiet.clear();
        message.reset();
        volume_set.reset();
        volume_get.reset();
        fade.reset();
        game_fixture::TearDown();
    }
    void tick() {
        ASSERT_TRUE(call_guest(update_pause_state));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi}));
    }
    std::vector<std::unique_ptr<recording_double>> quiet;
    std::unique_ptr<recording_double> message, volume_set, volume_get, fade;
};

// The key stays down for 25 ticks: the pause goes on at the first, off at the 13th and on again at
// the 25th. That makes two pauses and one resume, hence the three fades, two cd_pause calls and
// one cd_resume call.
TEST_F(pause_test, holding_the_key_toggles_every_12_ticks_with_the_music_faded_out_and_in) {
    mem_write8(key_state_snapshot::at(key_state_snapshot::pause), 1);
    mem_write32(turn_state_block::current_creature, 5);
    write_guest_bytes(creature_names::at(5), "SIXTEEN LETTERS!", 16);
    mem_write32(creature_record::at(5) + creature_record::name_length, 16);
    write_guest_string(text_line_table::pause_line, std::string(40, '-'));
    write_guest_bytes(landscape_name::copy, "1234567       ", 14);
    std::string flags;
    for (int n = 0; n < 25; ++n) {
        tick();
        flags += mem_read32(round_globals_block::game_pause_flag) != 0 ? 'P' : '.';
    }
    EXPECT_EQ(flags, "PPPPPPPPPPPP............P");
    // The name is written over the dashes from column 7 and takes 16 characters. The landscape
    // name starts at column 29 and gives 10 of its 14 characters, spaces included, so the last
    // dash of the 40 survives.
    EXPECT_EQ(read_guest_string(text_line_table::pause_line, 41), "-------SIXTEEN LETTERS!------1234567   -");
    // Paused: faded from the volume read to 0, then paused.
    ASSERT_EQ(fade->count(), 3u);
    // The starting level is the 200 that the volume double reports, not the level of the setting.
    EXPECT_EQ(fade->calls()[0].registers.eax, 200u);
    EXPECT_EQ(fade->calls()[0].registers.edx, 0u);
    // Resumed: faded in from 0 to the setting.
    EXPECT_EQ(fade->calls()[1].registers.eax, 0u);
    EXPECT_EQ(fade->calls()[1].registers.edx, 255u);
    EXPECT_EQ(quiet[1]->count(), 2u);
    EXPECT_EQ(quiet[2]->count(), 1u);
    EXPECT_EQ(mem_read32(creature_record::at(5) + creature_record::marker_release), 1u);
    EXPECT_EQ(message->calls()[0].registers.eax, text_line_table::pause_line);
    EXPECT_EQ(message->calls()[1].registers.eax, text_line_table::resume_line);
    EXPECT_EQ(mem_read32(frame_globals_block::message_time), 50u) << "the pause message stays out";
}

// Through the real fade: each switch waits one vertical retrace for every
// step of 8 of its music fade, with the game clock frozen, so a held key's
// 12 ticks come with that wait on top, the longer the louder the music.
TEST_F(pause_test, a_switch_waits_one_retrace_a_step_of_its_music_fade_with_the_game_clock_still) {
    // A fade that has any way to go waits volume / 8 + 1 times: 255 gives 32 and 120 gives 16.
    // Fading in climbs by 8 from 0 and ends on the last multiple it reaches, 248 for setting 10
    // and 120 for setting 5. With the music at 0 there is no wait at all.
    struct {
        u32 setting, volume_read, pausing_waits, resuming_waits, volume_reached;
    } cases[] = {{10, 255, 32, 32, 248}, {5, 120, 16, 16, 120}, {0, 0, 0, 0, 0}};
    // This puts the real fade_cd_volume back for this test; the later reset in TearDown does
    // nothing on the empty pointer.
    fade.reset();
    mem_write8(key_state_snapshot::at(key_state_snapshot::pause), 1);
    for (const auto& c : cases) {
        mem_write32(settings_image::music_volume_option, c.setting);
        const u32 read = c.volume_read;
        // Assignment alone would build the new double while the old one still holds cd_get_volume,
        // and destroy the old one afterwards. Resetting first keeps the two from overlapping.
        volume_get.reset();
        volume_get =
            std::make_unique<recording_double>(cd_get_volume, 0, [read](const recorded_call&) { regs.eax = read; });
        // A tick of the game clock passes during every wait.
        recording_double retrace(wait_retrace, 0, [](const recorded_call&) {
            mem_write32(timer_state::game_clock, mem_read32(timer_state::game_clock) + 1);
        });
        mem_write32(timer_state::game_clock, 1000);
        tick();
        ASSERT_NE(mem_read32(round_globals_block::game_pause_flag), 0u) << c.setting;
        EXPECT_EQ(retrace.count(), c.pausing_waits) << c.setting;
        // The double moved the clock on at each wait, so after 32 waits it would read 1032 if the
        // switch did not put it back.
        EXPECT_EQ(mem_read32(timer_state::game_clock), 1000u) << c.setting;
        // In the silent row this switch sets no volume, so the last recorded call would be one
        // from an earlier row.
        if (c.pausing_waits != 0) {
            EXPECT_EQ(volume_set->calls().back().registers.eax, 0u);
        }
        // Clearing the delay lets the next tick take the held key at once instead of 12 ticks
        // later.
        mem_write32(round_globals_block::pause_key_delay, 0);
        tick();
        ASSERT_EQ(mem_read32(round_globals_block::game_pause_flag), 0u) << c.setting;
        EXPECT_EQ(retrace.count(), c.pausing_waits + c.resuming_waits) << c.setting;
        EXPECT_EQ(mem_read32(timer_state::game_clock), 1000u) << c.setting;
        if (c.resuming_waits != 0) {
            EXPECT_EQ(volume_set->calls().back().registers.eax, c.volume_reached);
        }
        // The row ends unpaused; with the delay cleared too, the next row's first tick pauses
        // again.
        mem_write32(round_globals_block::pause_key_delay, 0);
    }
}

// The key is down throughout, so a pause flag that stays 0 is due to the blocker alone.
TEST_F(pause_test, the_key_is_not_taken_in_the_name_entry_the_menu_demo_mode_or_between_rounds) {
    mem_write8(key_state_snapshot::at(key_state_snapshot::pause), 1);
    for (u32 blocker :
         {turn_state_block::name_entry_active, game_options_block::menu_open_flag, menu_driver_words::quiet_flag}) {
        mem_write32(blocker, 1);
        tick();
        EXPECT_EQ(mem_read32(round_globals_block::game_pause_flag), 0u) << std::hex << blocker;
        // Each blocker is lifted before the next is set, so that none of them hides another that
        // has no effect.
        mem_write32(blocker, 0);
    }
    mem_write32(turn_state_block::round_in_play, 0);
    tick();
    EXPECT_EQ(mem_read32(round_globals_block::game_pause_flag), 0u);
    // The flag is flipped on its low byte and tested as a dword.
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(round_globals_block::game_pause_flag, 0x100);
    tick();
    // Flipping the low byte of 0x100 gives 0x101; a switch that wrote the whole dword would have
    // lost the upper bits.
    EXPECT_EQ(mem_read32(round_globals_block::game_pause_flag), 0x101u);
}

// With a delay of 2 the first tick only counts down, the second shows the tool's line and the
// third shows nothing more, so the message comes once and not on all later ticks.
TEST_F(pause_test, the_tool_name_returns_after_its_delay) {
    mem_write32(game_options_block::tool_name_delay, 2);
    mem_write32(turn_state_block::current_tool_line, 0x454400);
    tick();
    EXPECT_EQ(message->count(), 0u);
    tick();
    ASSERT_EQ(message->count(), 1u);
    EXPECT_EQ(message->calls()[0].registers.eax, 0x454400u);
    EXPECT_EQ(static_cast<i32>(mem_read32(game_options_block::tool_panel_row)), -1);
    EXPECT_EQ(static_cast<i32>(mem_read32(frame_globals_block::message_time)), -1);
    tick();
    EXPECT_EQ(message->count(), 1u);
}

TEST_F(pause_test, the_start_up_fade_in_climbs_to_target_minus_1) {
    // The count drops first, and the volume is then the target less the count. Setting 10 has
    // target 255, so count 3 gives 255 - 2 = 253 and then 254. Setting 3 has target 255 * 3 / 10 =
    // 76: count 76 gives 1 and 2, while count 80 leaves 79 and 78, both above the target, and no
    // volume is set.
    struct {
        u32 setting, count;
        std::vector<u32> volumes;
    } cases[] = {{10, 3, {253, 254}}, {3, 80, {}}, {3, 76, {1, 2}}};
    for (const auto& c : cases) {
        mem_write32(settings_image::music_volume_option, c.setting);
        mem_write32(round_globals_block::music_fade_in_count, c.count);
        // The double keeps its calls across the rows, so only those after this mark belong to the
        // present one.
        const u32 before = volume_set->count();
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(call_guest(step_music_fade_in));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        }
        std::vector<u32> volumes;
        for (u32 n = before; n < volume_set->count(); ++n) volumes.push_back(volume_set->calls()[n].registers.eax);
        EXPECT_EQ(volumes, c.volumes) << c.setting << " " << c.count;
    }
    // From 1 to 0 the volume is not set again; fade_music_in ends it at once.
    mem_write32(round_globals_block::music_fade_in_count, 1);
    const u32 before = volume_set->count();
    ASSERT_TRUE(call_guest(step_music_fade_in));
    EXPECT_EQ(volume_set->count(), before);
    // A fade-in under way with 40 steps to go is cut short: the count goes to 0 and one call of
    // the fade takes the volume to the target of 76.
    mem_write32(round_globals_block::music_fade_in_count, 40);
    mem_write32(settings_image::music_volume_option, 3);
    ASSERT_TRUE(call_guest(fade_music_in));
    EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
    EXPECT_EQ(mem_read32(round_globals_block::music_fade_in_count), 0u);
    EXPECT_EQ(fade->calls().back().registers.edx, 76u);
}

// The pattern fits a counter that starts at 0 and is advanced before it is tested: 1 to 31 draw
// the first picture, 32 to 63 the second, and the wrap to 0 brings the first back in the 64th
// frame.
TEST_F(pause_test, the_banner_blinks_over_64_frames_while_the_round_runs) {
    recording_double sprite(draw_sprite_clipped, 16);
    std::string shown;
    for (int frame = 0; frame < 64; ++frame) {
        ASSERT_TRUE(call_guest(draw_pause_banner));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        shown += sprite.calls().back().registers.eax == 0x4f1db0u + 15632 ? 'a' : 'b';
    }
    EXPECT_EQ(shown, std::string(31, 'a') + std::string(32, 'b') + "a");
    const auto& call = sprite.calls()[0];
    EXPECT_EQ(call.registers.edx, 0x54b2f0u);
    // A banner 48 wide is centred on a 320 wide screen at (320 - 48) / 2 = 136.
    EXPECT_EQ(call.registers.ebx, 136u);
    EXPECT_EQ(call.registers.ecx, 100u);
    EXPECT_EQ(call.arguments[0], 48u);  // width, pushed last
    EXPECT_EQ(call.arguments[1], 8u);
    EXPECT_EQ(call.arguments[2], 320u);
    EXPECT_EQ(call.arguments[3], 320u);
    mem_write32(0x46206b, static_cast<u32>(-1));
    ASSERT_TRUE(call_guest(draw_pause_banner));
    EXPECT_EQ(sprite.count(), 64u) << "not drawn once the round is over";
}

// Through the real sprite drawer: the 48 x 8 banner lands centred at row 100
// of the work buffer and nothing else of it changes.
TEST_F(pause_test, the_banner_is_drawn_centred_into_the_work_buffer) {
    constexpr u32 sheet = 0x4f1db0 + 15632, target = 0x54b2f0;
    // The pattern has no zero byte, and its eight rows start at different values, so a row drawn
    // from the wrong place shows up as a mismatch.
    for (u32 row = 0; row < 8; ++row)
        for (u32 column = 0; column < 48; ++column)
            mem_write8(sheet + 320 * row + column, 1 + (row * 48 + column) % 97);
    fill_guest_memory(0x33, target, 64000);
    ASSERT_TRUE(call_guest(draw_pause_banner));
    for (u32 y = 0; y < 200; ++y)
        for (u32 x = 0; x < 320; ++x) {
            // The banner covers columns 136 to 183 and rows 100 to 107; elsewhere the fill value
            // 0x33 must have survived.
            const bool banner = y >= 100 && y < 108 && x >= 136 && x < 184;
            const u8 expected = banner ? mem_read8(sheet + 320 * (y - 100) + (x - 136)) : 0x33;
            ASSERT_EQ(mem_read8(target + 320 * y + x), expected) << "x " << x << ", y " << y;
        }
}

// The count is taken as signed: -3 makes no pass and returns 0, where an unsigned reading would
// loop about four thousand million times.
TEST_F(pause_test, busy_wait_returns_its_passes) {
    for (const auto& [passes, result] : {std::pair<u32, u32>{5, 5}, {0, 0}, {static_cast<u32>(-3), 0}}) {
        regs.eax = passes;
        ASSERT_TRUE(call_guest(busy_wait));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, result);
    }
}

}  // namespace
