// Nine rows of a 640-wide strip buffer laid over a 320-wide target, source
// bytes 80h-FFh see-through.
#include "game/video_primitives/entries.h"
#include "game/video_primitives/primitive_steps.h"

namespace krnx {

namespace {
constexpr u32 strip_rows = 9;
constexpr u32 source_stride = 640;
constexpr u32 target_stride = 320;
constexpr u32 see_through_bits = 0x80808080;
}  // namespace

// overlay_strip (0x43761f): EAX = source (rows 640 apart, bytes 0-319 read),
// EDX = target (rows 320 apart). Every target dword of the 9 x 320 strip is
// written; the target is read only under a dword with a see-through byte.
// All registers kept (pushad/popad); no calls.
GUEST_FUNCTION(overlay_strip) {
    push_all();
    regs.esi = regs.eax;  // 1.
    regs.edi = regs.edx;
    regs.ecx = strip_rows;
    for (;;) {
        for (u32 k = 0; k < target_stride; k += 4) {  // 2.
            regs.eax = mem_read32(regs.esi + k);
            regs.edx = regs.eax;
            if (regs.eax & see_through_bits) {
                regs.edx = mem_read32(regs.edi + k);  // 2.3
                if (regs.eax != see_through_bits) {
                    for (u32 b = 0; b < 32; b += 8) {  // 2.4
                        const u32 byte = (regs.eax >> b) & 0xff;
                        if (byte < 0x80) regs.edx = (regs.edx & ~(0xffu << b)) | (byte << b);
                    }
                }
            }
            mem_write32(regs.edi + k, regs.edx);  // 2.5
        }
        regs.esi += source_stride;  // 3.
        regs.edi += target_stride;
        if (--regs.ecx == 0) break;
        back_edge();
    }
    pop_all();  // 4.
    guest_return();
}

}  // namespace krnx
