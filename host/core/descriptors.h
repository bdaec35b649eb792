#pragma once
// The descriptor table of bases and limits, and the guest's segment-register
// loads. No access rights and no protection: a selector only names a base
// and a limit. One table for the host, kept across a nested run by the parent.
#include "host/core/types.h"

struct descriptor_entry {
    u32 base;
    u32 limit;
    u8 in_use;
};

constexpr u32 descriptor_count = 8192;
// Indices below this one hold the fixed descriptors and are never handed out.
constexpr u32 first_free_descriptor_index = 64;

// Indexed by selector / 8 (table-indicator and privilege bits shifted away).
extern descriptor_entry descriptor_table[descriptor_count];

// The fixed selectors set up for every run.
constexpr u16 bios_data_selector = 0x40;     // base 0x400, limit 0x2FF
constexpr u16 flat_code_selector = 0x170;    // base 0, limit 0xFFFFFFFF (CS)
constexpr u16 flat_data_selector = 0x178;    // base 0, limit 0xFFFFFFFF (SS, DS)
constexpr u16 psp_selector = 0x180;          // base 0x2000, limit 0xFF
constexpr u16 environment_selector = 0x188;  // base 0x1000, limit 0xFFF
constexpr u16 flat_data2_selector = 0x190;   // base 0, limit 0xFFFFFFFF

// Segment registers as load_seg numbers them.
constexpr u32 seg_es = 0, seg_cs = 1, seg_ss = 2, seg_ds = 3, seg_fs = 4, seg_gs = 5;

// Clears every entry and sets the six fixed descriptors.
void reset_descriptor_table();

// mov to a segment register: stores the selector and, for ES, DS, FS and GS,
// the descriptor's base as the register's cached base. SS stays flat.
void load_seg(u32 segment_register, u16 selector);
// The guest's lsl: the limit of the selector's entry.
u32 seg_limit(u16 selector);
// The base of the selector's entry; 0 for selectors 0-7.
u32 selector_base(u16 selector);

// A new selector (index x 8 + 7, index 64 and up) with this base and limit, or 0.
u16 alloc_descriptor(u32 base, u32 limit);
// The first of count new selectors of consecutive entries, or 0 when there
// is no such run (then nothing is allocated).
u16 alloc_descriptors(u32 count, u32 base, u32 limit);
// Frees a selector above 511; lower ones (the fixed ones among them) stay.
void free_descriptor(u16 selector);
// Changes the base; ES, DS, FS or GS holding the selector take it at once.
// The null selectors 0-7 have no base to change.
void set_selector_base(u16 selector, u32 base);
void set_selector_limit(u16 selector, u32 limit);
