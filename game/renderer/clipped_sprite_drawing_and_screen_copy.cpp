// Clipped sprite drawing and screen copy: images placed in target pixels,
// clipped to the 320 x 168 view with only 0x80 see-through, and the copy of a
// whole 320 x 200 screen, last dword first.
#include "game/renderer/work_buffer.h"
#include "game/renderer/entries.h"
#include "game/renderer/sprite_clip.h"

namespace krnx {

namespace {

constexpr u32 image_stride = 320;
constexpr u8 see_through = 0x80;

}  // namespace

// draw_sprite_clipped (0x408117): EAX = image, EDX = target, EBX = x, ECX = y;
// width, height, source stride and target stride on the stack (removed).
// Calls copy_sprite_rows. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(draw_sprite_clipped) {
    u32 source = regs.eax;
    sprite_clip::rectangle r{static_cast<i32>(regs.ebx), static_cast<i32>(regs.ecx),
                             static_cast<i32>(mem_read32(regs.esp + 4)), static_cast<i32>(mem_read32(regs.esp + 8))};
    const bool drawn = sprite_clip::clip_to_view(  // 1., 2.
        r, [&](i32 cut) { source -= static_cast<u32>(cut); },
        [&](i32 cut) { source += image_stride * static_cast<u32>(-cut); });
    if (drawn) {
        push32(mem_read32(regs.esp + 16));  // 3. the target stride, then the source stride
        push32(mem_read32(regs.esp + 16));
        regs.eax = source;
        regs.edx += work_buffer::width * static_cast<u32>(r.y) + static_cast<u32>(r.x);
        regs.ebx = static_cast<u32>(r.width);
        regs.ecx = static_cast<u32>(r.height);
        guest_call(copy_sprite_rows, draw_sprite_clipped_address);
    }
    guest_return(16);
}

// copy_sprite_rows (0x4081f6): EAX = source, EDX = target, EBX = width,
// ECX = height; source and target stride on the stack (removed). Every byte
// but 0x80 is stored. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(copy_sprite_rows) {
    const u32 source_stride = mem_read32(regs.esp + 4), target_stride = mem_read32(regs.esp + 8);
    for (i32 row = 0; row < static_cast<i32>(regs.ecx); ++row) {               // 1.
        for (i32 column = 0; column < static_cast<i32>(regs.ebx); ++column) {  // 2.
            const u8 pixel = mem_read8(regs.eax + static_cast<u32>(column));
            if (pixel != see_through) mem_write8(regs.edx + static_cast<u32>(column), pixel);
            back_edge();
        }
        regs.eax += source_stride;  // 3.
        regs.edx += target_stride;
        back_edge();
    }
    guest_return(8);
}

// copy_screen_buffer (0x408053): EAX = source, EDX = target; 64000 bytes,
// dword 15999 first. EAX and EDX are left 4 below their entry values; keeps
// EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(copy_screen_buffer) {
    for (u32 offset = work_buffer::size; offset != 0;) {  // 1., 2.
        offset -= 4;
        mem_write32(regs.edx + offset, mem_read32(regs.eax + offset));
        back_edge();
    }
    regs.eax -= 4;
    regs.edx -= 4;
    guest_return();
}

}  // namespace krnx
