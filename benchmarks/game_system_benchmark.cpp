// A mode-X frame through the game's own page flip and palette upload and the
// real host services (ports, VGA, DAC): flip_page and upload_faded_palette,
// whose set_palette waits for the start of a retrace, alone and after the
// 320 x 200 work buffer has been copied into the page drawn next plane by
// plane (the way the game's copy writes it). A clock that moves on 100 us at
// every reading stands in for the host's, so the retrace wait costs its
// status reads and not 14 ms of real time.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/main/frame_globals.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/system/palettes.h"
#include "host/core/guest.h"
#include "host/core/ports.h"
#include "host/devices/vga.h"
#include "host/shell/platform.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;

constexpr u32 work_buffer = 0x54b2f0;  // 320 x 200 bytes
constexpr u32 stack_top = krnx_initial_esp;

u64 stepping_now;
u64 read_stepping_clock() { return stepping_now += 100; }
void sleep_stepping_clock(u32 n) { stepping_now += n; }

// Guest memory, mode 13h turned into mode X by the game's set_mode_x, a work
// buffer and a palette waiting for upload.
void set_up_mode_x() {
    if (!guest_memory_base)
        guest_memory_base = static_cast<u8*>(std::calloc(guest_memory_size + guest_memory_spare, 1));
    set_test_clock(read_stepping_clock, sleep_stepping_clock);
    cycle_budget = 1 << 30;
    regs = guest_registers{};
    regs.esp = stack_top;
    reset_vga();
    vga_set_mode(0x13);
    push32(0);
    set_mode_x();
    for (u32 i = 0; i < 64000; ++i) mem_write8(work_buffer + i, i * 7);
    for (u32 i = 0; i < game_palette::size; ++i) mem_write8(faded_palette + i, i * 3);
}

void show_page() {
    push32(0);
    flip_page();
    mem_write32(palette_fader_state::upload_flag, 1);
    push32(0);
    upload_faded_palette();
}

void flip_and_upload(benchmark::State& state) {
    set_up_mode_x();
    for (auto _ : state) show_page();
    set_test_clock(nullptr, nullptr);
}

void copy_flip_and_upload(benchmark::State& state) {
    set_up_mode_x();
    for (auto _ : state) {
        const u32 page = 0xa0000 + mem_read32(frame_globals_block::display_page_offset);
        for (u32 plane = 0; plane < 4; ++plane) {
            port_out16(0x3c4, static_cast<u16>((1u << plane) << 8 | 0x02));  // map mask
            for (u32 a = 0; a < 16000; a += 4) {
                const u32 from = work_buffer + 4 * a + plane;
                mem_write32(page + a, mem_read8(from) | mem_read8(from + 4) << 8 | mem_read8(from + 8) << 16 |
                                          static_cast<u32>(mem_read8(from + 12)) << 24);
            }
        }
        show_page();
    }
    set_test_clock(nullptr, nullptr);
}

}  // namespace

BENCHMARK(flip_and_upload)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_flip_and_upload)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
