// Whole 320-pixel rows of one picture laid over another, source byte 0
// transparent.
#include "game/video_primitives/entries.h"
#include "game/video_primitives/primitive_steps.h"

namespace krnx {

namespace {
constexpr u32 row_bytes = 320;
}  // namespace

// overlay_rows_zero_key (0x438ab2): EAX = source rows, EDX = target rows, EBX
// = rows (a count of 0 overlays nothing). A zero dword skips its group, a
// zero pair its two target bytes; a mixed pair reads the target byte under
// its 0 and writes the pair back whole. All registers kept; no calls.
GUEST_FUNCTION(overlay_rows_zero_key) {
    push_all();           // 1.
    regs.esi = regs.eax;  // 2.
    regs.edi = regs.edx;
    regs.ecx = regs.ebx;
    while (regs.ecx != 0) {
        for (u32 k = 0; k < row_bytes; k += 4) {  // 3.
            regs.eax = mem_read32(regs.esi + k);  // 3.1
            if (regs.eax == 0) continue;
            zero_key_pair(regs.edi + k);                       // 3.2
            set_lo16(regs.eax, mem_read16(regs.esi + k + 2));  // 3.3
            zero_key_pair(regs.edi + k + 2);
        }
        regs.esi += row_bytes;  // 4.
        regs.edi += row_bytes;
        if (--regs.ecx == 0) break;
        back_edge();
    }
    pop_all();  // 5.
    guest_return();
}

}  // namespace krnx
