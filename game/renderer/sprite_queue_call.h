#pragma once
// The call of queue_sprite that the draw routines make: the height pushed,
// EAX = image, EDX = left, EBX = top (landscape pixels), ECX = width.
#include "game/renderer/entries.h"

namespace krnx {

inline void queue_sprite_call(u32 sprite, i32 left, i32 top, i32 width, i32 height, u32 return_address) {
    push32(static_cast<u32>(height));
    regs.eax = sprite;
    regs.edx = static_cast<u32>(left);
    regs.ebx = static_cast<u32>(top);
    regs.ecx = static_cast<u32>(width);
    guest_call(queue_sprite, return_address);
}

}  // namespace krnx
