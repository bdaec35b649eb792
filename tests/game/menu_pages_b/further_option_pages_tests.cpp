// The option pages 41 and 42: each option's value in its label through the
// real value texts, the items and further items of both pages, the steps of
// counts, levels, switches and the five-way mine fuse (3 -> 0 and 0 -> 3,
// 4 -> 0 and 0 -> 4, a stored 7 kept to its low bits or shown unchanged and
// then 3), both buttons stepping up, the 36-tick repeat, the exits acting at
// once, and the switch tables read at use.
#include <cstdint>
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/further_option_pages.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/option_page_tables.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;

// Room for sixteen labels of 40 bytes each. A planted label takes 30 characters and its end mark,
// so neighbours do not overlap.
constexpr u32 label_texts = 0x452400, label_size = 40;

// Label k of the two pages (page 41's 0-10, page 42's 11-15).
u32 label_text(u32 k) { return label_texts + label_size * k; }
// Gathers what differs between the two pages, so the same test bodies can run on both. Option
// indexes start at 0 on each page, while menu items start at 1.
struct page {
    u32 id;
    u32 labels;
    u32 first_label;  // k of index 0
    // Gives the guest address of the word that stores the option with this index.
    u32 (*word)(u32);
    recompiled_fn* drawer;
    recompiled_fn* builder;
    recompiled_fn* opener;
    recompiled_fn* handler;
};
const page p41 = {
    41,          option_labels::page_41, 0, &page_41_words::at, &draw_page_41_values, &build_page_41, &open_page_41,
    &run_page_41};
// Page 42's index 0 is label 11 of the common label array, so its index 2, the five-way option,
// has label 13.
const page p42 = {
    42,          option_labels::page_42, 11, &page_42_words::at, &draw_page_42_values, &build_page_42, &open_page_42,
    &run_page_42};

// Builds both pages on planted labels, titles and switch tables, and offers helpers that draw,
// open or click an option by page and index.
class further_option_pages_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        for (u32 k = 0; k < 16; ++k) {
            mem_write32(option_labels::page_41 + 4 * k, label_text(k));  // page 42's labels follow page 41's
            // "RULE ", one letter and 21 blanks make 27 characters, so the three dots fill exactly
            // the places where the value goes. Dots still there later mean that no value was
            // written.
            write_guest_string(label_text(k),
                               "RULE " + std::string(1, static_cast<char>('A' + k)) + std::string(21, ' ') + "...");
        }
        write_guest_string(further_option_page_texts::page_41_title, "RULES");
        write_guest_string(further_option_page_texts::page_42_title, "MORE");
        // The drawers and handlers choose their case through tables in guest memory, so these must
        // be planted before any page is opened or drawn.
        plant_further_option_tables();
    }
    static std::string value(const page& p, u32 index) {
        // The value starts at offset 27 of the label and runs to the end of the string, three
        // characters in all.
        return read_guest_string(label_text(p.first_label + index) + 27);
    }
    static i32 word(const page& p, u32 index) { return static_cast<i32>(mem_read32(p.word(index))); }
    static void set(const page& p, u32 index, i32 v) { mem_write32(p.word(index), static_cast<u32>(v)); }
    void draw(const page& p, u32 index) {
        reset_markers();
        // The drawer takes the option's index in EAX, which is why EAX is missing from the
        // registers that must be preserved.
        regs.eax = index;
        ASSERT_TRUE(call_guest(*p.drawer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void open(const page& p) {
        reset_markers();
        ASSERT_TRUE(call_guest(*p.opener));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Each run is one game tick later than the last, which lets the tests count out the repeat
    // delay by the number of runs.
    void run(const page& p, u32 item, u32 left, u32 right = 0) { run_handler(*p.handler, tick++, item, left, right); }
    // The first run, with no button down, clears the repeat tick, so the second counts as a new
    // press and steps at once. Without it a click soon after another would be held back by the
    // delay.
    void click(const page& p, u32 item, u32 left, u32 right = 0) {
        run(p, 0, 0, 0);
        run(p, item, left, right);
    }
    u32 tick = 3000;
};

TEST_F(further_option_pages_test, the_drawers_show_each_option_by_its_kind) {
    // Counts show OFF or the number, levels OFF, MIN, MED or MAX, and switches ON for any nonzero
    // word, as the 2 at page 41's index 10 shows. The five-way option shows R for 4; values
    // outside its five, such as 5, 7 and -1, write nothing.
    const struct {
        const page* p;
        u32 index;
        i32 v;
        const char* shown;
    } cases[] = {
        {&p41, 0, 2, "  2"}, {&p41, 1, 0, "OFF"}, {&p41, 2, 3, "  3"}, {&p41, 3, 1, "MIN"},
        {&p41, 4, 3, "MAX"}, {&p41, 4, 0, "OFF"}, {&p41, 5, 1, " ON"}, {&p41, 6, 3, "  3"},
        {&p41, 7, 0, "OFF"}, {&p41, 8, 1, " ON"}, {&p41, 9, 0, "OFF"}, {&p41, 10, 2, " ON"},
        {&p42, 0, 2, "MED"}, {&p42, 1, 1, " ON"}, {&p42, 2, 0, "OFF"}, {&p42, 2, 1, "  1"},
        {&p42, 2, 2, "  2"}, {&p42, 2, 3, "  3"}, {&p42, 2, 4, "  R"}, {&p42, 3, 0, "OFF"},
        {&p42, 4, 1, " ON"}, {&p42, 2, 7, "..."}, {&p42, 2, 5, "..."}, {&p42, 2, -1, "..."},
        {&p41, 3, 4, "..."},  // a level above 3 writes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p->id << " " << c.index << " " << c.v);
        // The dots are put back for every case, so a value left by an earlier case cannot pass for
        // a fresh one.
        write_guest_string(label_text(c.p->first_label + c.index) + 27, "...");
        set(*c.p, c.index, c.v);
        draw(*c.p, c.index);
        EXPECT_EQ(value(*c.p, c.index), c.shown);
    }
    // Indexes beyond the pages' options write nothing.
    guest_memory_snapshot before;
    // Index 11 is one past page 41's last option and 5 one past page 42's. 0xFFFFFFFF would pass a
    // signed upper bound check as -1, so the bound has to hold for unsigned values.
    draw(p41, 11);
    draw(p42, 5);
    draw(p42, 0xFFFFFFFF);
    // Only the 64 bytes of stack below ESP may change; a write to a label or an option word would
    // be reported.
    EXPECT_EQ(before.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(further_option_pages_test, the_pages_register_their_options_and_further_items) {
    struct further {
        u32 text;
        i32 left, top;
        u32 return_address;
    };
    // The last item of both pages comes back to the same return address, 0x412b09, so the two
    // builders share that call, while page 41's first further item has its own.
    const struct {
        const page* p;
        u32 options, first_row, pointer_x, pointer_y;
        std::vector<further> items;
    } cases[] = {
        {&p41,
         11,
         15,
         105,
         161,
         {{menu_texts::back, 195, 157, 0x413960}, {menu_texts::editor_next, 85, 157, 0x412b09}}},
        {&p42, 5, 51, 160, 151, {{menu_texts::back, 140, 147, 0x412b09}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p->id);
        call_trace trace;
        const pass_through& items = trace.pass(add_menu_item, "add_menu_item");
        set(*c.p, 1, 1);
        // A different tick for each page, 140 and 141, so a tick kept from the first opening
        // cannot satisfy the second.
        mem_write32(turn_state_block::game_tick_count, 99 + c.p->id);
        mem_write32(menu_items::menu_item_count, 5);
        open(*c.p);
        EXPECT_EQ(mem_read32(ms::pointer_x), c.pointer_x);
        EXPECT_EQ(mem_read32(ms::pointer_y), c.pointer_y);
        expect_page_opened(c.p->id, 99 + c.p->id);
        // 11 options and 2 further items make 13 on page 41; 5 and 1 make 6 on page 42. The stale
        // 5 planted above must not be added.
        const u32 count = c.options + static_cast<u32>(c.items.size());
        ASSERT_EQ(mem_read32(menu_items::menu_item_count), count);
        for (u32 i = 0; i < c.options; ++i) {
            EXPECT_EQ(item_text(i + 1), label_text(c.p->first_label + i));
            EXPECT_EQ(item_left(i + 1), 10);
            // Page 41's options run from row 15 to 135 and page 42's from 51 to 99, both clear of
            // the further items at 157 and 147.
            EXPECT_EQ(item_top(i + 1), static_cast<i32>(c.first_row + 12 * i));
        }
        EXPECT_EQ(value(*c.p, 1), c.p == &p41 ? "  1" : " ON");  // written before the item was drawn
        for (u32 k = 0; k < c.items.size(); ++k) {
            // The further items are numbered after the options, so page 41's are 12 and 13 and
            // page 42's is 6. The exit test clicks these numbers.
            const u32 n = c.options + 1 + k;
            EXPECT_EQ(item_text(n), c.items[k].text);
            EXPECT_EQ(item_left(n), c.items[k].left);
            EXPECT_EQ(item_top(n), c.items[k].top);
        }
        ASSERT_EQ(items.count(), count);
        // Recorded calls count from 0 but menu items from 1, so call c.options + k belongs to item
        // c.options + 1 + k.
        for (u32 k = 0; k < c.items.size(); ++k)
            EXPECT_EQ(items.calls()[c.options + k].return_address, c.items[k].return_address);
        EXPECT_FALSE(shows_background(130, 0, 60, 10));  // the title
    }
}

TEST_F(further_option_pages_test, clicks_step_counts_levels_switches_and_the_five_way_option) {
    // Left steps up, right steps down, and both together step up. Counts and levels keep the low
    // two bits: 7 goes up to 8 and so 0, or down to 6 and so 2. A switch flips its lowest bit, so
    // 6 becomes 7 and still shows ON. The five-way option takes the remainder by 5, and a negative
    // result becomes 4: 12 down is 11 and so 1, while -3 down is -4 and so 4.
    const struct {
        const page* p;
        u32 index;
        i32 before;
        u32 left, right;
        i32 after;
        const char* shown;
    } cases[] = {
        {&p41, 0, 3, 1, 0, 0, "OFF"},
        {&p41, 0, 0, 0, 2, 3, "  3"},
        {&p41, 1, 1, 1, 0, 2, "  2"},
        {&p41, 2, 7, 1, 0, 0, "OFF"},
        {&p41, 6, 7, 0, 2, 2, "  2"},
        {&p41, 3, 3, 1, 0, 0, "OFF"},
        {&p41, 4, 0, 0, 2, 3, "MAX"},
        {&p41, 3, 1, 1, 2, 2, "MED"},
        {&p41, 5, 0, 1, 0, 1, " ON"},
        {&p41, 7, 1, 0, 2, 0, "OFF"},
        {&p41, 10, 6, 1, 0, 7, " ON"},
        {&p42, 0, 3, 1, 0, 0, "OFF"},
        {&p42, 0, 0, 0, 2, 3, "MAX"},
        {&p42, 2, 4, 1, 0, 0, "OFF"},
        {&p42, 2, 0, 0, 2, 4, "  R"},
        {&p42, 2, 7, 1, 0, 3, "  3"},
        {&p42, 2, 2, 1, 2, 3, "  3"},
        {&p42, 2, -3, 0, 2, 4, "  R"},
        {&p42, 2, 12, 0, 2, 1, "  1"},
        {&p42, 4, 0, 0, 2, 1, " ON"},
        // Words at the ends of the range: the guest's add wraps.
        {&p41, 0, INT32_MAX, 1, 0, 0, "OFF"},
        {&p41, 1, INT32_MIN, 0, 2, 3, "  3"},
        {&p41, 3, INT32_MAX, 1, 0, 0, "OFF"},
        {&p42, 2, INT32_MAX, 1, 0, 4, "  R"},
        {&p42, 2, INT32_MIN, 0, 2, 2, "  2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p->id << " " << c.index << " " << c.before << " " << c.left << c.right);
        set(*c.p, c.index, c.before);
        // Opened after the word is set, so the picture holds the old value and the click has
        // something to redraw.
        open(*c.p);
        // Item numbers start at 1, so the option with index 0 is item 1.
        click(*c.p, c.index + 1, c.left, c.right);
        EXPECT_EQ(word(*c.p, c.index), c.after);
        EXPECT_EQ(value(*c.p, c.index), c.shown);
        EXPECT_EQ(mem_read32(ms::page_id), c.p->id);
        EXPECT_EQ(mem_read32(ms::slide_in), 1u);
        // The item was redrawn: the picture equals a fresh build's.
        const std::vector<u8> shown = read_guest_bytes(menu_buffer::first, menu_buffer::size);
        // The builder draws the whole page from the same words. Any difference means that the
        // click left part of the old value on the picture or damaged something beside it.
        ASSERT_TRUE(call_guest(*c.p->builder));
        EXPECT_EQ(read_guest_bytes(menu_buffer::first, menu_buffer::size), shown);
    }
}

TEST_F(further_option_pages_test, a_stored_five_way_7_shows_unchanged_until_a_step_brings_it_back) {
    set(p42, 2, 7);
    // Label 13 is page 42's index 2. The question marks differ from the planted dots, so they also
    // show that opening the page does not rewrite the label.
    write_guest_string(label_text(13) + 27, "???");
    open(p42);
    EXPECT_EQ(value(p42, 2), "???");
    // Item 3 is index 2; the step takes 7 to 8, whose remainder by 5 is 3, and the label is valid
    // again.
    click(p42, 3, 1);
    EXPECT_EQ(word(p42, 2), 3);
    EXPECT_EQ(value(p42, 2), "  3");
}

TEST_F(further_option_pages_test, the_repeat_and_the_exits) {
    open(p41);
    set(p41, 0, 0);
    // The first press steps at once. No release is needed before it, since the page has just been
    // opened.
    run(p41, 1, 1);
    EXPECT_EQ(word(p41, 0), 1);
    // The button stays down for ticks 1 to 35 after the step without effect; the run after the
    // loop is tick 36 and steps again.
    for (int k = 0; k < 35; ++k) run(p41, 1, 1);
    EXPECT_EQ(word(p41, 0), 1);
    run(p41, 1, 1);
    EXPECT_EQ(word(p41, 0), 2);
    // Item 12 is page 41's way back. It comes one tick after a step, when an option would still
    // have to wait.
    run(p41, 12, 1);  // at once, the gate shut
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    open(p41);
    // Item 13 leads on to page 42, here with the right button, so the exits take either button.
    run(p41, 13, 0, 2);
    EXPECT_EQ(mem_read32(ms::page_id), 42u);
    open(p42);
    run(p42, 6, 1);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
    // Off the items nothing happens on page 42, and with no button down only
    // the repeat tick is cleared.
    open(p42);
    // Taken after the opening, so that only what the two runs of the click write is counted.
    guest_memory_snapshot before;
    click(p42, 0, 1);
    EXPECT_EQ(before.writes_outside({{regs.esp - 64, 64},
                                     {ms::button_repeat_tick, 4},
                                     {turn_state_block::game_tick_count, 4},
                                     {ms::pointer_x, 8},
                                     {frame_globals_block::menu_hit_flag, 4},
                                     {frame_globals_block::mouse_right, 8}}),  // and the left button
              "");
    EXPECT_EQ(mem_read32(ms::page_id), 42u);
}

// An entry planted in a switch table must change what the page does, so a handler or drawer with
// fixed cases in its own code would fail here.
TEST_F(further_option_pages_test, the_handlers_and_drawers_follow_the_game_s_tables) {
    // Page 41's index 0 planted with the case of index 5 (a switch).
    mem_write32(page_41_action_cases::table, page_41_action_cases::cases[5]);
    // The action and the value go through separate tables. Both entries of index 0 are changed, so
    // the click and the label agree on the same option word.
    mem_write32(page_41_value_cases::table, page_41_value_cases::cases[5]);
    set(p41, 0, 2);
    set(p41, 5, 0);
    open(p41);
    // The case brings its own option word but the label still follows the index: label 0 shows
    // option 5's 0 as OFF, although option 0 holds 2.
    EXPECT_EQ(value(p41, 0), "OFF");
    click(p41, 1, 1);
    // The click on item 1 steps option 5's word and leaves option 0 at 2, and label 0 turns to ON.
    EXPECT_EQ(word(p41, 5), 1);
    EXPECT_EQ(word(p41, 0), 2);
    EXPECT_EQ(value(p41, 0), " ON");
    // Foreign entries run through the entry table in place of the rest.
    recording_double foreign{have_two_teams};
    // Index 2 of page 42 now leads to a routine that is no case of this switch. It must be called
    // and the usual step skipped, so the word stays 1.
    mem_write32(page_42_action_cases::table + 4 * 2, have_two_teams_address);
    set(p42, 2, 1);
    open(p42);
    click(p42, 3, 1);
    EXPECT_EQ(foreign.count(), 1u);
    EXPECT_EQ(word(p42, 2), 1);
    // The five-way value has a table of its own, indexed by the stored value; entry 1 fits because
    // the word still holds 1.
    mem_write32(five_way_value_cases::table + 4 * 1, have_two_teams_address);
    draw(p42, 2);
    EXPECT_EQ(foreign.count(), 2u);
    // The foreign routine sees the return address of the drawer's own caller, so the drawer
    // reaches it by a jump and not by a call.
    EXPECT_EQ(foreign.calls()[1].return_address, test_return_address);
}

}  // namespace
