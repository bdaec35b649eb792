// The tool panel on scripted mouse input and game ticks: opening on the right
// button, the pointer naming the slot under it, a left click running the
// slot's selector routine, page flips and the time-out.
#include <string>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_panel.h"
#include "game/main/tool_slot_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/sound/entries.h"
#include "game/system/key_queues.h"
#include "game/turn/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;
namespace frame = frame_globals_block;

// Neither number is 0, so a register or word that was merely left at zero can't pass for the
// creature or the team.
constexpr u32 creature = 5, team = 1;
constexpr u32 first_tick = 1000;

// Slot n: name line n, icon n of the sheet (page 0 in rows 0-23, page 1 in
// rows 24-47), tool n (none for slots 22 and 23), selector select_tool_0.
u32 name_line(u32 n) { return text_line_table::tool_line(n); }
// The sheet is 320 bytes wide, so page 1 starts 320 * 24 = 7680 bytes in. Slot 17, for example, is
// 24 * 5 + 7680 = 7800.
i32 icon(u32 n) { return static_cast<i32>(24 * (n % 12) + 320 * 24 * (n / 12)); }

// Runs the real panel routines over guest memory while the routines around them are doubles that
// record their registers. The tests drive it through tick() and read the results from the panel's
// words and from the recorded calls.
class tool_panel_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The double returns 100 plus the creature it was given, so creature 5 gives 105. A sound
        // played with 105 in EDX therefore shows that the result was passed on.
        pan = &trace.watch(creature_pan, "creature_pan", 0,
                           [](const recorded_call& call) { regs.eax = 100 + call.registers.eax; });
        sound = &trace.watch(play_sound, "play_sound");
        post = &trace.watch(post_message, "post_message");
        tool_count = &trace.watch(write_tool_count, "write_tool_count");
        shown = &trace.watch(show_message_at_once, "show_message_at_once");
        selector = &trace.watch(select_tool_0, "select_tool_0");
        // No slot points at this second selector at first. A test can put it into one slot to
        // prove that the routine is taken from the slot's own entry.
        other_selector = &trace.watch(select_tool_5, "select_tool_5");
        trace.watch(update_view_origin, "update_view_origin");
        team_bars = &trace.watch(update_team_bars, "update_team_bars");
        trace.watch(randomize_wind, "randomize_wind");

        for (u32 n = 0; n < 24; ++n) {
            const u32 slot = tool_slot_entry::at(n);
            mem_write32(slot + tool_slot_entry::name_line, name_line(n));
            mem_write32(slot + tool_slot_entry::selector, select_tool_0_address);
            write_i32(slot + tool_slot_entry::icon_offset, icon(n));
            write_i32(slot + tool_slot_entry::tool_number, n < 22 ? static_cast<i32>(n) : -1);
        }
        // All teams are human with 5 of each tool, so neither the control setting nor the stock
        // stands in the way until a test changes it.
        for (u32 t = 0; t < tool_stock_table::team_count; ++t) {
            write_i32(computer_player::team_control(t), computer_player::human);
            for (u32 tool = 0; tool < tool_stock_table::tool_count; ++tool)
                mem_write32(tool_stock_table::at(t, tool), 5);
        }
        mem_write32(turn::current_creature, creature);
        mem_write32(turn::current_team, team);
        mem_write32(turn::controls_enabled, 1);  // the turn takes input
        // 16 still lets the panel open, while 17 forbids it.
        mem_write32(turn::shot_power, 16);
        mem_write32(turn::turn_countdown, 1500);
        mem_write32(turn::game_tick_count, first_tick);
        mem_write32(game_options_block::team_count, 4);
        // Row 176 is the hidden position and row 132 the open one, 44 rows apart.
        write_i32(tool_panel::position, 176);
        // The pointer is kept in quarter pixels: 640 / 4 = 160, and (160 - 16) / 24 = 6, so it
        // starts over column 6.
        write_i32(tool_panel::pointer_x, 640);  // as the round set-up leaves it
        write_i32(tool_panel::pointer_y, 16);
    }

    // One game tick as game_tick runs the mouse: the poll's buttons and
    // motion, apply_pointer_motion, clear_mouse_motion, then
    // update_play_screen; the caller then counts the tick.
    void tick(bool right = false, bool left = false, i32 dx = 0, i32 dy = 0) {
        mem_write32(frame::mouse_right, right ? 2 : 0);
        mem_write32(frame::mouse_left_button, left ? 1 : 0);
        // Motion is the difference between the present and the previous position. With both at
        // 512, the offsets dx and dy are exactly what apply_pointer_motion sees.
        mem_write32(frame::mouse_prev_x, 512);
        mem_write32(frame::mouse_prev_y, 512);
        write_i32(frame::mouse_x, 512 + dx);
        write_i32(frame::mouse_y, 512 + dy);
        // A failed ASSERT leaves only this helper and not the test that called it, so a failure
        // here may be followed by others.
        ASSERT_TRUE(call_guest(apply_pointer_motion));
        ASSERT_TRUE(call_guest(clear_mouse_motion));
        ASSERT_TRUE(call_guest(update_play_screen));
        EXPECT_TRUE(preserved({reg_edx, reg_esi, reg_edi})) << "update_play_screen";
        // Counted after the calls, so they still see the old number. The slide uses the ticks
        // since its last step, and without this line the pause test would have nothing to catch up
        // on.
        mem_write32(turn::game_tick_count, mem_read32(turn::game_tick_count) + 1);
    }
    // Ticks until the panel is at rest (at most limit); the ticks taken.
    int ticks_until_at_rest(int limit = 100) {
        int n = 0;
        // The body runs once before the velocity is looked at. If the panel never comes to rest,
        // the loop ends at the limit and returns it, so a caller has to check the position as
        // well.
        do {
            tick();
            ++n;
        } while (read_i32(tool_panel::velocity) != 0 && n < limit);
        return n;
    }
    // Leaves the panel open at rest, with the slot under the pointer already named. Tests that
    // count names or sounds must allow for those made here.
    void open_panel() {
        tick(true);
        ticks_until_at_rest();
        ASSERT_EQ(read_i32(tool_panel::position), 132);
    }
    // The samples played, in order.
    std::vector<u32> samples() const {
        // The sample number is what play_sound receives in EAX.
        std::vector<u32> s;
        for (const recorded_call& c : sound->calls()) s.push_back(c.registers.eax);
        return s;
    }

    call_trace trace;
    // The pointers refer to doubles that trace hands out, so they are usable only after SetUp has
    // run. Their call lists grow for the whole test, which is why loops compare counts before and
    // after.
    recording_double *pan, *sound, *post, *tool_count, *shown, *selector, *other_selector, *team_bars;
};

TEST_F(tool_panel_test, a_right_click_opens_the_panel_the_pointer_names_a_slot_and_a_left_click_takes_it) {
    // The right click: the panel starts up with the message bar held out.
    write_i32(frame::message_time, 400);
    tick(true);
    EXPECT_EQ(read_i32(tool_panel::open_flag), 1);
    EXPECT_EQ(read_i32(tool_panel::velocity), -2);
    // The click's own tick already makes the first step, from 176 to 174.
    EXPECT_EQ(read_i32(tool_panel::position), 174);
    EXPECT_EQ(read_i32(tool_panel::pointer_active), 1);
    // The 400 written before the click has been replaced, so opening the panel overrides a
    // message's remaining time.
    EXPECT_EQ(read_i32(frame::message_time), -1);
    EXPECT_EQ(read_i32(frame::message_bar_position), 5120);
    ASSERT_EQ(sound->count(), 1u);
    const guest_registers& opened = sound->calls()[0].registers;
    EXPECT_EQ(opened.eax, 30u);
    EXPECT_EQ(opened.edx, 100 + creature) << "the creature's stereo position";
    EXPECT_EQ(opened.ebx, 255u);
    EXPECT_EQ(opened.ecx, creature);

    // Two rows a tick up to row 132, 22 rows of ticks; the pointer at x 160
    // is over column 6, named once the panel is up.
    std::vector<i32> rows;
    // The limit of 30 ends the loop if the panel never stops.
    while (rows.size() < 30 && read_i32(tool_panel::velocity) != 0) {
        tick();
        rows.push_back(read_i32(tool_panel::position));
    }
    EXPECT_EQ(rows.front(), 172);
    // The click reached 174 and rows[0] is 172, so rows[20] is 172 - 2 * 20 = 132. The panel still
    // has its velocity there; one further tick tries to pass the row and stops it.
    EXPECT_EQ(rows[20], 132) << "22 ticks from 176 to 132";
    EXPECT_EQ(rows.back(), 132);
    EXPECT_EQ(read_i32(tool_panel::pointer_column), 6);
    // One call after all these ticks: a slot is named when the pointer comes to a new column, not
    // on every tick.
    ASSERT_EQ(shown->count(), 1u);
    EXPECT_EQ(shown->calls()[0].registers.eax, name_line(6));
    ASSERT_EQ(tool_count->count(), 1u);
    EXPECT_EQ(tool_count->calls()[0].registers.eax, name_line(6));
    EXPECT_EQ(mem_read32(turn::current_tool), 6u);
    EXPECT_EQ(mem_read32(turn::current_tool_line), name_line(6));
    EXPECT_EQ(read_i32(frame::message_time), -1);

    // The mouse moves the pointer: a few quarter pixels stay in the column,
    // 96 more (24 pixels) reach column 7.
    tick(false, false, 8, 4);
    // 648 / 4 = 162, and (162 - 16) / 24 is still 6, so nothing is named again.
    EXPECT_EQ(shown->count(), 1u);
    tick(false, false, 96, 0);
    // Now 744 / 4 = 186, and (186 - 16) / 24 = 7.
    EXPECT_EQ(read_i32(tool_panel::pointer_x), 640 + 8 + 96);
    EXPECT_EQ(read_i32(tool_panel::pointer_column), 7);
    ASSERT_EQ(shown->count(), 2u);
    EXPECT_EQ(shown->calls()[1].registers.eax, name_line(7));
    EXPECT_EQ(mem_read32(turn::current_tool), 7u);
    EXPECT_EQ(read_i32(tool_panel::pointer_screen_x), (640 + 104) / 4);
    // The pointer's y is relative to the panel: 16 + 4 = 20 quarter pixels are 5 rows, added to
    // the open row 132.
    EXPECT_EQ(read_i32(tool_panel::pointer_screen_y), 20 / 4 + 132);

    // The left click runs slot 7's selector routine through the entry table.
    mem_write32(tool_slot_entry::at(7) + tool_slot_entry::selector, select_tool_5_address);
    // Set to 1 so that the 0 expected after the click has to come from a store.
    mem_write32(turn::turn_timer_stopped, 1);
    mem_write32(turn::shot_power, 16);
    // The space key counts as held here, and taking a tool must clear it.
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
    tick(false, true);
    EXPECT_EQ(selector->count(), 0u);
    ASSERT_EQ(other_selector->count(), 1u);
    const recorded_call& taken = other_selector->calls()[0];
    // EAX holds 20 times the slot number, 140, and EDX the slot number itself. The selector is
    // entered with these registers, so a change to how the call is made can alter what it
    // receives.
    EXPECT_EQ(taken.registers.eax, 20u * 7);
    EXPECT_EQ(taken.registers.edx, 7u);
    EXPECT_EQ(taken.registers.ebx, 0u);
    EXPECT_EQ(taken.registers.ecx, 0u);
    EXPECT_EQ(taken.return_address, choose_panel_tool_address);
    EXPECT_EQ(mem_read32(turn::turn_timer_stopped), 0u) << "EBX as the selector left it";
    EXPECT_EQ(read_i32(turn::turn_start_delay), 50);
    // Both button words read 1 after the click, so a comparison of the two finds no new press.
    EXPECT_EQ(mem_read32(frame::mouse_left_button), 1u);
    EXPECT_EQ(mem_read32(frame::mouse_left_button_before), 1u);
    EXPECT_EQ(mem_read8(key_state_snapshot::at(key_state_snapshot::space)), 0u);
    // The same sample is played for opening the panel and for taking a tool.
    EXPECT_EQ(samples(), (std::vector<u32>{30, 30}));
    EXPECT_EQ(read_i32(tool_panel::open_flag), 0);
    EXPECT_EQ(read_i32(tool_panel::velocity), 2);

    // It slides down and is hidden; the turn goes on.
    ticks_until_at_rest();
    EXPECT_EQ(read_i32(tool_panel::position), 176);
    EXPECT_EQ(read_i32(tool_panel::pointer_active), 0);
    // The countdown still has time left, so closing the panel leaves the turn's input on and posts
    // nothing. The time-out tests below show the other case.
    EXPECT_EQ(mem_read32(turn::controls_enabled), 1u);
    EXPECT_EQ(post->count(), 0u);
    EXPECT_EQ(other_selector->count(), 1u);
}

TEST_F(tool_panel_test, a_time_out_closes_the_panel_with_its_message_and_ends_the_turns_input) {
    open_panel();
    // No button is pressed in the next tick. The expired countdown alone must close the open
    // panel.
    mem_write32(turn::turn_countdown, 0);
    tick();
    EXPECT_EQ(read_i32(tool_panel::open_flag), 0);
    EXPECT_EQ(read_i32(tool_panel::velocity), 2);
    const int ticks = ticks_until_at_rest();
    EXPECT_EQ(read_i32(tool_panel::position), 176);
    // The 44 rows take 22 ticks at two rows each, and one more tick stops the panel. The tick that
    // set the velocity is not among the 23 and did not move the panel yet.
    EXPECT_EQ(ticks, 23) << "132 to 176, and the step past it";
    ASSERT_EQ(post->count(), 1u);
    // The message is posted once, although the countdown stays at 0 for the whole slide.
    EXPECT_EQ(post->calls()[0].registers.eax, text_line_table::time_out_line);
    EXPECT_EQ(post->calls()[0].registers.edx, 0u);
    EXPECT_EQ(post->calls()[0].registers.ebx, 50u);
    // A time-out does not play the toggle sample 30 again; it plays 45 in its place.
    EXPECT_EQ(samples(), (std::vector<u32>{30, 45}));
    EXPECT_EQ(sound->calls()[1].registers.ebx, 255u);
    EXPECT_EQ(sound->calls()[1].registers.ecx, creature);
    EXPECT_EQ(read_i32(turn::camera_hold), 50);
    // Input is switched off and the timer stopped together, and time_up_posted records that the
    // message has gone out.
    EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
    EXPECT_EQ(mem_read32(turn::turn_timer_stopped), 1u);
    EXPECT_EQ(mem_read32(turn::time_up_posted), 1u);
    EXPECT_EQ(read_i32(tool_panel::pointer_active), 0);
    EXPECT_EQ(read_i32(tool_panel::page), 0);
    // The turn takes no more input: the right button does nothing now.
    for (int n = 0; n < 5; ++n) tick(true);
    EXPECT_EQ(read_i32(tool_panel::position), 176);
    // Still the two samples from before, so the five presses did not even start a toggle.
    EXPECT_EQ(sound->count(), 2u);
}

TEST_F(tool_panel_test, a_tool_taken_as_the_time_runs_out_still_ends_the_turn_at_row_176) {
    open_panel();
    mem_write32(turn::turn_countdown, 0);
    // The click and the expired countdown meet in one tick. The click is still honoured: the
    // selector runs and its sample is played.
    tick(false, true);
    EXPECT_EQ(selector->count(), 1u);
    ticks_until_at_rest();
    EXPECT_EQ(post->count(), 1u);
    // 30 for opening, 30 for the tool taken and 45 for the time-out, which is still dealt with
    // after the tool has been chosen.
    EXPECT_EQ(samples(), (std::vector<u32>{30, 30, 45}));
    EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
}

TEST_F(tool_panel_test, a_held_right_button_flips_the_page_each_time_the_panel_is_back_at_rest) {
    std::string pages;
    for (int n = 0; n < 200; ++n) {
        tick(true);
        // During a flip the panel goes all the way down, but the pointer stays active. A plain
        // close clears that word at the bottom.
        ASSERT_NE(read_i32(tool_panel::pointer_active), 0) << "never hidden, tick " << n;
        const char page = static_cast<char>('0' + read_i32(tool_panel::page));
        // Adds a digit only when the page differs from the last one, so the string lists the
        // changes and not the ticks.
        if (pages.empty() || pages.back() != page) pages += page;
    }
    // A flip every 45 ticks: 23 down past row 176, 22 up, one at rest.
    EXPECT_EQ(pages, "01010");
    // One sample per toggle: the opening and one per flip.
    EXPECT_EQ(samples(), std::vector<u32>(5, 30));
    // Each page that comes up is named afresh at the pointer's column.
    std::vector<u32> named;
    for (const recorded_call& c : shown->calls()) named.push_back(c.registers.eax);
    // Slot 18 is column 6 of page 1, 6 + 12. The fifth page is still sliding up when the loop
    // ends, so it has no name yet.
    EXPECT_EQ(named, (std::vector<u32>{name_line(6), name_line(18), name_line(6), name_line(18)}));
    // Opening again always shows page 0.
    write_i32(tool_panel::page, 1);
    // The reset keeps the page word, so the 0 read below must come from the opening.
    ASSERT_TRUE(call_guest(reset_tool_panel));
    tick(true);
    EXPECT_EQ(read_i32(tool_panel::page), 0);
}

TEST_F(tool_panel_test, the_right_button_does_nothing_while_any_condition_forbids_opening) {
    const u32 speed = creature_record::at(creature) + creature_record::speed_y;
    // One word to change before a right click, and whether the panel should still open with it.
    // The other words keep the values of SetUp.
    struct condition {
        const char* name;
        u32 address;
        i32 value;
        bool opens;
    };
    // Where a limit exists, there is a row on each side of it: a vertical speed of 512 opens and
    // 513 does not, in either direction. A holdoff of 1 opens because it is counted down to 0
    // before the button is looked at in the same tick.
    const condition cases[] = {
        {"holdoff", tool_panel::right_button_holdoff, 25, false},
        {"holdoff ends this tick", tool_panel::right_button_holdoff, 1, true},
        {"pre-round phase", game_options_block::preview_countdown, 3, false},
        {"menu open", game_options_block::menu_open_flag, 1, false},
        {"replay playing back", round_globals_block::replay_state, 3, false},
        {"replay state 4", round_globals_block::replay_state, 4, true},
        {"0x628b08", turn::tool_locked, 1, false},
        {"0x628b00", turn::repeat_shot_count, 1, false},
        {"shot power 17", turn::shot_power, 17, false},
        {"quiet", menu_driver_words::quiet_flag, 1, false},
        {"computer player active", computer_player::active, 1, false},
        {"computer-played team", computer_player::team_control(team), 2, false},
        {"another team computer-played", computer_player::team_control(0), 0, true},
        {"rope state 2", turn::rope_state, 2, false},
        {"rope state 1", turn::rope_state, 1, true},
        {"0x628984", turn::teleport_depart_ticks, 1, false},
        {"speed 513", speed, 513, false},
        {"speed -513", speed, -513, false},
        {"speed 512", speed, 512, true},
        {"speed -512", speed, -512, true},
        {"0x628988", turn::teleport_arrive_ticks, 1, false},
        {"0x628990", turn::aim_locked, 1, false},
        {"0x628bb0 alone", turn::after_use_countdown, 1, true},
        {"0x628bb4 alone", turn::tool_choice_flag, 1, true},
        {"paused", round_globals_block::game_pause_flag, 1, false},
        {"no turn input", turn::controls_enabled, 0, false},
        {"panel moving", tool_panel::velocity, 2, false},
    };
    for (const condition& c : cases) {
        SCOPED_TRACE(c.name);
        // The old value is put back after the click, so that each row tests one condition alone.
        const i32 before = read_i32(c.address);
        write_i32(c.address, c.value);
        const u32 sounds = sound->count();
        tick(true);
        EXPECT_EQ(read_i32(tool_panel::open_flag), c.opens ? 1 : 0);
        // The sound count must agree with the open flag: a refused click is silent.
        EXPECT_EQ(sound->count(), sounds + (c.opens ? 1 : 0));
        write_i32(c.address, before);
        mem_write32(tool_panel::right_button_holdoff, 0);
        mem_write32(turn::tool_choice_flag, 0);  // set by the opening
        // A panel left open or moving by one row would make the next right click something other
        // than an opening.
        ASSERT_TRUE(call_guest(reset_tool_panel));
    }
    // Both 0x628bb0 and 0x628bb4 set forbid it.
    mem_write32(turn::after_use_countdown, 1);
    mem_write32(turn::tool_choice_flag, 1);
    tick(true);
    EXPECT_EQ(read_i32(tool_panel::open_flag), 0);
}

TEST_F(tool_panel_test, the_holdoff_counts_down_even_without_turn_input) {
    mem_write32(turn::controls_enabled, 0);
    write_i32(tool_panel::right_button_holdoff, 3);
    for (int n = 0; n < 5; ++n) tick(true);
    // Five ticks against a holdoff of 3: it stops at 0 and does not go negative.
    EXPECT_EQ(read_i32(tool_panel::right_button_holdoff), 0);
    EXPECT_EQ(read_i32(tool_panel::open_flag), 0);
    mem_write32(turn::controls_enabled, 1);
    tick(true);
    // Opens on the first tick with input, since the holdoff ran out while input was off.
    EXPECT_EQ(read_i32(tool_panel::open_flag), 1);
}

TEST_F(tool_panel_test, a_click_takes_a_tool_only_when_the_slot_and_the_stock_allow_it) {
    // One left click on an open panel: the slot under the pointer, what that slot and the stock
    // hold, one optional delay setting with the turn counter, and whether the tool should be
    // taken.
    struct click {
        const char* name;
        u32 page, column;
        i32 tool, icon_offset, stock;
        u32 delay_setting;
        i32 delay, turn_counter;
        bool taken;
    };
    // A delay is counted in rounds of the 4 teams set up: a delay of 3 blocks up to turn counter
    // 11 and allows from 3 * 4 = 12 on, and a delay of 2 allows from 8. A stock of -1 never runs
    // out, and an icon offset of -1 marks an empty slot.
    const click cases[] = {
        {"stock left", 0, 2, 2, 0, 5, 0, 0, 0, true},
        {"unlimited", 0, 2, 2, 0, -1, 0, 0, 0, true},
        {"none left", 0, 2, 2, 0, 0, 0, 0, 0, false},
        {"no tool number, no stock check", 0, 2, -1, 0, 0, 0, 0, 0, true},
        {"empty slot", 0, 2, 2, -1, 5, 0, 0, 0, false},
        {"page 1 slot 12 + 4", 1, 4, 16, 0, 5, 0, 0, 0, true},
        {"tool 10 before its delay", 0, 3, 10, 0, 5, settings_image::tool_10_delay, 3, 11, false},
        {"tool 10 from its delay on", 0, 3, 10, 0, 5, settings_image::tool_10_delay, 3, 12, true},
        {"tool 11 before its delay", 0, 3, 11, 0, 5, settings_image::tool_11_delay, 2, 7, false},
        {"tool 11 from its delay on", 0, 3, 11, 0, 5, settings_image::tool_11_delay, 2, 8, true},
        {"tool 1 before its delay", 0, 3, 1, 0, 5, settings_image::tool_1_delay, 1, 3, false},
        {"tool 1 from its delay on", 0, 3, 1, 0, 5, settings_image::tool_1_delay, 1, 4, true},
        {"tool 2 ignores the tool 10 delay", 0, 3, 2, 0, 5, settings_image::tool_10_delay, 3, 0, true},
    };
    for (const click& c : cases) {
        SCOPED_TRACE(c.name);
        // Column 4 of page 1 is slot 4 + 12 = 16.
        const u32 n = c.column + 12 * c.page;
        const u32 slot = tool_slot_entry::at(n);
        write_i32(slot + tool_slot_entry::tool_number, c.tool);
        write_i32(slot + tool_slot_entry::icon_offset, c.icon_offset);
        // For the slot without a tool number every stock is set to 0. It is still taken, which
        // shows that no stock is looked up for it.
        for (u32 tool = 0; tool < tool_stock_table::tool_count; ++tool)
            write_i32(tool_stock_table::at(team, tool), c.tool == -1 ? 0 : 5);
        if (c.tool >= 0) write_i32(tool_stock_table::at(team, static_cast<u32>(c.tool)), c.stock);
        // Clears the delays left by the row before, so that at most one is in force.
        for (u32 d : {settings_image::tool_10_delay, settings_image::tool_11_delay, settings_image::tool_1_delay})
            mem_write32(d, 0);
        if (c.delay_setting != 0) write_i32(c.delay_setting, c.delay);
        write_i32(turn::turn_counter, c.turn_counter);
        // The open panel at rest with the pointer on the column.
        write_i32(tool_panel::position, 132);
        write_i32(tool_panel::open_flag, 1);
        write_i32(tool_panel::velocity, 0);
        write_i32(tool_panel::page, static_cast<i32>(c.page));
        write_i32(tool_panel::pointer_active, 1);
        // No column has the number -1, so the slot under the pointer counts as not yet named.
        write_i32(tool_panel::shown_column, -1);
        // Five pixels into the column, in quarter pixels: column 3 gives 4 * (16 + 72 + 5) = 372.
        write_i32(tool_panel::pointer_x, static_cast<i32>(4 * (16 + 24 * c.column + 5)));
        const u32 calls = selector->count(), sounds = sound->count();
        write_i32(turn::shot_power, 16);
        tick(false, true);
        EXPECT_EQ(selector->count() - calls, c.taken ? 1u : 0u);
        EXPECT_EQ(sound->count() - sounds, c.taken ? 1u : 0u);
        // A refused click leaves the panel open and at rest, so the player can choose another
        // slot.
        EXPECT_EQ(read_i32(tool_panel::open_flag), c.taken ? 0 : 1);
        EXPECT_EQ(read_i32(tool_panel::velocity), c.taken ? 2 : 0);
        if (c.taken) {
            // EDX is the slot and not the tool: for tool 10 in column 3 it is 3.
            EXPECT_EQ(selector->calls().back().registers.edx, n);
        }
        // Restores the slot, because later rows use the same columns.
        write_i32(slot + tool_slot_entry::tool_number, static_cast<i32>(n));
        write_i32(slot + tool_slot_entry::icon_offset, icon(n));
    }
}

TEST_F(tool_panel_test, a_name_only_slot_is_named_without_becoming_the_current_tool) {
    mem_write32(tool_slot_entry::at(6) + tool_slot_entry::name_only, 1);
    // Tool 3 and its line are set beforehand, while the pointer rests over slot 6. If the
    // name-only slot were taken as current, both would change.
    mem_write32(turn::current_tool, 3);
    mem_write32(turn::current_tool_line, name_line(3));
    open_panel();
    ASSERT_EQ(shown->count(), 1u);
    EXPECT_EQ(shown->calls()[0].registers.eax, name_line(6));
    // The name is shown without a stock count being written into it.
    EXPECT_EQ(tool_count->count(), 0u);
    EXPECT_EQ(mem_read32(turn::current_tool), 3u);
    EXPECT_EQ(mem_read32(turn::current_tool_line), name_line(3));
}

TEST_F(tool_panel_test, the_refresh_countdown_names_the_slot_again_on_every_tick) {
    open_panel();
    // Opening has already named the slot once, so the calls are counted from here.
    const u32 named = shown->count(), counted = tool_count->count();
    write_i32(tool_panel::refresh_countdown, 3);
    for (int n = 0; n < 6; ++n) tick();
    // Six ticks but three names: the pointer does not move, so each repeat comes from the
    // countdown, and none follow once it is 0.
    EXPECT_EQ(shown->count() - named, 3u);
    EXPECT_EQ(tool_count->count() - counted, 3u);
    EXPECT_EQ(read_i32(tool_panel::refresh_countdown), 0);
}

TEST_F(tool_panel_test, the_pointer_is_clamped_to_the_icons_and_placed_only_with_the_menu_closed) {
    struct pointer {
        i32 x, y, clamped_x, clamped_y;
        u32 column;
    };
    // The limits in quarter pixels are 64 to 1184 for x and 0 to 72 for y, both ends included. x =
    // 159 is pixel 39, 23 pixels into the icons and so column 0; x = 160 is pixel 40, 24 pixels in
    // and so column 1.
    const pointer cases[] = {
        {-500, -9, 64, 0, 0},     {5000, 900, 1184, 72, 11}, {64, 0, 64, 0, 0},
        {1183, 71, 1183, 71, 11}, {159, 3, 159, 3, 0},       {160, 3, 160, 3, 1},
    };
    write_i32(tool_panel::position, 132);
    for (const pointer& c : cases) {
        write_i32(tool_panel::pointer_x, c.x);
        write_i32(tool_panel::pointer_y, c.y);
        // Set before each call so that the clearing can be seen.
        mem_write32(frame::menu_hit_flag, 1);
        ASSERT_TRUE(call_guest(track_panel_pointer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(tool_panel::pointer_x), c.clamped_x) << c.x;
        EXPECT_EQ(read_i32(tool_panel::pointer_y), c.clamped_y) << c.y;
        EXPECT_EQ(mem_read32(tool_panel::pointer_column), c.column) << c.x;
        EXPECT_EQ(read_i32(tool_panel::pointer_screen_x), c.clamped_x / 4);
        EXPECT_EQ(read_i32(tool_panel::pointer_screen_y), c.clamped_y / 4 + 132);
        EXPECT_EQ(mem_read32(tool_panel::pointer_flag), 1u);
        EXPECT_EQ(mem_read32(frame::menu_hit_flag), 0u);
    }
    mem_write32(tool_panel::pointer_flag, 0);
    mem_write32(game_options_block::menu_open_flag, 1);
    write_i32(tool_panel::pointer_x, 900);
    ASSERT_TRUE(call_guest(track_panel_pointer));
    EXPECT_EQ(mem_read32(tool_panel::pointer_flag), 0u);
    // The last row of the table had x = 160. The 900 written since was not used, because the menu
    // is open.
    EXPECT_EQ(read_i32(tool_panel::pointer_screen_x), 160 / 4) << "kept from before";
}

TEST_F(tool_panel_test, a_slide_step_moves_by_the_ticks_since_the_last_and_stops_at_the_end_rows) {
    // One call of slide_tool_panel: where the panel is, its velocity, the ticks since its last
    // step, and what both should be afterwards.
    struct step {
        i32 position, velocity;
        u32 ticks_since;
        i32 position_after, velocity_after;
    };
    // The distance is velocity times ticks: 160 - 2 * 10 = 140. With 0 ticks it still moves one
    // step, 150 to 148. Passing an end row is cut back and stops the panel, 150 - 20 = 130
    // becoming 132 with velocity 0. Landing exactly on it keeps the velocity, as 134 to 132 shows,
    // and the next step stops it.
    const step cases[] = {
        {150, -2, 1, 148, -2}, {150, -2, 0, 148, -2}, {150, -2, 10, 132, 0}, {160, -2, 10, 140, -2},
        {140, 2, 10, 160, 2},  {170, 2, 10, 176, 0},  {134, -2, 1, 132, -2}, {132, -2, 1, 132, 0},
        {176, 2, 1, 176, 0},   {174, 2, 1, 176, 2},
    };
    write_i32(tool_panel::pointer_active, 1);
    for (const step& c : cases) {
        write_i32(tool_panel::position, c.position);
        write_i32(tool_panel::velocity, c.velocity);
        // With a flip asked for, the panel would not simply come to rest at row 176.
        write_i32(tool_panel::flip_request, 0);
        // The tick count stays at first_tick, so the difference the routine finds is the row's
        // ticks_since.
        mem_write32(tool_panel::last_tick, first_tick - c.ticks_since);
        mem_write32(tool_panel::redraw_flag, 0);
        ASSERT_TRUE(call_guest(slide_tool_panel));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(tool_panel::position), c.position_after) << c.position << " " << c.ticks_since;
        EXPECT_EQ(read_i32(tool_panel::velocity), c.velocity_after) << c.position << " " << c.ticks_since;
        EXPECT_EQ(mem_read32(tool_panel::last_tick), first_tick);
        // A redraw is asked for even by the step that only stops the panel.
        EXPECT_EQ(mem_read32(tool_panel::redraw_flag), 1u);
    }
    // The blink phase runs 0..15, one step a slide step.
    write_i32(tool_panel::blink_phase, 15);
    ASSERT_TRUE(call_guest(slide_tool_panel));
    EXPECT_EQ(read_i32(tool_panel::blink_phase), 0);
}

TEST_F(tool_panel_test, while_paused_the_panel_stands_and_then_catches_up_on_the_missed_ticks) {
    tick(true);
    for (int n = 0; n < 4; ++n) tick();
    // One step in the click's tick and four more: 176 - 2 * 5 = 166.
    EXPECT_EQ(read_i32(tool_panel::position), 166);
    mem_write32(round_globals_block::game_pause_flag, 1);
    // tick() goes on counting game ticks during the pause, though the panel makes no step.
    for (int n = 0; n < 10; ++n) tick();
    EXPECT_EQ(read_i32(tool_panel::position), 166);
    mem_write32(round_globals_block::game_pause_flag, 0);
    tick();
    // The ten paused ticks and this one make 11, and 166 - 2 * 11 = 144.
    EXPECT_EQ(read_i32(tool_panel::position), 144) << "11 ticks since the last step";
}

TEST_F(tool_panel_test, a_turn_that_stops_taking_input_leaves_the_panel_where_it_is_undrawn) {
    recording_double sprite(draw_sprite_clipped, 16);
    tick(true);
    for (int n = 0; n < 5; ++n) tick();
    ASSERT_TRUE(call_guest(draw_tool_panel));
    const u32 drawn = sprite.count();
    // One sprite for each of the 12 slots of the page.
    EXPECT_EQ(drawn, 12u);
    mem_write32(turn::controls_enabled, 0);
    for (int n = 0; n < 5; ++n) {
        // Both buttons are held, and with input off neither has an effect.
        tick(true, true);
        ASSERT_TRUE(call_guest(draw_tool_panel));
    }
    // Six steps were made before input went off: 176 - 12 = 164. The velocity is kept as well, so
    // the panel stands in mid-slide until a reset puts it away.
    EXPECT_EQ(read_i32(tool_panel::position), 164);
    EXPECT_EQ(read_i32(tool_panel::velocity), -2);
    EXPECT_EQ(sprite.count(), drawn) << "no slide step asks for a drawing";
    ASSERT_TRUE(call_guest(reset_tool_panel));
    EXPECT_EQ(read_i32(tool_panel::position), 176);
}

TEST_F(tool_panel_test, a_reset_hides_the_panel_at_once_and_changes_no_register) {
    open_panel();
    write_i32(tool_panel::page, 1);
    write_i32(game_options_block::tool_name_delay, 40);
    // The calls made while opening have used the registers, so fresh markers are set for the check
    // after the reset.
    reset_register_markers();
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reset_tool_panel));
    // EAX is in this list too, unlike in the other register checks here, so a caller may keep a
    // value in it across the reset.
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_i32(tool_panel::position), 176);
    EXPECT_EQ(read_i32(tool_panel::open_flag), 0);
    EXPECT_EQ(read_i32(tool_panel::velocity), 0);
    EXPECT_EQ(read_i32(tool_panel::pointer_active), 0);
    EXPECT_EQ(read_i32(game_options_block::tool_name_delay), 0);
    // The reset does not touch the page. Going back to page 0 is done by the next opening.
    EXPECT_EQ(read_i32(tool_panel::page), 1);
    EXPECT_EQ(snapshot.writes_outside({{game_options_block::tool_name_delay, 4},
                                       {game_options_block::tool_panel_opening, 12},
                                       {tool_panel::flip_request, 4},
                                       {tool_panel::pointer_active, 4},
                                       {regs.esp - 16, 16}}),
              "");
}

TEST_F(tool_panel_test, opening_writes_only_the_panel_and_turn_words_it_names) {
    write_i32(tool_panel::page, 1);
    write_i32(tool_panel::pointer_column, 9);
    write_i32(game_options_block::tool_name_delay, 40);
    guest_memory_snapshot snapshot;
    // Called directly and not through tick(), so that no slide step or pointer tracking adds
    // writes of its own.
    ASSERT_TRUE(call_guest(toggle_tool_panel));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_i32(tool_panel::page), 0);
    EXPECT_EQ(read_i32(tool_panel::pointer_column), 0);
    // With -1 as the shown column, whichever column the pointer is over will be named once the
    // panel is up.
    EXPECT_EQ(read_i32(tool_panel::shown_column), -1);
    EXPECT_EQ(mem_read32(tool_panel::last_tick), first_tick);
    EXPECT_EQ(mem_read32(turn::tool_choice_flag), 1u);
    EXPECT_EQ(mem_read32(turn::input_blocked), 1u);
    EXPECT_EQ(mem_read32(frame::message_bar_state), 1u);
    // The list says where writes are allowed, not that each of these words must change. A word
    // that the opening starts to write has to be added here.
    EXPECT_EQ(snapshot.writes_outside({{game_options_block::tool_panel_opening, 0x28},
                                       {game_options_block::tool_name_delay, 4},
                                       {tool_panel::last_tick, 4},
                                       {frame::message_bar_state, 4},
                                       {frame::message_time, 4},
                                       {frame::message_bar_position, 4},
                                       {creature_record::at(creature) + creature_record::walking, 4},
                                       {turn::input_blocked, 4},
                                       {turn::tool_choice_flag, 4},
                                       {turn::placement_tool_active, 4},
                                       {turn::target_choice_active, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

TEST_F(tool_panel_test, update_play_screen_runs_its_steps_in_order_and_keeps_edx) {
    // The real panel update is replaced in this test only. Its double adds a note to the shared
    // trace, so that its place among the watched calls can be compared.
    recording_double panel(update_tool_panel, 0, [this](const recorded_call&) { trace.note("update_tool_panel"); });
    for (i32 countdown : {0, 5}) {
        write_i32(game_options_block::preview_countdown, countdown);
        // The trace keeps the names from the first pass, so the second is compared from here on.
        const std::size_t from = trace.names().size();
        ASSERT_TRUE(call_guest(update_play_screen));
        EXPECT_TRUE(preserved({reg_edx}));
        std::vector<std::string> expected{"update_view_origin", "update_tool_panel", "update_team_bars",
                                          "randomize_wind"};
        // Index 2 is update_team_bars, which is left out while the preview countdown is running.
        if (countdown != 0) expected.erase(expected.begin() + 2);
        EXPECT_EQ(trace.names_from(from), expected) << countdown;
    }
    // One call from two passes, which confirms that the pass with a countdown of 5 skipped it.
    ASSERT_EQ(team_bars->count(), 1u);
    EXPECT_EQ(team_bars->calls()[0].registers.eax, 0x465390u);
    EXPECT_EQ(team_bars->calls()[0].registers.edx, 288u);
}

}  // namespace
