// Small pictures into linear pixel buffers: rectangles with the see-through
// key (plain and scaled), the 8x8 glyph blitter and the 10-pixel zero-key
// block of the menu font.
#include "game/video_primitives/entries.h"
#include "game/video_primitives/primitive_steps.h"

namespace krnx {

namespace {

constexpr u32 row_bytes = 320;
constexpr u32 font_sheet_stride = 480;
constexpr u32 text_line_stride = 640;

// Frame of copy_rect_scaled_see_through, offsets from EBP.
namespace scaled_frame {
constexpr u32 source = 8;             // u32, guest address
constexpr u32 target = 12;            // u32, guest address
constexpr u32 width = 16;             // u32, target pixels per row
constexpr u32 height = 20;            // u32, target rows, counted down in place
constexpr u32 step = 24;              // u32, unsigned 16.16 source pixels per target pixel
constexpr u32 pixels_left = 0u - 4;   // u32
constexpr u32 rows_to_skip = 0u - 8;  // u32, source rows still to skip
constexpr u32 row_skip = 0u - 12;     // u32, 320 - width
constexpr u32 fraction = 0u - 16;     // u32, the step's fraction in the upper 16 bits
constexpr u32 integer = 0u - 20;      // u32, the step's integer part
constexpr u32 locals = 20;
}  // namespace scaled_frame

inline bool see_through(u8 pixel) { return pixel >= 0x80; }

// accumulator += addend; returns the carry out of the 32-bit addition.
inline u32 add_with_carry(u32& accumulator, u32 addend) {
    accumulator += addend;
    return accumulator < addend ? 1 : 0;
}

}  // namespace

// copy_rect_see_through (0x437572): EAX = source, EDX = target, EBX = width,
// ECX = height (unsigned; 0 draws nothing), rows 320 apart. Each row from its
// right end to its left; source bytes 80h-FFh leave the target byte alone.
// All registers kept.
GUEST_FUNCTION(copy_rect_see_through) {
    push_all();                            // 1.
    if (regs.ebx != 0 && regs.ecx != 0) {  // 2.
        regs.esi = regs.eax - 1;           // 3.
        regs.edi = regs.edx - 1;
        for (;;) {
            regs.edx = regs.ebx;  // 4.
            for (;;) {
                set_lo8(regs.eax, mem_read8(regs.esi + regs.edx));
                if (!see_through(lo8(regs.eax))) mem_write8(regs.edi + regs.edx, lo8(regs.eax));
                if (--regs.edx == 0) break;
                back_edge();
            }
            regs.esi += row_bytes;  // 5.
            regs.edi += row_bytes;
            if (--regs.ecx == 0) break;
            back_edge();
        }
    }
    pop_all();  // 6.
    guest_return();
}

// copy_rect_scaled_see_through (0x4375a1): stack arguments source, target,
// width, height, step (16.16), removed by the caller. Target pixel (i, j)
// takes source column i x step >> 16 of source row j x step >> 16 (rows 320
// apart) unless it is see-through; the height argument ends at 0. All
// registers kept.
GUEST_FUNCTION(copy_rect_scaled_see_through) {
    using namespace scaled_frame;
    enter_with_locals(locals);  // 1.
    const u32 frame = regs.ebp;
    mem_write32(frame + fraction, mem_read32(frame + step) << 16);  // 2.
    mem_write32(frame + integer, mem_read32(frame + step) >> 16);
    if (mem_read32(frame + width) != 0 && mem_read32(frame + height) != 0) {  // 3.
        regs.esi = mem_read32(frame + source);                                // 4.
        regs.edi = mem_read32(frame + target);
        mem_write32(frame + row_skip, row_bytes - mem_read32(frame + width));
        mem_write32(frame + rows_to_skip, 0);
        regs.ecx = 0;
        for (;;) {
            regs.edx = 0;  // 5.
            mem_write32(frame + pixels_left, mem_read32(frame + width));
            push32(regs.esi);
            for (;;) {
                set_lo8(regs.eax, mem_read8(regs.esi));
                if (!see_through(lo8(regs.eax))) mem_write8(regs.edi, lo8(regs.eax));
                regs.edi += 1;
                const u32 carry = add_with_carry(regs.edx, mem_read32(frame + fraction));
                regs.esi += mem_read32(frame + integer) + carry;
                const u32 left = mem_read32(frame + pixels_left) - 1;
                mem_write32(frame + pixels_left, left);
                if (left == 0) break;
                back_edge();
            }
            regs.esi = pop32();  // 6.
            const u32 carry = add_with_carry(regs.ecx, mem_read32(frame + fraction));
            u32 skip = mem_read32(frame + rows_to_skip) + mem_read32(frame + integer) + carry;
            mem_write32(frame + rows_to_skip, skip);
            while (skip != 0) {
                regs.esi += row_bytes;
                skip = mem_read32(frame + rows_to_skip) - 1;
                mem_write32(frame + rows_to_skip, skip);
                if (skip == 0) break;
                back_edge();
            }
            regs.edi += mem_read32(frame + row_skip);  // 7.
            const u32 rows_left = mem_read32(frame + height) - 1;
            mem_write32(frame + height, rows_left);
            if (rows_left == 0) break;
            back_edge();
        }
    }
    leave_with_locals();  // 9.
    guest_return();
}

// blit_glyph_8x8 (0x43a122): EAX = glyph in the font sheet (rows 480 apart),
// EDX = target cell (rows 640 apart); all 64 bytes as 16 dword moves. All
// registers kept; no loop.
GUEST_FUNCTION(blit_glyph_8x8) {
    push_all();  // 1.
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    for (u32 r = 0; r < 8; ++r) {  // 2.
        regs.eax = mem_read32(regs.esi + font_sheet_stride * r);
        mem_write32(regs.edi + text_line_stride * r, regs.eax);
        regs.eax = mem_read32(regs.esi + font_sheet_stride * r + 4);
        mem_write32(regs.edi + text_line_stride * r + 4, regs.eax);
    }
    pop_all();  // 3.
    guest_return();
}

// copy_rect_zero_key (0x43a1db): EAX = source, EDX = target, EBX = rows
// (signed; 0 or below draws nothing), ECX must be 0; 10 pixels a row, rows 320
// apart, source byte 0 keeps the target byte. All registers kept.
GUEST_FUNCTION(copy_rect_zero_key) {
    push_all();  // 1.
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    if (static_cast<i32>(regs.ebx) > 0 && regs.ecx == 0) {  // 2.
        for (;;) {
            for (u32 k = 0; k < 10; k += 2) {  // 3.
                set_lo16(regs.eax, mem_read16(regs.esi + k));
                zero_key_pair(regs.edi + k);
            }
            regs.esi += row_bytes;  // 4.
            regs.edi += row_bytes;
            if (--regs.ebx == 0) break;
            back_edge();
        }
    }
    pop_all();  // 5.
    guest_return();
}

}  // namespace krnx
