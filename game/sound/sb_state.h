#pragma once
// The Sound Blaster card's words as its detection leaves them: the DSP's
// ports, the 8237 channel's ports and values, and the version flags (u32
// each).
#include "host/core/types.h"

namespace sb_state {
constexpr u32 sb_in_use = 0x462770;  // u32, non-zero while the Sound Blaster is in use

constexpr u32 sb_dma_flipflop_port = 0x66bbc4;  // 0x0C
constexpr u32 sb_dma_unmask_value = 0x66bbd8;   // the channel
constexpr u32 sb_dma_count_port = 0x66bbe0;     // 2 x channel + 1
constexpr u32 sb_dma_address_port = 0x66bbec;   // 2 x channel
constexpr u32 sb_dma_mask_value = 0x66bbf0;     // channel + 4
constexpr u32 sb_dma_mask_port = 0x66bbf4;      // 0x0A
constexpr u32 sb_pro = 0x66bc04;                // 1 for a DSP 3.x: stereo, frames at half the rate
constexpr u32 sb_mono = 0x66bc08;               // 1 when neither sb_pro nor sb_16
constexpr u32 sb_port_read_status = 0x66bc0c;   // base + 0x0E; a read acknowledges the interrupt
constexpr u32 sb_port_write = 0x66bc14;         // base + 0x0C; bit 7 of a read set while busy
constexpr u32 sb_16 = 0x66bc20;                 // 1 for a DSP 4.x: stereo
}  // namespace sb_state
