// The mixer per second of audio: 1000 time slices of 1 ms each, with the
// Sound Blaster playing auto-init DMA blocks at 22222 Hz, the OPL2 and the
// CD audio mixed in through their own interfaces.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "host/core/guest.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "host/shell/platform.h"

namespace {

u64 bench_clock_now;
u64 read_bench_clock() { return bench_clock_now; }

void start_sound_blaster_dma() {
    for (u32 i = 0; i < 0x10000; ++i) guest_ptr(0x20000)[i] = static_cast<u8>(128 + (i % 45 < 22 ? 90 : -90));
    const u8 writes[][2] = {
        {0x0A, 0x05}, {0x0C, 0x00}, {0x0B, 0x59}, {0x02, 0x00}, {0x02, 0x00},
        {0x83, 0x02}, {0x03, 0xFF}, {0x03, 0xFF}, {0x0A, 0x01},  // channel 1: 64 KiB at 20000h, auto-init
    };
    for (const auto& w : writes) audio_port_out(w[0], w[1]);
    audio_port_out(0x226, 1);
    audio_port_out(0x226, 0);
    for (u8 b : {0xD1, 0x40, 0xD3, 0x48, 0xFF, 0x07, 0x1C}) audio_port_out(0x22C, b);  // 22222 Hz, blocks of 2048
}

void mix_audio_per_second_with_dma(benchmark::State& state) {
    guest_memory_base = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
    bench_clock_now = 1000000;
    set_test_clock(read_bench_clock, nullptr);
    reset_sound();
    start_sound_blaster_dma();
    for (auto _ : state) {
        for (u32 slice = 0; slice < 1000; ++slice) {
            bench_clock_now += 1000;
            mix_audio();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 44100);
    state.counters["irq"] = sb_irq_pending();
    set_test_clock(nullptr, nullptr);
    std::free(guest_memory_base);
    guest_memory_base = nullptr;
}

}  // namespace

BENCHMARK(mix_audio_per_second_with_dma)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
