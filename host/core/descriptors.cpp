/*
 * Maps 16-bit selectors to a base and limit through one array and keeps the guest's segment
 * registers in step with it. reset_descriptor_table sets up the fixed selectors and drops earlier
 * allocations, so it has to run before selectors are used. Loading a data segment register caches
 * the entry's base in regs, so a later base change has to be copied there as well.
 */
#include "host/core/descriptors.h"

#include <cstring>

#include "host/core/guest.h"
#include "host/core/log.h"

descriptor_entry descriptor_table[descriptor_count];

namespace {

// A u16 shifted right by 3 is at most 8191, the last table index, so no selector reaches past the
// array; 0x178 gives entry 47.
descriptor_entry& entry_of(u16 selector) { return descriptor_table[selector >> 3]; }

void set_fixed(u16 selector, u32 base, u32 limit) { entry_of(selector) = {base, limit, 1}; }

// Index 64 becomes 0x207. The added 7 sets the table-indicator and privilege bits, which entry_of
// shifts away again.
u16 selector_of_index(u32 index) { return static_cast<u16>(index * 8 + 7); }

}  // namespace

void reset_descriptor_table() {
    std::memset(descriptor_table, 0, sizeof descriptor_table);
    set_fixed(bios_data_selector, 0x400, 0x2FF);
    set_fixed(flat_code_selector, 0, 0xFFFFFFFFu);
    set_fixed(flat_data_selector, 0, 0xFFFFFFFFu);
    set_fixed(psp_selector, 0x2000, 0xFF);
    set_fixed(environment_selector, 0x1000, 0xFFF);
    set_fixed(flat_data2_selector, 0, 0xFFFFFFFFu);
}

u32 selector_base(u16 selector) { return selector < 8 ? 0 : entry_of(selector).base; }

u32 seg_limit(u16 selector) { return entry_of(selector).limit; }

void load_seg(u32 segment_register, u16 selector) {
    const u32 base = selector_base(selector);
    switch (segment_register) {
        case seg_es:
            regs.es = selector;
            regs.es_base = base;
            break;
        case seg_cs: regs.cs = selector; break;
        case seg_ss:
            regs.ss = selector;
            if (base != 0)
                log_line("warning: SS loaded with selector %04x of base %08x (treated as flat)", selector, base);
            break;
        case seg_ds:
            regs.ds = selector;
            regs.ds_base = base;
            if (base != 0) log_verbose("DS loaded with selector %04x of base %08x", selector, base);
            break;
        case seg_fs:
            regs.fs = selector;
            regs.fs_base = base;
            break;
        case seg_gs:
            regs.gs = selector;
            regs.gs_base = base;
            break;
        default: break;
    }
}

u16 alloc_descriptor(u32 base, u32 limit) { return alloc_descriptors(1, base, limit); }

u16 alloc_descriptors(u32 count, u32 base, u32 limit) {
    if (count == 0 || count > descriptor_count - first_free_descriptor_index) return 0;
    u32 run = 0;
    for (u32 index = first_free_descriptor_index; index < descriptor_count; ++index) {
        // Counts the free entries ending at this index; an occupied one restarts the count. For a
        // count of 3 with entry 67 taken and 68 to 70 free, index 70 completes the run, first is
        // 68 and the selector is 0x227.
        run = descriptor_table[index].in_use ? 0 : run + 1;
        if (run < count) continue;
        const u32 first = index + 1 - count;
        for (u32 i = first; i <= index; ++i) descriptor_table[i] = {base, limit, 1};
        return selector_of_index(first);
    }
    return 0;
}

void free_descriptor(u16 selector) {
    // Selector 511 belongs to index 63, the last reserved one. Base and limit stay in the freed
    // entry; only in_use decides whether it can be handed out.
    if (selector > 511) entry_of(selector).in_use = 0;
}

void set_selector_base(u16 selector, u32 base) {
    if (selector < 8) return;  // the null selector has no base to change
    entry_of(selector).base = base;
    if (regs.es == selector) regs.es_base = base;
    if (regs.fs == selector) regs.fs_base = base;
    if (regs.gs == selector) regs.gs_base = base;
    if (regs.ds == selector) regs.ds_base = base;
}

void set_selector_limit(u16 selector, u32 limit) { entry_of(selector).limit = limit; }
