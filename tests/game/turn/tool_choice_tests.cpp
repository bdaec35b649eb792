// The keyboard's tool choice through the real selectors: the pair of tools of
// every F-key, the press sequences that keep or flip a key's choice, a held
// key acting once, two keys held together alternating the tool, the key memory
// across ticks in which the choice is not run, the digit and switch keys of
// the four timed tools, and the target choice closed for a tool without stock.
#include <initializer_list>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;

// Neither the creature nor the team is number 0, so code that reads the first record or the first
// team by mistake fails.
constexpr u32 creature = 9, team = 2;
const u32 record = cr::at(creature);
// Keyboard scan codes. F11 (0x57) and F12 do not follow on from F10 (0x44), so the keys can't be
// walked as one run of numbers.
constexpr u32 f1 = 0x3b, f2 = 0x3c, f3 = 0x3d, f4 = 0x3e, f5 = 0x3f, f6 = 0x40, f7 = 0x41, f8 = 0x42, f9 = 0x43,
              f10 = 0x44, f11 = 0x57, f12 = 0x58;
constexpr u32 key_1 = 0x02, key_2 = 0x03, key_3 = 0x04, key_4 = 0x05, key_5 = 0x06, key_minus = 0x0c, key_equals = 0x0d;

u32 line(u32 k) { return text_line_table::tool_line(k); }
// The state word of creature 9, which the selectors set. It is a state and not a tool number: tool
// 1, for instance, appears as 43.
u32 tool_state() { return mem_read32(record + cr::tool_state); }

// Runs choose_tool with the real selectors and doubles only the text drawing, so a test sees both
// the tool in guest memory and the lines sent to the bar. Key memory and stock also live in guest
// memory and carry over, so tests reset them, or the words they need, between cases.
class tool_choice_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        reset();
    }
    // A turn's start: no key memory, no tool in hand, every tool unlimited.
    void reset() {
        for (u32 word : {ts::tool_key_this_tick, ts::tool_key_last_tick, ts::last_tool_key, ts::tool_choice_flag,
                         ts::target_choice_active, ts::current_tool, record + cr::tool_state})
            mem_write32(word, 0);
        // One toggle word for each key from F1 to F11, in key order: F2's lies at +4 and F6's at
        // +20. 0 means the first tool of the pair, 1 the second.
        for (u32 i = 0; i < 11; ++i) mem_write32(ts::tool_key_toggles + 4 * i, 0);
        mem_write32(ts::current_creature, creature);
        mem_write32(ts::current_team, team);
        // With 4 teams and the delays of 2 set below, the delayed tools open at turn 2 x 4 = 8, so
        // at turn 100 none of them is refused.
        mem_write32(ts::turn_counter, 100);
        mem_write32(game_options_block::team_count, 4);
        for (u32 delay : {settings_image::tool_1_delay, settings_image::tool_10_delay, settings_image::tool_11_delay})
            mem_write32(delay, 2);
        // 0xffffffff is -1, an unlimited stock. The other teams get 0, so a lookup under the wrong
        // team finds nothing.
        for (u32 t = 0; t < tool_stock_table::tool_count; ++t)
            for (u32 k = 0; k < tool_stock_table::team_count; ++k)
                mem_write32(tool_stock_table::at(k, t), k == team ? 0xffffffffu : 0);
        // Dots make a written digit or word visible. The write that reaches furthest, a
        // 12-character word at column 28, ends exactly at 40.
        for (u32 k = 0; k < 25; ++k) write_guest_string(line(k), std::string(40, '.'));
        // Both words are padded to 12 characters, so one written over the other leaves no letters
        // behind.
        write_guest_string(switch_words::on, "SWITCH ON   ");
        write_guest_string(switch_words::off, "SWITCH OFF  ");
        mem_write32(ts::tool_timer_setting, 150);
        mem_write32(ts::tool_switch_setting, 1);
        shown.clear();
    }

    // One run of choose_tool with exactly these keys down.
    u32 tick(std::initializer_list<u32> keys) {
        // The whole snapshot is cleared first, so a key of the previous tick counts as released
        // unless it is named again.
        for (u32 s = 0; s < key_state_snapshot::size; ++s) mem_write8(key_state_snapshot::at(s), 0);
        for (u32 k : keys) mem_write8(key_state_snapshot::at(k), 1);
        EXPECT_TRUE(call_guest(choose_tool));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // eax holds the F-key that is down, held or new, and the later one if there are two. With
        // no tool key down it is 0.
        return regs.eax;
    }

    // Every line that reaches the message bar, in order.
    static inline std::vector<u32> shown;
    // The double zeroes edx, so the register check in tick also shows that choose_tool restores
    // it. The lambda captures nothing, which is why shown has to be static.
    recording_double bar{draw_text_line, 0, [](const recorded_call& c) {
                             shown.push_back(c.registers.eax);
                             regs.edx = 0;
                         }};
};

using key_ticks = std::vector<std::vector<u32>>;

struct sequence_case {
    const char* name;
    key_ticks ticks;
    std::vector<u32> states;  // the creature's tool state after each tick
};

// The empty tick after a press clears the held key, so the next press counts as new. For F1, the
// first press finds no last key and takes tool 0 (state 0); the second finds F1 as the last key,
// flips the toggle to 1 and takes tool 1 (state 43); the third flips back.
TEST_F(tool_choice_test, each_f_key_chooses_its_first_tool_then_flips_on_each_new_press) {
    struct pair_case {
        const char* key_name;
        u32 key, first, second;  // tool states
    };
    const pair_case pairs[] = {
        {"F1: tools 0 and 1", f1, 0, 43},
        {"F2: tools 2 and 3", f2, 4, 36},
        {"F3: tools 4 and 5", f3, 6, 39},
        {"F4: tools 6 and 7", f4, 25, 34},
        {"F5: tools 8 and 9", f5, 11, 51},
        {"F6: tools 10 and 11", f6, 38, 22},
        {"F7: tools 12 and 13", f7, 16, 20},
        {"F8: the cord and the rope", f8, 63, 56},
        {"F9: the placement tool and action 61", f9, 20, 61},
        {"F10: tool 17 and action 61 with Space taking the team out", f10, 31, 61},
        {"F11: action 52 and tool 21", f11, 52, 67},
    };
    for (const pair_case& p : pairs) {
        SCOPED_TRACE(p.key_name);
        mem_write32(ts::last_tool_key, 0);
        for (u32 i = 0; i < 11; ++i) mem_write32(ts::tool_key_toggles + 4 * i, 0);
        // No pair yields state 99, so F1's first result, state 0, can't be mistaken for an
        // untouched word.
        mem_write32(record + cr::tool_state, 99);
        std::vector<u32> states;
        for (int press = 0; press < 3; ++press) {
            EXPECT_EQ(tick({p.key}), p.key);
            states.push_back(tool_state());
            EXPECT_EQ(tick({}), 0u);
            states.push_back(tool_state());
        }
        EXPECT_EQ(states, (std::vector<u32>{p.first, p.first, p.second, p.second, p.first, p.first}));
        EXPECT_EQ(mem_read32(ts::last_tool_key), p.key);
    }
    // F12 is no tool key.
    mem_write32(record + cr::tool_state, 99);
    EXPECT_EQ(tick({f12}), 0u);
    EXPECT_EQ(tool_state(), 99u);
}

// A key acts when it differs from the key remembered from the last tick, and flips its toggle when
// it was also the last to choose. With F2 and F3 held, tick 1 runs both and ends on F3 (6). Tick 2
// skips F3 as held and lets F2 act without a flip (4). From tick 3 on F2 is the last chooser and
// flips each time (36, 4, 36, 4).
TEST_F(tool_choice_test, press_sequences_within_a_turn) {
    const sequence_case cases[] = {
        {"F8 three times: cord, rope, cord", {{f8}, {}, {f8}, {}, {f8}}, {63, 63, 56, 56, 63}},
        {"F1, F2, F1 goes back to tool 0; F1 again gives tool 1",
         {{f1}, {}, {f2}, {}, {f1}, {}, {f1}},
         {0, 0, 4, 4, 0, 0, 43}},
        {"a key held acts in its first tick only", {{f3}, {f3}, {f3}, {f3}}, {6, 6, 6, 6}},
        {"leaving a key and coming back returns to its last tool",
         {{f2}, {}, {f2}, {}, {f5}, {}, {f2}},
         {4, 4, 36, 36, 11, 11, 36}},
        {"F2 and F3 held together alternate tools 3 and 2 from the third tick",
         {{f2, f3}, {f2, f3}, {f2, f3}, {f2, f3}, {f2, f3}, {f2, f3}},
         {6, 4, 36, 4, 36, 4}},
        {"F1 and F8 held together: F8 last, then F1 flips every tick",
         {{f1, f8}, {f1, f8}, {f1, f8}, {f1, f8}},
         {63, 0, 43, 0}},
        {"a key pressed straight after another, no tick between", {{f4}, {f7}, {f4}}, {25, 16, 25}},
    };
    for (const sequence_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        std::vector<u32> states;
        for (const std::vector<u32>& keys : c.ticks) {
            for (u32 s = 0; s < key_state_snapshot::size; ++s) mem_write8(key_state_snapshot::at(s), 0);
            for (u32 k : keys) mem_write8(key_state_snapshot::at(k), 1);
            ASSERT_TRUE(call_guest(choose_tool));
            states.push_back(tool_state());
        }
        EXPECT_EQ(states, c.states);
    }
}

// tool_key_last_tick has room for one key. F3 overwrites F2 in it, so F2 looks newly pressed in
// the next tick although it never came up.
TEST_F(tool_choice_test, two_keys_held_keep_the_later_one_as_the_held_key) {
    EXPECT_EQ(tick({f2, f3}), f3);
    EXPECT_EQ(mem_read32(ts::tool_key_last_tick), f3);
    EXPECT_EQ(tick({f2, f3}), f3);
    EXPECT_EQ(mem_read32(ts::last_tool_key), f2);
    EXPECT_EQ(tick({f2, f3}), f3);
    EXPECT_EQ(mem_read32(ts::tool_key_toggles + 4), 1u) << "F2's toggle";
    EXPECT_EQ(tick({f2, f3}), f3);
    EXPECT_EQ(mem_read32(ts::tool_key_toggles + 4), 0u);
    EXPECT_EQ(mem_read32(ts::tool_key_toggles + 8), 0u) << "F3's toggle is never flipped";
}

TEST_F(tool_choice_test, a_held_key_sets_the_choice_flag_in_every_tick_but_chooses_once) {
    // The double takes the selector's place, so the flag found below is set by choose_tool itself.
    recording_double selector(select_tool_8);
    for (int t = 0; t < 4; ++t) {
        // Cleared before each tick, otherwise the 1 of the first tick would pass for the later
        // ones.
        mem_write32(ts::tool_choice_flag, 0);
        tick({f5});
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u) << "tick " << t;
    }
    EXPECT_EQ(selector.count(), 1u);
    EXPECT_EQ(selector.calls()[0].return_address, choose_tool_address);
    mem_write32(ts::tool_choice_flag, 0);
    tick({});
    EXPECT_EQ(mem_read32(ts::tool_choice_flag), 0u) << "no key, no flag";
}

// With tool_key_last_tick still at F5, the key can't act until a run sees it up. The last choice
// was cleared, so the press that then counts does not flip: it gives tool 8 (state 11), not tool 9
// (state 51).
TEST_F(tool_choice_test, a_key_still_held_from_the_last_run_does_nothing_in_the_next_turn) {
    tick({f5});
    EXPECT_EQ(tool_state(), 11u);
    // The turn ends with F5 down; the next turn's reset clears the toggles
    // and the last choice, but not the held key. F5 was released and pressed
    // again in ticks without a run of the choice.
    mem_write32(ts::last_tool_key, 0);
    for (u32 i = 0; i < 11; ++i) mem_write32(ts::tool_key_toggles + 4 * i, 0);
    mem_write32(record + cr::tool_state, 0);
    tick({f5});
    tick({f5});
    EXPECT_EQ(tool_state(), 0u) << "seen as still held";
    tick({});
    tick({f5});
    EXPECT_EQ(tool_state(), 11u) << "released in a run and pressed again";
}

// The key logic runs whether or not the selector takes the tool. The first press records F6, the
// second flips its toggle to 1 and the third flips it back to 0. By then the counter has reached 2
// x 4 = 8, so tool 10 is taken.
TEST_F(tool_choice_test, a_refused_delayed_tool_still_moves_the_key_memory) {
    mem_write32(ts::turn_counter, 7);  // below 2 rounds of 4 teams
    mem_write32(record + cr::tool_state, 6);
    tick({f6});
    EXPECT_EQ(tool_state(), 6u) << "tool 10 refused";
    EXPECT_EQ(mem_read32(ts::last_tool_key), f6);
    tick({});
    tick({f6});
    EXPECT_EQ(tool_state(), 6u) << "tool 11 refused";
    EXPECT_EQ(mem_read32(ts::tool_key_toggles + 4 * 5), 1u);
    mem_write32(ts::turn_counter, 8);
    tick({});
    tick({f6});
    EXPECT_EQ(tool_state(), 38u) << "flipped back to tool 10, now free";
}

// A digit key sets the timer to 50 times its digit (key 3 gives 150) and writes the digit into the
// tool's line, at column 15 for tool 2 and 18 for tools 3, 20 and 21. Minus stores 1 and equals 0
// in the switch, with the word at column 25 for tool 2 and 28 for the others.
TEST_F(tool_choice_test, setting_keys_set_the_timed_tool_in_hand) {
    struct setting_case {
        const char* name;
        u32 state;
        std::vector<u32> keys;
        u32 timer, switch_value;
        u32 name_line;
        u32 digit_at;  // 0: no digit written
        char digit;
        u32 word_at;  // 0: no word written
        const char* word;
        u32 shown_count;
    };
    const setting_case cases[] = {
        {"tool 2, key 3", 4, {key_3}, 150, 7, line(1), line(1) + 15, '3', 0, "", 1},
        {"tool 2, key 1", 4, {key_1}, 50, 7, line(1), line(1) + 15, '1', 0, "", 1},
        {"tool 3, key 5", 36, {key_5}, 250, 7, line(10), line(10) + 18, '5', 0, "", 1},
        {"tool 20, key 2", 54, {key_2}, 100, 7, line(11), line(11) + 18, '2', 0, "", 1},
        {"tool 21, key 4", 67, {key_4}, 200, 7, line(12), line(12) + 18, '4', 0, "", 1},
        {"keys 1 and 3 together: the later one decides",
         4,
         {key_1, key_3},
         150,
         7,
         line(1),
         line(1) + 15,
         '3',
         0,
         "",
         2},
        {"tool 2, minus", 4, {key_minus}, 7, 1, line(1), 0, 0, line(1) + 25, "SWITCH ON   ", 1},
        {"tool 3, equals", 36, {key_equals}, 7, 0, line(10), 0, 0, line(10) + 28, "SWITCH OFF  ", 1},
        {"tool 21, minus and equals: equals decides",
         67,
         {key_minus, key_equals},
         7,
         0,
         line(12),
         0,
         0,
         line(12) + 28,
         "SWITCH OFF  ",
         2},
        {"tool 20, key 5 and minus",
         54,
         {key_5, key_minus},
         250,
         1,
         line(11),
         line(11) + 18,
         '5',
         line(11) + 28,
         "SWITCH ON   ",
         2},
    };
    for (const setting_case& c : cases) {
        SCOPED_TRACE(c.name);
        // reset comes before the state is set, because it zeroes that state. It also refills the
        // lines with dots, so a digit of the previous case can't pass as this one's.
        reset();
        mem_write32(record + cr::tool_state, c.state);
        // No setting key stores 7, so a setting that still holds 7 was not written.
        mem_write32(ts::tool_timer_setting, 7);
        mem_write32(ts::tool_switch_setting, 7);
        mem_write32(ts::tool_choice_flag, 0);
        for (u32 s = 0; s < key_state_snapshot::size; ++s) mem_write8(key_state_snapshot::at(s), 0);
        for (u32 k : c.keys) mem_write8(key_state_snapshot::at(k), 1);
        ASSERT_TRUE(call_guest(choose_tool));
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_EQ(mem_read32(ts::tool_timer_setting), c.timer);
        EXPECT_EQ(mem_read32(ts::tool_switch_setting), c.switch_value);
        if (c.digit_at != 0) {
            EXPECT_EQ(static_cast<char>(mem_read8(c.digit_at)), c.digit);
        }
        if (c.word_at != 0) {
            EXPECT_EQ(read_guest_text(c.word_at, 12), c.word);
        }
        // The parentheses build shown_count copies of the line; braces would make a list of two
        // numbers.
        EXPECT_EQ(shown, std::vector<u32>(c.shown_count, c.name_line)) << "the line shown at once each time";
        EXPECT_EQ(static_cast<i32>(mem_read32(frame_globals_block::message_time)), -1);
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
        EXPECT_EQ(tool_state(), c.state) << "no tool changes";
    }
}

TEST_F(tool_choice_test, setting_keys_do_nothing_without_a_timed_tool) {
    for (u32 state : {0u, 6u, 43u, 52u, 63u, 5u}) {
        SCOPED_TRACE(state);
        mem_write32(record + cr::tool_state, state);
        // Another creature holds a timed tool: only the current one counts.
        mem_write32(cr::at(creature - 1) + cr::tool_state, 4);
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        tick({key_1, key_2, key_3, key_4, key_5, key_minus, key_equals});
        EXPECT_TRUE(shown.empty());
        // Allowed writes are the 256 bytes below the stack pointer, the key snapshot that tick
        // fills itself, and two words from tool_key_this_tick on.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 256, 256},
                                           {key_state_snapshot::first, key_state_snapshot::size},
                                           {ts::tool_key_this_tick, 8}}),
                  "");
    }
}

// Unlike the F-keys, the setting keys have no held-key memory, so three ticks give three showings.
// The value stays 4 x 50 = 200.
TEST_F(tool_choice_test, a_held_setting_key_is_written_and_shown_in_every_tick) {
    mem_write32(record + cr::tool_state, 4);
    for (int t = 0; t < 3; ++t) tick({key_4});
    EXPECT_EQ(shown, (std::vector<u32>{line(1), line(1), line(1)}));
    EXPECT_EQ(mem_read32(ts::tool_timer_setting), 200u);
}

TEST_F(tool_choice_test, a_setting_key_acts_on_the_tool_in_hand_before_an_f_key_changes_it) {
    mem_write32(record + cr::tool_state, 4);
    EXPECT_EQ(tick({key_2, f1}), f1);
    EXPECT_EQ(mem_read32(ts::tool_timer_setting), 100u);
    EXPECT_EQ(static_cast<char>(mem_read8(line(1) + 15)), '2');
    EXPECT_EQ(tool_state(), 0u);
    EXPECT_EQ(shown, (std::vector<u32>{line(1), line(0)}));
    // The tool now in hand has no settings.
    tick({key_5});
    EXPECT_EQ(mem_read32(ts::tool_timer_setting), 100u);
}

// Only a stock of 0 closes the choice. -1 counts as stock, so a check for a number above zero
// would close it for unlimited tools.
TEST_F(tool_choice_test, the_target_choice_closes_when_the_tool_in_hand_has_no_stock) {
    struct stock_case {
        const char* name;
        u32 tool;
        i32 stock;
        u32 choice_after;
    };
    const stock_case cases[] = {
        {"unlimited", 6, -1, 1}, {"three left", 6, 3, 1},        {"one left", 21, 1, 1},
        {"none left", 6, 0, 0},  {"tool 0, none left", 0, 0, 0},
    };
    for (const stock_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(ts::current_tool, c.tool);
        mem_write32(tool_stock_table::at(team, c.tool), static_cast<u32>(c.stock));
        // The same tool of the next team has a stock: only the current team's counts.
        mem_write32(tool_stock_table::at(team + 1, c.tool), 5);
        mem_write32(ts::target_choice_active, 1);
        tick({});
        EXPECT_EQ(mem_read32(ts::target_choice_active), c.choice_after);
        // Back to unlimited, so the zero of one case does not reach the F1 presses at the end.
        mem_write32(tool_stock_table::at(team, c.tool), 0xffffffffu);
    }
    // A tool just chosen: tool 1 opens its target choice, which closes again
    // at once when the team has none of it.
    mem_write32(tool_stock_table::at(team, 1), 0);
    // The first press takes tool 0, the second flips to tool 1. Its selector sets
    // target_choice_active, so the stock check has to follow the selector within the same run to
    // clear it.
    tick({f1});
    tick({});
    tick({f1});
    EXPECT_EQ(tool_state(), 43u);
    EXPECT_EQ(mem_read32(ts::current_tool), 1u);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
}

TEST_F(tool_choice_test, one_unit_of_cycle_budget_and_the_registers_kept) {
    for (const std::vector<u32>& keys : {std::vector<u32>{}, {f1}, {key_3}}) {
        // Written again for each key set, since F1 leaves state 0 and key 3 needs a timed tool to
        // have an effect.
        mem_write32(record + cr::tool_state, 4);
        for (u32 s = 0; s < key_state_snapshot::size; ++s) mem_write8(key_state_snapshot::at(s), 0);
        for (u32 k : keys) mem_write8(key_state_snapshot::at(k), 1);
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(choose_tool));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // select_tool_0 counts nothing; show_timer_setting nothing either.
        EXPECT_EQ(1000 - cycle_budget, 1);
    }
}

}  // namespace
