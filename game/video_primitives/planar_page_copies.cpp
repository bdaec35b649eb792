// Linear 320-wide pixels onto mode-X pages, plane by plane: a whole screen, a
// run of rows or a packed block; and a 16-pixel column mirrored between two
// linear buffers.
#include "game/video_primitives/entries.h"
#include "game/video_primitives/primitive_steps.h"

namespace krnx {

namespace {

constexpr u32 row_bytes = 320;
constexpr u32 screen_groups = 8000;  // 320 x 200 pixels in groups of 8
constexpr u32 plane_row_groups = 40;

// The counts of one planar copy, read from the routine's frame or fixed.
struct planar_copy {
    u32 groups;         // 8-pixel groups per row
    u32 rows;           // rows of groups
    u32 target_skip;    // added to EDI after a row
    u32 source_rewind;  // taken off ESI after a plane: back to source + p + 1
    u32 target_rewind;  // taken off EDI after a plane: back to the target
};

// Steps 2-3 of the planar copies, ESI and EDI set. Plane p receives group k as
// the word (s[8k + p + 4] << 8) | s[8k + p]. A count of 0 copies nothing.
void copy_groups_to_planes(const planar_copy& copy) {
    regs.ebx = 0;
    for (;;) {
        regs.ecx = regs.ebx;  // 2.1
        regs.edx = sequencer_index_port;
        select_plane(regs.ecx);
        if (copy.groups != 0 && copy.rows != 0) {  // 2.2
            regs.edx = copy.rows;
            for (;;) {
                regs.ecx = copy.groups;
                for (;;) {
                    regs.eax = mem_read32(regs.esi);
                    set_hi8(regs.eax, mem_read8(regs.esi + 4));
                    mem_write16(regs.edi, lo16(regs.eax));
                    regs.esi += 8;
                    regs.edi += 2;
                    if (--regs.ecx == 0) break;
                    back_edge();
                }
                regs.edi += copy.target_skip;
                if (--regs.edx == 0) break;
                back_edge();
            }
        }
        regs.esi -= copy.source_rewind;  // 2.3
        regs.edi -= copy.target_rewind;
        if (++regs.ebx == 4) break;
        back_edge();
    }
}

}  // namespace

// copy_cell_mirrored (0x436e20): EAX = source, EDX = target, EBX = rows; 16
// bytes a row, 320 apart on both sides, target byte j = source byte 15 - j.
// All registers kept.
GUEST_FUNCTION(copy_cell_mirrored) {
    push_all();
    regs.esi = regs.eax;  // 1.
    regs.edi = regs.edx;
    while (regs.ebx != 0) {  // 2.
        for (u32 k = 0; k < 8; ++k) {
            set_lo8(regs.eax, mem_read8(regs.esi + 15 - 2 * k));
            set_hi8(regs.eax, mem_read8(regs.esi + 14 - 2 * k));
            mem_write16(regs.edi + 2 * k, lo16(regs.eax));
        }
        regs.esi += row_bytes;
        regs.edi += row_bytes;
        if (--regs.ebx == 0) break;
        back_edge();
    }
    pop_all();  // 3.
    guest_return();
}

// copy_screen_to_planes (0x43744a): EAX = 64000 source bytes, EDX = a mode-X
// page. Map mask left at plane 3; all registers kept.
GUEST_FUNCTION(copy_screen_to_planes) {
    push_all();  // 1.
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    copy_groups_to_planes({screen_groups, 1, 0, 8 * screen_groups - 1, 2 * screen_groups});
    pop_all();  // 3.
    guest_return();
}

// copy_rows_to_planes (0x43748d): EAX = source, EDX = target, EBX = N groups
// of 8 pixels (N at [EBP-4]). Map mask left at plane 3; all registers kept.
GUEST_FUNCTION(copy_rows_to_planes) {
    enter_with_locals(4);  // 1.
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    mem_write32(regs.ebp - 4, regs.ebx);
    const u32 groups = mem_read32(regs.ebp - 4);
    copy_groups_to_planes({groups, 1, 0, 8 * groups - 1, 2 * groups});
    leave_with_locals();  // 3.
    guest_return();
}

// copy_block_to_planes (0x4374d9): EAX = h packed rows of 8w bytes, EDX =
// target of the top-left group, EBX = h, ECX = w (1-40). Target rows 80 bytes
// apart. Map mask left at plane 3; all registers kept.
GUEST_FUNCTION(copy_block_to_planes) {
    enter_with_locals(24);  // 1.
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    mem_write32(regs.ebp - 4, regs.ebx);
    mem_write32(regs.ebp - 8, regs.ecx);
    mem_write32(regs.ebp - 16, 2 * (plane_row_groups - regs.ecx));
    mem_write32(regs.ebp - 20, 8 * regs.ecx * regs.ebx - 1);
    mem_write32(regs.ebp - 24, 80 * regs.ebx);
    copy_groups_to_planes({mem_read32(regs.ebp - 8), mem_read32(regs.ebp - 4), mem_read32(regs.ebp - 16),
                           mem_read32(regs.ebp - 20), mem_read32(regs.ebp - 24)});
    leave_with_locals();  // 3.
    guest_return();
}

}  // namespace krnx
