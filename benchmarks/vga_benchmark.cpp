// The VGA window accessors per guest byte and the frame build per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/core/ports.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"

namespace {

constexpr u32 bytes_per_pass = 64000;

// Mode 13h: every byte goes to plane (offset & 3).
void vga_write8_chain4(benchmark::State& state) {
    reset_vga();
    vga_set_mode(0x13);
    u8 value = 0;
    for (auto _ : state) {
        for (u32 offset = 0; offset < bytes_per_pass; ++offset) vga_write8(0xA0000 + offset, value++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bytes_per_pass);
}

// Unchained 256 colours, write mode 0, one plane at a time by the map mask:
// how the game copies its work buffer onto a page.
void vga_write8_planar_mode0(benchmark::State& state) {
    reset_vga();
    vga_set_mode(0x13);
    vga.sequencer[4] = 0x06;
    vga.crtc[0x14] = 0x00;
    vga.crtc[0x17] = 0xE3;
    u8 value = 0;
    for (auto _ : state) {
        for (u32 plane = 0; plane < 4; ++plane) {
            vga_port_out(0x3C4, 0x02);
            vga_port_out(0x3C5, static_cast<u8>(1u << plane));
            for (u32 offset = 0; offset < bytes_per_pass / 4; ++offset) vga_write8(0xA0000 + offset, value++);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bytes_per_pass);
}

void fill_planes() {
    for (u32 p = 0; p < 4; ++p)
        for (u32 o = 0; o < 65536; ++o) vga.planes[p][o] = static_cast<u8>(o * 31 + p * 7);
}

void vga_frame_for_mode(benchmark::State& state, u32 mode) {
    reset_vga();
    vga_set_mode(mode);
    fill_planes();
    auto frame = std::make_unique<indexed_frame>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vga_frame(*frame));
        benchmark::ClobberMemory();
    }
    state.counters["width"] = frame->width;
    state.counters["height"] = frame->height;
}

void vga_frame_320x200_mode13h(benchmark::State& state) { vga_frame_for_mode(state, 0x13); }
void vga_frame_640x480_mode12h(benchmark::State& state) { vga_frame_for_mode(state, 0x12); }

}  // namespace

BENCHMARK(vga_write8_chain4);
BENCHMARK(vga_write8_planar_mode0);
BENCHMARK(vga_frame_320x200_mode13h);
BENCHMARK(vga_frame_640x480_mode12h);
BENCHMARK_MAIN();
