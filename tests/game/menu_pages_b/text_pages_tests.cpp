// The two pages of fixed text: each draws its title and eleven lines and
// registers one item; page 11 opens with the pointer on it; the left button
// on the item goes on (11 to 46, 46 to 1) and nothing else acts; and the
// routine that shifts one line of page 11 up to its zero, at most 32
// characters.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/text_pages.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace tp = text_pages;
using calls = std::vector<std::vector<u32>>;

constexpr u32 text_area = 0x4a0000;
u32 text_at(u32 page, u32 k) { return text_area + (page == 11 ? 0 : 0x1000) + 0x40 * k; }

class text_pages_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        for (u32 k = 0; k < tp::line_count; ++k) {
            // The tables hold the addresses of the lines, not their characters, so each entry is
            // one 32-bit word.
            mem_write32(tp::page_11_texts + 4 * k, text_at(11, k));
            mem_write32(tp::page_46_texts + 4 * k, text_at(46, k));
        }
    }
    static void reset() { reset_register_markers(); }
    // The calls a builder makes, in order: clear (0), draw_text_centred_at
    // (1), draw_text_centred (2) and add_menu_item (3) with their registers
    // and the item count at the call.
    calls build(recompiled_fn builder) {
        // Each entry starts with the number of its routine, which lets a single comparison check
        // the order of the calls together with their arguments.
        calls made;
        call_trace trace;
        trace.watch(clear_menu_page, "clear", 0, [&](const recorded_call&) { made.push_back({0}); });
        trace.watch(draw_text_centred_at, "at", 0, [&](const recorded_call& c) {
            made.push_back({1, c.registers.eax, c.registers.edx, c.registers.ebx});
        });
        trace.watch(draw_text_centred, "centred", 0, [&](const recorded_call& c) {
            made.push_back({2, c.registers.eax, c.registers.edx});
        });
        trace.watch(add_menu_item, "add", 0, [&](const recorded_call& c) {
            made.push_back(
                {3, c.registers.eax, c.registers.edx, c.registers.ebx, mem_read32(menu_items::menu_item_count)});
        });
        // A count left over from another page. The item must be added with a count of 0, so the 5
        // has to be cleared before that call.
        mem_write32(menu_items::menu_item_count, 5);
        reset();
        EXPECT_TRUE(call_guest(builder));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return made;
    }
    static calls expected_build(u32 page, u32 title, u32 item_text) {
        calls c{{0}, {1, 160, 0, title}};
        // The lines are 12 apart, from 18 for the first to 138 for the eleventh; the item at 150
        // follows at the same distance.
        for (u32 k = 0; k < tp::line_count; ++k) c.push_back({2, 18 + 12 * k, text_at(page, k)});
        c.push_back({3, 160, 150, item_text, 0});
        return c;
    }
};

TEST_F(text_pages_test, each_page_draws_its_title_eleven_lines_and_one_item) {
    EXPECT_EQ(build(krnx::build_page_11), expected_build(11, tp::page_11_title, menu_texts::editor_next));
    EXPECT_EQ(build(krnx::build_page_46), expected_build(46, tp::page_46_title, menu_texts::back));

    // The builder was checked above, so here it is only counted, and what is left to check is the
    // work of open_page_11 itself.
    recording_double builder(build_page_11);
    mem_write32(turn_state_block::game_tick_count, 1234);
    reset();
    ASSERT_TRUE(call_guest(krnx::open_page_11));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(builder.count(), 1u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    // The item was added at 160, 150, so the pointer opens at the same x and 6 further down.
    EXPECT_EQ(mem_read32(ms::pointer_y), 156u);
    expect_page_opened(11, 1234);
}

TEST_F(text_pages_test, the_left_button_on_the_item_goes_on_and_nothing_else_acts) {
    fixed_hit_test hit;
    struct click_case {
        u32 item, left, right;
        bool leaves;
    };
    // Only item 1 with the left button leaves the page. The right button neither does so alone nor
    // prevents it when both are down, and items 0 and 2 do nothing.
    const click_case cases[] = {
        {1, 1, 0, true}, {1, 1, 2, true}, {1, 0, 2, false}, {0, 1, 0, false}, {2, 1, 0, false}, {1, 0, 0, false},
    };
    for (auto [handler, page, next] :
         {std::tuple<recompiled_fn, u32, u32>{krnx::run_page_11, 11, 46}, {krnx::run_page_46, 46, 1}}) {
        for (const click_case& c : cases) {
            // Packs the case into one number for the failure message: page 11, item 1, left 1 and
            // right 0 give 11110.
            SCOPED_TRACE(page * 1000 + c.item * 100 + c.left * 10 + c.right);
            run_handler_on_page(handler, page, hit, c.item, c.left, c.right, 44);
            EXPECT_EQ(mem_read32(ms::page_id), c.leaves ? next : page);
            EXPECT_EQ(mem_read32(ms::slide_in), c.leaves ? 0u : 1u);
            // The tick of 44 is expected in every case, whether the click acted or not.
            EXPECT_EQ(mem_read32(ms::button_repeat_tick), 44u);
        }
    }
}

TEST_F(text_pages_test, a_line_of_page_11_moves_by_its_own_amount_up_to_its_zero) {
    const std::string long_line(40, 'A');
    for (u32 k = 0; k < tp::line_count; ++k)
        write_guest_string(text_at(11, k), k == 4 ? long_line : "HELP " + std::to_string(k));
    // "HELP 2" has its zero at offset 6, so these bytes begin right behind it and would be changed
    // by a loop that ran past the zero.
    write_guest_bytes(text_at(11, 2) + 7, std::string("AFTER"));  // behind line 2's zero

    std::vector<u8> amounts;
    for (u32 k = 0; k < tp::line_count; ++k) {
        SCOPED_TRACE(k);
        const std::vector<u8> before = read_guest_bytes(text_at(11, k), 48);
        guest_memory_snapshot snapshot;
        reset();
        regs.eax = k;
        ASSERT_TRUE(call_guest(krnx::offset_page_11_text));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const u32 length = k == 4 ? 32 : static_cast<u32>(("HELP " + std::to_string(k)).size());
        // Apart from the line's own characters, only the one word below the stack pointer may be
        // written. The ending zero lies outside the range and must survive.
        EXPECT_EQ(snapshot.writes_outside({{text_at(11, k), length}, {regs.esp - 4, 4}}), "");
        const std::vector<u8> after = read_guest_bytes(text_at(11, k), 48);
        // The difference is taken modulo 256, so a character that wraps past 255 still gives the
        // same amount as the others in its line.
        const u8 amount = static_cast<u8>(after[0] - before[0]);
        EXPECT_NE(amount, 0);
        for (u32 j = 0; j < length; ++j) EXPECT_EQ(static_cast<u8>(after[j] - before[j]), amount) << j;
        amounts.push_back(amount);
    }
    EXPECT_EQ(read_guest_string(text_at(11, 2) + 7), "AFTER");
    // The amount is the line's own: shifted again, line 3 moves as far again.
    regs.eax = 3;
    const u8 first = mem_read8(text_at(11, 3));
    ASSERT_TRUE(call_guest(krnx::offset_page_11_text));
    // The second shift starts from the already shifted text, so equal steps show that the amount
    // does not depend on the characters.
    EXPECT_EQ(static_cast<u8>(mem_read8(text_at(11, 3)) - first), amounts[3]);
}

}  // namespace
