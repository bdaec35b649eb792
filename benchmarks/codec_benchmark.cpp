// The video codec's decoders per 320 x 200 frame: the quadtree decoders at
// block sizes 4, 8 and 16 and the fast 8 x 8 decoders on a natural picture
// (ImageMagick's plasma, 255 grey levels as palette indices) encoded by the
// tests' reference encoder, and on worst-case streams (every node split: the
// quadtree decoders at block size 1, the fast ones on a stream of FFh).
// Frames play at 25 per second; the goal is 0.8 ms per frame or less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "benchmarks/guest_memory_scope.h"
#include "player/codec/codec_state.h"
#include "player/codec/entries.h"
#include "player/codec_fast/entries.h"
#include "player/codec_fast/fast_decoder_tables.h"
#include "player/codec/motion_offset_tables.h"
#include "tests/player/codec/reference_encoder.h"

namespace {

using namespace zuzi;

constexpr u32 current_buffer = 0x500000, previous_buffer = 0x520000, stream = 0x600000, stack_top = 0x3f0000;

std::vector<u8> plasma_picture() {
    std::vector<u8> picture(frame_bytes, 0);
    FILE* pipe =
        popen("convert -seed 7 -size 320x200 plasma:fractal -colorspace gray -colors 255 -depth 8 gray:-", "r");
    if (pipe) {
        const size_t n = std::fread(picture.data(), 1, picture.size(), pipe);
        pclose(pipe);
        if (n != picture.size()) std::fprintf(stderr, "plasma picture: %zu bytes\n", n);
    }
    return picture;
}

void write(u32 address, const std::vector<u8>& bytes) {
    for (u32 i = 0; i < bytes.size(); ++i) mem_write8(address + i, bytes[i]);
}

void set_up_codec() {
    regs.esp = stack_top;
    cycle_budget = 1 << 30;
    mem_write32(codec_state::current_frame, current_buffer);
    mem_write32(codec_state::previous_frame, previous_buffer);
    mem_write32(codec_state::row_length, 320);
    for (u32 b = 0; b < 256; ++b) {
        const u32 current = static_cast<u32>(-(static_cast<i32>(b >> 4) * 320 + static_cast<i32>(b & 15)));
        const u32 previous = static_cast<u32>((static_cast<i32>(b >> 4) - 8) * 320 + static_cast<i32>(b & 15) - 8);
        mem_write32(motion_offsets_320::copy_current + 4 * b, current);
        mem_write32(motion_offsets_320::copy_previous + 4 * b, previous);
        mem_write32(fast_decoder_data::copy_current_offsets + 4 * b, current);
        mem_write32(fast_decoder_data::copy_previous_offsets + 4 * b, previous);
    }
}

void start_reader() {
    const u8 first = mem_read8(stream);
    mem_write32(codec_state::next_byte, stream + 1);
    mem_write8(codec_state::current_bit, first >> 7);
    mem_write8(codec_state::bit_buffer, static_cast<u8>(first << 1 | 1));
}

const recompiled_fn generic_decoders[] = {decode_blocks_fill, decode_blocks_fill_or_keep, decode_blocks_copy_current,
                                          decode_blocks_copy_previous};
const recompiled_fn fast_decoders[] = {decode_fast_fill, decode_fast_fill_flagged, decode_fast_copy_current,
                                       decode_fast_copy_previous};

void call_generic(u32 kind, u32 side) {
    regs.eax = 320 / side;
    regs.edx = 200 / side;
    regs.ebx = kind < 2 ? 1 : side;
    regs.ecx = side;
    push32(0);
    generic_decoders[kind]();
}

void call_fast(u32 kind) {
    regs.eax = current_buffer;
    regs.edx = kind == 3 ? previous_buffer : 40;
    regs.ebx = kind == 3 ? 40 : 25;
    regs.ecx = kind == 3 ? 25 : current_buffer;
    push32(0);
    fast_decoders[kind]();
}

// The natural picture as a frame of the kind, against a previous frame that
// is the picture moved by one pixel (what the copy kinds build on).
std::vector<u8> natural_stream(u32 kind, u32 side) {
    const std::vector<u8> picture = plasma_picture();
    std::vector<u8> previous(frame_bytes, 0), current(frame_bytes, 0);
    for (u32 i = 1; i < frame_bytes; ++i) previous[i] = picture[i - 1];
    write(previous_buffer, previous);
    return encode_blocks(static_cast<block_kind>(kind), side, 320, 200, picture, current, &previous);
}

void generic_natural(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_codec();
    const u32 kind = static_cast<u32>(state.range(0)), side = static_cast<u32>(state.range(1));
    write(stream, natural_stream(kind, side));
    for (auto _ : state) {
        start_reader();
        call_generic(kind, side);
    }
}

void fast_natural(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_codec();
    const u32 kind = static_cast<u32>(state.range(0));
    write(stream, natural_stream(kind, 8));
    for (auto _ : state) {
        start_reader();
        call_fast(kind);
    }
}

void generic_worst(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_codec();
    const u32 kind = static_cast<u32>(state.range(0));
    write(stream, std::vector<u8>(70000, 0xFF));
    for (auto _ : state) {
        start_reader();
        call_generic(kind, 1);
    }
}

void fast_worst(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_codec();
    const u32 kind = static_cast<u32>(state.range(0));
    write(stream, std::vector<u8>(70000, 0xFF));
    for (auto _ : state) {
        start_reader();
        call_fast(kind);
    }
}

// Kinds: 0 fill, 1 fill-or-keep / flagged fill, 2 current-frame copy, 3 previous-frame copy.
BENCHMARK(generic_natural)->ArgsProduct({{0, 1, 2, 3}, {4, 8, 16}})->Unit(benchmark::kMicrosecond);
BENCHMARK(fast_natural)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(generic_worst)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(fast_worst)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
