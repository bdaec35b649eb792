// The tool amount page and the option mode: the amount texts, the page's 19
// items in two columns, the steps through ON, OFF and 1-9 with the 36-tick
// repeat, the back item acting at once; the codes typed through key_queue
// (a breaking character resets its code, the codes only read on page 6 or in
// play, typing a code twice changes nothing), and the amounts of tools
// 18-20 exchanged with the kept ones and back, through the real
// enable_option_mode and disable_option_mode.
#include <cstdint>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/option_mode.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/game/system/key_queue_input.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace go = game_options_block;
namespace rg = round_globals_block;
namespace labels = tool_item_labels;

constexpr u32 label_texts = 0x452100, label_size = 16;
constexpr char on_code[] = "KRANXY", off_code[] = "QWERTZ";

u32 amount_word(u32 tool) { return settings_image::tool_amounts + 4 * tool; }
i32 amount(u32 tool) { return static_cast<i32>(mem_read32(amount_word(tool))); }
void set_amount(u32 tool, i32 value) { mem_write32(amount_word(tool), static_cast<u32>(value)); }
std::string label(u32 tool) { return read_guest_string(mem_read32(labels::at(tool))); }
// The guest stack below ESP, where the calls leave their return addresses.
guest_range stack() { return {regs.esp - 256, 256}; }
// The 11 name characters of a tool's label.
std::string name_of(char c, u32 tool) { return std::string(1, c) + "NAME " + std::to_string(100 + tool) + "  "; }

class tool_amount_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        // Labels of 14 characters: an 11-character name, "???" for the amount.
        for (u32 t = 0; t < labels::count; ++t) {
            mem_write32(labels::at(t), label_texts + label_size * t);
            write_guest_string(label_texts + label_size * t, name_of('T', t) + "???");
        }
        write_guest_bytes(option_tool_names::tool_5_option, name_of('O', 5));
        write_guest_bytes(option_tool_names::tool_5_normal, name_of('T', 5));
        write_guest_bytes(option_tool_names::tool_3_option, name_of('O', 3));
        write_guest_bytes(option_tool_names::tool_3_normal, name_of('T', 3));
        write_guest_bytes(option_tool_names::tool_9_option, name_of('O', 9));
        write_guest_bytes(option_tool_names::tool_9_normal, name_of('T', 9));
        write_guest_bytes(option_codes::on, on_code, 6);
        write_guest_bytes(option_codes::off, off_code, 6);
        write_guest_string(tool_amount_page_texts::title, "TOOLS");
        for (u32 t = 0; t <= 20; ++t) set_amount(t, static_cast<i32>(t % 11) - 1);
    }

    void open() {
        reset_markers();
        ASSERT_TRUE(call_guest(open_page_6));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void run(u32 item, u32 left, u32 right = 0) { run_handler(run_page_6, tick++, item, left, right); }
    // A click: both buttons up for one tick, then down for one.
    void click(u32 item, u32 left, u32 right = 0) {
        run(0, 0, 0);
        run(item, left, right);
    }

    // Characters into key_queue behind the ones waiting.
    static void type(const std::string& text) { queue_keys(text); }
    static u32 waiting() {
        return (mem_read32(timer_state::key_queue_write) - mem_read32(timer_state::key_queue_read)) & 15;
    }
    // poll_option_keys once per character typed, as menu_tick calls it.
    static void poll(u32 times) {
        for (u32 k = 0; k < times; ++k) {
            reset_markers();
            ASSERT_TRUE(call_guest(poll_option_keys));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
    }
    static void on_page_6() {
        mem_write32(ms::page_id, 6);
        mem_write32(go::menu_open_flag, 1);
    }

    u32 tick = 1000;
};

TEST_F(tool_amount_page_test, format_tool_amount_writes_on_off_or_the_number_in_three_characters) {
    const struct {
        i32 amount;
        const char* shown;
    } cases[] = {{-1, " ON"}, {-7, " ON"}, {0, "OFF"}, {7, "  7"}, {42, " 42"}, {1234, "234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        write_guest_string(0x452000, "ABCDE");
        reset_markers();
        regs.eax = 0x452001;
        regs.edx = static_cast<u32>(c.amount);
        ASSERT_TRUE(call_guest(format_tool_amount));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(0x452000), std::string("A") + c.shown + "E");  // no terminator
    }
}

TEST_F(tool_amount_page_test, format_tool_item_shows_tools_20_18_19_on_items_3_5_9_in_the_option_mode) {
    set_amount(3, 3), set_amount(5, 5), set_amount(9, 0), set_amount(4, -1);
    set_amount(20, 8), set_amount(18, -1), set_amount(19, 2);
    const auto format_all = [] {
        for (u32 i = 0; i < 19; ++i) {
            reset_markers();
            regs.eax = i;
            ASSERT_TRUE(call_guest(format_tool_item));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
    };
    guest_memory_snapshot untouched;
    format_all();
    EXPECT_EQ(label(3), name_of('T', 3) + "  3");
    EXPECT_EQ(label(4), name_of('T', 4) + " ON");
    EXPECT_EQ(label(5), name_of('T', 5) + "  5");
    EXPECT_EQ(label(9), name_of('T', 9) + "OFF");
    // Only the 18 amount fields were written; index 18 has no label to write.
    std::vector<guest_range> fields = {stack()};
    for (u32 t = 0; t < 18; ++t) fields.push_back({label_texts + label_size * t + 11, 3});
    EXPECT_EQ(untouched.writes_outside(fields), "");
    mem_write32(rg::option_mode_word, 1);
    format_all();
    EXPECT_EQ(label(3), name_of('T', 3) + "  8");
    EXPECT_EQ(label(4), name_of('T', 4) + " ON");
    EXPECT_EQ(label(5), name_of('T', 5) + " ON");
    EXPECT_EQ(label(9), name_of('T', 9) + "  2");
}

TEST_F(tool_amount_page_test, the_page_lists_tools_0_to_17_in_two_columns_and_the_back_item) {
    mem_write32(turn_state_block::game_tick_count, 4321);
    mem_write32(menu_items::menu_item_count, 7);
    open();
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(6, 4321);
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 19u);
    for (u32 n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        const u32 tool = n - 1;
        EXPECT_EQ(item_text(n), label_texts + label_size * tool);
        EXPECT_EQ(item_left(n), (n % 2 == 1 ? 80 : 240) - 70);  // 14 characters centred
        EXPECT_EQ(item_top(n), static_cast<i32>(24 + 12 * (tool / 2)));
        const i32 a = static_cast<i32>(tool % 11) - 1;
        EXPECT_EQ(label(tool).substr(11), a < 0 ? " ON" : a == 0 ? "OFF" : "  " + std::to_string(a));
    }
    EXPECT_EQ(item_text(19), menu_texts::back);
    EXPECT_EQ(item_left(19), 140);
    EXPECT_EQ(item_top(19), 144);
    EXPECT_FALSE(shows_background(135, 0, 50, 10));  // the title
}

TEST_F(tool_amount_page_test, clicks_cycle_the_amounts_through_on_off_and_one_to_nine) {
    open();
    const struct {
        i32 before;
        u32 left, right;
        i32 after;
        const char* shown;
    } cases[] = {
        {9, 1, 0, -1, " ON"},
        {-1, 0, 2, 9, "  9"},
        {0, 0, 2, -1, " ON"},
        {-1, 1, 0, 0, "OFF"},
        {0, 1, 0, 1, "  1"},
        {4, 1, 2, 5, "  5"},
        {12, 1, 0, -1, " ON"},
        {-5, 0, 2, 9, "  9"},
        // The ends of the range wrap as the guest's add does.
        {INT32_MAX, 1, 0, 9, "  9"},
        {INT32_MIN, 0, 2, -1, " ON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.left << c.right);
        set_amount(6, c.before);
        click(7, c.left, c.right);  // item 7 is tool 6
        EXPECT_EQ(amount(6), c.after);
        EXPECT_EQ(amount(7), 6);  // its neighbours stay
        EXPECT_EQ(label(6).substr(11), c.shown);
        EXPECT_EQ(mem_read32(ms::page_id), 6u);
    }
    // The item was redrawn with its new text: the picture equals a fresh build's.
    const std::vector<u8> shown = read_guest_bytes(menu_buffer::first, menu_buffer::size);
    ASSERT_TRUE(call_guest(build_page_6));
    EXPECT_EQ(read_guest_bytes(menu_buffer::first, menu_buffer::size), shown);
}

TEST_F(tool_amount_page_test, a_held_button_steps_at_once_then_every_36_ticks_and_the_back_item_leaves_at_once) {
    open();
    set_amount(0, 1);
    run(1, 1);  // the first tick of the press
    EXPECT_EQ(amount(0), 2);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 1000u);
    for (u32 k = 1; k <= 35; ++k) run(1, 1);
    EXPECT_EQ(amount(0), 2);
    run(1, 1);  // 36 ticks after the first step
    EXPECT_EQ(amount(0), 3);
    run(0, 0, 0);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    run(1, 1);  // released and pressed again: at once
    EXPECT_EQ(amount(0), 4);
    // The back item does not wait for the gate.
    run(19, 1);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(amount(0), 4);
    // In the first 35 ticks of the game nothing steps, since the gate compares with 0.
    open();
    tick = 34;
    click(1, 1);
    EXPECT_EQ(amount(0), 4);
    run(1, 1);
    EXPECT_EQ(amount(0), 5);
}

TEST_F(tool_amount_page_test, in_the_option_mode_items_4_6_and_10_step_tools_20_18_and_19) {
    mem_write32(rg::option_mode_word, 1);
    set_amount(20, 9), set_amount(18, 0), set_amount(19, -1);
    const i32 normal[3] = {amount(3), amount(5), amount(9)};
    open();
    click(4, 1);
    click(6, 0, 2);
    click(10, 1);
    EXPECT_EQ(amount(20), -1);
    EXPECT_EQ(amount(18), -1);
    EXPECT_EQ(amount(19), 0);
    EXPECT_EQ(label(3).substr(11), " ON");
    EXPECT_EQ(label(9).substr(11), "OFF");
    EXPECT_EQ(amount(3), normal[0]);
    EXPECT_EQ(amount(5), normal[1]);
    EXPECT_EQ(amount(9), normal[2]);
}

TEST_F(tool_amount_page_test, mark_creatures_and_copy_amounts_write_only_their_words) {
    guest_memory_snapshot off;
    reset_markers();
    ASSERT_TRUE(call_guest(mark_creatures_from_option));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(off.writes_outside({stack()}), "");
    mem_write32(rg::option_mode_word, 5);
    guest_memory_snapshot on;
    ASSERT_TRUE(call_guest(mark_creatures_from_option));
    std::vector<guest_range> flags = {stack()};
    for (u32 n = 0; n < 16; ++n) {
        for (u32 f : {creature_record::option_slot_5, creature_record::option_slot_3, creature_record::option_slot_9})
            EXPECT_EQ(mem_read32(creature_record::at(n) + f), 1u);
        flags.push_back({creature_record::at(n) + creature_record::option_slot_5, 12});
    }
    EXPECT_EQ(on.writes_outside(flags), "");

    set_amount(18, 4), set_amount(19, -1), set_amount(20, 0);
    fill_guest_memory(0x77, tool_stock_table::first, 4 * 88);
    guest_memory_snapshot stock;
    reset_markers();
    ASSERT_TRUE(call_guest(copy_option_tool_amounts));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<guest_range> rows = {stack()};
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 18)), 4u);
        EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(team, 19))), -1);
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 20)), 0u);
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 17)), 0x77777777u);
        rows.push_back({tool_stock_table::at(team, 18), 12});
    }
    EXPECT_EQ(stock.writes_outside(rows), "");
}

TEST_F(tool_amount_page_test, read_option_code_completes_a_code_only_typed_without_a_break) {
    const struct {
        const char* typed;
        std::vector<u32> results;  // one per call
    } cases[] = {
        {"KRANXY", {0, 0, 0, 0, 0, 1}},
        {"QWERTZ", {0, 0, 0, 0, 0, 2}},
        // The K that breaks "KRA" is not taken as the code's first character.
        {"KRAKRANXY", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"KRAxKRANXY", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // Both codes are followed at once; completing one resets the other.
        {"QWKRANXYERTZ", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        mem_write32(option_code_index::on, 0);
        mem_write32(option_code_index::off, 0);
        mem_write32(timer_state::key_queue_read, 0);
        mem_write32(timer_state::key_queue_write, 0);
        type(c.typed);
        std::vector<u32> results;
        for (std::size_t k = 0; k < c.results.size(); ++k) {
            reset_markers();
            ASSERT_TRUE(call_guest(read_option_code));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            results.push_back(regs.eax);
        }
        EXPECT_EQ(results, c.results);
    }
    // An empty queue: 0, and the partial match stays.
    mem_write32(timer_state::key_queue_read, 0);
    mem_write32(timer_state::key_queue_write, 0);
    type("KRA");
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(call_guest(read_option_code));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(mem_read32(option_code_index::on), 3u);
}

TEST_F(tool_amount_page_test, codes_are_read_only_on_page_6_or_in_play_without_the_menu) {
    const struct {
        const char* name;
        i32 page;
        u32 menu_open, preview;
        bool read;
    } cases[] = {
        {"page 6", 6, 1, 7, true},           {"play", 0, 0, 0, true},
        {"page 5", 5, 1, 0, false},          {"page 6, menu closed", 6, 0, 0, false},
        {"preview in play", 0, 0, 3, false}, {"page 0, menu open", 0, 1, 0, false},
    };
    recording_double build{build_page_6};
    call_trace trace;
    trace.watch(enable_option_mode, "enable_option_mode");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(ms::page_id, static_cast<u32>(c.page));
        mem_write32(go::menu_open_flag, c.menu_open);
        mem_write32(go::preview_countdown, c.preview);
        mem_write32(rg::option_mode_word, 0);
        mem_write32(timer_state::key_queue_read, 0);
        mem_write32(timer_state::key_queue_write, 0);
        mem_write32(option_code_index::on, 0);
        type("KRANXY");
        guest_memory_snapshot before;
        const u32 builds = build.count(), enables = trace.count("enable_option_mode");
        poll(6);
        if (c.read) {
            EXPECT_EQ(waiting(), 0u);
            EXPECT_EQ(mem_read32(rg::option_mode_word), 1u);
            EXPECT_EQ(trace.count("enable_option_mode") - enables, 1u);
            EXPECT_EQ(build.count() - builds, c.page == 6 ? 1u : 0u);  // page 6 is drawn again
        } else {
            EXPECT_EQ(waiting(), 6u);  // left for other readers
            EXPECT_EQ(before.writes_outside({stack()}), "");
        }
    }
}

TEST_F(tool_amount_page_test, the_codes_exchange_tools_18_to_20_with_the_kept_amounts_and_rename_the_labels) {
    call_trace trace;
    trace.pass(enable_option_mode, "enable_option_mode");
    trace.pass(disable_option_mode, "disable_option_mode");
    trace.watch(show_message_at_once, "show_message_at_once");
    trace.watch(select_first_stocked_tool, "select_first_stocked_tool");
    mem_write32(saved_option_amounts::tool_20, 5);
    mem_write32(saved_option_amounts::tool_18, static_cast<u32>(-1));
    mem_write32(saved_option_amounts::tool_19, 2);
    set_amount(18, 0), set_amount(19, 0), set_amount(20, 0);
    open();
    on_page_6();
    type("KRANXY");
    poll(6);
    // On: the kept amounts back, every team given them, the names switched.
    EXPECT_EQ(mem_read32(rg::option_mode_word), 1u);
    EXPECT_EQ(amount(20), 5);
    EXPECT_EQ(amount(18), -1);
    EXPECT_EQ(amount(19), 2);
    for (u32 team = 0; team < 4; ++team) {
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 20)), 5u);
        EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(team, 18))), -1);
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 19)), 2u);
    }
    for (u32 n = 0; n < 16; ++n) EXPECT_EQ(mem_read32(creature_record::at(n) + creature_record::option_slot_3), 1u);
    EXPECT_EQ(label(3), name_of('O', 3) + "  5");  // rebuilt page: tool 20's amount on item 4
    EXPECT_EQ(label(5), name_of('O', 5) + " ON");
    EXPECT_EQ(label(9), name_of('O', 9) + "  2");
    EXPECT_EQ(label(4), name_of('T', 4) + "  3");
    EXPECT_EQ(trace.count("show_message_at_once"), 1u);

    // The on code again changes nothing: no message, no copies.
    set_amount(20, 7);
    type("KRANXY");
    guest_memory_snapshot on;
    poll(6);
    EXPECT_EQ(on.writes_outside({stack(),
                                 {timer_state::key_queue_read, 4},
                                 {option_code_index::first, 8},
                                 {key_queue::buffer, key_queue::size}}),
              "");
    EXPECT_EQ(trace.count("enable_option_mode"), 1u);

    // Off: the amounts kept aside, none for anyone, the normal names back.
    type("QWERTZ");
    poll(6);
    EXPECT_EQ(mem_read32(rg::option_mode_word), 0u);
    EXPECT_EQ(mem_read32(saved_option_amounts::tool_20), 7u);
    EXPECT_EQ(static_cast<i32>(mem_read32(saved_option_amounts::tool_18)), -1);
    EXPECT_EQ(mem_read32(saved_option_amounts::tool_19), 2u);
    for (u32 tool : {18u, 19u, 20u}) {
        EXPECT_EQ(amount(tool), 0);
        for (u32 team = 0; team < 4; ++team) EXPECT_EQ(mem_read32(tool_stock_table::at(team, tool)), 0u);
    }
    for (u32 n = 0; n < 16; ++n) EXPECT_EQ(mem_read32(creature_record::at(n) + creature_record::option_slot_3), 0u);
    EXPECT_EQ(label(3), name_of('T', 3) + "  2");
    EXPECT_EQ(label(5), name_of('T', 5) + "  4");
    EXPECT_EQ(label(9), name_of('T', 9) + "  8");
    EXPECT_EQ(trace.count("disable_option_mode"), 1u);
    EXPECT_EQ(trace.count("select_first_stocked_tool"), 1u);

    // On once more: the same amounts as when the mode was switched off.
    type("KRANXY");
    poll(6);
    EXPECT_EQ(amount(20), 7);
    EXPECT_EQ(amount(18), -1);
    EXPECT_EQ(amount(19), 2);
}

}  // namespace

namespace {

// The menu driver's tick with the real page dispatch, page 6 and code
// reader: the page opened once the last one has slid out, the code typed
// while it shows, and a click then stepping tool 20 on item 4.
TEST_F(tool_amount_page_test, menu_tick_reads_the_code_on_page_6_and_the_page_then_steps_tool_20) {
    call_trace trace;
    trace.watch(track_turn_stats, "track_turn_stats");
    trace.watch(show_message_at_once, "show_message_at_once");
    mem_write32(go::menu_open_flag, 1);
    mem_write32(ms::page_id, 6);
    mem_write32(ms::slide_offset, 168);
    mem_write32(saved_option_amounts::tool_20, 4);
    mem_write32(page_handler_table::at(5), page_handler_table::call_site(5));  // page 6's handler
    for (u32 r : {frame_globals_block::mouse_x, frame_globals_block::mouse_y, frame_globals_block::mouse_prev_x,
                  frame_globals_block::mouse_prev_y})
        mem_write32(r, 512);
    const auto menu_tick_once = [this] {
        mem_write32(turn_state_block::game_tick_count, tick++);
        ASSERT_TRUE(call_guest(menu_tick));
    };
    menu_tick_once();  // opens page 6
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 19u);
    type("KRANXY");
    for (int k = 0; k < 34; ++k) menu_tick_once();  // sliding in: the codes are read all the same
    EXPECT_EQ(mem_read32(rg::option_mode_word), 1u);
    EXPECT_EQ(waiting(), 0u);
    EXPECT_EQ(label(3), name_of('O', 3) + "  4");
    EXPECT_EQ(mem_read32(ms::slide_offset), 0u);
    mem_write32(ms::pointer_x, static_cast<u32>(item_left(4) + 3));
    mem_write32(ms::pointer_y, static_cast<u32>(item_top(4) + 3));
    mem_write32(frame_globals_block::mouse_left_button, 1);
    menu_tick_once();
    EXPECT_EQ(amount(20), 5);
    EXPECT_EQ(amount(3), 2);
    EXPECT_EQ(label(3), name_of('O', 3) + "  5");
    EXPECT_EQ(trace.count("show_message_at_once"), 1u);
}

}  // namespace
