// The interrupt-time mixing loops per DMA block at the highest output rate:
// 8 looping voices mixed into a block of 571 frames (40000 Hz, 70 blocks a
// second), the first storing and the others adding, every loop patching its
// immediates into the game's code and reading them back at every frame. The
// time per iteration is one block; the counter gives the time per voice frame.
// Then the whole Sound Blaster interrupt at that rate: sb_isr delivered as
// the time slice delivers it, the DMA channel rearmed on the machine's 8237,
// the halves switched and the next block of the 8 voices mixed and packed,
// on a mono DSP 2.01 and on a stereo SB16; its counter is the block period
// (14.3 ms) over the time one interrupt takes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "host/devices/sound_mixer.h"
#include "programs/program_records.h"
#include "tests/game/sound/sb_card.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = krnx_initial_esp;
constexpr u32 mix_area = 0x20000;
constexpr u32 samples = 0x1000000;
constexpr u32 sample_bytes = 8192;
constexpr u32 block_frames = 571;
constexpr u32 voices = 8;

// Guest memory with the volume tables and eight looping voices at different
// rates and volumes.
void set_up_voices() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    for (u32 r = 0; r < volume_tables::rows; ++r)
        for (u32 b = 0; b < 256; ++b)
            mem_write16(volume_tables::row(r) + 2 * b, static_cast<u16>(static_cast<i8>(b) * static_cast<i32>(r) / 2));
    for (u32 v = 0; v < voices; ++v) {
        const u32 start = samples + v * sample_bytes;
        for (u32 i = 0; i < sample_bytes; ++i) mem_write8(start + i, (i * (v + 3)) & 0xFF);
        const u32 frequency = 8000 + 2000 * v;
        mem_write32(voice_table::at(voice_table::position, v), start);
        mem_write32(voice_table::at(voice_table::fraction, v), 0);
        mem_write32(voice_table::at(voice_table::end, v), start + sample_bytes);
        mem_write32(voice_table::at(voice_table::loop, v), start + 16);
        mem_write32(voice_table::at(voice_table::step, v), (frequency << 16) / 40000);
        mem_write32(voice_table::at(voice_table::volume, v), 60 + 20 * v);
        mem_write32(voice_table::at(voice_table::volume_a, v), 30 + 10 * v);
        mem_write32(voice_table::at(voice_table::volume_b, v), 30 + 10 * v);
    }
}

void mix_block(benchmark::State& state, recompiled_fn loop, u32 frame_bytes) {
    set_up_voices();
    for (auto _ : state) {
        for (u32 v = 0; v < voices; ++v) {
            regs.eax = v;
            regs.ebx = mix_area;
            regs.ecx = mix_area + frame_bytes * block_frames;
            regs.edx = v == 0 ? 0 : 1;
            guest_call(loop, 0);
        }
        benchmark::ClobberMemory();
    }
    state.counters["voice_frame"] =
        benchmark::Counter(static_cast<double>(voices * block_frames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void mix_voice_stereo_block(benchmark::State& state) { mix_block(state, mix_voice_stereo, 4); }
void mix_voice_mono_block(benchmark::State& state) { mix_block(state, mix_voice_mono, 2); }

constexpr u32 dma_buffer = 0x20000;
constexpr double block_period_seconds = 1.0 / 70;
process_record process{};

// One interrupt of the card per iteration; the DSP version as the argument.
void sb_isr_block(benchmark::State& state) {
    set_up_voices();
    process = process_record{};
    process.program = &krnx_program;
    process.memory = guest_memory_base;
    current_process = &process;
    reset_descriptor_table();
    reset_sound();
    const u32 version = static_cast<u32>(state.range(0));
    set_sb_port_words(0x220, 7, 1);
    set_sb_class(version);
    mem_write32(sb_state::sb_in_use, 1);
    mem_write32(sound_driver_state::output_rate, 40000);
    mem_write32(sound_driver_state::mixing_rate, 40000);
    mem_write32(sound_driver_state::sb_time_constant, 231);
    mem_write32(sound_driver_state::block_frames, block_frames);
    mem_write32(sound_driver_state::dma_halves, dma_buffer);
    mem_write32(sound_driver_state::dma_halves + 4, dma_buffer + 0x4000);
    mem_write32(sound_driver_state::dma_current_half, dma_buffer);
    mem_write8(sound_driver_state::dma_half_index, 0);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        deliver_int(sb_isr_address);
        benchmark::ClobberMemory();
    }
    current_process = nullptr;
    state.SetLabel(version >= 0x400 ? "SB16, stereo" : "DSP 2.01, mono");
    state.counters["period_over_time"] =
        benchmark::Counter(block_period_seconds, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(mix_voice_stereo_block)->Unit(benchmark::kMicrosecond);
BENCHMARK(mix_voice_mono_block)->Unit(benchmark::kMicrosecond);
BENCHMARK(sb_isr_block)->Arg(0x201)->Arg(0x405)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
