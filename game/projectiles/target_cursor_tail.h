#pragma once
// The close of draw_target_cursor that draw_bouncing_projectiles jumps into:
// the sprite queued (EAX = image, EDX = left, EBX = top, ECX = width, height
// pushed), EBX, ECX and EDX popped as both routines pushed them, return.
#include "host/core/types.h"

namespace krnx {
void queue_and_close_target_cursor(u32 sprite, i32 left, i32 top, i32 width, i32 height);
}  // namespace krnx
