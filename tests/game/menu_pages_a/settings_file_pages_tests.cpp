// The settings-file pages: page 12's items with either button, page 14's
// title and items, its opener, and its handler's timeline: a save or load
// message on the click, the file action three calls later and the way back,
// a reset at once, the return countdown and the buttons ignored meanwhile.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace sf = settings_file_pages;
namespace fg = frame_globals_block;
using names = std::vector<std::string>;

// The pages run as guest code while their hit tests, file actions and drawing calls go through the
// trace. The item under the pointer is whatever the test put in item, and the results are read
// back from the menu state words and from the recorded names and registers. The trace, texts and
// items grow for the whole of a test, so a loop clears them or counts from where it began.
class settings_pages_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The callback reads item when the page asks, so a test can change it between two calls.
        // Both eax and edx carry the answer.
        trace.watch(menu_hit_test, "hit", 0, [this](const recorded_call&) { regs.eax = regs.edx = item; });
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&save_settings, "save_settings"},
                                  {&load_settings, "load_settings"},
                                  {&reset_settings, "reset_settings"},
                                  {&clear_menu_page, "clear_menu_page"}})
            trace.watch(*slot, name);
        // Kept as eax, then edx: the save title on page 14 is recorded as {78, save_title}.
        trace.watch(draw_text_centred, "draw_text_centred", 0, [this](const recorded_call& c) {
            texts.push_back({c.registers.eax, c.registers.edx});
        });
        // Kept as eax, edx, ebx: the yes answer is recorded as {144, 90, answer_yes}.
        trace.watch(add_menu_item, "add_menu_item", 0, [this](const recorded_call& c) {
            items.push_back({c.registers.eax, c.registers.edx, c.registers.ebx});
        });
        // Leaving a page clears this word, so starting from 1 lets a test tell a page change (0)
        // from staying (1).
        mem_write32(ms::slide_in, 1);
    }
    void buttons(u32 left, u32 right) {
        mem_write32(fg::mouse_left_button, left);
        mem_write32(fg::mouse_right, right);
    }
    // One call of the handler; what it called besides the hit tests.
    names run(recompiled_fn& handler, std::initializer_list<guest_register_name> kept) {
        // The trace holds the names of earlier calls too; this mark limits the result to the
        // present call.
        const std::size_t before = trace.names().size();
        EXPECT_TRUE(call_guest(handler));
        EXPECT_TRUE(preserved(kept));
        names run;
        // Hit tests are left out because the number a page makes is no part of what the tests
        // expect.
        for (const std::string& n : trace.names_from(before))
            if (n != "hit") run.push_back(n);
        return run;
    }
    // ecx is missing from the list on purpose: the tests ask page 14 to keep the other five
    // registers, whereas page 12 is checked for all six.
    names page_14() { return run(run_page_14, {reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}); }

    call_trace trace;
    u32 item = 0;
    std::vector<std::vector<u32>> texts, items;
};

// Items 1 to 3 store item - 1 as the action and go to page 14, so item 3 stores 2. Items 5 and 6
// change the page without touching the action, and item 4 or no item changes nothing.
TEST_F(settings_pages_test, page_12_items_choose_the_action_with_either_button) {
    struct item_case {
        const char* name;
        u32 item, left, right;
        i32 page;
        i32 action;
    };
    const item_case cases[] = {
        {"item 1, left: save", 1, 1, 0, 14, 0},    {"item 2, left: load", 2, 1, 0, 14, 1},
        {"item 3, left: reset", 3, 1, 0, 14, 2},   {"item 1, right: save", 1, 0, 2, 14, 0},
        {"item 4: nothing", 4, 1, 0, 12, 9},       {"item 5: the file list", 5, 1, 0, 40, 9},
        {"item 6: back to page 4", 6, 0, 2, 4, 9}, {"no item", 0, 1, 0, 12, 9},
    };
    for (const item_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(ms::page_id, 12);
        mem_write32(ms::slide_in, 1);
        // 9 is no action an item can choose, so finding it afterwards proves that the word was
        // left alone.
        mem_write32(sf::settings_action, 9);
        mem_write32(ms::button_repeat_tick, 55);
        buttons(c.left, c.right);
        item = c.item;
        // Choosing an item calls nothing but hit tests: page 12 writes the choice into state
        // words, and the file work waits for page 14.
        EXPECT_EQ(run(run_page_12, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}), names{});
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), c.page);
        EXPECT_EQ(mem_read32(ms::slide_in), c.page == 12 ? 1u : 0u);
        EXPECT_EQ(static_cast<i32>(mem_read32(sf::settings_action)), c.action);
        EXPECT_EQ(mem_read32(ms::button_repeat_tick), 55u);
    }
    // With a button down the repeat tick kept its 55; with both up the page clears it to 0.
    buttons(0, 0);
    run(run_page_12, {reg_ebx});
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
}

// Actions 0 to 2 pick a title. Action 3 has none, shown by the 0 in the table, yet the yes and no
// items are still added.
TEST_F(settings_pages_test, page_14_shows_the_title_of_the_action_and_two_items) {
    const std::pair<u32, u32> titles[] = {{0, sf::save_title}, {1, sf::load_title}, {2, sf::reset_title}, {3, 0}};
    for (auto [action, title] : titles) {
        SCOPED_TRACE(action);
        texts.clear();
        items.clear();
        mem_write32(sf::settings_action, action);
        // A count left from another page: the 0 expected below shows that building the page drops
        // it.
        mem_write32(menu_items::menu_item_count, 5);
        const std::size_t before = trace.names().size();
        ASSERT_TRUE(call_guest(build_page_14));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Clearing has to come first, or it would wipe the title and items just put on the page.
        EXPECT_EQ(trace.names_from(before).front(), "clear_menu_page");
        const std::vector<std::vector<u32>> expected_title =
            title ? std::vector<std::vector<u32>>{{78, title}} : std::vector<std::vector<u32>>{};
        EXPECT_EQ(texts, expected_title);
        EXPECT_EQ(items,
                  (std::vector<std::vector<u32>>{{144, 90, menu_texts::answer_yes}, {176, 90, menu_texts::answer_no}}));
        EXPECT_EQ(mem_read32(menu_items::menu_item_count), 0u);
    }
    mem_write32(turn_state_block::game_tick_count, 2024);
    // 2 is what a finished load leaves in the word. The opener must clear it, or the next visit
    // would begin with an action already due.
    mem_write32(sf::settings_action_state, 2);
    ASSERT_TRUE(call_guest(open_page_14));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(sf::settings_action_state), 0u);
    // 176 is the number the answer_no item was added with above, and the 96 below is 6 past its
    // 90.
    EXPECT_EQ(mem_read32(ms::pointer_x), 176u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 96u);
    expect_page_opened(14, 2024);
}

// The state word holds the calls still to wait in its high half and the action plus one in its low
// half. A save goes 0x20001 on the click, 0x10001, 0x00001, and the fourth call finds the high
// half at 0 and runs save_settings.
TEST_F(settings_pages_test, save_and_load_run_three_calls_after_the_click_with_the_button_held) {
    struct action_case {
        u32 action, pending;
        u32 message;
        const char* file_action;
    };
    const action_case cases[] = {
        {0, 0x20001, sf::save_message, "save_settings"},
        {1, 0x20002, sf::load_message, "load_settings"},
    };
    for (const action_case& c : cases) {
        SCOPED_TRACE(c.file_action);
        texts.clear();
        mem_write32(ms::page_id, 14);
        mem_write32(ms::slide_in, 1);
        mem_write32(sf::settings_action, c.action);
        // The save case ends with 1 still in this word; without the reset the load case would
        // start with a save due instead of a fresh click.
        mem_write32(sf::settings_action_state, 0);
        buttons(1, 0);
        item = 1;
        EXPECT_EQ(page_14(), names{"draw_text_centred"});
        EXPECT_EQ(texts, (std::vector<std::vector<u32>>{{114, c.message}}));
        EXPECT_EQ(mem_read32(sf::settings_action_state), c.pending);
        // The left button is still down on item 1, but a waiting action takes the call, so the
        // message is not drawn again.
        EXPECT_EQ(page_14(), names{});
        EXPECT_EQ(mem_read32(sf::settings_action_state), c.pending - 0x10000);
        EXPECT_EQ(page_14(), names{});
        EXPECT_EQ(mem_read32(sf::settings_action_state), c.pending - 0x20000);
        // Three calls in, the page has not been left: the way back comes together with the file
        // action.
        EXPECT_EQ(mem_read32(ms::slide_in), 1u);
        EXPECT_EQ(page_14(), names{c.file_action});
        EXPECT_EQ(mem_read32(ms::page_id), 12u);
        EXPECT_EQ(mem_read32(ms::slide_in), 0u);
        EXPECT_EQ(mem_read32(sf::settings_action_state), c.pending - 0x20000) << "kept until page 14 opens again";
        EXPECT_EQ(trace.count(c.file_action), 1u);
    }
}

// Reset needs no waiting calls: the click itself runs it and goes back to page 12, and the state
// word stays 0.
TEST_F(settings_pages_test, reset_runs_at_once_and_item_2_goes_back) {
    mem_write32(ms::page_id, 14);
    mem_write32(sf::settings_action, 2);
    buttons(1, 0);
    item = 1;
    EXPECT_EQ(page_14(), names{"reset_settings"});
    EXPECT_EQ(mem_read32(ms::page_id), 12u);
    EXPECT_EQ(mem_read32(sf::settings_action_state), 0u);
    EXPECT_EQ(texts.size(), 0u) << "no message";
    // Item 2 goes back without the action; an action outside 0-2 does nothing.
    for (u32 action : {0u, 7u}) {
        mem_write32(ms::page_id, 14);
        mem_write32(sf::settings_action, action);
        item = 2;
        EXPECT_EQ(page_14(), names{});
        EXPECT_EQ(mem_read32(ms::page_id), 12u);
        mem_write32(ms::page_id, 14);
        mem_write32(ms::slide_in, 1);
        item = 1;
        // Action 0 starts a save here, while 7 matches no action and draws nothing.
        EXPECT_EQ(page_14(), action == 0 ? names{"draw_text_centred"} : names{});
        // The save just started left 0x20001 here; the next round would count that down instead of
        // reading its click.
        mem_write32(sf::settings_action_state, 0);
    }
    // The right button alone does nothing.
    buttons(0, 2);
    mem_write32(sf::settings_action, 2);
    // Page 12 takes either button, page 14 just the left one. slide_in still has the 1 planted in
    // the loop, so the page was not left.
    EXPECT_EQ(page_14(), names{});
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);
}

// From 3 the first two calls leave 2 and 1, and the third reaches 0 and goes to page 12. The left
// button is held on item 1 with the reset action throughout, which would reset at once if the page
// looked at it.
TEST_F(settings_pages_test, the_return_countdown_leaves_for_page_12_by_itself) {
    mem_write32(ms::page_id, 14);
    mem_write32(sf::settings_return_countdown, 3);
    mem_write32(sf::settings_action, 2);
    buttons(1, 0);
    item = 1;
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(page_14(), names{});
        EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    }
    EXPECT_EQ(page_14(), names{});
    EXPECT_EQ(mem_read32(sf::settings_return_countdown), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 12u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    // The countdown is dealt with before the pointer is looked at, so no hit test happens even on
    // the last call.
    EXPECT_EQ(trace.count("hit"), 0u);
}

}  // namespace
