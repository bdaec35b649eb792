// Whether a point lies under open sky: a strip 16 pixels wide empty from the
// point up to the top of the landscape.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/landscape/landscape_map.h"

namespace krnx {

// column_clear_above (0x425ce5): EAX, EDX = x, y (px). EAX = EDX = 1 when the
// 16 bytes x' - 8 .. x' + 7 (x' = x rounded down to a multiple of 4) are
// empty in every row from y up to row 1, else 0; 0 for x' outside 8..952 or
// y below 0. Keeps EBX, ECX.
GUEST_FUNCTION(column_clear_above) {
    using namespace ai;
    const u32 column = regs.eax & ~3u;
    const i32 y = static_cast<i32>(regs.edx);
    regs.eax = 0;
    if (static_cast<i32>(column) >= 8 && static_cast<i32>(column) <= 952 && y >= 0) {
        u32 p = landscape_map::first + landscape_map::width * static_cast<u32>(y) + column;
        i32 row = y;
        while (empty_dword(p - 4) && empty_dword(p) && empty_dword(p - 8) && empty_dword(p + 4) && row > 0) {
            back_edge();
            --row;
            p -= landscape_map::width;
        }
        regs.eax = row == 0 ? 1 : 0;
    }
    regs.edx = regs.eax;
    guest_return();
}

}  // namespace krnx
