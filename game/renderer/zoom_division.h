#pragma once
// Landscape pixels in view pixels at a zoom (16.16, 0x10000 = 1:1), as both
// playfield renderers and the world sprites compute them.
#include "host/core/guest_arithmetic.h"

namespace krnx {

// (value << 16) / zoom: the shifted value wrapping in 32 bits, a signed
// division that truncates (cdq + idiv); a zoom of 0 is the guest's divide
// error.
inline i32 divide_by_zoom(i32 value, i32 zoom) { return guest_idiv(shl_wrapping(value, 16), zoom); }

}  // namespace krnx
