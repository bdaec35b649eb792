// The player's software mixer per refill: 16 looping voices of the
// Sound-Blaster-side instance at 44000 Hz mixed into a 1024-byte half
// buffer through the instance's volume table, without a tick routine (a
// chunk every 1310 / 65536 s), the mix loops patching their immediates and
// reading them back at every sample. The counters give the time per output
// sample and the share of real time the mixing takes (a fraction that the
// library prints with a time's prefix: 1m is 0.1 %).
#include <benchmark/benchmark.h>

#include <bit>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/mixer_volume_table.h"
#include "programs/program_records.h"

namespace {

using namespace zuzi;

constexpr u32 stack_top = zuzi_initial_esp;
constexpr u32 table = 0x30000;
constexpr u32 buffer = 0x40000;
constexpr u32 samples = 0x200000;
constexpr u32 sample_bytes = 4096, loop_bytes = 1024, tail_bytes = 1024;
constexpr u32 voices = 16, rate = 44000, refill_bytes = 1024;

// Guest memory with the volume table of 16 voices and 16 voices looping at
// note periods across the three octaves, at different volumes.
void set_up_voices() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    mem_write32(mixer_volume_table::level_factor, std::bit_cast<u32>(1.0f / 64));
    mem_write32(mixer_volume_table::addend, std::bit_cast<u32>(128.0f));
    regs.eax = table;
    regs.edx = voices;
    guest_call(build_volume_table, 0);
    const u32 instance = mixer_instance::sb;
    mem_write32(instance + mixer_instance::voice_count, voices);
    mem_write32(instance + mixer_instance::rate, rate);
    mem_write32(instance + mixer_instance::time_to_tick, 0);
    for (u32 v = 0; v < voices; ++v) {
        const u32 start = samples + v * (sample_bytes + tail_bytes);
        for (u32 i = 0; i < sample_bytes + tail_bytes; ++i) mem_write8(start + i, (i * (v + 3)) & 0xff);
        const u32 voice = mixer_instance::voice(instance, v);
        mem_write8(voice + mixer_voice::volume, 20 + 3 * v);
        mem_write32(voice + mixer_voice::segment_start, start);
        mem_write32(voice + mixer_voice::segment_end, start + sample_bytes);
        mem_write32(voice + mixer_voice::segment_start + 4, start + sample_bytes - loop_bytes);
        mem_write32(voice + mixer_voice::segment_end + 4, start + sample_bytes);
        regs.eax = instance;
        regs.edx = v;
        regs.ebx = 113 + 47 * v;
        guest_call(set_voice_period, 0);
    }
    regs.esp = stack_top;
}

void player_mix_voices_16_voices_44000_hz(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_voices();
    for (auto _ : state) {
        push32(table);
        regs.eax = mixer_instance::sb;
        regs.edx = buffer;
        regs.ebx = refill_bytes;
        regs.ecx = 0;
        guest_call(player_mix_voices, 0);
        benchmark::ClobberMemory();
    }
    // Seconds per output sample, and seconds of mixing per second of sound.
    state.counters["per_sample"] =
        benchmark::Counter(refill_bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["real_time_share"] =
        benchmark::Counter(static_cast<double>(refill_bytes) / rate,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(player_mix_voices_16_voices_44000_hz)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
