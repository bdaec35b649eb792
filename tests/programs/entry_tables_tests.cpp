// The programs' entry tables as the entry lists build them.
#include <gtest/gtest.h>

#include <set>

#include "game/main/entries.h"
#include "game/system/entries.h"
#include "host/core/entry_lists.h"
#include "programs/entry_tables.h"
#include "programs/program_records.h"
#include "runtime/entries.h"

namespace {

TEST(entry_tables, rows_of_each_program) {
    // Rows: the functions of every folder's list with their other entries, and
    // the run-time functions the program has an address for.
    EXPECT_EQ(krnx_entry_count, 843u);
    EXPECT_EQ(zuzi_entry_count, 317u);
    EXPECT_EQ(krnx_program.entries, krnx_entries);
    EXPECT_EQ(krnx_program.entry_count, krnx_entry_count);
    EXPECT_EQ(zuzi_program.entry_count, zuzi_entry_count);
}

TEST(entry_tables, are_sorted_unique_and_point_at_slots) {
    for (const program_record* program : {&krnx_program, &zuzi_program}) {
        SCOPED_TRACE(program->file_name);
        std::set<u32> seen;
        for (u32 i = 0; i < program->entry_count; ++i) {
            const entry_record& row = program->entries[i];
            if (i > 0) {
                EXPECT_LT(program->entries[i - 1].address, row.address);
            }
            EXPECT_NE(row.function, nullptr);
            EXPECT_NE(*row.function, nullptr);
            seen.insert(row.address);
        }
        EXPECT_EQ(seen.size(), program->entry_count);
    }
}

TEST(entry_tables, rows_name_their_lists_addresses) {
    auto find = [](const program_record& program, u32 address) -> const entry_record* {
        for (u32 i = 0; i < program.entry_count; ++i)
            if (program.entries[i].address == address) return &program.entries[i];
        return nullptr;
    };
    // A game row, a run-time row in both programs, a function shared by both.
    ASSERT_NE(find(krnx_program, krnx::main_address), nullptr);
    EXPECT_EQ(find(krnx_program, 0x405e1e)->function, &krnx::main);
    EXPECT_EQ(find(krnx_program, krnx_program.entry_eip)->function, &rt_startup);
    EXPECT_EQ(find(zuzi_program, zuzi_program.entry_eip)->function, &rt_startup);
    EXPECT_EQ(find(krnx_program, 0x4297d8)->function, &krnx::set_dac_colour);
    EXPECT_EQ(find(zuzi_program, 0x408595)->function, &krnx::set_dac_colour);
    EXPECT_EQ(krnx::set_dac_colour_zuzi_address, 0x408595u);
    // A run-time function the player lacks has no row there.
    EXPECT_EQ(rt_strcmp_address, 0x43a340u);
    EXPECT_EQ(find(zuzi_program, 0x43a340), nullptr);
    // The game's step_music_fade_in and the player's fill_dwords share an address.
    EXPECT_NE(find(krnx_program, 0x403d33)->function, find(zuzi_program, 0x403d33)->function);
}

}  // namespace
