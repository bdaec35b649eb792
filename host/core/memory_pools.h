#pragma once
// First-fit memory pools inside guest memory: conventional (DOS) memory below
// 640 KiB and extended (DPMI) memory above the program image. Each pool is a
// fixed-size plain structure, so a nested run keeps its parent's pools by
// copying them.
#include "host/core/types.h"

constexpr u32 pool_slot_count = 512;
constexpr u32 pool_granularity = 16;

struct pool_block {
    u32 start;
    u32 length;
    u32 handle;
    u32 in_use;
};

// The first block_count slots tile the pool from start to end in address order.
struct memory_pool {
    pool_block blocks[pool_slot_count];
    u32 block_count;
    u32 start;
    u32 end;
    u32 granularity;
};

constexpr u32 conventional_pool_start = 0x10000;
constexpr u32 conventional_pool_end = 0x9F000;
constexpr u32 extended_pool_floor = 0x200000;
constexpr u32 extended_pool_end = 0x4000000;

extern memory_pool conventional_pool;  // DOS 48h, DPMI 0100h-0102h
extern memory_pool extended_pool;      // DPMI 0501h-0503h
// Handle of the next block given out by either pool; 1 at start, never reset.
extern u32 next_memory_handle;

// The DPMI host's vector tables: only stored and returned.
struct dpmi_vector_tables {
    u32 real_mode[256];          // segment << 16 | offset
    u32 exception_handlers[32];  // offsets in the flat code selector
};
extern dpmi_vector_tables dpmi_vectors;

// What a nested run keeps of its parent's DPMI host and puts back afterwards.
struct dpmi_host_state {
    memory_pool conventional;
    memory_pool extended;
    dpmi_vector_tables vectors;
};
void save_dpmi_host_state(dpmi_host_state& state);
void restore_dpmi_host_state(const dpmi_host_state& state);

// Sets up both pools with one free block each (the extended pool from
// image_end rounded up to 64 KiB, not below 2 MiB) and clears the DPMI
// vector tables. Called for every run after the descriptor table is reset.
void dpmi_memory_init();

// Start of a new zero-filled block of at least size bytes (rounded up to the
// granularity, 0 taken as one granule), or 0 when no free block is large
// enough. The handle, when asked for, receives the block's handle.
u32 pool_alloc(memory_pool& pool, u32 size, u32* handle = nullptr);
// Length of the largest free block, 0 when there is none.
u32 pool_largest_free(const memory_pool& pool);
// Sum of the lengths of the free blocks.
u32 pool_total_free(const memory_pool& pool);
// Joins every run of neighbouring free blocks into one.
void pool_merge_free(memory_pool& pool);
// Resizes the block in this slot, moving it (contents and handle kept) when
// it cannot change in place. Its start afterwards, or 0 with nothing changed.
u32 pool_resize(memory_pool& pool, u32 slot, u32 size);
// The same without moving: shrinking, or growing into the following free
// block. Its start, or 0 with nothing changed.
u32 pool_resize_in_place(memory_pool& pool, u32 slot, u32 size);
// Slot of the used block starting at this address, or of this handle; -1 when none.
int pool_find_block_at(const memory_pool& pool, u32 start);
int pool_find_handle(const memory_pool& pool, u32 handle);
// Marks the block in this slot free and merges free neighbours.
void pool_free(memory_pool& pool, u32 slot);

// DOS allocation from the conventional pool: the segment (start / 16) of a new
// block of this many paragraphs, or 0 with the largest free block in
// paragraphs in largest_free.
u32 alloc_conventional(u32 paragraphs, u32& largest_free);
