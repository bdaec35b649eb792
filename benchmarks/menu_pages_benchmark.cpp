// A menu page build: the match set-up page's builder (the page started from
// the menu background by the menu driver's real page start, title, heading
// and its twelve items, two of them highlighted) in microseconds per page;
// and one menu tick's hit test of the pointer over a page of 31 items with
// the hover moved, per tick.
#include <benchmark/benchmark.h>

#include <string>

#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/menu_page_setup.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = krnx_initial_esp, lines = 0x520000;

// Into the guest memory of the benchmark's scope.
void set_up_menu() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    plant_menu_pictures();
    for (u32 t = 0; t < 16; ++t) {
        mem_write32(menu_state_block::team_line_table + 4 * t, lines + 40 * t);
        write_text(lines + 40 * t, "TEAM " + std::to_string(t) + "       3   1  12   9  +3");
        mem_write32(team_record::at(t) + team_record::in_use, 1);
        mem_write32(team_order_table::first + 4 * t, t);
    }
    mem_write32(chosen_teams::chosen_team_mask, 0b101);
    mem_write32(chosen_teams::chosen_team_count, 2);
    write_text(menu_texts::page_10_title, "MATCH SET-UP");
    write_text(menu_texts::page_10_heading, "TEAM     P   W   K   L   +-");
    write_text(menu_texts::back, "BACK");
    write_text(menu_texts::page_10_start, "GO");
    write_text(menu_texts::page_10_record_on, "REC ON");
    write_text(menu_texts::other_half, "MORE");
}

void build_match_page(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_menu();
    for (auto _ : state) {
        push32(0);
        build_page_10();
        benchmark::DoNotOptimize(mem_read32(menu_items::menu_item_count));
    }
}
BENCHMARK(build_match_page)->Unit(benchmark::kMicrosecond);

void hover_over_a_full_page(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_menu();
    write_text(0x500000, "ITEM TEXT");
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 i = 0; i < 31; ++i) {
        regs.eax = 40 + 80 * (i % 4);
        regs.edx = 5 * i;
        regs.ebx = 0x500000;
        push32(0);
        add_menu_item();
    }
    u32 tick = 0;
    for (auto _ : state) {
        regs.eax = 40 + 80 * (tick % 4);
        regs.edx = 5 * (tick % 31) + 5;
        push32(0);
        menu_hit_test();
        push32(0);
        track_hovered_item();
        ++tick;
    }
}
BENCHMARK(hover_over_a_full_page)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
