// The playfield view, the top 168 rows of a 320-wide buffer, copied to a
// linear screen (mode 13h) or onto a mode-X page plane by plane.
#include "game/video_primitives/entries.h"
#include "game/video_primitives/primitive_steps.h"

namespace krnx {

namespace {
constexpr u32 view_rows = 168;
constexpr u32 row_bytes = 320;
constexpr u32 plane_row_bytes = 80;
}  // namespace

// copy_view (0x436e84): EAX = source, EDX = target, both 320-byte rows; 168
// rows of 80 dword moves. All registers kept (pushad/popad); no calls.
GUEST_FUNCTION(copy_view) {
    push_all();
    regs.esi = regs.eax;  // 1.
    regs.edi = regs.edx;
    regs.ecx = view_rows;
    for (;;) {
        for (u32 k = 0; k < row_bytes; k += 4) {  // 2.
            regs.eax = mem_read32(regs.esi + k);
            mem_write32(regs.edi + k, regs.eax);
        }
        regs.esi += row_bytes;  // 3.
        regs.edi += row_bytes;
        if (--regs.ecx == 0) break;
        back_edge();  // 4.
    }
    pop_all();  // 5.
    guest_return();
}

// copy_view_to_planes (0x4371a7): EAX = source (320-byte rows), EDX = a
// mode-X page. Each of the 168 rows goes out as four plane passes of 40 words,
// plane p taking pixels 4i + p; map mask left at plane 3. All registers kept.
GUEST_FUNCTION(copy_view_to_planes) {
    push_all();
    regs.esi = regs.eax;  // 1.
    regs.edi = regs.edx;
    regs.edx = sequencer_index_port;
    regs.ebx = 0;
    set_hi8(regs.ecx, view_rows);
    for (;;) {
        set_lo8(regs.ecx, regs.ebx);  // 2.
        select_plane(regs.ebx);
        for (u32 j = 0; j < plane_row_bytes / 2; ++j) {  // 3.
            set_lo8(regs.eax, mem_read8(regs.esi + 8 * j + regs.ebx));
            set_hi8(regs.eax, mem_read8(regs.esi + 8 * j + 4 + regs.ebx));
            mem_write16(regs.edi + 2 * j, lo16(regs.eax));
        }
        regs.ebx = (regs.ebx + 1) & 3;  // 4.
        if (regs.ebx == 0) {
            regs.esi += row_bytes;  // 5.
            regs.edi += plane_row_bytes;
            set_hi8(regs.ecx, hi8(regs.ecx) - 1);
            if (hi8(regs.ecx) == 0) break;
        }
        back_edge();
    }
    pop_all();
    guest_return();
}

}  // namespace krnx
