/*
 * Hands out guest memory from two pools, first fit, with the bookkeeping kept outside guest memory
 * in a table of slots in address order. Allocating and shrinking split a block by inserting a
 * slot, while freeing and shrinking join free neighbours, so a slot index holds only until the
 * next such call; a handle stays with its block. dpmi_memory_init must run before the first
 * allocation and after image_end is set. A start of 0 can mean failure because both pools begin
 * above address 0.
 */
#include "host/core/memory_pools.h"

#include <cstring>

#include "host/core/guest.h"
#include "host/core/process.h"

memory_pool conventional_pool;
memory_pool extended_pool;
u32 next_memory_handle = 1;
dpmi_vector_tables dpmi_vectors;

namespace {

void init_pool(memory_pool& pool, u32 start, u32 end) {
    std::memset(&pool, 0, sizeof pool);
    pool.start = start;
    pool.end = end;
    pool.granularity = pool_granularity;
    pool.blocks[0] = {start, end - start, 0, 0};
    pool.block_count = 1;
}

// A size rounded up to the pool's granularity, computed wide so that sizes
// just below 4 GiB do not wrap round to a small block.
u64 round_to_granule(const memory_pool& pool, u32 size) {
    // With a granule of 16, 0x21 becomes 0x30. Sizes above 0xFFFFFFF0 become 0x100000000, which no
    // 32-bit block length can reach, so the request fails.
    const u64 granule = pool.granularity;
    return (static_cast<u64>(size) + granule - 1) / granule * granule;
}

// The caller checks first that the table has room. The block passed in must not be a reference
// into the same table, since the move could overwrite it before it is stored.
void insert_slot(memory_pool& pool, u32 at, const pool_block& block) {
    std::memmove(&pool.blocks[at + 1], &pool.blocks[at], (pool.block_count - at) * sizeof(pool_block));
    pool.blocks[at] = block;
    ++pool.block_count;
}

void remove_slot(memory_pool& pool, u32 at) {
    std::memmove(&pool.blocks[at], &pool.blocks[at + 1], (pool.block_count - at - 1) * sizeof(pool_block));
    --pool.block_count;
}

void zero_guest(u32 start, u32 length) {
    if (length != 0) std::memset(guest_ptr(start), 0, length);
}

u32 take_handle() {
    const u32 handle = next_memory_handle++;
    // Free blocks carry handle 0, so the counter skips it after 0xFFFFFFFF.
    if (next_memory_handle == 0) next_memory_handle = 1;
    return handle;
}

}  // namespace

// The handle counter is not part of the state, so a nested run and its parent draw their handles
// from one continuing sequence.
void save_dpmi_host_state(dpmi_host_state& state) {
    state.conventional = conventional_pool;
    state.extended = extended_pool;
    state.vectors = dpmi_vectors;
}

void restore_dpmi_host_state(const dpmi_host_state& state) {
    conventional_pool = state.conventional;
    extended_pool = state.extended;
    dpmi_vectors = state.vectors;
}

void dpmi_memory_init() {
    init_pool(conventional_pool, conventional_pool_start, conventional_pool_end);
    u64 start = (static_cast<u64>(image_end) + 0xFFFF) & ~static_cast<u64>(0xFFFF);
    if (start < extended_pool_floor) start = extended_pool_floor;
    // An image that reaches the end of the pool leaves one free block of length 0. Every
    // allocation from it then fails, since even size 0 asks for 16 bytes.
    if (start > extended_pool_end) start = extended_pool_end;
    init_pool(extended_pool, static_cast<u32>(start), extended_pool_end);
    std::memset(&dpmi_vectors, 0, sizeof dpmi_vectors);
}

u32 pool_alloc(memory_pool& pool, u32 size, u32* handle) {
    const u64 need = size == 0 ? pool.granularity : round_to_granule(pool, size);
    for (u32 i = 0; i < pool.block_count; ++i) {
        const pool_block& block = pool.blocks[i];
        if (block.in_use || block.length < need) continue;
        const u32 length = static_cast<u32>(need);
        // With the table full the block is handed out unsplit, so it can be longer than asked for.
        if (block.length > length && pool.block_count < pool_slot_count) {
            insert_slot(pool, i + 1, {block.start + length, block.length - length, 0, 0});
            pool.blocks[i].length = length;
        }
        pool_block& taken = pool.blocks[i];
        taken.in_use = 1;
        taken.handle = take_handle();
        if (handle) *handle = taken.handle;
        zero_guest(taken.start, taken.length);
        return taken.start;
    }
    return 0;
}

u32 pool_largest_free(const memory_pool& pool) {
    u32 largest = 0;
    for (u32 i = 0; i < pool.block_count; ++i)
        if (!pool.blocks[i].in_use && pool.blocks[i].length > largest) largest = pool.blocks[i].length;
    return largest;
}

u32 pool_total_free(const memory_pool& pool) {
    u32 total = 0;
    for (u32 i = 0; i < pool.block_count; ++i)
        if (!pool.blocks[i].in_use) total += pool.blocks[i].length;
    return total;
}

// Compacts the table in place; kept never passes i, so no slot is overwritten before it is read.
// Because the slots tile the pool, adding the lengths is enough: free 0x20, free 0x30, used
// becomes free 0x50, used.
void pool_merge_free(memory_pool& pool) {
    u32 kept = 0;
    for (u32 i = 0; i < pool.block_count; ++i) {
        const pool_block block = pool.blocks[i];
        if (kept > 0 && !block.in_use && !pool.blocks[kept - 1].in_use)
            pool.blocks[kept - 1].length += block.length;
        else
            pool.blocks[kept++] = block;
    }
    pool.block_count = kept;
}

u32 pool_resize_in_place(memory_pool& pool, u32 slot, u32 size) {
    if (slot >= pool.block_count || !pool.blocks[slot].in_use) return 0;
    const u64 wanted = round_to_granule(pool, size);
    pool_block& block = pool.blocks[slot];
    const u32 start = block.start;
    if (wanted == block.length) return start;
    if (wanted < block.length) {
        if (pool.block_count < pool_slot_count) {
            const u32 length = static_cast<u32>(wanted);
            const pool_block rest = {start + length, block.length - length, 0, 0};
            block.length = length;
            insert_slot(pool, slot + 1, rest);
            // The part cut off may border a block that was already free.
            pool_merge_free(pool);
        }
        return start;
    }
    if (slot + 1 >= pool.block_count) return 0;
    pool_block& next = pool.blocks[slot + 1];
    if (next.in_use || block.length + static_cast<u64>(next.length) < wanted) return 0;
    // A block of 0x20 bytes at 0x10000 growing to 0x40 takes 0x20 from a following free block of
    // 0x30, which then starts at 0x10040 with 0x10 left.
    const u32 added = static_cast<u32>(wanted) - block.length;
    zero_guest(block.start + block.length, added);
    block.length += added;
    next.start += added;
    next.length -= added;
    if (next.length == 0) remove_slot(pool, slot + 1);
    return start;
}

u32 pool_resize(memory_pool& pool, u32 slot, u32 size) {
    if (slot >= pool.block_count || !pool.blocks[slot].in_use) return 0;
    if (const u32 start = pool_resize_in_place(pool, slot, size)) return start;
    const pool_block old = pool.blocks[slot];
    u32 new_handle = 0;
    const u32 start = pool_alloc(pool, size, &new_handle);
    if (start == 0) return 0;
    // Shrinking has already succeeded in place, so only growth gets here: the old contents fit,
    // and the rest of the new block stays zero.
    std::memmove(guest_ptr(start), guest_ptr(old.start), old.length);
    // Slots may have moved with the allocation: find both blocks by handle.
    const int old_slot = pool_find_handle(pool, old.handle);
    const int new_slot = pool_find_handle(pool, new_handle);
    // Both slots had to be looked up before this line, because from here until the old block is
    // freed two used blocks carry the same handle.
    pool.blocks[new_slot].handle = old.handle;
    pool.blocks[old_slot].in_use = 0;
    pool.blocks[old_slot].handle = 0;
    pool_merge_free(pool);
    return start;
}

int pool_find_block_at(const memory_pool& pool, u32 start) {
    for (u32 i = 0; i < pool.block_count; ++i)
        if (pool.blocks[i].in_use && pool.blocks[i].start == start) return static_cast<int>(i);
    return -1;
}

int pool_find_handle(const memory_pool& pool, u32 handle) {
    for (u32 i = 0; i < pool.block_count; ++i)
        if (pool.blocks[i].in_use && pool.blocks[i].handle == handle) return static_cast<int>(i);
    return -1;
}

void pool_free(memory_pool& pool, u32 slot) {
    // A -1 from the find functions becomes 0xFFFFFFFF as a slot and is ignored here.
    if (slot >= pool.block_count) return;
    pool.blocks[slot].in_use = 0;
    pool.blocks[slot].handle = 0;
    pool_merge_free(pool);
}

u32 alloc_conventional(u32 paragraphs, u32& largest_free) {
    // 0x0FFFFFFF paragraphs make 0xFFFFFFF0 bytes, the most that 32 bits hold. One paragraph more
    // would wrap to size 0 and be granted as a single granule.
    const u32 start = paragraphs <= 0x0FFFFFFFu ? pool_alloc(conventional_pool, paragraphs * 16) : 0;
    if (start == 0) {
        largest_free = pool_largest_free(conventional_pool) / 16;
        return 0;
    }
    return start / 16;
}
