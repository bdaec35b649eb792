// The reset of the turn state: its 49 stores on poisoned memory, grouped by
// the callee calls between them, the current tool kept across the rebuilding
// of the name lines (with the real neighbours); the turn view's camera target,
// clamped on three sides only, the turn marker and the countdown reloaded
// during a hand-over; and the timed tools' lines rewritten quietly.
#include <memory>
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/objects/entries.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace cr = creature_record;
namespace te = turn_event_block;

// Filled over the blocks before the call, so a word that was not stored reads 0xa5a5a5a5. The
// reset values in the table below are 0, 1, 4, 16 and 50, so none of them can be mistaken for
// untouched memory.
constexpr u8 poison = 0xa5;
constexpr u32 poison32 = 0xa5a5a5a5;
constexpr i32 px = 512;

// ---- reset_turn_state ------------------------------------------------------

// The callees in their order; a store's group is the callee it precedes.
enum reset_group { before_tool_panel, before_line_tools, before_creature_events, before_replay_reset, after_all };

// One expected store: the word's address, the value it must hold afterwards and the first callee
// that must already see it. The groups are compared with <=, so the enumerators have to stay in
// call order.
struct reset_row {
    u32 address;
    u32 value;
    reset_group group;
};
// Rows 1 to 6, 7 to 11, 12 to 48 and 49 form the four groups. A row's place counted from 1 is the
// number a failing test prints, so a row put in the middle renumbers the ones after it. The
// current tool has no row: it is written on the way but must end with the value it had.
const reset_row reset_rows[] = {
    {ts::after_use_countdown, 0, before_tool_panel},
    {ts::tool_choice_flag, 0, before_tool_panel},
    {te::after_use_flag, 0, before_tool_panel},
    {ts::aim_locked, 0, before_tool_panel},
    {te::small_fragment_flag, 0, before_tool_panel},
    {ts::fall_damage_taken, 0, before_tool_panel},
    {ts::teleport_depart_ticks, 0, before_line_tools},
    {ts::teleport_arrive_ticks, 0, before_line_tools},
    {te::crate_sound_countdown, 0, before_line_tools},
    {te::camera_focus_hold, 0, before_line_tools},
    {ts::line_release_flag, 0, before_line_tools},
    {ts::playfield_exit_flag, 0, before_creature_events},
    {ts::death_cry_countdown, 0, before_creature_events},
    {ts::sink_counter, 0, before_creature_events},
    {ts::rising_dig_flag, 0, before_creature_events},
    {ts::damage_phase, 0, before_creature_events},
    {ts::strike_launched, 0, before_creature_events},
    {ts::current_creature_hurt, 0, before_creature_events},
    {ts::turn_start_delay, 50, before_creature_events},
    {ts::repeat_shot_count, 0, before_creature_events},
    {ts::stock_check_waived, 0, before_creature_events},
    {ts::target_point_x, 0, before_creature_events},
    {ts::target_point_y, 0, before_creature_events},
    {ts::time_up_posted, 0, before_creature_events},
    {ts::tool_use_done, 0, before_creature_events},
    {ts::last_tool_key, 0, before_creature_events},
    {ts::tool_key_toggles + 0x00, 0, before_creature_events},
    {ts::tool_key_toggles + 0x04, 0, before_creature_events},
    {ts::tool_key_toggles + 0x08, 0, before_creature_events},
    {ts::tool_key_toggles + 0x0c, 0, before_creature_events},
    {ts::tool_key_toggles + 0x10, 0, before_creature_events},
    {ts::tool_key_toggles + 0x14, 0, before_creature_events},
    {ts::tool_key_toggles + 0x18, 0, before_creature_events},
    {ts::tool_key_toggles + 0x1c, 0, before_creature_events},
    {ts::tool_key_toggles + 0x20, 0, before_creature_events},
    {ts::tool_key_toggles + 0x24, 0, before_creature_events},
    {ts::tool_key_toggles + 0x28, 0, before_creature_events},
    {ts::word_6289c8, 0, before_creature_events},
    {ts::placement_tool_active, 0, before_creature_events},
    {ts::placement_shape, 4, before_creature_events},
    {ts::target_choice_active, 0, before_creature_events},
    {ts::camera_follow_mode, 0, before_creature_events},
    {ts::turn_timer_stopped, 0, before_creature_events},
    {ts::tool_locked, 0, before_creature_events},
    {ts::shot_charging, 0, before_creature_events},
    {ts::shot_power, 16, before_creature_events},
    {ts::controls_enabled, 1, before_creature_events},
    {ts::new_wind_flag, 1, before_creature_events},
    {ts::space_action_mode, 0, before_replay_reset},
};

// Which rows are out of place at the call of the callee that `group` comes
// before, as text: "" when exactly the rows up to that call hold their reset
// value and every later row still holds the poison.
std::string rows_out_of_place(reset_group group) {
    // Collects the numbers of the wrong rows instead of stopping at the first. With
    // before_line_tools, rows 1 to 11 must hold their values and rows 12 to 49 the poison; were
    // the 50 of turn_start_delay stored too early, the text would be " 19".
    std::string wrong;
    for (const reset_row& r : reset_rows) {
        const u32 expected = r.group <= group ? r.value : poison32;
        if (mem_read32(r.address) == expected) continue;
        wrong += ' ';
        // The row number comes from the element's address, which works only because r is a
        // reference into reset_rows; a copy would have an address of its own.
        wrong += std::to_string(&r - reset_rows + 1);
    }
    return wrong;
}

class reset_turn_state_test : public game_fixture {
protected:
    // The tool number goes in after the fills, which would otherwise overwrite it with the poison;
    // both blocks are filled from their first byte over their full size.
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(poison, ts::first, ts::size);
        fill_guest_memory(poison, te::first, te::size);
        mem_write32(ts::current_tool, current);
    }
    // Not 0, so the tool that was in hand can be told from the tool 0 which the doubled name
    // refresh leaves behind.
    static constexpr u32 current = 13;
};

TEST_F(reset_turn_state_test, stores_its_49_words_between_its_calls_and_keeps_the_current_tool) {
    std::vector<std::string> order;
    std::vector<std::unique_ptr<recording_double>> doubles;
    // Installs one double and ties it to a group. The inner lambda copies name, group and
    // clears_tool, since these parameters are gone by the time the guest code runs it; order
    // outlives the call and is taken by reference.
    auto watch = [&](recompiled_fn& slot, const std::string& name, reset_group group, bool clears_tool = false) {
        doubles.push_back(
            std::make_unique<recording_double>(slot, 0, [&, name, group, clears_tool](const recorded_call& c) {
                order.push_back(name);
                EXPECT_EQ(c.return_address, reset_turn_state_address) << name;
                EXPECT_EQ(rows_out_of_place(group), "") << "rows out of place at " << name;
                // Plays the side effect of the real refresh: the tool becomes 0. The behaviours of
                // the later doubles do not touch EAX, so the 0x7e7e7e7e put there must still be in
                // it at the end.
                if (clears_tool) {  // the rebuilding leaves tool 0 current
                    mem_write32(ts::current_tool, 0);
                    regs.eax = 0x7e7e7e7e;
                } else if (group > before_tool_panel) {
                    // Checked from reset_line_tools on: the saved tool has to be back before that
                    // call, not merely by the end of the routine. The first callee has the lowest
                    // group and skips this.
                    EXPECT_EQ(mem_read32(ts::current_tool), current) << name;
                }
            }));
    };
    // The first two callees share a group because no row may change between them; rows 7 to 11
    // must still be poison when the names are refreshed.
    watch(reset_tool_panel, "reset_tool_panel", before_tool_panel);
    watch(refresh_tool_names, "refresh_tool_names", before_tool_panel, true);
    watch(reset_line_tools, "reset_line_tools", before_line_tools);
    watch(reset_creature_events, "reset_creature_events", before_creature_events);
    watch(replay_reset, "replay_reset", before_replay_reset);

    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reset_turn_state));
    EXPECT_EQ(order, (std::vector<std::string>{"reset_tool_panel", "refresh_tool_names", "reset_line_tools",
                                               "reset_creature_events", "replay_reset"}));
    // The last double installed is the one of replay_reset; at(0) throws if it was not called.
    EXPECT_EQ(doubles.back()->calls().at(0).registers.ebx, 0u) << "replay_reset takes EBX = 0";
    EXPECT_EQ(rows_out_of_place(after_all), "");
    EXPECT_EQ(mem_read32(ts::current_tool), current);
    EXPECT_EQ(regs.eax, 0x7e7e7e7eu) << "as the callees leave it";
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    // Nothing else: not the countdown, the creature, the team, the wind, the
    // camera or its hold.
    std::vector<guest_range> written = {{ts::current_tool, 4}, {regs.esp - 28, 28}};
    // Beside the table's words only the current tool and the 28 bytes of stack below ESP may
    // differ from the snapshot.
    for (const reset_row& r : reset_rows) written.push_back({r.address, 4});
    EXPECT_EQ(snapshot.writes_outside(written), "");
    for (u32 word : {ts::turn_countdown, ts::current_creature, ts::current_team, ts::wind, ts::camera_x,
                     ts::camera_target_x, ts::camera_hold, ts::turn_length})
        EXPECT_EQ(mem_read32(word), poison32) << std::hex << word;
}

TEST_F(reset_turn_state_test, with_the_real_neighbours_the_name_lines_are_rebuilt_and_the_tool_stays) {
    // A team with a stock of each tool, so that every line gets a count.
    mem_write32(ts::current_team, 1);
    // Tools 0 to 21 get a stock of 3 and a count column of 30, so a rebuilt line has "(3)" over
    // its characters 30 to 32.
    for (u32 tool = 0; tool < 22; ++tool) mem_write32(tool_stock_table::at(1, tool), 3);
    for (u32 tool = 0; tool < 22; ++tool) mem_write32(column_table::at(tool), 30);
    for (u32 k = 0; k < text_line_table::tool_line_count; ++k) {
        write_guest_string(text_line_table::tool_template(k), std::string(40, static_cast<char>('A' + k)));
        write_guest_string(text_line_table::tool_line(k), std::string(40, 'x'));
    }
    mem_write32(round_globals_block::replay_state, 3);
    mem_write32(round_globals_block::replay_recording, 1);
    mem_write32(game_options_block::undo_saving_on, 1);
    recording_double line_tools(reset_line_tools);

    ASSERT_TRUE(call_guest(reset_turn_state));
    EXPECT_EQ(mem_read32(ts::current_tool), current);
    EXPECT_EQ(line_tools.count(), 1u);
    // Line 0 holds tool 0 and gets its count; line 21 holds no tool.
    EXPECT_EQ(read_guest_string(text_line_table::tool_line(0)), std::string(30, 'A') + "(3)" + std::string(7, 'A'));
    EXPECT_EQ(read_guest_string(text_line_table::tool_line(21)), std::string(40, 'A' + 21));
    EXPECT_EQ(rows_out_of_place(after_all), "");
    EXPECT_EQ(mem_read32(ts::creature_event_flags + 4), 0xffffffffu) << "the creature events reset";
    EXPECT_EQ(mem_read32(round_globals_block::replay_state), 0u);
    EXPECT_EQ(mem_read32(round_globals_block::replay_recording), 0u);
    EXPECT_EQ(mem_read32(game_options_block::undo_saving_on), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

// ---- begin_turn ------------------------------------------------------------

class begin_turn_test : public game_fixture {};

// The target is four times the pixel distance from 160 across and 112 down. 400 gives (400 - 160)
// * 4 = 960 and 200 gives (200 - 112) * 4 = 352; x stops at 0 and at 640 * 4 = 2560, y stops at 0
// only, so row 380 gives 268 * 4 = 1072.
TEST_F(begin_turn_test, the_camera_target_is_clamped_left_right_and_above_but_not_below) {
    struct camera_case {
        const char* what;
        i32 x, y;  // 1/512 pixel
        i32 target_x, target_y;
    };
    const camera_case cases[] = {
        {"in the middle", 400 * px, 200 * px, 960, 352},
        {"fractions of a pixel are dropped", 400 * px + 511, 200 * px + 511, 960, 352},
        {"left of 160 pixels", 159 * px, 200 * px, 0, 352},
        {"at 160 pixels", 160 * px, 200 * px, 0, 352},
        {"just right of 160 pixels", 161 * px, 200 * px, 4, 352},
        {"a negative x", -(3 * px), 200 * px, 0, 352},
        {"at 800 pixels", 800 * px, 200 * px, 2560, 352},
        {"right of 800 pixels", 801 * px, 200 * px, 2560, 352},
        {"far right", 955 * px, 200 * px, 2560, 352},
        {"above 112 pixels", 400 * px, 111 * px, 960, 0},
        {"below 344 pixels, unbounded", 400 * px, 380 * px, 960, 1072},
        {"a negative y", 400 * px, -(40 * px), 960, 0},
    };
    constexpr u32 n = 11;
    for (const camera_case& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(ts::current_creature, n);
        mem_write32(cr::at(n) + cr::x, static_cast<u32>(c.x));
        mem_write32(cr::at(n) + cr::y, static_cast<u32>(c.y));
        // The creature's own marker word and that of the record before it start at the same value,
        // so clearing the wrong record would be noticed.
        mem_write32(cr::at(n) + cr::marker_word, 0xffffffffu);
        mem_write32(cr::at(n - 1) + cr::marker_word, 0xffffffffu);
        mem_write32(ts::handover_step, 0);
        mem_write32(ts::turn_countdown, 123);
        mem_write32(ts::turn_length, 1500);
        mem_write32(ts::turn_marker_flag, 0);
        guest_memory_snapshot snapshot;
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(begin_turn));
        EXPECT_EQ(1000 - cycle_budget, 1);
        EXPECT_EQ(read_i32(ts::camera_target_x), c.target_x);
        EXPECT_EQ(read_i32(ts::camera_target_y), c.target_y);
        EXPECT_EQ(mem_read32(cr::at(n) + cr::marker_word), 0u);
        EXPECT_EQ(mem_read32(cr::at(n - 1) + cr::marker_word), 0xffffffffu) << "another creature's stays";
        EXPECT_EQ(mem_read32(ts::turn_marker_flag), 1u);
        EXPECT_EQ(mem_read32(ts::turn_marker_speed), 1u);
        // 0x4000 is 32 pixels of 512, so the marker height starts 32 pixels above the creature. It
        // is not clamped like the camera target: for y = -40 pixels the height is -72 pixels.
        EXPECT_EQ(read_i32(ts::turn_marker_height), c.y - 0x4000);
        EXPECT_EQ(static_cast<i32>(regs.eax), c.y - 0x4000);
        EXPECT_EQ(read_i32(ts::turn_countdown), 123) << "no hand-over, no reload";
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{ts::camera_target_x, 8},
                                           {ts::turn_marker_flag, 12},
                                           {cr::at(n) + cr::marker_word, 4},
                                           {regs.esp - 28, 28}}),
                  "");
    }
}

TEST_F(begin_turn_test, during_a_hand_over_the_countdown_is_reloaded_even_with_time_left) {
    // Small steps and 0x80000000 alike count as a hand-over, so the word must not be tested as a
    // signed number above zero. The 900 ticks left give way to the full 1500.
    for (const u32 step : {1u, 17u, 0x80000000u}) {
        constexpr u32 n = 2;
        mem_write32(ts::current_creature, n);
        mem_write32(cr::at(n) + cr::x, 300 * px);
        mem_write32(cr::at(n) + cr::y, 250 * px);
        mem_write32(ts::handover_step, step);
        mem_write32(ts::turn_countdown, 900);
        mem_write32(ts::turn_length, 1500);
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(begin_turn));
        EXPECT_EQ(1000 - cycle_budget, 1) << step;
        EXPECT_EQ(read_i32(ts::turn_countdown), 1500) << step;
        // The reload is the last thing done here: EAX ends with the turn length and not, as
        // without a hand-over, with the marker height.
        EXPECT_EQ(regs.eax, 1500u) << step;
        EXPECT_EQ(read_i32(ts::turn_marker_height), 250 * px - 0x4000) << step;
        EXPECT_EQ(mem_read32(ts::handover_step), step);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

// ---- refresh_tool_setting_lines ---------------------------------------------

class refresh_tool_setting_lines_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        prepare();
    }
    // Also run at the top of each case, because a call overwrites the lines and the flag; it puts
    // back what the comparisons start from.
    static void prepare() {
        write_guest_bytes(switch_words::on, std::string("IMPACT......") + '\0');
        write_guest_bytes(switch_words::off, std::string("TIMED.......") + '\0');
        for (u32 k : {1u, 10u, 11u, 12u}) write_guest_string(line(k), std::string(40, '-'));
        mem_write32(frame_globals_block::message_time, 77);
        mem_write32(ts::tool_choice_flag, 0);
    }
    static u32 line(u32 k) { return text_line_table::tool_line(k); }
};

TEST_F(refresh_tool_setting_lines_test, writes_both_settings_into_the_lines_of_tools_2_3_and_20_only) {
    struct setting_case {
        u32 quiet;
        u32 switch_value, timer_value;
        std::string word;
        char digit;
    };
    // The digit is the timer divided by 50 with the rest dropped: 150 gives 3, 250 gives 5 and 99
    // gives 1. A switch of 5 picks the same word as 1, so it is not compared with 1. The quiet
    // flags 0, 1 and 7 must all come back as they were, which a plain reset to 0 would fail.
    const setting_case cases[] = {
        {0, 1, 150, "IMPACT......", '3'},
        {1, 0, 250, "TIMED.......", '5'},
        {7, 5, 99, "IMPACT......", '1'},
    };
    for (const setting_case& c : cases) {
        SCOPED_TRACE(c.quiet);
        prepare();
        mem_write32(menu_driver_words::quiet_flag, c.quiet);
        mem_write32(ts::tool_switch_setting, c.switch_value);
        mem_write32(ts::tool_timer_setting, c.timer_value);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(refresh_tool_setting_lines));
        const std::string dashes(40, '-');
        std::string tool_2 = dashes, tool_3 = dashes;
        // The expected lines are built from the dashes: word at column 25 and digit at 15 for tool
        // 2, both three columns further right for tools 3 and 20, where the word ends exactly with
        // the 40th character.
        tool_2.replace(25, 12, c.word);
        tool_2[15] = c.digit;
        tool_3.replace(28, 12, c.word);
        tool_3[18] = c.digit;
        EXPECT_EQ(read_guest_string(line(1)), tool_2);
        EXPECT_EQ(read_guest_string(line(10)), tool_3);
        EXPECT_EQ(read_guest_string(line(11)), tool_3) << "tool 20 as tool 3";
        EXPECT_EQ(read_guest_string(line(12)), dashes) << "tool 21's line is not rewritten";
        EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), c.quiet);
        EXPECT_EQ(mem_read32(ts::tool_switch_setting), c.switch_value);
        EXPECT_EQ(mem_read32(ts::tool_timer_setting), c.timer_value);
        EXPECT_EQ(mem_read32(frame_globals_block::message_time), 77u) << "nothing was shown";
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{line(1), 41},
                                           {line(10), 2 * 41},
                                           {ts::tool_choice_flag, 4},
                                           {menu_driver_words::quiet_flag, 4},
                                           {regs.esp - 64, 64}}),
                  "");
    }
}

TEST_F(refresh_tool_setting_lines_test, calls_the_two_writers_per_line_in_order_with_the_quiet_flag_set) {
    mem_write32(menu_driver_words::quiet_flag, 0);
    mem_write32(ts::tool_switch_setting, 1);
    mem_write32(ts::tool_timer_setting, 200);
    struct writer_call {
        std::string name;
        u32 eax, edx, ebx, quiet, return_address;
    };
    std::vector<writer_call> seen;
    auto record = [&](const std::string& name) {
        return [&, name](const recorded_call& c) {
            seen.push_back({name, c.registers.eax, c.registers.edx, c.registers.ebx,
                            mem_read32(menu_driver_words::quiet_flag), c.return_address});
            // Spoiling EAX, EBX and EDX forces the routine to load its arguments anew for each of
            // the six calls; a value carried over would appear in the next entry.
            regs.eax = 0x5e5e5e5e;  // ECX kept, the others changed as the writers change them
            regs.ebx = 0x5d5d5d5d;
            regs.edx = 1;
        };
    };
    recording_double switch_writer(show_switch_setting, 0, record("switch"));
    recording_double timer_writer(show_timer_setting, 0, record("timer"));
    ASSERT_TRUE(call_guest(refresh_tool_setting_lines));
    // For each line the switch writer comes before the timer writer. EAX carries the setting and
    // EDX the line; the timer writer's EBX of 15 or 18 is the column where the previous test finds
    // the digit.
    const writer_call expected[] = {
        {"switch", 1, line(1), 0x4543b6, 1, refresh_tool_setting_lines_address},
        {"timer", 200, line(1), 15, 1, refresh_tool_setting_lines_address},
        {"switch", 1, line(10), 0x45452a, 1, refresh_tool_setting_lines_address},
        {"timer", 200, line(10), 18, 1, refresh_tool_setting_lines_address},
        {"switch", 1, line(11), 0x454553, 1, refresh_tool_setting_lines_address},
        {"timer", 200, line(11), 18, 1, refresh_tool_setting_lines_address},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].name, expected[i].name);
        EXPECT_EQ(seen[i].eax, expected[i].eax);
        EXPECT_EQ(seen[i].edx, expected[i].edx);
        EXPECT_EQ(seen[i].ebx, expected[i].ebx);
        EXPECT_EQ(seen[i].quiet, expected[i].quiet);
        EXPECT_EQ(seen[i].return_address, expected[i].return_address);
    }
    EXPECT_EQ(regs.eax, 0x5e5e5e5eu) << "as show_timer_setting leaves it";
    EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
