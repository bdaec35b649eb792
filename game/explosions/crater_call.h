#pragma once
// draw_crater of a crater shape at a map position, as every caller of the
// explosions makes it: the shape's sheet rows 320 apart, the map's 960.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/landscape/landscape_map.h"

namespace krnx {

inline void cut_crater(const explosion_data::crater_shape& shape, i32 left, i32 top, u32 return_address) {
    push32(landscape_map::width);
    push32(explosion_data::sheet_pitch);
    push32(shape.height);
    push32(shape.width);
    regs.eax = shape.address;
    regs.edx = landscape_map::first;
    regs.ebx = static_cast<u32>(left);
    regs.ecx = static_cast<u32>(top);
    guest_call(draw_crater, return_address);
}

}  // namespace krnx
