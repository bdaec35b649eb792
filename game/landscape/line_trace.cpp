// The line trace: the straight path between two pixels walked one pixel at a
// time against the landscape and the creatures that the occupancy test mask
// counts, giving the last free pixel and the first blocked one.
#include <cstdlib>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "host/core/guest_arithmetic.h"

namespace krnx {

// trace_line (0x41b02a): EAX, EDX = addresses of the dwords holding the end
// column and row, EBX, ECX = start column and row; stack: the address of the
// hit column dword (nearest the return address), then of the hit row dword;
// both removed. The end dwords come back with the last free pixel of the
// path (the start when none is free), the hit dwords with the blocking pixel,
// or the end point when nothing blocks. EAX = 1 blocked, 0 free or not traced
// (end row outside 8..400, or no move). ESI, EDI, EBP kept; EBX, ECX, EDX
// changed.
GUEST_FUNCTION(trace_line) {
    const u32 stop_x = regs.eax, stop_y = regs.edx;
    const u32 hit_x = mem_read32(regs.esp + 4), hit_y = mem_read32(regs.esp + 8);
    const i32 start_x = static_cast<i32>(regs.ebx), start_y = static_cast<i32>(regs.ecx);
    // 1.
    const i32 end_x = static_cast<i32>(mem_read32(stop_x)), end_y = static_cast<i32>(mem_read32(stop_y));
    mem_write32(stop_x, static_cast<u32>(start_x));
    mem_write32(stop_y, static_cast<u32>(start_y));
    mem_write32(hit_x, static_cast<u32>(end_x));
    mem_write32(hit_y, static_cast<u32>(end_y));
    regs.eax = 0;
    // 2.-3.
    const i32 dx = sub_wrapping(end_x, start_x);
    const i32 dy = sub_wrapping(end_y, start_y);
    if (static_cast<u32>(end_y) - 8 > 392 || (dx == 0 && dy == 0)) {
        guest_return(8);
        return;
    }
    // 4.
    const i64 length_x = std::llabs(dx), length_y = std::llabs(dy);
    const bool x_major = length_x > length_y;
    const i32 major_start = x_major ? start_x : start_y, minor_start = x_major ? start_y : start_x;
    const i32 major_delta = x_major ? dx : dy, minor_delta = x_major ? dy : dx;
    const i32 major_last = x_major ? end_x : end_y;
    const i64 length = x_major ? length_x : length_y;
    // 5. cdq + idiv by the 32-bit length of the major axis.
    const i32 slope = guest_idiv(shl_wrapping(minor_delta, 16), static_cast<i32>(length));
    const u32 step = major_delta > 0 ? 1u : static_cast<u32>(-1);
    const u32 major_end = static_cast<u32>(major_last) + step;
    u32 m = static_cast<u32>(minor_start) << 16;
    // 6.
    for (u32 a = static_cast<u32>(major_start); a != major_end; a += step) {
        const i32 b = static_cast<i32>(m) >> 16;
        const i32 column = x_major ? static_cast<i32>(a) : b, row = x_major ? b : static_cast<i32>(a);
        if (blocked_pixel(column, row)) {
            mem_write32(hit_x, static_cast<u32>(column));
            mem_write32(hit_y, static_cast<u32>(row));
            regs.eax = 1;
            guest_return(8);
            return;
        }
        mem_write32(stop_x, static_cast<u32>(column));
        mem_write32(stop_y, static_cast<u32>(row));
        m += static_cast<u32>(slope);
        back_edge();
    }
    // 7.
    if (blocked_pixel(end_x, end_y)) {
        mem_write32(hit_x, static_cast<u32>(end_x));
        mem_write32(hit_y, static_cast<u32>(end_y));
        regs.eax = 1;
    }
    guest_return(8);
}

}  // namespace krnx
