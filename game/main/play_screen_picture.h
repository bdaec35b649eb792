#pragma once
// A fixed picture of the play screen drawn into the work buffer through
// draw_sprite_clipped: rows of 320 in the source and the target, clipped to
// the 320 x 168 view, byte 128 see-through. Changes EAX, EBX, ECX and EDX.
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"

namespace krnx {

inline void draw_play_screen_picture(u32 picture, i32 x, i32 y, u32 width, u32 height, u32 return_address) {
    push32(work_buffer::width);  // target line width, then source line width, height and width
    push32(work_buffer::width);
    push32(height);
    push32(width);
    regs.eax = picture;
    regs.edx = work_buffer::first;
    regs.ebx = static_cast<u32>(x);
    regs.ecx = static_cast<u32>(y);
    guest_call(draw_sprite_clipped, return_address);
}

}  // namespace krnx
