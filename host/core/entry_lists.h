#pragma once
// Entry lists: the one place where the guest address of a recompiled function
// is written.
//
// Each folder of recompiled code (runtime/, game/<folder>, player/<folder>) has
// an entries.inc with one row per guest function, in address order:
//
//   GUEST_ENTRY(0x402ce8, count_creatures_in_play)  // creature_records.cpp
//   ENTRY_ALIAS(0x42c672, mixer_region_marker)      // the same function at another entry
//   SHARED_ENTRY(0x4297d8, 0x408595, set_dac_colour) // one function, both programs
//   RUNTIME_ENTRY(0x43a340, 0x000000, rt_strcmp)    // run-time library: KRNX, ZUZI (0 = none)
//
// Every row names a function defined with GUEST_FUNCTION, or another entry of
// one. The same list, included with different definitions of the macros,
// declares the slots and `<name>_address` in the folder's entries.h
// (declare_entries.h) and builds the programs' sorted entry tables in
// programs/; a row of any other kind does not compile. The game's folders
// declare their slots in namespace krnx, the player's in namespace zuzi, the
// run-time library's at global scope.
#include <algorithm>
#include <cstddef>

#include "host/core/programs.h"
#include "host/core/recompiled.h"

// ---- compile-time entry tables ---------------------------------------------

// Rows with address 0 (a run-time function the program lacks) are dropped.
template <std::size_t N>
constexpr std::size_t count_table_rows(const entry_record (&rows)[N]) {
    std::size_t n = 0;
    for (const entry_record& row : rows)
        if (row.address != 0) ++n;
    return n;
}

template <std::size_t N>
struct sorted_entry_table {
    entry_record rows[N ? N : 1];
    u32 count;
};

template <std::size_t Count, std::size_t N>
constexpr sorted_entry_table<Count> sort_entry_table(const entry_record (&rows)[N]) {
    sorted_entry_table<Count> table{};
    std::size_t n = 0;
    for (const entry_record& row : rows)
        if (row.address != 0) table.rows[n++] = row;
    std::sort(table.rows, table.rows + n,
              [](const entry_record& a, const entry_record& b) { return a.address < b.address; });
    table.count = static_cast<u32>(n);
    return table;
}

// The first address that stands twice in a sorted table, or 0.
template <std::size_t N>
constexpr u32 repeated_entry_address(const sorted_entry_table<N>& table) {
    for (u32 i = 1; i < table.count; ++i)
        if (table.rows[i].address == table.rows[i - 1].address) return table.rows[i].address;
    return 0;
}
