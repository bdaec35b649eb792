// set_tool and the 25 tool selectors, reached by guest address through the
// entry table as the tool slots reach them: what each puts into the current
// creature's hand and the turn words, the name line shown through the message
// routine, the option hand-overs, the turn delays and the cycle budget of the
// selectors that jump back into another's closing code.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace cr = creature_record;

constexpr u32 creature = 9, team = 2;
const u32 record = cr::at(creature);
// Uneven camera values, so that an expected cursor such as x = 0x1234 + 640 = 5300 shows that the
// camera position was really added.
constexpr u32 camera_x = 0x1234, camera_y = 0x456;
// Arbitrary markers: a timed tool's selector has to pass the stored settings on unchanged,
// whatever they hold.
constexpr u32 switch_value = 0x51, timer_value = 0x62;
// Marks the rows whose selector leaves the current tool alone; set_tool does so for a negative
// tool number.
constexpr u32 no_tool = static_cast<u32>(-1);

u32 line(u32 k) { return text_line_table::tool_line(k); }

// The words the selectors and set_tool may write, each given a value of its
// own before a call.
const std::vector<u32>& watched_words() {
    // The list serves three ends: seeding before a call, comparing after it, and naming the
    // addresses that may change. If a selector comes to write a further word, add it here, or the
    // snapshot check reports it.
    static const std::vector<u32> words = {
        ts::rope_state,
        ts::cord_state,
        ts::tool_reset_pending,
        ts::space_action_mode,
        ts::target_choice_active,
        ts::placement_tool_active,
        ts::camera_follow_mode,
        ts::tool_motion_flag,
        ts::target_cursor_kind,
        ts::target_point_x,
        ts::acted_this_tick,
        ts::controls_enabled,
        ts::current_tool,
        ts::current_tool_line,
        frame_globals_block::message_time,
        ts::target_cursor_x,
        ts::target_cursor_y,
        ts::teleport_depart_ticks,
        ts::teleport_arrive_ticks,
        ts::aim_angle,
        ts::tool_17_flag,
        ts::tool_17_ticks,
        ts::word_6289c8,
        ts::placement_shape,
        record + cr::tool_state,
        record + cr::tool_parameter,
        record + cr::update_request,
        record + cr::facing,
    };
    return words;
}

// The value a watched word holds before a call: distinct per word, the rope
// and the cord in use (state 2), the creature facing not yet set.
u32 before(u32 word) {
    // 2 differs both from the 0 that drops a rope or cord and from the 1 that arms it, so keeping,
    // dropping and arming can be told apart.
    if (word == ts::rope_state || word == ts::cord_state) return 2;
    // 0 is the unset facing, which face_left_if_unset turns into -1.
    if (word == record + cr::facing) return 0;
    // The position in the list makes the value: tool_reset_pending, third in the list, holds
    // 0x5a000200. A value that ends up in the wrong word can therefore be traced to its source.
    for (u32 i = 0; i < watched_words().size(); ++i)
        if (watched_words()[i] == word) return 0x5a000000 + 0x100 * i;
    return 0;
}

// call_guest is given a routine without arguments, so the address to run travels in this variable.
// run_at sets it right before the call.
u32 entry_target;
// Going by guest address means that a selector registered under the wrong address fails here, even
// if its own code is right.
void through_the_entry_table() { call_indirect(entry_target); }

// Runs set_tool and the selectors for real but doubles the routines they call. The doubles log
// into one trace, so the order between different callees can be checked, and they change
// registers, which exposes a selector that counts on a value surviving a call.
class tool_selector_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ts::current_creature, creature);
        mem_write32(ts::current_team, team);
        mem_write32(ts::camera_x, camera_x);
        mem_write32(ts::camera_y, camera_y);
        // Turn 40 lies past the three thresholds that follow from the values below, 2 x 3 = 6, 3 x
        // 3 = 9 and 4 x 3 = 12, so the delayed tools are taken unless a test changes these words.
        mem_write32(ts::turn_counter, 40);
        mem_write32(game_options_block::team_count, 3);
        mem_write32(settings_image::tool_1_delay, 2);
        mem_write32(settings_image::tool_10_delay, 3);
        mem_write32(settings_image::tool_11_delay, 4);
        mem_write32(ts::tool_switch_setting, switch_value);
        mem_write32(ts::tool_timer_setting, timer_value);
        // Every other creature carries the option flags: only the current
        // creature's count.
        for (u32 n = 0; n < cr::count; ++n)
            for (u32 flag : {cr::option_slot_5, cr::option_slot_3, cr::option_slot_9})
                mem_write32(cr::at(n) + flag, n == creature ? 0 : 1);
        for (u32 word : watched_words()) mem_write32(word, before(word));

        // The callees of other Parts, each leaving the registers that its
        // contract lets it change.
        watch(write_tool_count, "write_tool_count", [](const recorded_call&) {
            tool_seen.push_back(mem_read32(ts::current_tool));
            regs.eax = 0x7e7e7e7e;
        });
        watch(show_message, "show_message", [](const recorded_call&) { regs.eax = 0x7d7d7d7d; });
        // In quiet mode the registers stay as they are; otherwise eax, ebx and edx change. That is
        // why the queued cases of set_tool check fewer registers than the shown one.
        watch(post_message, "post_message", [](const recorded_call&) {
            if (mem_read32(menu_driver_words::quiet_flag) != 0) return;
            regs.eax = 1;
            regs.ebx = 4;
            regs.edx = 3;
        });
        // The value handed over is stored, so a test can read the setting back. edx and the low
        // byte of ebx come back changed, so a selector must set the line and the column again for
        // the timer call that follows.
        watch(show_switch_setting, "show_switch_setting", [](const recorded_call& c) {
            mem_write32(ts::tool_switch_setting, c.registers.eax);
            regs.edx = mem_read32(menu_driver_words::quiet_flag);
            regs.ebx = (regs.ebx & ~0xffu) | 0x20;
            regs.eax = 0x7c7c7c7c;
        });
        // ebx returns as line plus column and edx no longer holds the line, so a selector has to
        // load the tool and the state for set_tool after this call.
        watch(show_timer_setting, "show_timer_setting", [](const recorded_call& c) {
            mem_write32(ts::tool_timer_setting, c.registers.eax);
            regs.ebx = c.registers.edx + c.registers.ebx;
            regs.edx = mem_read32(menu_driver_words::quiet_flag);
            regs.eax = 0x7b7b7b7b;
        });
        // Works on the creature that is current at the time of the call and writes -1 over a 0
        // alone, so a facing already set stays.
        watch(face_left_if_unset, "face_left_if_unset", [](const recorded_call&) {
            const u32 at = mem_read32(ts::current_creature) * cr::size;
            if (mem_read32(cr::first + at + cr::facing) == 0)
                mem_write32(cr::first + at + cr::facing, static_cast<u32>(-1));
            regs.eax = at;
        });
        // Both lists are static and outlive the fixture object, so without this a test would start
        // with the calls of the one before.
        trace.clear();
        tool_seen.clear();
    }
    void TearDown() override {
        // The doubles go first, so the real routines are back in their slots before the base
        // fixture is torn down.
        doubles.clear();
        game_fixture::TearDown();
    }

    // slot is the variable through which the routine is called, so it is taken by reference and
    // replaced in place. The lambda copies name and run because it lives on after watch has
    // returned.
    void watch(recompiled_fn& slot, const std::string& name, recording_double::behaviour run) {
        auto& d = doubles[name];
        d = std::make_unique<recording_double>(slot, 0, [name, run](const recorded_call& c) {
            trace.push_back(name);
            run(c);
        });
    }
    // at throws for a name that was not watched, where operator[] would insert a null pointer and
    // this would dereference it.
    const recording_double& called(const std::string& name) { return *doubles.at(name); }

    // Runs the routine at a guest address as a tool slot does, with the
    // cycle budget watched; the budget counted down is returned.
    static i32 run_at(u32 address) {
        entry_target = address;
        // A fresh 1000 for each run makes the result the count of this run alone.
        cycle_budget = 1000;
        EXPECT_TRUE(call_guest(through_the_entry_table));
        return 1000 - cycle_budget;
    }

    // Static, since the lambda in watch captures the name and the behaviour but not the fixture.
    static inline std::vector<std::string> trace;
    static inline std::vector<u32> tool_seen;
    std::map<std::string, std::unique_ptr<recording_double>> doubles;
};

// What a selector writes besides the words set_tool writes.
using word_values = std::vector<std::pair<u32, u32>>;

struct selector_row {
    const char* name;
    u32 address;
    u32 tool;  // no_tool: the current tool is kept
    u32 state, parameter, line;
    // switch_word is a full guest address, digit_column a plain offset into the line, because the
    // two setting routines take them that way: for tool 2, line(1) + 25 against 15.
    u32 switch_word, digit_column;  // a timed tool's settings; 0 for the others
    word_values extras;
    i32 budget;
};

// The cursor is placed 640 to the right of the camera and the given distance below it: 336 gives
// 0x456 + 336 = 1446, 320 gives 1430. These selectors also open the target choice, so that word is
// part of the set.
const word_values target_cursor_at(u32 down) {
    return {
        {ts::target_cursor_x, camera_x + 640}, {ts::target_choice_active, 1}, {ts::target_cursor_y, camera_y + down}};
}

// Taking a by value gives a copy to append to. Entries of b come later and would win over the same
// word in a when expected_words applies them.
word_values join(word_values a, const word_values& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<selector_row>& selector_rows() {
    static const std::vector<selector_row> rows = {
        {"select_tool_0", select_tool_0_address, 0, 0, 50, line(0), 0, 0, {}, 0},
        {"select_tool_1", select_tool_1_address, 1, 43, 50, line(16), 0, 0,
         join(target_cursor_at(336), {{ts::target_point_x, 0}}), 0},
        {"select_tool_2", select_tool_2_address, 2, 4, 50, line(1), line(1) + 25, 15, {}, 0},
        {"select_tool_3", select_tool_3_address, 3, 36, 30, line(10), line(10) + 28, 18, {}, 0},
        {"select_tool_4", select_tool_4_address, 4, 6, 25, line(2), 0, 0, {}, 0},
        {"select_tool_5", select_tool_5_address, 5, 39, 5, line(14), 0, 0, {{ts::word_6289c8, 0}}, 0},
        {"select_tool_6", select_tool_6_address, 6, 25, 30, line(7), 0, 0, {}, 0},
        {"select_tool_7", select_tool_7_address, 7, 34, 30, line(9), 0, 0, {}, 1},
        {"select_tool_8", select_tool_8_address, 8, 11, 75, line(3), 0, 0, {}, 0},
        {"select_tool_9", select_tool_9_address, 9, 51, 75, line(18), 0, 0, {}, 0},
        {"select_tool_10", select_tool_10_address, 10, 38, 30, line(13), 0, 0, target_cursor_at(320), 0},
        {"select_tool_11", select_tool_11_address, 11, 22, 0, line(6), 0, 0,
         join(target_cursor_at(320),
              {{ts::teleport_depart_ticks, 0}, {ts::teleport_arrive_ticks, 0}, {ts::target_cursor_kind, 1}}),
         0},
        {"select_tool_12", select_tool_12_address, 12, 16, 15, line(4), 0, 0, {{ts::aim_angle, 0}}, 0},
        {"select_tool_13", select_tool_13_address, 13, 20, 15, line(5), 0, 0, {}, 0},
        {"select_rope_tool", select_rope_tool_address, 14, 56, 0, line(20), 0, 0, {{ts::rope_state, 1}}, 1},
        {"select_cord_tool", select_cord_tool_address, 15, 63, 0, line(19), 0, 0, {{ts::cord_state, 1}}, 1},
        {"select_placement_tool", select_placement_tool_address, 16, 20, 0, line(15), 0, 0,
         join(target_cursor_at(336), {{ts::placement_shape, 4},
                                      {ts::placement_tool_active, 1},
                                      {ts::tool_reset_pending, 1},
                                      {record + cr::facing, static_cast<u32>(-1)}}),
         1},
        {"select_tool_17",
         select_tool_17_address,
         17,
         31,
         50,
         line(8),
         0,
         0,
         {{ts::tool_17_flag, 0}, {ts::tool_17_ticks, 0}, {ts::aim_angle, 0}},
         1},
        {"select_tool_18", select_tool_18_address, 18, 47, 5, line(17), 0, 0, {{ts::word_6289c8, 0}}, 0},
        {"select_tool_19", select_tool_19_address, 19, 62, 75, line(24), 0, 0, {}, 1},
        {"select_tool_20", select_tool_20_address, 20, 54, 50, line(11), line(11) + 28, 18, {}, 0},
        {"select_tool_21", select_tool_21_address, 21, 67, 50, line(12), line(12) + 28, 18, {}, 1},
        {"select_action_52", select_action_52_address, no_tool, 52, 0, line(21), 0, 0, {}, 1},
        {"select_action_61", select_action_61_address, no_tool, 61, 0, line(22), 0, 0, {{ts::space_action_mode, 1}}, 0},
        {"select_action_61_mode_2",
         select_action_61_mode_2_address,
         no_tool,
         61,
         0,
         line(23),
         0,
         0,
         {{ts::space_action_mode, 2}},
         0},
    };
    return rows;
}

// Every watched word after the selector of a row: the values set_tool writes
// over the values from before, then the selector's own.
std::map<u32, u32> expected_words(const selector_row& r) {
    // Built in layers, the later ones winning: the seeds, what set_tool writes, then the row's
    // extras. For tool 1, target_point_x goes from its seed to 960 and then to 0, and
    // target_choice_active from its seed to 0 and then to 1.
    std::map<u32, u32> w;
    for (u32 word : watched_words()) w[word] = before(word);
    // The state decides what survives set_tool. With 63 the cord keeps its 2 in this layer, and
    // the extra of the cord selector then makes it 1.
    if (r.state != 63) w[ts::cord_state] = 0;
    if (r.state != 56) w[ts::rope_state] = 0;
    for (u32 word : {ts::tool_reset_pending, ts::space_action_mode, ts::target_choice_active, ts::placement_tool_active,
                     ts::camera_follow_mode, ts::tool_motion_flag, ts::target_cursor_kind})
        w[word] = 0;
    w[ts::target_point_x] = 960;
    w[ts::acted_this_tick] = 1;
    w[ts::controls_enabled] = 1;
    w[record + cr::tool_parameter] = r.parameter;
    w[record + cr::tool_state] = r.state;
    w[record + cr::update_request] = 1;
    // For the actions both words keep their seeds, so a selector that writes them by mistake is
    // noticed.
    if (r.tool != no_tool) {
        w[ts::current_tool] = r.tool;
        w[ts::current_tool_line] = r.line;
    }
    w[frame_globals_block::message_time] = static_cast<u32>(-1);
    // Extras come last because set_tool clears words such as target_choice_active. A selector that
    // opened the target choice before calling set_tool would lose it again.
    for (const auto& [word, value] : r.extras) w[word] = value;
    return w;
}

TEST_F(tool_selector_test, each_selector_puts_its_tool_in_hand_and_shows_its_name_line) {
    for (const selector_row& r : selector_rows()) {
        SCOPED_TRACE(r.name);
        for (u32 word : watched_words()) mem_write32(word, before(word));
        mem_write32(ts::tool_switch_setting, switch_value);
        mem_write32(ts::tool_timer_setting, timer_value);
        trace.clear();
        tool_seen.clear();
        // The doubles gather calls over all the rows, so the counts are noted here and compared as
        // differences after the run.
        const std::size_t switch_calls = called("show_switch_setting").count(),
                          timer_calls = called("show_timer_setting").count(),
                          count_calls = called("write_tool_count").count(), shown = called("show_message").count();
        // Taken after the seeding, so that the seeds themselves don't count as writes.
        const guest_memory_snapshot snapshot(0x400000, 0x700000);

        EXPECT_EQ(run_at(r.address), r.budget) << "cycle budget counted down";

        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The 256 bytes below the stack pointer are working space for the call and may change. The
        // watched words and the two settings are added to the list, and a change elsewhere in the
        // range fails the row.
        std::vector<guest_range> written = {{regs.esp - 256, 256}};
        for (const auto& [word, value] : expected_words(r)) {
            EXPECT_EQ(mem_read32(word), value) << std::hex << "word 0x" << word;
            written.push_back({word, 4});
        }
        written.push_back({ts::tool_switch_setting, 4});
        written.push_back({ts::tool_timer_setting, 4});
        EXPECT_EQ(snapshot.writes_outside(written), "");

        // The order matters as much as the set: settings first, then the placement tool's facing,
        // then the count, and the name line last, so the count is written by the time the line is
        // shown.
        std::vector<std::string> calls;
        if (r.switch_word != 0) calls = {"show_switch_setting", "show_timer_setting"};
        if (r.address == select_placement_tool_address) calls.push_back("face_left_if_unset");
        if (r.tool != no_tool) calls.push_back("write_tool_count");
        calls.push_back("show_message");
        EXPECT_EQ(trace, calls);

        if (r.tool != no_tool) {
            // Fatal on a mismatch, because calls().back() on the next line is undefined for an
            // empty list.
            ASSERT_EQ(called("write_tool_count").count(), count_calls + 1);
            EXPECT_EQ(called("write_tool_count").calls().back().registers.eax, r.line);
            EXPECT_EQ(tool_seen, std::vector<u32>{r.tool}) << "the count is written for the tool taken";
        }
        ASSERT_EQ(called("show_message").count(), shown + 1);
        EXPECT_EQ(called("show_message").calls().back().registers.eax, r.line) << "the name line shown";
        if (r.switch_word != 0) {
            ASSERT_EQ(called("show_switch_setting").count(), switch_calls + 1);
            const guest_registers& s = called("show_switch_setting").calls().back().registers;
            EXPECT_EQ(s.eax, switch_value);
            EXPECT_EQ(s.edx, r.line);
            EXPECT_EQ(s.ebx, r.switch_word);
            ASSERT_EQ(called("show_timer_setting").count(), timer_calls + 1);
            const guest_registers& t = called("show_timer_setting").calls().back().registers;
            EXPECT_EQ(t.eax, timer_value);
            EXPECT_EQ(t.edx, r.line);
            EXPECT_EQ(t.ebx, r.digit_column);
            // ecx holds the line as well, which is the register in which set_tool expects it.
            EXPECT_EQ(t.ecx, r.line);
        }
    }
}

// A non-zero option word of the current creature makes the selector pass control to another one
// before it writes anything or calls a routine of its own.
TEST_F(tool_selector_test, an_option_flag_hands_the_choice_to_the_other_tool) {
    struct hand_over_row {
        const char* name;
        u32 address, flag;
        // Points at the routine's slot, so a double can be put there for one block and the real
        // selector is back when the block ends.
        recompiled_fn* other;
        u32 tool, state, line;
    };
    const hand_over_row rows[] = {
        {"tool 9 becomes tool 19", select_tool_9_address, cr::option_slot_9, &select_tool_19, 19, 62, line(24)},
        {"tool 3 becomes tool 20", select_tool_3_address, cr::option_slot_3, &select_tool_20, 20, 54, line(11)},
        {"tool 5 becomes tool 18", select_tool_5_address, cr::option_slot_5, &select_tool_18, 18, 47, line(17)},
    };
    // The three flag values cover the low byte, a higher byte and the sign bit. A check of one
    // byte would miss 0x100, and a check for a number above zero would miss 0x80000000.
    for (const hand_over_row& r : rows)
        for (u32 flag : {1u, 0x100u, 0x80000000u}) {
            SCOPED_TRACE(std::string(r.name) + ", flag " + std::to_string(flag));
            mem_write32(record + r.flag, flag);
            {
                // The other selector alone runs: nothing else is written.
                recording_double other(*r.other);
                trace.clear();
                const guest_memory_snapshot snapshot(0x400000, 0x700000);
                // 0 holds even for tool 19, whose own selector takes 1, because a double stands in
                // its slot. The hand-over itself therefore takes nothing off the budget.
                EXPECT_EQ(run_at(r.address), 0);
                EXPECT_EQ(other.count(), 1u);
                EXPECT_TRUE(trace.empty());
                EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
                EXPECT_EQ(snapshot.writes_outside({{regs.esp - 256, 256}}), "");
            }
            // With the real one, the other tool is in hand.
            run_at(r.address);
            EXPECT_EQ(mem_read32(ts::current_tool), r.tool);
            EXPECT_EQ(mem_read32(record + cr::tool_state), r.state);
            EXPECT_EQ(mem_read32(ts::current_tool_line), r.line);
            EXPECT_EQ(called("show_message").calls().back().registers.eax, r.line);
            mem_write32(record + r.flag, 0);
        }
}

// The tool is free when turn_counter is at least delay x teams: with 3 x 4 = 12, turn 12 takes it
// and turn 11 does not. The comparison has to be signed, since -1 read as unsigned would be far
// above 0 and the last case would be taken.
TEST_F(tool_selector_test, a_delayed_tool_is_taken_once_the_turn_counter_reaches_delay_times_teams) {
    struct delayed_tool {
        const char* name;
        u32 address, delay, state;
    };
    const delayed_tool tools[] = {
        {"tool 1", select_tool_1_address, settings_image::tool_1_delay, 43},
        {"tool 10", select_tool_10_address, settings_image::tool_10_delay, 38},
        {"tool 11", select_tool_11_address, settings_image::tool_11_delay, 22},
    };
    struct delay_case {
        const char* name;
        i32 delay, teams, turn_counter;
        bool taken;
    };
    const delay_case cases[] = {
        {"counter equal to delay x teams", 3, 4, 12, true},
        {"delay x teams one above the counter", 3, 4, 11, false},
        {"two teams", 5, 2, 10, true},
        {"two teams, one turn early", 5, 2, 9, false},
        {"far past the delay", 1, 3, 300, true},
        {"a delay of 0 from the first turn", 0, 4, 0, true},
        {"a negative counter lies below a delay of 0", 0, 4, -1, false},
    };
    for (const delayed_tool& t : tools)
        for (const delay_case& c : cases) {
            SCOPED_TRACE(std::string(t.name) + ": " + c.name);
            // Seeded again for each case, because a tool taken in the case before has overwritten
            // these words.
            for (u32 word : watched_words()) mem_write32(word, before(word));
            mem_write32(t.delay, static_cast<u32>(c.delay));
            mem_write32(game_options_block::team_count, static_cast<u32>(c.teams));
            mem_write32(ts::turn_counter, static_cast<u32>(c.turn_counter));
            trace.clear();
            const guest_memory_snapshot snapshot(0x400000, 0x700000);
            run_at(t.address);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            if (c.taken) {
                EXPECT_EQ(mem_read32(record + cr::tool_state), t.state);
                EXPECT_EQ(mem_read32(ts::target_choice_active), 1u);
                EXPECT_EQ(trace, (std::vector<std::string>{"write_tool_count", "show_message"}));
            } else {
                // Refused silently: no message, the tool in hand and an
                // armed or attached rope and cord stay as they were.
                EXPECT_TRUE(trace.empty());
                EXPECT_EQ(snapshot.writes_outside({{regs.esp - 256, 256}}), "");
            }
        }
}

// set_tool takes the state in edx, the tool in ebx and the line in ecx. A non-zero
// tool_message_queued or quiet_flag sends the line to post_message instead of show_message. The
// quiet case still calls post_message and leaves it to that routine to post nothing.
TEST_F(tool_selector_test, set_tool_shows_the_line_at_once_or_queues_it) {
    struct message_case {
        const char* name;
        u32 queued, quiet;
        bool shown;
    };
    const message_case cases[] = {
        {"shown at once", 0, 0, true},
        {"queued while tool_message_queued is set", 1, 0, false},
        {"quiet: the queued path, which posts nothing", 0, 1, false},
        {"both set", 7, 1, false},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(ts::tool_message_queued, c.queued);
        mem_write32(menu_driver_words::quiet_flag, c.quiet);
        // 321 differs from the -1 that the direct path stores, so an untouched time can be told
        // from a written one.
        mem_write32(frame_globals_block::message_time, 321);
        const std::size_t shown = called("show_message").count(), posted = called("post_message").count();
        regs.eax = 0x33;
        regs.edx = 0x44;
        regs.ebx = 6;
        regs.ecx = line(7);
        ASSERT_TRUE(call_guest(set_tool));
        // ebx and edx are missing here because post_message may change them; the shown path checks
        // them further down.
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ecx, line(7));
        EXPECT_EQ(mem_read32(ts::current_tool), 6u);
        EXPECT_EQ(mem_read32(ts::current_tool_line), line(7));
        if (c.shown) {
            ASSERT_EQ(called("show_message").count(), shown + 1);
            EXPECT_EQ(called("post_message").count(), posted);
            EXPECT_EQ(called("show_message").calls().back().registers.eax, line(7));
            EXPECT_EQ(static_cast<i32>(mem_read32(frame_globals_block::message_time)), -1);
            EXPECT_EQ(regs.ebx, 6u);
            EXPECT_EQ(regs.edx, 0x44u);
        } else {
            ASSERT_EQ(called("post_message").count(), posted + 1);
            EXPECT_EQ(called("show_message").count(), shown);
            const guest_registers& p = called("post_message").calls().back().registers;
            EXPECT_EQ(p.eax, line(7));
            EXPECT_EQ(p.edx, 0u);
            EXPECT_EQ(p.ebx, 0xffffffffu);
            EXPECT_EQ(mem_read32(frame_globals_block::message_time), 321u) << "the bar's time is not touched";
        }
    }
}

// The tool number is tested as signed, so both -1 and the lowest 32-bit number count as negative.
// The state still changes and the line handed over is still shown.
TEST_F(tool_selector_test, set_tool_with_a_negative_tool_number_keeps_the_tool_and_its_line) {
    for (u32 tool : {0xffffffffu, 0x80000000u}) {
        SCOPED_TRACE(tool);
        mem_write32(ts::current_tool, 5);
        mem_write32(ts::current_tool_line, line(14));
        const std::size_t counts = called("write_tool_count").count();
        regs.eax = 0;
        regs.edx = 61;
        regs.ebx = tool;
        regs.ecx = line(22);
        ASSERT_TRUE(call_guest(set_tool));
        EXPECT_EQ(called("write_tool_count").count(), counts);
        EXPECT_EQ(mem_read32(ts::current_tool), 5u);
        EXPECT_EQ(mem_read32(ts::current_tool_line), line(14));
        EXPECT_EQ(mem_read32(record + cr::tool_state), 61u);
        EXPECT_EQ(called("show_message").calls().back().registers.eax, line(22));
    }
}

// 56 is the rope's state and 63 the cord's. 57, right next to 56, has to drop both, so a range
// check in place of an exact one would fail.
TEST_F(tool_selector_test, set_tool_keeps_the_rope_or_the_cord_only_for_its_own_state) {
    struct line_case {
        u32 state;
        u32 rope, cord;
    };
    const line_case cases[] = {{56, 2, 0}, {63, 0, 2}, {52, 0, 0}, {0, 0, 0}, {57, 0, 0}};
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.state);
        // Set again for each case, because every case clears at least one of the two words.
        mem_write32(ts::rope_state, 2);
        mem_write32(ts::cord_state, 2);
        regs.eax = 0;
        regs.edx = c.state;
        regs.ebx = 3;
        regs.ecx = line(10);
        ASSERT_TRUE(call_guest(set_tool));
        EXPECT_EQ(mem_read32(ts::rope_state), c.rope);
        EXPECT_EQ(mem_read32(ts::cord_state), c.cord);
    }
}

// The selector writes 1 over whatever it finds, even over a 2. set_tool would leave the word of
// its own state as it was, so the 1 has to come from the selector, while the 0 in the other word
// comes from set_tool.
TEST_F(tool_selector_test, the_rope_and_the_cord_are_armed_again_whatever_their_state) {
    for (u32 state : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(state);
        mem_write32(ts::rope_state, state);
        mem_write32(ts::cord_state, 3);
        run_at(select_rope_tool_address);
        EXPECT_EQ(mem_read32(ts::rope_state), 1u);
        EXPECT_EQ(mem_read32(ts::cord_state), 0u) << "taking the rope drops the cord";
        mem_write32(ts::cord_state, state);
        mem_write32(ts::rope_state, 3);
        run_at(select_cord_tool_address);
        EXPECT_EQ(mem_read32(ts::cord_state), 1u);
        EXPECT_EQ(mem_read32(ts::rope_state), 0u) << "taking the cord drops the rope";
    }
}

// Two real selectors run in a row without seeding in between, so the tool and the line compared
// below are those that tool 5 left.
TEST_F(tool_selector_test, an_action_after_a_tool_keeps_the_tool_and_its_count_line) {
    run_at(select_tool_5_address);
    const std::size_t counts = called("write_tool_count").count();
    run_at(select_action_61_address);
    EXPECT_EQ(mem_read32(ts::current_tool), 5u);
    EXPECT_EQ(mem_read32(ts::current_tool_line), line(14));
    EXPECT_EQ(mem_read32(record + cr::tool_state), 61u);
    EXPECT_EQ(mem_read32(ts::space_action_mode), 1u);
    EXPECT_EQ(called("write_tool_count").count(), counts) << "line 22 carries no count";
    EXPECT_EQ(called("show_message").calls().back().registers.eax, line(22));
}

TEST_F(tool_selector_test, the_placement_tool_keeps_a_facing_already_set) {
    for (i32 facing : {1, -1}) {
        SCOPED_TRACE(facing);
        mem_write32(record + cr::facing, static_cast<u32>(facing));
        // The double writes over a 0 alone, so a facing that changed here would have been changed
        // by the selector itself.
        run_at(select_placement_tool_address);
        EXPECT_EQ(static_cast<i32>(mem_read32(record + cr::facing)), facing);
        EXPECT_EQ(mem_read32(ts::placement_tool_active), 1u);
        EXPECT_EQ(mem_read32(ts::placement_shape), 4u);
    }
}

TEST_F(tool_selector_test, a_timed_tool_line_is_queued_after_its_settings_were_shown) {
    // The settings writers show the line themselves; set_tool's own showing
    // follows tool_message_queued.
    mem_write32(ts::tool_message_queued, 1);
    // The two setting calls don't depend on tool_message_queued. Only the last step changes:
    // post_message takes the place of show_message.
    run_at(select_tool_2_address);
    EXPECT_EQ(trace, (std::vector<std::string>{"show_switch_setting", "show_timer_setting", "write_tool_count",
                                               "post_message"}));
    EXPECT_EQ(called("post_message").calls().back().registers.eax, line(1));
    // The doubles store the value they are given, so finding the markers again means that the
    // selector passed the stored settings on.
    EXPECT_EQ(mem_read32(ts::tool_switch_setting), switch_value);
    EXPECT_EQ(mem_read32(ts::tool_timer_setting), timer_value);
}

}  // namespace
