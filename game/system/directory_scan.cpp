// The directory scan: the base names of the files that match a pattern, eight
// characters each without their extensions, in directory_names for the menus
// to show and pick by index.
#include "game/system/directory_scan.h"

#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "runtime/entries.h"
#include "runtime/rt_find_record.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 ordinary_files = 0;  // no directories, hidden or system files
constexpr u32 stored_name_length = 8;
// The longest pattern text compared; a longer one never matches.
constexpr u32 longest_pattern = 128;

// The pattern of the last scan, 0 before the first: the menu pages and the
// round set-up scan different folders into the one list, and this tells
// whose names it holds.
u32 last_pattern = 0;

bool same_text(u32 a, u32 b) {
    for (u32 i = 0; i < longest_pattern; ++i) {
        const u8 c = mem_read8(a + i);
        if (c != mem_read8(b + i)) return false;
        if (c == 0) return true;
    }
    return false;
}
}  // namespace

bool directory_names_scanned_for(u32 pattern) {
    return last_pattern != 0 && (last_pattern == pattern || same_text(last_pattern, pattern));
}

// scan_directory (0x406cd4): EAX = file pattern (guest string with DOS
// wildcards). Fills directory_names and directory_count in the order the DOS
// search returns the files, at most 256; the search record lives on the guest
// stack. Calls rt_find_first, rt_find_next, rt_return_zero. EAX may change.
// The pattern is kept for directory_names_scanned_for.
GUEST_FUNCTION(scan_directory) {
    push_registers({ebx, ecx, edx});
    const u32 pattern = regs.eax;
    last_pattern = pattern;
    for (u32 i = 0; i < directory_names::size; i += 4) {  // 1.
        mem_write32(directory_names::first + i, 0x20202020);
        back_edge();
    }
    mem_write32(directory_names::directory_count, 0);  // 2.
    regs.esp -= (rt_find_record::size + 3) & ~3u;
    const u32 record = regs.esp;
    regs.eax = pattern;  // 3.
    regs.edx = ordinary_files;
    regs.ebx = record;
    guest_call(rt_find_first, scan_directory_address);
    while (regs.eax == 0) {  // 4.
        const u32 count = mem_read32(directory_names::directory_count);
        if (count >= directory_names::count) break;
        const u32 entry = directory_names::at(count);
        for (u32 k = 0; k < stored_name_length; ++k) {
            const u8 c = mem_read8(record + rt_find_record::name + k);
            if (c == 0 || c == '.') break;
            mem_write8(entry + k, c);
            back_edge();
        }
        mem_write32(directory_names::directory_count, count + 1);
        regs.eax = record;
        guest_call(rt_find_next, scan_directory_address);
        back_edge();
    }
    regs.eax = record;  // 5.
    guest_call(rt_return_zero, scan_directory_address);
    regs.esp += (rt_find_record::size + 3) & ~3u;
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
