// The page dispatch: every page id through the handler table as the game's
// code holds it (read at each use), the hover rule with its exceptions on
// pages 3 and 10, the quit fade stopping everything, and open_page's openers
// with page 46's own tail.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "game/system/palette_fader_state.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace pt = page_handler_table;

// Runs run_page_handler and open_page with the page functions replaced by recording doubles, so a
// test sees which one ran, from which return address and with which registers. The handlers array
// feeds both the guest table that SetUp plants and the expected results. The dispatch tests mostly
// go through run, which sets the page, answers the hit test and collects what was called. The
// open_page tests use a fixture of their own and install their doubles themselves.
struct page_slot {
    int page;
    recompiled_fn* slot;
    const char* name;
};
// PAGE(4, run_page) gives {4, &run_page_4, "run_page_4"}, so the number, the function and the name
// cannot drift apart.
#define PAGE(n, prefix) \
    { n, &prefix##_##n, #prefix "_" #n }
// The order matters: an entry's position, not its page, picks its call site. Page 14 comes right
// after page 12, so it has call site 12, not 13.
const page_slot handlers[] = {
    PAGE(1, run_page),  PAGE(2, run_page),  PAGE(3, run_page),  PAGE(4, run_page),  PAGE(5, run_page),
    PAGE(6, run_page),  PAGE(7, run_page),  PAGE(8, run_page),  PAGE(9, run_page),  PAGE(10, run_page),
    PAGE(11, run_page), PAGE(12, run_page), PAGE(14, run_page), PAGE(15, run_page), PAGE(16, run_page),
    PAGE(20, run_page), PAGE(21, run_page), PAGE(22, run_page), PAGE(23, run_page), PAGE(30, run_page),
    PAGE(40, run_page), PAGE(41, run_page), PAGE(42, run_page), PAGE(43, run_page), PAGE(44, run_page),
    PAGE(45, run_page), PAGE(46, run_page),
};
// Pages 20, 21, 22 and 30 have a handler but no opener. Page 46 is left out because open_page
// handles it without an opener function, which has a test of its own.
const page_slot openers[] = {
    PAGE(1, open_page),  PAGE(2, open_page),  PAGE(3, open_page),  PAGE(4, open_page),  PAGE(5, open_page),
    PAGE(6, open_page),  PAGE(7, open_page),  PAGE(8, open_page),  PAGE(9, open_page),  PAGE(10, open_page),
    PAGE(11, open_page), PAGE(12, open_page), PAGE(14, open_page), PAGE(15, open_page), PAGE(16, open_page),
    PAGE(23, open_page), PAGE(40, open_page), PAGE(41, open_page), PAGE(42, open_page), PAGE(43, open_page),
    PAGE(44, open_page), PAGE(45, open_page),
};
#undef PAGE

class page_dispatch_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The table as the game's image holds it.
        u32 site = 0;
        std::map<int, u32> sites;
        for (const page_slot& h : handlers) sites[h.page] = pt::call_site(site++);
        // Page p uses entry p - 1. A page without a handler gets the exit address, as page 13 does
        // in entry 12.
        for (u32 p = 1; p <= pt::count; ++p)
            mem_write32(pt::at(p - 1), sites.count(static_cast<int>(p)) ? sites[static_cast<int>(p)] : pt::exit);
        for (const page_slot& h : handlers)
            doubles.push_back(std::make_unique<recording_double>(*h.slot, 0, [this, h](const recorded_call& c) {
                ran.push_back(h.name);
                return_addresses.push_back(c.return_address);
                eax_at_call = c.registers.eax;
                // Overwriting these registers makes the check in run meaningful: they hold their
                // markers afterwards only if run_page_handler restores them itself.
                regs.ebx = regs.edx = regs.esi = regs.edi = 0x5a5a;  // a handler's own use
            }));
        // The hit test double in run expects exactly these two values in EAX and EDX.
        mem_write32(ms::pointer_x, 120);
        mem_write32(ms::pointer_y, 77);
    }

    // run_page_handler on page_id with the hit test answering item.
    void run(i32 page, u32 item) {
        mem_write32(ms::page_id, static_cast<u32>(page));
        // One test calls run many times, so the records of the previous call must go first.
        ran.clear();
        return_addresses.clear();
        hovered.clear();
        recording_double hit(menu_hit_test, 0, [item](const recorded_call& c) {
            EXPECT_EQ(c.registers.eax, 120u);
            EXPECT_EQ(c.registers.edx, 77u);
            regs.eax = regs.edx = item;
        });
        recording_double hover(track_hovered_item, 0,
                               [this](const recorded_call& c) { hovered.push_back(c.registers.eax); });
        ASSERT_TRUE(call_guest(run_page_handler));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi}));
        // Copied out because the double ends with this function.
        hit_tests = hit.count();
    }

    std::vector<std::unique_ptr<recording_double>> doubles;
    std::vector<std::string> ran;
    std::vector<u32> return_addresses, hovered;
    u32 eax_at_call = 0, hit_tests = 0;
};

TEST_F(page_dispatch_test, each_page_id_runs_its_handler_from_its_call_site) {
    u32 site = 0;
    for (const page_slot& h : handlers) {
        SCOPED_TRACE(h.name);
        run(h.page, 0);
        EXPECT_EQ(ran, std::vector<std::string>{h.name});
        // The return address lies 5 bytes past the call site, the length of an x86 near call with
        // a 32-bit offset.
        EXPECT_EQ(return_addresses, std::vector<u32>{pt::call_site(site++) + 5});
        // The handler is entered with the table index still in EAX: page 14 arrives as 13.
        EXPECT_EQ(eax_at_call, static_cast<u32>(h.page - 1));
    }
    // Ids in the gaps between handlers, zero, negative ids and ids above 46. None may reach a
    // handler, yet each still gets its one hit test.
    for (i32 page : {13, 17, 19, 24, 29, 31, 39, 0, -1, -3, 47, 1000}) {
        SCOPED_TRACE(page);
        run(page, 2);
        EXPECT_EQ(ran, std::vector<std::string>{});
        EXPECT_EQ(hit_tests, 1u);
        EXPECT_EQ(hovered, std::vector<u32>{2}) << "the hover rule runs on every page";
    }
}

TEST_F(page_dispatch_test, the_table_is_read_at_each_use) {
    // Page 13's entry names page 5's call site: page 5's handler runs.
    mem_write32(pt::at(12), pt::call_site(4));
    // Entry 12 belongs to page 13, and call site 4 to the fifth handler, page 5.
    run(13, 0);
    EXPECT_EQ(ran, std::vector<std::string>{"run_page_5"});
    // An entry that is no call site runs through the entry table, after the
    // registers are restored, and returns to the caller.
    recording_double elsewhere(stop_replay, 0, [](const recorded_call&) { regs.ebx = 0x1111; });
    // run cannot be used for this entry: the target changes EBX after the registers were restored,
    // which its register check would report. The hit test and hover doubles are therefore set up
    // here.
    mem_write32(pt::at(12), stop_replay_address);
    mem_write32(ms::page_id, 13);
    recording_double hit(menu_hit_test, 0, [](const recorded_call&) { regs.eax = 0; });
    recording_double hover(track_hovered_item);
    ASSERT_TRUE(call_guest(run_page_handler));
    EXPECT_EQ(elsewhere.count(), 1u);
    // The target sees the test's own return address, so it was reached by a jump and not by a call
    // from the dispatch.
    EXPECT_EQ(elsewhere.calls()[0].return_address, test_return_address);
    EXPECT_EQ(elsewhere.calls()[0].registers.esi, register_marker(reg_esi));
}

TEST_F(page_dispatch_test, hover_rule_leaves_the_items_that_pages_3_and_10_highlight_themselves) {
    struct hover_case {
        const char* name;
        i32 page;
        u32 item;
        i32 chosen;
        u32 scenario;
        bool hovered;
    };
    // On page 10, items 1 to 8 are never passed to the hover routine, and item 10 only with enough
    // teams chosen: two, or one in scenario mode. On page 3 the name fields are held back. The
    // last case shows that item 10 is special on page 10 alone.
    const hover_case cases[] = {
        {"page 10, team choice 1", 10, 1, 0, 0, false},
        {"page 10, team choice 8", 10, 8, 0, 0, false},
        {"page 10, item 9", 10, 9, 0, 0, true},
        {"page 10, no item", 10, 0, 0, 0, true},
        {"page 10, start with one team", 10, 10, 1, 0, false},
        {"page 10, start with two teams", 10, 10, 2, 0, true},
        {"page 10, start with one team in scenario mode", 10, 10, 1, 1, true},
        {"page 10, start with no team in scenario mode", 10, 10, 0, 1, false},
        {"page 3, name field 1", 3, 1, 0, 0, false},
        {"page 3, name field 5", 3, 5, 0, 0, false},
        {"page 3, control item 6", 3, 6, 0, 0, true},
        {"page 1, item 1", 1, 1, 0, 0, true},
        {"page 4, item 10", 4, 10, 0, 0, true},
    };
    for (const hover_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(chosen_teams::chosen_team_count, static_cast<u32>(c.chosen));
        mem_write32(round_globals_block::scenario_mode_flag, c.scenario);
        run(c.page, c.item);
        EXPECT_EQ(hovered, c.hovered ? std::vector<u32>{c.item} : std::vector<u32>{});
        // The handler runs once whether or not the item was passed on for hovering.
        EXPECT_EQ(ran.size(), 1u);
    }
}

TEST_F(page_dispatch_test, nothing_runs_during_the_quit_fade) {
    // Without this flag, page 2 with item 1 would give a hit test, a hover call and a handler
    // call; all three must be missing.
    mem_write32(palette_fader_state::quit_flag, 1);
    run(2, 1);
    EXPECT_EQ(hit_tests, 0u);
    EXPECT_EQ(hovered, std::vector<u32>{});
    EXPECT_EQ(ran, std::vector<std::string>{});
}

class open_page_test : public game_fixture {};

TEST_F(open_page_test, the_opener_of_page_id_runs_and_ids_without_one_open_nothing) {
    std::vector<std::string> opened;
    std::vector<std::unique_ptr<recording_double>> doubles;
    for (const page_slot& o : openers)
        doubles.push_back(std::make_unique<recording_double>(*o.slot, 0, [&opened, o](const recorded_call&) {
            opened.push_back(o.name);
            mem_write32(ms::page_id, static_cast<u32>(o.page));
        }));
    // Stands in for page 46's builder during both loops, so the zero count at the end shows that
    // no other id falls into that page's tail.
    recording_double page_46(build_page_46);
    for (const page_slot& o : openers) {
        SCOPED_TRACE(o.name);
        opened.clear();
        mem_write32(ms::page_id, static_cast<u32>(o.page));
        ASSERT_TRUE(call_guest(open_page));
        EXPECT_EQ(opened, std::vector<std::string>{o.name});
    }
    // The first four ids have handlers but no opener; the rest have neither.
    for (i32 page : {20, 21, 22, 30, 13, 0, -1, 47}) {
        SCOPED_TRACE(page);
        opened.clear();
        mem_write32(ms::page_id, static_cast<u32>(page));
        // Taken after page_id is written, so the test's own write does not count as a change.
        guest_memory_snapshot snapshot;
        // The 64 bytes below the stack pointer are exempt, because the call may push registers
        // there. A write anywhere else makes the answer below non-empty.
        const u32 stack = regs.esp - 64;
        ASSERT_TRUE(call_guest(open_page));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(opened, std::vector<std::string>{});
        EXPECT_EQ(snapshot.writes_outside({{stack, 64}}), "");
    }
    EXPECT_EQ(page_46.count(), 0u);
}

TEST_F(open_page_test, page_46_opens_through_its_own_tail) {
    mem_write32(ms::page_id, 46);
    mem_write32(turn_state_block::game_tick_count, 4321);
    // The checks run inside the builder's call, which proves the order: the pointer is already
    // placed, and ECX holds the page id, when the builder starts.
    recording_double builder(build_page_46, 0, [](const recorded_call& c) {
        EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
        EXPECT_EQ(mem_read32(ms::pointer_y), 156u);
        EXPECT_EQ(c.registers.ecx, 46u);
    });
    ASSERT_TRUE(call_guest(open_page));
    EXPECT_EQ(builder.count(), 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    expect_page_opened(46, 4321);
}

}  // namespace
