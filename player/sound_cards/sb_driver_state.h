#pragma once
// The Sound Blaster driver's globals: the DSP version, where the card sits,
// the rate in effect, the interrupt count, the vector it replaced and the
// interrupt vector of each line. The words from 0x42cf60 lie in ZUZI.EXE's
// zero-initialised data; the rest, the vector table included, in its
// initialised data. The capability set and the DMA buffer have headers of
// their own; the refill callback and the refill rate are the stream's hooks.
#include "host/core/types.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/sb_capability_set.h"
#include "player/sound_cards/sb_dma_buffer.h"

namespace sb_driver_state {
constexpr u32 dsp_major = 0x42cf60;                                      // u16
constexpr u32 dsp_minor = 0x42cf62;                                      // u16
constexpr u32 base_port = 0x42cf64;                                      // u16
constexpr u32 dma_channel = 0x42cf66;                                    // u16, 0-3
constexpr u32 irq = 0x42cf68;                                            // u16, 0-7 for player_sb_init
constexpr u32 rate_in_effect = 0x42cf6a;                                 // u16, Hz
constexpr u32 delay_port = 0x42cf70;                                     // u16, never written: the delay reads port 0
constexpr u32 interrupt_count = 0x42cf7c;                                // u32, block interrupts served
constexpr u32 refill_callback = sound_stream_hooks::sb_refill_callback;  // u32, guest code, 0 = silence
constexpr u32 saved_vector_offset = 0x42317c;                    // u32, handler on the card's vector before ours
constexpr u32 saved_vector_selector = 0x423180;                  // u16
constexpr u32 refill_rate = sound_stream_hooks::sb_refill_rate;  // u16, refills per second, 1-280
constexpr u32 largest_half = 0x42318c;                           // i32, bytes
// 16 x u32, interrupt vector of each IRQ 0-15.
constexpr u32 vector_table = 0x423198, vector_count = 16;
constexpr u32 vector_of(u32 irq) { return vector_table + 4 * irq; }
}  // namespace sb_driver_state

// The ports of the card, from its base.
namespace sb_ports {
constexpr u16 mixer_index = 0x4, mixer_data = 0x5, reset = 0x6, read_data = 0xA, write = 0xC, read_status = 0xE;
}  // namespace sb_ports
