#pragma once
// The Gravis UltraSound driver's guest globals in the player's zero-initialised
// data: the settings it was started with, the card's port numbers (each a
// dword holding a 16-bit port, all derived from the base port B by
// player_gus_init), the saved vectors of its two interrupt lines, the nine
// interrupt hooks, the register images, the DMA state bits, the channel
// records, the working level table, the timer routine, the card-memory
// allocator and the stream's words.
#include "host/core/types.h"
#include "player/sound/sound_stream_hooks.h"

namespace gus_driver_state {
constexpr u32 sample_buffer = 0x427540;          // u32, linear address of the loader's transfer buffer, 0 = none yet
constexpr u32 voice_count = 0x427544;            // i32, hardware voices: twice the channels, 14-32; 14 after shut-down
constexpr u32 transfer_channel = 0x427548;       // i32, first DMA channel: uploads into card memory
constexpr u32 sampling_channel = 0x42754c;       // i32, second DMA channel: sampling
constexpr u32 first_line = 0x427550;             // i32, first interrupt line (synthesiser and DMA), 0 = none
constexpr u32 second_line = 0x427554;            // i32, second interrupt line (MIDI), 0 = none
constexpr u32 first_saved_offset = 0x427558;     // u32, the first line's vector before it was hooked
constexpr u32 first_saved_selector = 0x42755c;   // u16
constexpr u32 second_saved_offset = 0x427560;    // u32, the second line's vector before it was hooked
constexpr u32 second_saved_selector = 0x427564;  // u16
// The hooks: guest code addresses, 0 = none.
constexpr u32 dma_done_hook = 0x427568;       // EAX = the DMA channel record of the transfer
constexpr u32 sampling_done_hook = 0x42756c;  // EAX = the DMA channel record of the sampling channel
constexpr u32 wavetable_hook = 0x427570;      // EAX = voice; the stream's refill while it runs
constexpr u32 ramp_hook = 0x427574;           // EAX = voice
constexpr u32 midi_transmit_hook = 0x427578;  // EAX = MIDI status
constexpr u32 midi_receive_hook = 0x42757c;   // EAX = MIDI status, EDX = data byte
constexpr u32 timer1_hook = 0x427580;
constexpr u32 timer2_hook = 0x427584;
constexpr u32 service_end_hook = 0x427588;  // once per interrupt, after the status reads 0
constexpr u32 hook_count = 9;
// The ports.
constexpr u32 base_port = 0x42758c;             // B
constexpr u32 midi_data_port = 0x427590;        // B + 101h
constexpr u32 midi_control_port = 0x427594;     // B + 100h: control (write), status (read)
constexpr u32 voice_select_port = 0x427598;     // B + 102h
constexpr u32 register_select_port = 0x42759c;  // B + 103h
constexpr u32 data16_port = 0x4275a0;           // B + 104h: 16-bit register data
constexpr u32 data8_port = 0x4275a4;            // B + 105h: 8-bit register data, register reads
constexpr u32 irq_status_port = 0x4275a8;       // B + 6
constexpr u32 delay_port = 0x4275ac;            // B + 107h, read by the delay
constexpr u32 mix_control_port = 0x4275b0;      // B
constexpr u32 latch_port = 0x4275bc;            // B + 0Bh: IRQ/DMA latch data
constexpr u32 dram_port = 0x4275c0;             // B + 107h: card-memory data
// Register images and state bits.
constexpr u32 mix_control_image = 0x4275c4;    // u32, low byte: the mix control last written
constexpr u32 timer_control_image = 0x4275c8;  // u32, low byte: what register 45h holds
constexpr u32 dma_state = 0x4275d0;            // u32: 2 an upload runs, 4 a sampling transfer runs
constexpr u32 upload_running = 0x02, sampling_running = 0x04;
// 16 gus_channel_record (gus_channel_record.h), then the working level table:
// 512 dwords copied from gus_level_table at start-up, ending below 0x427e94.
constexpr u32 channel_records = 0x4275d4;
constexpr u32 working_levels = 0x427694;
constexpr u32 timer_routine = 0x427e94;  // u32, guest code address called by player_gus_timer_tick, 0 = none
// The card-memory allocator.
constexpr u32 next_free = 0x427e98;    // i32, card address, a multiple of 256
constexpr u32 memory_size = 0x427e9c;  // i32, bytes of card memory found
// The stream.
constexpr u32 stream_base = 0x427ea0;   // i32, card address of the stream's block (two chunks and 32 bytes)
constexpr u32 stream_chunk = 0x427ea4;  // i32, bytes per half
// u32, the half word: 1 after the start, then the half refilled last (its low byte flipped)
constexpr u32 stream_half = sound_stream_hooks::gus_stream_active;
constexpr u32 stream_refill_callback = sound_stream_hooks::gus_refill_callback;  // u32, 0 = silence
constexpr u32 stream_buffer = 0x427eb0;  // u32, linear address of the stream's transfer buffer, 0 = none yet
}  // namespace gus_driver_state
