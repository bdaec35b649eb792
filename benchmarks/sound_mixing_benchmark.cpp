// The interrupt-time mixing loops per DMA block at the highest output rate:
// 8 looping voices mixed into a block of 571 frames (40000 Hz, 70 blocks a
// second), the first storing and the others adding, every loop patching its
// immediates into the game's code and reading them back at every frame. The
// time per iteration is one block; the counter gives the time per voice frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/sound/entries.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"

namespace {

using namespace krnx;

constexpr u32 stack_top = 0x671200;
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

}  // namespace

BENCHMARK(mix_voice_stereo_block)->Unit(benchmark::kMicrosecond);
BENCHMARK(mix_voice_mono_block)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
