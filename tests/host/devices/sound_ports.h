#pragma once
// What a DOS sound driver writes to the Sound Blaster, the DMA controller and
// the OPL2, through the port dispatch as guest code reaches them: shared by
// the device tests and the sound test program.
#include "host/core/types.h"

// Waits for 22Ch bit 7 to clear (at most 64 reads), then writes the byte.
void dsp_write(u8 value);
// Waits for 22Eh bit 7 (at most 64 reads), then reads 22Ah.
u8 dsp_read();
// 226h: 1, a few reads as a delay, 0; then the byte that 22Ah gives once
// 22Eh reports data.
u8 dsp_reset();
// Channel 1 masked, flip-flop cleared, mode 48h | 1 (with auto-init: 58h | 1),
// address, page and count (bytes - 1) written, channel unmasked.
void program_dma_channel1(u32 linear_address, u32 bytes, bool auto_init);
// A register write through 388h and 389h.
void opl_out(u8 reg, u8 value);
