// The run-time library's heap: arenas of extended memory from the DPMI host
// (int 31h 0501h), each a run of blocks that serve the callers' sizes first
// fit. Everything but the first arena's address lies in guest memory:
//   arena: u32 magic, u32 next arena, u32 size in bytes (header included), u32 DPMI handle
//   block: u32 size in bytes (header included, a multiple of 8), u32 state, then the caller's bytes
#include "host/core/log.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
constexpr u32 arena_magic = 0x50414548;  // "HEAP"
constexpr u32 block_used = 0x44455355;   // "USED"
constexpr u32 block_free = 0x45455246;   // "FREE"
constexpr u32 arena_header = 16, block_header = 8;
constexpr u32 arena_granularity = 0x10000;
constexpr u32 largest_request = 0x7FF00000u;

u32 arena_next(u32 arena) { return mem_read32(arena + 4); }
u32 arena_size(u32 arena) { return mem_read32(arena + 8); }
u32 block_size(u32 block) { return mem_read32(block); }
u32 block_state(u32 block) { return mem_read32(block + 4); }
void set_block(u32 block, u32 size, u32 state) {
    mem_write32(block, size);
    mem_write32(block + 4, state);
}

// The arena list of this run, forgotten when its first arena is not one.
u32 first_arena() {
    rt_library_state& state = rt_state();
    if (state.heap_arenas && mem_read32(state.heap_arenas) != arena_magic) state.heap_arenas = 0;
    return state.heap_arenas;
}

// Joins the free blocks that follow a free block into it.
void merge_following(u32 block, u32 arena_end) {
    u32 size = block_size(block);
    while (block + size < arena_end && block_state(block + size) == block_free) size += block_size(block + size);
    set_block(block, size, block_free);
}

// A used block of need bytes (header included) carved from the first fitting free block, or 0.
u32 take_from(u32 arena, u32 need) {
    const u32 end = arena + arena_size(arena);
    for (u32 block = arena + arena_header; block < end;) {
        const u32 size = block_size(block);
        if (size < block_header || size > end - block) {
            log_line("heap: arena %08x is damaged at %08x", arena, block);
            return 0;
        }
        if (block_state(block) == block_free) {
            merge_following(block, end);
            const u32 merged = block_size(block);
            if (merged >= need) {
                if (merged - need >= 2 * block_header) {
                    set_block(block + need, merged - need, block_free);
                    set_block(block, need, block_used);
                } else {
                    set_block(block, merged, block_used);
                }
                return block;
            }
        }
        block += block_size(block);
    }
    return 0;
}

// A new arena of at least need bytes of blocks, linked at the end of the list; 0 when DPMI refuses.
u32 add_arena(u32 need) {
    const u64 wanted =
        (static_cast<u64>(need) + arena_header + arena_granularity - 1) / arena_granularity * arena_granularity;
    guest_registers r = regs;
    r.eax = 0x0501;
    r.ebx = static_cast<u32>(wanted >> 16);
    r.ecx = static_cast<u32>(wanted & 0xFFFF);
    const guest_registers out = rt_interrupt(0x31, r);
    if (out.cf) return 0;
    const u32 arena = (out.ebx & 0xFFFF) << 16 | (out.ecx & 0xFFFF);
    mem_write32(arena, arena_magic);
    mem_write32(arena + 4, 0);
    mem_write32(arena + 8, static_cast<u32>(wanted));
    mem_write32(arena + 12, (out.esi & 0xFFFF) << 16 | (out.edi & 0xFFFF));
    set_block(arena + arena_header, static_cast<u32>(wanted) - arena_header, block_free);

    rt_library_state& state = rt_state();
    if (!first_arena()) {
        state.heap_arenas = arena;
    } else {
        u32 last = state.heap_arenas;
        while (arena_next(last)) last = arena_next(last);
        mem_write32(last + 4, arena);
    }
    return arena;
}
}  // namespace

u32 rt_heap_alloc(u32 size) {
    if (size > largest_request) return 0;
    const u32 need = (size + 7) / 8 * 8 + block_header;
    for (u32 arena = first_arena(); arena; arena = arena_next(arena))
        if (const u32 block = take_from(arena, need)) return block + block_header;
    const u32 arena = add_arena(need);
    if (!arena) return 0;
    const u32 block = take_from(arena, need);
    return block ? block + block_header : 0;
}

void rt_heap_free(u32 address) {
    if (!address) return;
    const u32 block = address - block_header;
    for (u32 arena = first_arena(); arena; arena = arena_next(arena)) {
        const u32 end = arena + arena_size(arena);
        if (block < arena + arena_header || block >= end) continue;
        for (u32 b = arena + arena_header; b < end && block_size(b) >= block_header; b += block_size(b)) {
            if (b != block) continue;
            if (block_state(b) == block_used) {
                set_block(b, block_size(b), block_free);
                merge_following(b, end);
                return;
            }
            break;
        }
        break;
    }
    log_line("rt_free: %08x is not a block of the heap", address);
}

// rt_malloc: EAX = size; EAX = the block, or 0. Every other register is kept.
GUEST_FUNCTION(rt_malloc) {
    regs.eax = rt_heap_alloc(regs.eax);
    guest_return();
}

// rt_free: EAX = block, 0 ignored. Every register is kept.
GUEST_FUNCTION(rt_free) {
    rt_heap_free(regs.eax);
    guest_return();
}
