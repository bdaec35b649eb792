#pragma once
// The VGA window 0xA0000-0xBFFFF of guest memory: its bytes live in the VGA
// adapter's planes and are reached only through these two accessors.
#include "host/core/types.h"

u8 vga_read8(u32 address);
void vga_write8(u32 address, u8 value);
