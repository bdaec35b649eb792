/*
 * Checks how guest memory is handed out from two pools, the extended one above the program image
 * and the conventional one from 10000h to 9F000h. Each pool is an address-ordered list of used and
 * free blocks that allocation splits, freeing merges and resizing does either to. The fixture
 * rebuilds both pools before a test, and most tests then compare the whole block list with an
 * expected one. Slot numbers are positions in that list and shift when blocks split or merge, so
 * blocks are looked up again by address or handle. Interrupt vectors are covered where they are
 * reset, saved or restored together with the pools.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/core/memory_pools.h"
#include "host/core/process.h"
#include "programs/program_records.h"
#include "tests/support/guest_fixture.h"

namespace {

class memory_pool_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        // Has to be set before dpmi_memory_init, which derives the start of the extended pool from
        // it.
        image_end = krnx_initial_esp;  // the game's image ends at its stack top
        dpmi_memory_init();
    }
    memory_pool& pool = extended_pool;
};

// The handle is left out, so expected lists do not depend on where the handle counter stands.
struct block_shape {
    u32 start, length, in_use;
    bool operator==(const block_shape&) const = default;
};
// GoogleTest prints blocks through this when lists differ; hex matches the addresses written in
// the tests.
std::ostream& operator<<(std::ostream& os, const block_shape& b) {
    return os << std::hex << "{" << b.start << ", " << b.length << ", " << b.in_use << "}";
}

std::vector<block_shape> shape(const memory_pool& p) {
    std::vector<block_shape> out;
    for (u32 i = 0; i < p.block_count; ++i) out.push_back({p.blocks[i].start, p.blocks[i].length, p.blocks[i].in_use});
    return out;
}

// Gives -1 when no used block starts at the address; a free block there does not count.
int slot_at(const memory_pool& p, u32 start) { return pool_find_block_at(p, start); }

TEST_F(memory_pool_test, extended_pool_starts_above_the_image_on_64k_but_not_below_2m) {
    struct bound {
        u32 image_end, start;
    };
    // The end is rounded up to 64K and then raised to 2M if lower: 680001h gives 690000h, 680000h
    // stays as it is, and 150000h gives 200000h.
    const bound table[] = {{krnx_initial_esp, 0x680000}, {0x680000, 0x680000}, {0x680001, 0x690000},
                           {0x150000, 0x200000},         {0, 0x200000},        {0x200001, 0x210000}};
    for (const bound& b : table) {
        SCOPED_TRACE(b.image_end);
        image_end = b.image_end;
        dpmi_memory_init();
        EXPECT_EQ(shape(extended_pool), (std::vector<block_shape>{{b.start, 0x4000000 - b.start, 0}}));
        EXPECT_EQ(extended_pool.start, b.start);
        EXPECT_EQ(extended_pool.end, 0x4000000u);
        EXPECT_EQ(extended_pool.granularity, 16u);
    }
    // The conventional pool does not depend on image_end: 10000h + 8F000h ends at 9F000h whichever
    // row ran last.
    EXPECT_EQ(shape(conventional_pool), (std::vector<block_shape>{{0x10000, 0x8F000, 0}}));
}

TEST_F(memory_pool_test, init_forgets_blocks_and_vectors_of_the_previous_run) {
    pool_alloc(conventional_pool, 100);
    pool_alloc(extended_pool, 100);
    dpmi_vectors.real_mode[0x1C] = 0x12345678;
    dpmi_vectors.exception_handlers[13] = 0x401000;
    dpmi_memory_init();
    EXPECT_EQ(conventional_pool.block_count, 1u);
    EXPECT_EQ(extended_pool.block_count, 1u);
    EXPECT_EQ(dpmi_vectors.real_mode[0x1C], 0u);
    EXPECT_EQ(dpmi_vectors.exception_handlers[13], 0u);
}

TEST_F(memory_pool_test, sizes_round_up_to_16_and_0_takes_one_granule) {
    const u32 a = pool_alloc(pool, 1);
    const u32 b = pool_alloc(pool, 0);
    const u32 c = pool_alloc(pool, 17);
    const u32 d = pool_alloc(pool, 16);
    EXPECT_EQ(a, 0x680000u);
    EXPECT_EQ(b, a + 16);
    EXPECT_EQ(c, b + 16);
    EXPECT_EQ(d, c + 32);
    // The four blocks take 16 + 16 + 32 + 16 = 50h bytes, so the free tail starts at 680050h and
    // holds 397FFB0h bytes.
    EXPECT_EQ(pool_largest_free(pool), 0x4000000u - (d + 16));
}

TEST_F(memory_pool_test, blocks_are_zeroed_and_get_handles_from_one_counter) {
    // Both places are dirtied first, so the zeros found later must come from the allocation
    // itself.
    std::memset(guest_ptr(0x680000), 0xAB, 64);
    std::memset(guest_ptr(0x10000), 0xCD, 64);
    u32 h1 = 0, h2 = 0, h3 = 0;
    const u32 a = pool_alloc(pool, 40, &h1);
    pool_alloc(conventional_pool, 40, &h2);
    pool_alloc(pool, 40, &h3);
    // 40 bytes round up to 48, and the padding has to be zeroed as well.
    for (u32 i = 0; i < 48; ++i) {
        EXPECT_EQ(*guest_ptr(a + i), 0);
        EXPECT_EQ(*guest_ptr(0x10000 + i), 0);
    }
    EXPECT_EQ(*guest_ptr(a + 48 + 15), 0);  // the second block was zeroed too
    EXPECT_NE(h1, 0u);
    EXPECT_EQ(h2, h1 + 1);
    EXPECT_EQ(h3, h2 + 1);
    EXPECT_EQ(pool_find_handle(pool, h3), 1);
    EXPECT_EQ(pool_find_handle(pool, h2), -1);  // that one lives in the other pool
}

TEST_F(memory_pool_test, requests_larger_than_the_pool_fail_even_near_4_gib) {
    // Rounding FFFFFFF8h up to 16 wraps to 0 in 32 bits; the request must fail and not be served
    // as a tiny one.
    EXPECT_EQ(pool_alloc(pool, 0xFFFFFFF8u), 0u);
    EXPECT_EQ(pool_alloc(pool, 0x4000000u), 0u);
    EXPECT_EQ(pool_alloc(pool, 0x3980000u), 0x680000u);  // exactly all of it
    // An exact fit leaves no free remainder, so the list holds a single used block and no empty
    // one behind it.
    EXPECT_EQ(shape(pool), (std::vector<block_shape>{{0x680000, 0x3980000, 1}}));
    EXPECT_EQ(pool_largest_free(pool), 0u);
    EXPECT_EQ(pool_alloc(pool, 1), 0u);
}

TEST_F(memory_pool_test, freeing_neighbours_merges_them_in_address_order) {
    const u32 a = pool_alloc(pool, 0x100);
    const u32 b = pool_alloc(pool, 0x200);
    const u32 c = pool_alloc(pool, 0x300);
    // Both neighbours of b are in use, so it stays a separate hole. Freeing a then joins 100h +
    // 200h into 300h, and freeing c joins the holes on both sides of it.
    pool_free(pool, slot_at(pool, b));
    EXPECT_EQ(shape(pool), (std::vector<block_shape>{
                               {a, 0x100, 1}, {b, 0x200, 0}, {c, 0x300, 1}, {c + 0x300, 0x4000000 - (c + 0x300), 0}}));
    pool_free(pool, slot_at(pool, a));
    EXPECT_EQ(shape(pool),
              (std::vector<block_shape>{{a, 0x300, 0}, {c, 0x300, 1}, {c + 0x300, 0x4000000 - (c + 0x300), 0}}));
    pool_free(pool, slot_at(pool, c));
    EXPECT_EQ(shape(pool), (std::vector<block_shape>{{a, 0x4000000 - a, 0}}));
    EXPECT_EQ(pool_find_block_at(pool, a), -1);
}

TEST_F(memory_pool_test, first_fit_reuses_the_lowest_hole_that_is_large_enough) {
    const u32 a = pool_alloc(pool, 0x100);
    // The small used blocks keep the two holes from merging with each other or with the free tail.
    pool_alloc(pool, 0x10);
    const u32 c = pool_alloc(pool, 0x400);
    pool_alloc(pool, 0x10);
    pool_free(pool, slot_at(pool, a));
    pool_free(pool, slot_at(pool, c));
    // The hole at a has only 100h bytes and is passed over. It then serves two requests of 80h,
    // the second from what the first left.
    EXPECT_EQ(pool_alloc(pool, 0x200), c);
    EXPECT_EQ(pool_alloc(pool, 0x80), a);
    EXPECT_EQ(pool_alloc(pool, 0x80), a + 0x80);
}

TEST_F(memory_pool_test, merge_joins_runs_of_free_blocks) {
    memory_pool p{};
    p.granularity = 16;
    p.start = 0x1000;
    p.end = 0x1100;
    // The fields are start, length, handle and in_use. The used block splits the free ones into
    // two runs, 10h + 20h = 30h and 3 * 40h = C0h, and must keep its handle when it moves from
    // slot 2 to slot 1.
    const pool_block blocks[] = {{0x1000, 0x10, 0, 0}, {0x1010, 0x20, 0, 0}, {0x1030, 0x10, 5, 1},
                                 {0x1040, 0x40, 0, 0}, {0x1080, 0x40, 0, 0}, {0x10C0, 0x40, 0, 0}};
    std::memcpy(p.blocks, blocks, sizeof blocks);
    p.block_count = 6;
    pool_merge_free(p);
    EXPECT_EQ(shape(p), (std::vector<block_shape>{{0x1000, 0x30, 0}, {0x1030, 0x10, 1}, {0x1040, 0xC0, 0}}));
    EXPECT_EQ(p.blocks[1].handle, 5u);
}

TEST_F(memory_pool_test, shrinking_frees_the_rest_and_merges_it_with_a_free_neighbour) {
    const u32 a = pool_alloc(pool, 0x100);
    // 41h rounds up to 50h; the B0h bytes cut off join the free tail, so there are still two
    // blocks.
    EXPECT_EQ(pool_resize(pool, 0, 0x41), a);
    EXPECT_EQ(shape(pool), (std::vector<block_shape>{{a, 0x50, 1}, {a + 0x50, 0x4000000 - (a + 0x50), 0}}));
    EXPECT_EQ(pool_resize(pool, 0, 0x50), a);  // unchanged size
    EXPECT_EQ(pool.block_count, 2u);
    // Takes the first 10h of the free tail, so the shrunk block now has a used neighbour at a +
    // 50h.
    const u32 b = pool_alloc(pool, 0x10);
    EXPECT_EQ(pool_resize(pool, 0, 0x20), a);  // the rest stays on its own before the used b
    EXPECT_EQ(shape(pool)[1], (block_shape{a + 0x20, 0x30, 0}));
    EXPECT_EQ(shape(pool)[2], (block_shape{b, 0x10, 1}));
}

TEST_F(memory_pool_test, growing_in_place_zeroes_the_added_bytes_and_eats_the_next_free_block) {
    const u32 a = pool_alloc(pool, 0x20);
    const u32 hole = pool_alloc(pool, 0x40);
    const u32 c = pool_alloc(pool, 0x10);
    u32 handle = pool.blocks[0].handle;
    std::memset(guest_ptr(a), 0x11, 0x20);
    // Freeing leaves the old bytes in place, so growing into the hole has to zero what it takes.
    std::memset(guest_ptr(hole), 0x77, 0x40);
    pool_free(pool, slot_at(pool, hole));
    // Growing from 20h to 30h takes 10h from the 40h hole, whose remainder now starts at a + 30h.
    EXPECT_EQ(pool_resize(pool, 0, 0x30), a);
    EXPECT_EQ(*guest_ptr(a + 0x1F), 0x11);
    for (u32 i = 0x20; i < 0x30; ++i) EXPECT_EQ(*guest_ptr(a + i), 0) << i;
    EXPECT_EQ(*guest_ptr(a + 0x30), 0x77);  // beyond the block: untouched
    EXPECT_EQ(shape(pool)[1], (block_shape{a + 0x30, 0x30, 0}));
    // With the hole used up its slot disappears, and c moves down to slot 1.
    EXPECT_EQ(pool_resize(pool, 0, 0x60), a);  // takes the whole hole
    EXPECT_EQ(shape(pool)[0], (block_shape{a, 0x60, 1}));
    EXPECT_EQ(shape(pool)[1], (block_shape{c, 0x10, 1}));
    EXPECT_EQ(pool.blocks[0].handle, handle);
    // pool_resize_in_place never moves a block: it answers 0 and leaves the list alone where
    // pool_resize would look for another place.
    EXPECT_EQ(pool_resize_in_place(pool, 0, 0x70), 0u);  // the next block is in use
    EXPECT_EQ(shape(pool)[0], (block_shape{a, 0x60, 1}));
}

TEST_F(memory_pool_test, growing_past_a_used_neighbour_moves_with_contents_and_handle) {
    u32 handle = 0;
    const u32 a = pool_alloc(pool, 0x20, &handle);
    const u32 b = pool_alloc(pool, 0x10);
    for (u32 i = 0; i < 0x20; ++i) *guest_ptr(a + i) = static_cast<u8>(i + 1);
    // b blocks growth in place, so the data goes to the free tail behind b. The first 20h bytes
    // are copied, the other 20h are zero, and the old place becomes a hole.
    const u32 moved = pool_resize(pool, 0, 0x40);
    EXPECT_EQ(moved, b + 0x10);
    for (u32 i = 0; i < 0x20; ++i) EXPECT_EQ(*guest_ptr(moved + i), i + 1) << i;
    for (u32 i = 0x20; i < 0x40; ++i) EXPECT_EQ(*guest_ptr(moved + i), 0) << i;
    // The handle moves with the block, so a caller holding only the handle still finds it at its
    // new slot.
    EXPECT_EQ(pool_find_handle(pool, handle), slot_at(pool, moved));
    EXPECT_EQ(shape(pool),
              (std::vector<block_shape>{
                  {a, 0x20, 0}, {b, 0x10, 1}, {moved, 0x40, 1}, {moved + 0x40, 0x4000000 - (moved + 0x40), 0}}));
    // No room anywhere: nothing changes.
    EXPECT_EQ(pool_resize(pool, slot_at(pool, moved), 0x3980000), 0u);
    // The failed resize must leave the old block, its handle and its bytes intact, because the
    // caller goes on using them.
    EXPECT_EQ(pool_find_handle(pool, handle), slot_at(pool, moved));
    EXPECT_EQ(*guest_ptr(moved + 5), 6);
}

TEST_F(memory_pool_test, a_moved_block_lands_below_and_frees_its_old_place) {
    pool_alloc(pool, 0x100);  // a hole of 0x100 at the start once freed
    u32 handle = 0;
    const u32 b = pool_alloc(pool, 0x20, &handle);
    pool_alloc(pool, 0x10);
    *guest_ptr(b) = 0x42;
    pool_free(pool, 0);
    // The used block behind b prevents growth in place, and first fit then picks the hole below.
    const u32 moved = pool_resize(pool, slot_at(pool, b), 0x80);
    EXPECT_EQ(moved, 0x680000u);
    EXPECT_EQ(*guest_ptr(moved), 0x42);
    EXPECT_EQ(pool.blocks[0].handle, handle);
    // 80h left of the 100h hole and the 20h that b occupied are adjacent and merge into A0h.
    EXPECT_EQ(shape(pool)[1], (block_shape{0x680080, 0xA0, 0}));  // the rest of the hole and b's place
}

TEST_F(memory_pool_test, with_all_512_slots_used_blocks_are_given_whole_and_not_split) {
    memory_pool& p = conventional_pool;
    // Each allocation splits the free tail and adds a slot: 511 used blocks and the tail make 512.
    for (u32 i = 0; i < 511; ++i) ASSERT_EQ(pool_alloc(p, 16), 0x10000u + 16 * i);
    EXPECT_EQ(p.block_count, 512u);
    const u32 rest = 0x10000 + 511 * 16;
    // A split would need slot 513, so the caller gets the whole tail of 8D010h bytes for a request
    // of 16.
    EXPECT_EQ(pool_alloc(p, 16), rest);
    EXPECT_EQ(p.block_count, 512u);
    EXPECT_EQ(p.blocks[511].length, 0x9F000u - rest);
    EXPECT_EQ(pool_alloc(p, 16), 0u);
    // Shrinking cannot split either: nothing changes, and it still succeeds.
    EXPECT_EQ(pool_resize(p, 511, 32), rest);
    EXPECT_EQ(p.blocks[511].length, 0x9F000u - rest);
    // Freeing two neighbours gives one slot back for the next split.
    pool_free(p, 10);
    // Both neighbours of slot 10 are in use, so nothing merges and no slot is gained.
    EXPECT_EQ(p.block_count, 512u);
    pool_free(p, 11);  // merges with the free slot 10
    EXPECT_EQ(p.block_count, 511u);
    // The merged hole has 20h bytes; taking 10h splits it again, uses the regained slot and leaves
    // a free block of 16 bytes in slot 11.
    EXPECT_EQ(pool_alloc(p, 0x10), 0x10000u + 10 * 16);
    EXPECT_EQ(p.block_count, 512u);
    EXPECT_EQ(p.blocks[11].in_use, 0u);
    EXPECT_EQ(p.blocks[11].length, 16u);
}

TEST_F(memory_pool_test, alloc_conventional_answers_segments_or_the_largest_free_paragraphs) {
    u32 largest = 99;
    // Sizes are in 16-byte paragraphs and the answer is a segment: 10000h / 16 = 1000h, and 100h
    // paragraphs later comes 1100h. largest is written only on failure, so the 99 survives.
    EXPECT_EQ(alloc_conventional(0x100, largest), 0x1000u);
    EXPECT_EQ(largest, 99u);
    EXPECT_EQ(alloc_conventional(0x10, largest), 0x1100u);
    EXPECT_EQ(alloc_conventional(0xFFFF, largest), 0u);
    EXPECT_EQ(largest, 0x8F00u - 0x110u);
    // 10000000h * 16 is 2^32, which wraps to 0 in 32 bits and would otherwise pass as an empty
    // request.
    EXPECT_EQ(alloc_conventional(0x10000000, largest), 0u);  // more bytes than 32 bits hold
    EXPECT_EQ(largest, 0x8F00u - 0x110u);
}

TEST_F(memory_pool_test, a_kept_host_state_puts_pools_and_vectors_back) {
    const u32 before = pool_alloc(pool, 0x100);
    dpmi_vectors.real_mode[8] = 0xF0001234;
    dpmi_host_state kept;
    save_dpmi_host_state(kept);
    // What a child does with its own fresh state.
    dpmi_memory_init();
    pool_alloc(pool, 0x5000);
    pool_alloc(conventional_pool, 0x5000);
    dpmi_vectors.real_mode[8] = 0;
    restore_dpmi_host_state(kept);
    EXPECT_EQ(dpmi_vectors.real_mode[8], 0xF0001234u);
    // The kept pool still has the 100h block in use, so the next one follows it, while the
    // conventional pool is back to being wholly free.
    EXPECT_EQ(pool_alloc(pool, 0x10), before + 0x100);
    EXPECT_EQ(pool_alloc(conventional_pool, 0x10), 0x10000u);
}

}  // namespace
