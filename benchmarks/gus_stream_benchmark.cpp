// One refill of the player's GUS stream with its upload, on the test GUS of
// the game's tests: the refill's card programming, the silence it fills a
// 7360-byte half with (22000 Hz at 3 refills a second), the start of the
// upload on the 8237 and the card, the card's DMA of the half into its
// memory and the service of the DMA's end. The counters give the time per
// refill and the share of the refill period (7360 / 22000 s) it takes.
#include <benchmark/benchmark.h>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/recompiled.h"
#include "host/devices/sound_mixer.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "player/sound_cards/gus_dma_mode_cases.h"
#include "programs/program_records.h"
#include "tests/game/sound/gus_card.h"
#include "tests/player/sound_cards/gus_port_words.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;
namespace dma_record = dma_channel_record;

constexpr u32 stack_top = zuzi_initial_esp;
constexpr u32 base = 0x240, block = 0x1000, chunk = 7360, rate = 22000, refills_per_second = 3;
constexpr u32 buffer = 0x30000;

void set_up_stream() {
    cycle_budget = 1 << 30;
    regs.esp = stack_top;
    set_gus_ports(base);
    mem_write32(transfer_channel, 1);
    mem_write32(stream_base, block);
    mem_write32(stream_chunk, chunk);
    mem_write32(stream_buffer, buffer);
    mem_write32(gus_driver_data::stream_voice, 0);
    // Channel 1 of the first 8237.
    const u32 record = dma_record::at(1);
    mem_write32(record + dma_record::mask_value, 0x05);
    mem_write32(record + dma_record::unmask_value, 0x01);
    mem_write32(record + dma_record::page_port, 0x83);
    mem_write32(record + dma_record::address_port, 0x02);
    mem_write32(record + dma_record::count_port, 0x03);
    mem_write32(record + dma_record::mask_port, 0x0A);
    mem_write32(record + dma_record::mode_port, 0x0B);
    mem_write32(record + dma_record::flip_flop_port, 0x0C);
    mem_write32(record + dma_record::base_mode, 0x49);
    mem_write32(record + dma_record::alt_mode, 0x45);
    using namespace gus_dma_mode_cases;
    const u32 cases[4] = {mode_b, mode_a, mode_b_auto, mode_a_auto};
    for (u32 m = first_mode; m <= last_mode; ++m) mem_write32(jump_table + 4 * m, cases[m - first_mode]);
}

void gus_stream_refill_with_upload(benchmark::State& state) {
    guest_memory_scope memory;
    reset_sound();
    set_up_stream();
    gus_card card(base, 1024);
    card.dram_mirrors = false;
    u32 half = 0;
    for (auto _ : state) {
        // The voice in the half that the refill leaves alone.
        const u32 position = half ? block + chunk + 40 : block + 40;
        card.set_voice_register(0, 0x0A, static_cast<u16>(position >> 7));
        card.set_voice_register(0, 0x0B, static_cast<u16>((position & 0x7F) << 9));
        regs.eax = 0;
        guest_call(player_gus_refill_stream, 0);
        card.run(1);
        guest_call(player_gus_dispatch_irq, 0);
        card.clear_log();
        half ^= 1;
        benchmark::ClobberMemory();
    }
    if (card.dma_bytes() != chunk * state.iterations()) state.SkipWithError("an upload did not arrive");
    state.counters["per_refill"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["period_share"] = benchmark::Counter(
        static_cast<double>(chunk) / rate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["refills_per_second"] = refills_per_second;
}
BENCHMARK(gus_stream_refill_with_upload)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
