// The heap over the DPMI pools: blocks of the callers' sizes that never
// overlap, reuse of freed space, further arenas, and what it refuses.
#include <algorithm>
#include <vector>

#include "host/core/memory_pools.h"
#include "runtime/entries.h"
#include "tests/runtime/runtime_test_programs.h"
#include "tests/support/log_capture.h"

namespace {

using heap_test = runtime_fixture;

// The sizes run from 0 to 100000 and mix small with large ones, so neighbours differ greatly. An
// address of 0 means failure, so a request of 0 bytes must also give a real address, one divisible
// by 8.
TEST_F(heap_test, blocks_of_every_size_lie_apart_in_dpmi_memory_and_keep_their_bytes) {
    struct block {
        u32 address, size;
    };
    std::vector<block> blocks;
    for (u32 size : {1u, 7u, 8u, 64000u, 3u, 40000u, 100000u, 0u, 500u}) {
        const u32 address = rt_call(rt_malloc, size);
        ASSERT_NE(address, 0u) << size;
        EXPECT_EQ(address % 8, 0u);
        EXPECT_GE(address, extended_pool.start);
        // Each block is filled with its own number, 1 for the first. A later block that overlapped
        // it would leave a foreign byte for the last loop to find.
        fill_guest_memory(static_cast<u8>(blocks.size() + 1), address, size);
        blocks.push_back({address, size});
    }
    std::vector<block> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](const block& a, const block& b) { return a.address < b.address; });
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].address + sorted[i - 1].size, sorted[i].address);
    // A step of 997 samples the large blocks, 101 bytes of the one of 100000, and only the first
    // byte of those up to 500.
    for (size_t i = 0; i < blocks.size(); ++i)
        for (u32 k = 0; k < blocks[i].size; k += 997) ASSERT_EQ(mem_read8(blocks[i].address + k), i + 1);
}

TEST_F(heap_test, freed_space_is_served_again_and_neighbours_join) {
    const u32 a = rt_call(rt_malloc, 1000);
    const u32 b = rt_call(rt_malloc, 1000);
    // The third block stays in use behind the other two, so the freed space cannot join what lies
    // after it. 1900 bytes at the first address then fit only if both blocks of 1000 became one.
    const u32 c = rt_call(rt_malloc, 1000);
    rt_call(rt_free, a);
    rt_call(rt_free, b);
    EXPECT_EQ(rt_call(rt_malloc, 1900), a);  // the two freed blocks as one
    EXPECT_GT(c, b);
    const u32 arena_count_before = extended_pool.block_count;
    // Together the rounds ask for 1500000 bytes but never hold more than 30000, so a heap that
    // lost freed blocks would have to take further arenas.
    for (int i = 0; i < 50; ++i) {
        const u32 block = rt_call(rt_malloc, 30000);
        ASSERT_NE(block, 0u);
        rt_call(rt_free, block);
    }
    EXPECT_EQ(extended_pool.block_count, arena_count_before);  // no new arena for freed space
}

TEST_F(heap_test, refusals_and_bad_frees_change_nothing) {
    const u32 kept = rt_call(rt_malloc, 16);
    mem_write32(kept, 0x12345678);
    EXPECT_EQ(rt_call(rt_malloc, 0x7FFFFFFF), 0u);
    EXPECT_EQ(rt_call(rt_malloc, 0x3F00000), 0u);  // more than the pool holds
    log_capture log;
    rt_call(rt_free, 0);
    EXPECT_TRUE(log.lines().empty());
    // One address lies inside a block in use and the other was never handed out. Each is refused
    // with one log line, while the free of 0 above is silent.
    rt_call(rt_free, kept + 4);
    rt_call(rt_free, 0x100);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(mem_read32(kept), 0x12345678u);
    EXPECT_NE(rt_call(rt_malloc, 16), kept);  // still in use
    rt_call(rt_free, kept);
    rt_call(rt_free, kept);  // twice: the second is refused
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(heap_test, malloc_and_free_keep_every_register_but_eax) {
    // The size goes in through EAX and the address comes back in it, which is just where rt_free
    // takes its argument. Nothing may change EAX between the two calls.
    regs.eax = 100;
    ASSERT_TRUE(call_guest(rt_malloc));
    EXPECT_NE(regs.eax, 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_TRUE(call_guest(rt_free));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
