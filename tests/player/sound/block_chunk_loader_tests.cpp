// The block loader on block chunks written by the test and read through
// DOS: the chunk kept whole, the count limit, damaged chunks, the arena and
// a cut-short chunk, a second block of one name.
#include "player/sound/sound_block_table.h"
#include "player/sound/sound_name_table.h"
#include "tests/player/sound/register_checks.h"
#include "tests/player/sound/sound_file_fixture.h"

namespace {

using namespace zuzi;

u32 table_entry(u32 index) { return mem_read32(sound_block_table::first + 4 * index); }

class block_loader_test : public sound_file_fixture {
protected:
    u32 load(const std::string& bytes) {
        return run_chunk_loader(player_sound_load_block, bytes, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
    }
};

TEST_F(block_loader_test, the_whole_chunk_is_kept_and_counts_up_to_32_pass) {
    struct row {
        i32 count;
        u32 result;
    };
    // The count is signed and limited only from above: 32 is the last that passes, 33 the first
    // refused, and -1 passes like 0.
    for (const row r : {row{32, 0}, row{33, static_cast<u32>(-3)}, row{-1, 0}, row{0, 0}}) {
        SCOPED_TRACE(r.count);
        // A row that passes leaves a name, an entry and a moved cursor behind, so the next row
        // needs a fresh start.
        restart();
        seed_arena();
        // The marker tells an entry that was left alone from one that was cleared.
        mem_write32(sound_block_table::first, 0x1234);
        const std::string chunk = block_chunk({"organ", r.count, "the rest of the block"});
        EXPECT_EQ(load(chunk), r.result);
        if (r.result != 0) {
            EXPECT_EQ(mem_read32(name_table_b::count), 0u);
            EXPECT_EQ(table_entry(0), 0x1234u) << "nothing stored";
            continue;
        }
        EXPECT_EQ(table_entry(0), arena);
        // The stored copy equals the chunk from its first byte, so the entry points at the header
        // and not at the text behind it.
        EXPECT_EQ(read_guest_text(arena, static_cast<u32>(chunk.size())), chunk);
        EXPECT_EQ(read_guest_string(name_table_b::first), "organ");
        // The cursor moves on by the size rounded up to 4: a chunk of 1130 bytes takes 1132.
        EXPECT_EQ(mem_read32(sound_arena::cursor), arena + ((chunk.size() + 3) & ~3u));
    }
}

TEST_F(block_loader_test, damaged_chunks_give_minus_3_and_the_arena_and_a_cut_chunk_minus_4) {
    seed_arena();
    EXPECT_EQ(load(block_chunk({"a", 0, ""}).substr(0, 1107)), static_cast<u32>(-3)) << "header cut short";
    std::string foreign = block_chunk({"a", 0, ""});
    foreign[3] = 'X';
    EXPECT_EQ(load(foreign), static_cast<u32>(-3));
    EXPECT_EQ(load(block_chunk({"a", 0, "xyz", -5})), static_cast<u32>(-3)) << "negative length";
    // All three refusals come before a name is entered or memory is taken.
    EXPECT_EQ(mem_read32(name_table_b::count), 0u);
    EXPECT_EQ(mem_read32(sound_arena::cursor), arena);

    // Length 0: a block of no bytes, and a read of none counts as not read.
    EXPECT_EQ(load(block_chunk({"zero", 0, "", 0})), static_cast<u32>(-4));
    // The name is entered before the read, so it stays in the table although the load failed.
    EXPECT_EQ(mem_read32(name_table_b::count), 1u);
    // Longer than the file: the block stays allocated, the entry empty.
    EXPECT_EQ(load(block_chunk({"long", 0, "ab", 5000})), static_cast<u32>(-4));
    // The cursor stands exactly 5000 past the start: 5000 is already a multiple of 4, and the
    // block of length 0 before it took no room.
    EXPECT_EQ(mem_read32(sound_arena::cursor), arena + 5000);
    // Entry 0 went to "zero", so "long" has entry 1.
    EXPECT_EQ(table_entry(1), 0u);
    // No arena.
    mem_write32(sound_arena::base, 0);
    // Only the base was cleared and the cursor still holds its old value, so a base of 0 is what
    // marks the arena as absent.
    EXPECT_EQ(load(block_chunk({"none", 0, "ab"})), static_cast<u32>(-4));
}

TEST_F(block_loader_test, a_second_block_of_one_name_takes_a_new_block_and_replaces_the_entry) {
    seed_arena();
    const std::string first = block_chunk({"organ", 1, "one"}), second = block_chunk({"organ", 2, "second"});
    EXPECT_EQ(load(first), 0u);
    EXPECT_EQ(load(second), 0u);
    // The name is found again and keeps index 0, so the count does not grow.
    EXPECT_EQ(mem_read32(name_table_b::count), 1u);
    const u32 second_block = arena + ((first.size() + 3) & ~3u);
    EXPECT_EQ(table_entry(0), second_block);
    EXPECT_EQ(read_guest_text(arena, static_cast<u32>(first.size())), first) << "the first block stays";
    EXPECT_EQ(read_guest_text(second_block, static_cast<u32>(second.size())), second);
}

TEST_F(block_loader_test, a_full_name_table_b_gives_minus_7) {
    seed_arena();
    // Raising the count alone makes the table full, without filling in names.
    mem_write32(name_table_b::count, name_table_b::capacity);
    EXPECT_EQ(load(block_chunk({"organ", 1, "x"})), static_cast<u32>(-7));
    // The full table is noticed before any arena memory is taken.
    EXPECT_EQ(mem_read32(sound_arena::cursor), arena);
}

}  // namespace
