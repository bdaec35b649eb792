#pragma once
// One record per DMA channel of the two 8237 controllers (0-3 byte
// transfers, 4-7 word transfers), the dma_channel_table of ZUZI.EXE's
// initialised data: the ports, mask values, mode bytes and GUS latch codes
// come with the image; the rest holds what was programmed last. Slots of one
// byte are the low byte of their dword; the other three bytes are never
// touched. Ports are dwords of which a port access uses the low 16 bits.
#include "host/core/types.h"

namespace dma_channel_record {
constexpr u32 first = 0x422438, size = 84, count = 8;
constexpr u32 at(u32 channel) { return first + size * channel; }
constexpr u32 state_flags = 0;        // u8: GUS DMA routine, 2 running, 4 second part due, 16 set with 2
constexpr u32 gus_dma_latch = 4;      // u8, the channel's code for the GUS DMA latch
constexpr u32 mask_value = 8;         // u32, its low byte masks the channel at mask_port
constexpr u32 unmask_value = 12;      // u32, its low byte unmasks the channel at mask_port
constexpr u32 page_port = 16;         // u32, port of the page register
constexpr u32 address_port = 20;      // u32, port of the address register
constexpr u32 count_port = 24;        // u32, port of the count register
constexpr u32 mask_port = 28;         // u32, port of the single-channel mask register
constexpr u32 mode_port = 32;         // u32, port of the mode register
constexpr u32 flip_flop_port = 36;    // u32, port whose write clears the low/high flip-flop
constexpr u32 base_mode = 40;         // u8, single-cycle mode byte, memory to device, channel bits included
constexpr u32 alt_mode = 44;          // u8, the other direction (GUS DMA routine)
constexpr u32 mode = 48;              // u8, the mode byte last written
constexpr u32 page = 52;              // i32, page last programmed (linear address >> 16, arithmetic)
constexpr u32 address = 56;           // u32, linear address (or GUS register value) last programmed
constexpr u32 done_length = 60;       // u32, GUS DMA routine: bytes of the request transferred
constexpr u32 part_length = 64;       // u32, GUS DMA routine: size of the part in progress
constexpr u32 next_page = 68;         // u32, GUS DMA routine: page of the second part
constexpr u32 next_address = 72;      // u32, GUS DMA routine: address-register value of the second part
constexpr u32 next_count = 76;        // u32, GUS DMA routine: count-register value of the second part
constexpr u32 gus_dma_control = 80;   // u8, the card's DMA control value of the transfer
constexpr u8 auto_initialise = 0x10;  // mode bit of an auto-initialising transfer
}  // namespace dma_channel_record
