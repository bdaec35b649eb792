#pragma once
// A piece of the scenery sheet pasted into the landscape map through
// fill_shape: where the piece is not see-through and the map still empty.
// Changes EAX, EBX, ECX and EDX.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "host/core/guest.h"

namespace krnx {

inline void paste_scenery_piece(u32 sheet_x, u32 sheet_y, u32 width, u32 height, i32 x, i32 y, u32 mirror,
                                u32 return_address) {
    constexpr u32 unread_argument = 400;  // a dword fill_shape takes and never reads
    push32(mirror);
    push32(unread_argument);
    push32(landscape_map::width);
    push32(scenery_sheet::pitch);
    push32(static_cast<u32>(y));
    push32(static_cast<u32>(x));
    push32(landscape_map::first);
    push32(height);
    regs.eax = scenery_sheet::first;
    regs.edx = sheet_x;
    regs.ebx = sheet_y;
    regs.ecx = width;
    guest_call(fill_shape, return_address);
}

}  // namespace krnx
