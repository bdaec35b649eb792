// One block interrupt of the player's Sound Blaster stream, as a movie with
// sound at 22050 Hz takes it three times a second: the auto-initialised
// entry and handler (the DSP acknowledged on the DSP model, the DMA
// position read from the 8237 model, the end of interrupt at the interrupt
// controller) and the player's real audio_refill_callback copying the next
// 7246 bytes of the movie's sound into the half the DMA is not reading. The
// goal is under 0.1 ms.
#include <benchmark/benchmark.h>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/descriptors.h"
#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "host/devices/sound_blaster.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "programs/program_records.h"

namespace {

using namespace zuzi;

constexpr u32 stack_top = 0x3f0000, first_half = 0x21000, half = 7246, sound_chunk = 0x40000;

void block_interrupt(benchmark::State& state) {
    guest_memory_scope memory;
    process_record process{};
    process.program = &zuzi_program;
    process.memory = guest_memory_base;
    current_process = &process;
    reset_descriptor_table();
    reset_sound_blaster();
    regs.esp = stack_top;
    regs.cs = 0x170;
    for (const u32 segment : {seg_ds, seg_es, seg_fs, seg_gs}) load_seg(segment, 0x178);
    cycle_budget = 1 << 30;
    // The driver running auto-initialised on channel 1 at 220h, IRQ 7.
    mem_write16(sb_driver_state::base_port, 0x220);
    mem_write16(sb_driver_state::dma_channel, 1);
    mem_write16(sb_driver_state::irq, 7);
    mem_write32(sb_dma_buffer::first_half, first_half);
    mem_write32(sb_dma_buffer::second_half, first_half + half);
    mem_write32(sb_dma_buffer::half_size, half);
    mem_write32(sb_driver_state::refill_callback, audio_refill_callback_address);
    const u32 channel_1 = dma_channel_record::at(1);
    mem_write32(channel_1 + dma_channel_record::address_port, 0x02);
    mem_write32(channel_1 + dma_channel_record::page_port, 0x83);
    mem_write32(channel_1 + dma_channel_record::flip_flop_port, 0x0c);
    dma.channels[1].page = static_cast<u8>(first_half >> 16);
    dma.channels[1].current_address = static_cast<u16>(first_half + half + 100);  // in the second half
    // The movie playing, its sound chunk long enough for every refill.
    mem_write32(chunk_ring::playing_flag, 1);
    mem_write32(sound_feed::audio_chunk_data, sound_chunk);
    mem_write32(sound_feed::audio_chunk_size, 0x10000);
    for (u32 i = 0; i < 0x10000; ++i) mem_write8(sound_chunk + i, static_cast<u8>(i * 7));
    for (auto _ : state) {
        mem_write32(sound_feed::audio_chunk_offset, 0);
        regs.if_ = 0;
        push32(pushf_value());
        push32(regs.cs);
        push32(0);
        player_sb_auto_isr();
    }
    if (mem_read8(first_half + 5) != static_cast<u8>(5 * 7) || regs.esp != stack_top)
        state.SkipWithError("the refill did not reach the first half");
    state.counters["bytes"] = half;
    current_process = nullptr;
}

}  // namespace

BENCHMARK(block_interrupt)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
