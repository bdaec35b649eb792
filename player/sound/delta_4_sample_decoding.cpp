// Packed samples: four bits per sample, each nibble (low first) an index
// into the image's delta table, the delta added to a running byte that the
// caller keeps, so that a sample may be decoded in pieces.
#include "player/sound/delta4_table.h"
#include "player/sound/entries.h"

namespace zuzi {

// decode_delta4_samples (0x409dc0): EAX = destination, EDX = packed bytes,
// EBX = sample count (0 or less: nothing), ECX = address of the running
// byte. Each packed byte is taken whole before its own two samples are
// stored, so the packed bytes may lie in the upper part of the destination.
// EAX = the count written; EBX, EDX changed; keeps the rest.
GUEST_FUNCTION(decode_delta4_samples) {
    // 1.
    const i32 n = static_cast<i32>(regs.ebx);
    if (n <= 0) {
        regs.eax = 0;
        guest_return();
        return;
    }
    // 2.
    i32 i = 0;
    for (;;) {
        // 3.
        const u8 packed = mem_read8(regs.edx);
        const u8 low = mem_read8(regs.ecx) + mem_read8(delta4_table::first + (packed & 15));
        mem_write8(regs.ecx, low);
        mem_write8(regs.eax + static_cast<u32>(i), low);
        if (++i >= n) break;
        const u8 high = mem_read8(regs.ecx) + mem_read8(delta4_table::first + (packed >> 4));
        mem_write8(regs.ecx, high);
        mem_write8(regs.eax + static_cast<u32>(i), high);
        ++i;
        regs.edx += 1;
        if (i >= n) break;
        back_edge();
    }
    // 4.
    regs.ebx = 0;
    regs.eax = static_cast<u32>(n);
    guest_return();
}

}  // namespace zuzi
