// Shape fill: a rectangle of one byte-per-pixel picture pasted into another,
// optionally mirrored, where the source pixel is not see-through (0x80) and
// the target pixel is still empty (0x80).
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"

namespace krnx {

namespace {
// Rows and columns of one paste at most: the height and width of the map.
constexpr i32 last_row = 399, last_column = 959;
}  // namespace

// fill_shape (0x41808b): EAX = source, EDX = source x (negative: column
// -source x, unmirrored), EBX = source y, ECX = width; stack: height, target,
// target x, target y, source pitch, target pitch, a dword not read, mirror
// (removed, 32 bytes). The target is not clipped. Keeps ESI, EDI, EBP; EAX,
// EBX, ECX, EDX changed.
GUEST_FUNCTION(fill_shape) {
    const u32 arguments = regs.esp + 4;
    const i32 height = static_cast<i32>(mem_read32(arguments));
    const u32 target = mem_read32(arguments + 4);
    const u32 target_x = mem_read32(arguments + 8);
    const u32 target_y = mem_read32(arguments + 12);
    const u32 source_pitch = mem_read32(arguments + 16);
    const u32 target_pitch = mem_read32(arguments + 20);
    u32 mirror = mem_read32(arguments + 28);
    const i32 width = static_cast<i32>(regs.ecx);
    u32 source_x = regs.edx;
    // 1.
    if (static_cast<i32>(source_x) < 0) {
        source_x = 0 - source_x;
        mirror = 0;
    }
    // 2. The products wrap as the guest's 32-bit multiplications do.
    u32 source_row = regs.eax + regs.ebx * source_pitch + source_x;
    u32 target_row = target + target_y * target_pitch + target_x;
    // 3.
    for (i32 row = 0; row < height && row <= last_row; ++row) {
        for (i32 column = 0; column < width && column <= last_column; ++column) {
            const u32 from =
                mirror == 0 ? source_row + static_cast<u32>(column) : source_row + static_cast<u32>(width - 1 - column);
            const u32 pixel = mem_read8(from);
            const u32 to = target_row + static_cast<u32>(column);
            if (pixel != landscape_map::empty && mem_read8(to) == landscape_map::empty) mem_write8(to, pixel);
            back_edge();
        }
        source_row += source_pitch;
        target_row += target_pitch;
        back_edge();
    }
    guest_return(32);
}

}  // namespace krnx
