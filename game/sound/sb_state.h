#pragma once
// The Sound Blaster driver's card-level guest words: the ports of the DSP,
// the interrupt controller and the 8237 that sb_detect works out once from
// the environment value, the card-class flags from the DSP's version, the
// interrupt handler's busy flag and the block mixers' loop words, and what
// sb_install_isr keeps for sb_remove_isr. All u32 and zero at load unless
// noted.
#include "host/core/types.h"

namespace sb_state {
// Initialised data.
constexpr u32 sb_in_use = 0x462770;           // i32, 1 when the DSP answered its reset with AAh, else 0
constexpr u32 sb_max_dsp_version = 0x462774;  // i32, major << 8 | minor; only read
constexpr u32 sb_mix_busy = 0x462780;         // i32, 1 while sb_isr mixes

// Zero-terminated text: the name of the environment variable.
constexpr u32 sb_environment_name = 0x4519b5;

// What sb_install_isr replaced.
constexpr u32 sb_old_master_mask = 0x66bbac;  // i32 byte value, port 21h; IRQs 8-15 only
constexpr u32 sb_old_pic_mask = 0x66bbb0;     // i32 byte value, the IRQ's own controller

// Ports and values, from base port P, IRQ and 8-bit channel C.
constexpr u32 sb_dma_mode_port = 0x66bbc0;      // 0Bh
constexpr u32 sb_dma_flipflop_port = 0x66bbc4;  // 0Ch
constexpr u32 sb_pic_command_port = 0x66bbc8;   // 20h for IRQ 0-7, A0h for 8-15
constexpr u32 sb_irq_vector = 0x66bbcc;         // the IRQ while parsing, then its vector
constexpr u32 sb_dma_channel = 0x66bbd0;        // C, 0-3
constexpr u32 sb_pic_mask_port = 0x66bbd4;      // 21h for IRQ 0-7, A1h for 8-15
constexpr u32 sb_dma_unmask_value = 0x66bbd8;   // C
constexpr u32 sb_dma_page_port = 0x66bbdc;      // 87h, 83h, 81h, 82h for C = 0-3
constexpr u32 sb_dma_count_port = 0x66bbe0;     // 2C + 1
constexpr u32 sb_dma_address_port = 0x66bbec;   // 2C
constexpr u32 sb_dma_mask_value = 0x66bbf0;     // C + 4
constexpr u32 sb_dma_mask_port = 0x66bbf4;      // 0Ah
constexpr u32 sb_dma_mode = 0x66bbf8;           // 48h + C: single, memory to card, no auto-initialise
constexpr u32 sb_pro = 0x66bc04;                // 1 for a DSP 3.x
constexpr u32 sb_mono = 0x66bc08;               // 1 when neither sb_pro nor sb_16
constexpr u32 sb_port_read_status = 0x66bc0c;   // P + 0Eh: bit 7 a byte waits; a read acknowledges
constexpr u32 sb_port_read_data = 0x66bc10;     // P + 0Ah
constexpr u32 sb_port_write = 0x66bc14;         // P + 0Ch: a read's bit 7 is set while busy
constexpr u32 sb_base_port = 0x66bc18;          // P
constexpr u32 sb_auto_init = 0x66bc1c;          // 1 for a version of 200h and up
constexpr u32 sb_16 = 0x66bc20;                 // 1 for a DSP 4.x
constexpr u32 sb_dsp_version_word = 0x66bc24;   // as sb_dsp_version returned it

constexpr u32 sb_old_vector_offset = 0x66bc40;    // u32
constexpr u32 sb_old_vector_selector = 0x66bc44;  // u16
}  // namespace sb_state

// The ports that are worked out from sb_base_port where they are used.
namespace sb_ports {
constexpr u32 mixer_address_offset = 0x04;
constexpr u32 mixer_data_offset = 0x05;
constexpr u32 reset_offset = 0x06;
}  // namespace sb_ports

// The block mixers' loop words, kept in memory (unaligned): sample count,
// voice-mixed flag, voice index and byte index, i32 each.
namespace sb_mix_statics {
constexpr u32 size = 16;                           // of each mixer's words
constexpr u32 stereo = 0x66bc4d, mono = 0x66bc5d;  // the two mixers' words
constexpr u32 count = 0x00, mixed = 0x04, voice = 0x08, byte_index = 0x0c;
}  // namespace sb_mix_statics
