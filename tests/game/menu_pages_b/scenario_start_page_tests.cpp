// Page 43 before each scenario, through the real text, item, run-time and key
// routines: the scenario's heading, lines and code on the page, the opener's
// pointer on the start item, typing a code through the key queue (the
// backspace that leaves a space, ignored keys, the first of two equal codes,
// no match) and the handler's two items.
#include <string>
#include <vector>

#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/palette_fader_state.h"
#include "game/system/timer_state.h"
#include "runtime/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/scenario_support.h"
#include "tests/game/system/key_queue_input.h"

namespace {

using namespace krnx;
using namespace scenario_support;
namespace ms = menu_state_block;
namespace tx = scenario_page_texts;
namespace ce = code_entry;

// Runs page 43 from its drawing to its leaving and compares guest memory, registers and the
// recorded calls with what each step should leave. SetUp fills the scenario records and page texts
// and makes scenario 5 the current one. The steps build on each other: build_page_43 makes the two
// items, start_code_entry turns typing on, step_code_entry takes one queued key, and Enter looks
// the typed text up among the scenarios' codes. run_page_43 is tested last because it joins these
// steps to the mouse. The entry flag, the typed text and the scenario number live in guest memory
// between calls, so the tables of cases set them again before each case.
class scenario_start_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        write_scenarios();
        write_page_43_texts();
        mem_write32(sr::scenario_number, 5);
        // The second string of each comparison, passed in edx, is the scenario's code, so this
        // list shows which scenarios the search visited and in what order.
        trace.pass(rt_strcmp, "strcmp",
                   [this](const recorded_call& c) { compared.push_back(read_guest_string(c.registers.edx)); });
        // The item's text is read at the moment of the call, since one buffer holds it throughout
        // and later keys overwrite it.
        trace.pass(redraw_item, "redraw", [this](const recorded_call& c) {
            EXPECT_EQ(c.registers.eax, 1u);
            repainted.push_back(read_guest_string(ce::item_text));
        });
    }

    void queue(const std::string& keys) { queue_keys(keys); }
    // One step of the typing per key, as the handler runs one a tick.
    void type(const std::string& keys) {
        // Only one key is queued before each step, so a step that took more than one key, or none,
        // would show in the results. A fatal failure in here ends this helper alone, and the test
        // that called it goes on.
        for (char ch : keys) {
            queue(std::string(1, ch));
            reset_markers();
            ASSERT_TRUE(call_guest(step_code_entry));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
    }
    // Starting again while a code is being typed is allowed: the tables below call this with the
    // entry flag still set, and the length and the item's text must go back to the bare prompt.
    void start_typing() {
        reset_markers();
        ASSERT_TRUE(call_guest(start_code_entry));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(ce::item_text), code_prompt);
        EXPECT_EQ(mem_read32(ce::entry_flag), 1u);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 1u);
        EXPECT_EQ(mem_read32(ce::entry_length), 0u);
    }
    static std::string typed() { return read_guest_string(ce::typed); }
    // The page's items, as the opener leaves them.
    static void build() {
        // The registers are put back after the call, so a test that goes on to run the handler
        // begins with the registers it had before the page was built.
        const guest_registers kept = regs;
        ASSERT_TRUE(call_guest(build_page_43));
        regs = kept;
    }

    call_trace trace;
    std::vector<std::string> compared, repainted;
};

TEST_F(scenario_start_page_test, build_page_43_shows_the_current_scenario_and_its_code) {
    std::vector<std::pair<u32, std::string>> rows;
    trace.pass(draw_text_centred, "line", [&](const recorded_call& c) {
        rows.push_back({c.registers.eax, read_guest_string(c.registers.edx)});
    });
    std::vector<u32> item_returns;
    trace.pass(add_menu_item, "item", [&](const recorded_call& c) { item_returns.push_back(c.return_address); });
    trace.pass(rt_sprintf, "sprintf");
    // A count left over from another page must not survive: the builder starts from no items, so
    // two are expected at the end and not nine.
    mem_write32(menu_items::menu_item_count, 7);
    ASSERT_TRUE(call_guest(build_page_43));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<std::string> calls(8, "line");
    calls.insert(calls.end(), {"line", "sprintf", "item", "sprintf", "redraw", "item"});
    EXPECT_EQ(trace.names(), calls);
    // The eight lines are 12 rows apart from row 42, so the last, k = 7, is at row 126. The
    // heading is drawn after them although it stands above, at row 24, which is why it is found in
    // rows[8].
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(rows[k], (std::pair{42 + 12 * k, line_of(5, k)})) << k;
    EXPECT_EQ(rows[8], (std::pair<u32, std::string>{24, heading_of(5)}));
    // The code of scenario 5 is made from 5 * 7 + 3 = 38, so the item reads "CODE IS: K38Z".
    EXPECT_EQ(read_guest_string(ce::item_text), code_prompt + code_of(5));
    EXPECT_EQ(repainted, std::vector<std::string>{code_prompt + code_of(5)});
    EXPECT_EQ(item_returns, (std::vector<u32>{build_page_43_address, 0x412b09}));
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 2u);
    // Item 1 is as wide as its first text, whatever the code.
    EXPECT_EQ(item_left(1), 100 - 70);
    // The sizing text has 14 characters and the item is 140 wide, centred on column 100. The text
    // shown afterwards has 13 characters and leaves the width alone, so the clickable area is the
    // same for every code.
    EXPECT_EQ(item_width(1), 140);
    EXPECT_EQ(item_top(1), 153);
    EXPECT_EQ(item_text(1), ce::item_text);
    EXPECT_EQ(item_left(2), 265 - 25);
    EXPECT_EQ(item_text(2), tx::start_item);
    EXPECT_FALSE(shows_background(120, 0, 10, 10));  // the title
}

TEST_F(scenario_start_page_test, open_page_43_puts_the_pointer_on_the_start_item) {
    mem_write32(turn_state_block::game_tick_count, 99);
    reset_markers();
    ASSERT_TRUE(call_guest(open_page_43));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(ms::pointer_x), 265u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 157u);
    expect_page_opened(43, 99);
    // The pointer's position is handed to the real hit test, which ties the opener's coordinates
    // to the rectangle the builder made. If either moved without the other, the answer would no
    // longer be item 2.
    regs.eax = 265;
    regs.edx = 157;
    ASSERT_TRUE(call_guest(menu_hit_test));
    EXPECT_EQ(regs.eax, 2u);
}

TEST_F(scenario_start_page_test, typed_codes_end_in_the_text_the_keys_make) {
    struct typing_case {
        const char* name;
        std::string keys;
        std::string typed;
        u32 length;
    };
    // A backspace shortens the length, puts a space at the new end and keeps that space in the
    // text. "AB" and a backspace give "A " with length 1, and a following C replaces the space,
    // giving "AC". Two backspaces after "ABCDEFGH" leave one space and not two, because the text
    // also ends one character earlier each time. At length 0 a backspace changes nothing, so the Q
    // after it is the first character.
    const typing_case cases[] = {
        {"two characters", "A7", "A7", 2},
        {"a backspace leaves a space", "AB\b", "A ", 1},
        {"the next character closes the text behind it", "AB\bC", "AC", 2},
        {"backspace with nothing typed", "\b\bQ", "Q", 1},
        {"space counts", "A B", "A B", 3},
        {"lower case, punctuation and a ninth are ignored", "ab!-ABCDEFGHIJ", "ABCDEFGH", 8},
        {"backspace after eight", "ABCDEFGH\b\b", "ABCDEF ", 6},
    };
    for (const typing_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_typing();
        // start_typing has already repainted the prompt once, and that call must not count among
        // those made for the keys.
        repainted.clear();
        type(c.keys);
        EXPECT_EQ(typed(), c.typed);
        EXPECT_EQ(mem_read32(ce::entry_length), c.length);
        EXPECT_EQ(repainted.size(), c.keys.size());  // every key repaints item 1
        EXPECT_EQ(repainted.back(), code_prompt + c.typed);
        EXPECT_EQ(mem_read32(ce::entry_flag), 1u);
        // No code is compared before Enter, even when eight characters are in place.
        EXPECT_TRUE(compared.empty());
    }
    // No key: no repaint.
    repainted.clear();
    ASSERT_TRUE(call_guest(step_code_entry));
    EXPECT_TRUE(repainted.empty());
}

TEST_F(scenario_start_page_test, enter_looks_the_code_up_in_every_scenario) {
    // Scenarios 8 and 15 share a code: the lower one is chosen.
    mem_write32(sr::at(15) + sr::code, mem_read32(sr::at(8) + sr::code));
    std::vector<std::string> codes;
    // Taken after scenario 15 was given scenario 8's code, so the expected comparisons match the
    // changed records.
    for (u32 n = 0; n < 25; ++n) codes.push_back(read_guest_string(mem_read32(sr::at(n) + sr::code)));
    struct lookup_case {
        const char* name;
        std::string keys;
        i32 found;  // -1: none
        u32 compared;
    };
    // The search goes up from scenario 0 and stops at the first match, so finding scenario n takes
    // n + 1 comparisons and finding none takes 25. The backspace case types "K143ZX" and removes
    // the X, which leaves "K143Z " with its space, and that equals no code.
    const lookup_case cases[] = {
        {"scenario 20's code", code_of(20) + "\n", 20, 21},
        {"a code of two scenarios", code_of(8) + "\n", 8, 9},
        {"backwards, to scenario 0", code_of(0) + "\n", 0, 1},
        {"the current scenario's own", code_of(5) + "\n", 5, 6},
        {"with a backspace: a trailing space", code_of(20) + "X\b\n", -1, 25},
        {"nothing typed", "\n", -1, 25},
        {"a code that is none", "NOPE\n", -1, 25},
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A match in the case before has changed the scenario number. The slide word starts at 1
        // so that the 0 written on a match can be told from a word left alone.
        mem_write32(sr::scenario_number, 5);
        mem_write32(ms::page_id, 43);
        mem_write32(ms::slide_in, 1);
        start_typing();
        compared.clear();
        type(c.keys);
        EXPECT_EQ(mem_read32(ce::entry_flag), 0u);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 0u);
        EXPECT_EQ(compared, std::vector<std::string>(codes.begin(), codes.begin() + c.compared));
        EXPECT_EQ(mem_read32(sr::scenario_number), c.found < 0 ? 5u : static_cast<u32>(c.found));
        // A match slides the page out and opens it again for the scenario.
        EXPECT_EQ(mem_read32(ms::slide_in), c.found < 0 ? 1u : 0u);
        EXPECT_EQ(mem_read32(ms::page_id), 43u);
        EXPECT_EQ(repainted.back(), code_prompt + typed());  // item 1 keeps the typed text
    }
}

TEST_F(scenario_start_page_test, find_scenario_by_code_answers_in_eax) {
    write_guest_string(ce::typed, code_of(3));
    reset_markers();
    ASSERT_TRUE(call_guest(find_scenario_by_code));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(sr::scenario_number), 3u);
    // A failed search must leave the scenario number as the last successful one set it, here 3.
    write_guest_string(ce::typed, "ZZZ");
    ASSERT_TRUE(call_guest(find_scenario_by_code));
    EXPECT_NE(regs.eax, 0u);
    EXPECT_EQ(mem_read32(sr::scenario_number), 3u);
}

TEST_F(scenario_start_page_test, run_page_43_starts_the_typing_or_the_game) {
    trace.pass(start_fade_out, "fade_out");
    build();
    struct click_case {
        const char* name;
        u32 left, right, item;
        bool typing, starts;
    };
    const click_case cases[] = {
        {"left on the code", 1, 0, 1, true, false},    {"right on the code", 0, 2, 1, true, false},
        {"left on start", 1, 0, 2, false, true},       {"right on start", 0, 2, 2, false, true},
        {"outside both items", 1, 2, 0, false, false}, {"no button on the code", 0, 0, 1, false, false},
    };
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from values the click has to change, so both an effect that is missing
        // and one that should not happen are seen.
        mem_write32(ce::entry_flag, 0);
        mem_write32(game_options_block::pointer_hide, 0);
        mem_write32(ms::page_id, 43);
        mem_write32(ms::slide_in, 1);
        mem_write32(menu_driver_words::quiet_flag, 1);
        mem_write32(palette_fader_state::target, 255);
        queue("Q");
        const std::size_t before = trace.names().size();
        run_handler(run_page_43, 5000, c.item, c.left, c.right);
        std::vector<std::string> calls;
        // Both repaints belong to one call: the click turns typing on, and the same call goes on
        // to take the waiting Q. In the other cases the Q stays in the queue.
        if (c.typing) calls = {"redraw", "redraw"};  // the prompt alone, then the first key
        if (c.starts) calls = {"fade_out"};
        EXPECT_EQ(trace.names_from(before), calls);
        EXPECT_EQ(mem_read32(ce::entry_flag), c.typing ? 1u : 0u);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), c.typing ? 1u : 0u);
        if (c.typing) {
            EXPECT_EQ(read_guest_string(ce::item_text), code_prompt + "Q");
        }
        // Starting the game sets the page number to -1, whereas a code that is found keeps it at
        // 43 and only slides the page.
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), c.starts ? -1 : 43);
        EXPECT_EQ(mem_read32(ms::slide_in), c.starts ? 0u : 1u);
        EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), c.starts ? 0u : 1u);
        if (c.starts) {
            EXPECT_EQ(mem_read32(palette_fader_state::target), 0u);
        }
        // The tick is stored for a press outside both items as well, and with both buttons up it
        // is cleared to 0.
        EXPECT_EQ(mem_read32(ms::button_repeat_tick), c.left || c.right ? 5000u : 0u);
        // The queue drained for the next case.
        mem_write32(timer_state::key_queue_read, mem_read32(timer_state::key_queue_write));
    }
}

TEST_F(scenario_start_page_test, while_a_code_is_typed_each_tick_takes_a_key_and_a_held_button_starts_again) {
    build();
    run_handler(run_page_43, 100, 1, 1, 0);
    queue("K1");
    run_handler(run_page_43, 101, 0, 0, 0);  // no button: one key a tick
    EXPECT_EQ(typed(), "K");
    run_handler(run_page_43, 102, 0, 0, 0);
    EXPECT_EQ(typed(), "K1");
    // The pointer stays on item 1 while typing: a press there starts afresh.
    run_handler(run_page_43, 103, 1, 0, 2);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(mem_read32(ce::entry_length), 0u);
    queue(code_of(9) + "\n");
    // Scenario 9's code is "K66Z", so with Enter five calls are needed, ticks 104 to 108. The
    // limit of 130 ends the loop if the entry flag is never cleared.
    for (u32 tick = 104; mem_read32(ce::entry_flag) != 0 && tick < 130; ++tick) run_handler(run_page_43, tick, 0, 0, 0);
    EXPECT_EQ(mem_read32(sr::scenario_number), 9u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 43u);
}

}  // namespace
