// The game's decompressor on a packed image of 40960 bytes (the largest the
// loader takes) in the staging buffer, through the recompiled functions, the
// entry table and the guest memory accessors. The time slice is held off
// (a large cycle budget), so only the unpacking is measured. Bytes per
// second count the unpacked output; "packed/s" the image read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "game/system/entries.h"
#include "game/system/packed_file.h"
#include "game/system/staging_buffer.h"
#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "programs/program_records.h"
#include "tests/support/packer.h"

namespace {

constexpr u32 destination = 0x700000;
constexpr u32 image_size = 40960;

// Picture-like data: runs of a few colours and rows repeated with changes.
std::vector<u8> picture_data(std::size_t n) {
    std::mt19937 random(1995);
    std::vector<u8> v;
    while (v.size() < n) {
        v.insert(v.end(), 1 + random() % 24, static_cast<u8>(random() % 32));
        if (v.size() > 320 && random() % 3 == 0) v.insert(v.end(), v.end() - 320, v.end() - 320 + 1 + random() % 160);
        if (random() % 5 == 0) v.push_back(static_cast<u8>(random()));
    }
    v.resize(n);
    return v;
}

// The longest prefix of the data whose packed image fits 40960 bytes, padded
// to exactly 40960 (the unpacker stops at the unpacked size).
std::vector<u8> packed_image(u32& unpacked) {
    const std::vector<u8> data = picture_data(1 << 20);
    std::size_t lo = 1, hi = data.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (pack_bytes(std::vector<u8>(data.begin(), data.begin() + static_cast<long>(mid)), "PACK").size() <=
            image_size)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::vector<u8> image = pack_bytes(std::vector<u8>(data.begin(), data.begin() + static_cast<long>(lo)), "PACK");
    image.resize(image_size);
    unpacked = static_cast<u32>(lo);
    return image;
}

void decompress_staging_image(benchmark::State& state) {
    guest_memory_base = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
    reset_descriptor_table();
    regs = guest_registers{};
    regs.cs = flat_code_selector;
    regs.ds = regs.es = regs.ss = flat_data_selector;
    mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
    u32 unpacked = 0;
    const std::vector<u8> image = packed_image(unpacked);
    for (auto _ : state) {
        std::memcpy(guest_ptr(staging_buffer::first), image.data(), image.size());
        cycle_budget = 1 << 30;
        regs.esp = krnx_initial_esp;
        regs.eax = staging_buffer::first;
        regs.edx = destination;
        push32(0x00badd00);
        krnx::decompress();
        benchmark::DoNotOptimize(regs.eax);
        if (regs.eax != unpacked) state.SkipWithError("the image did not unpack");
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * unpacked);
    state.counters["unpacked"] = unpacked;
    state.counters["packed/s"] =
        benchmark::Counter(static_cast<double>(image_size), benchmark::Counter::kIsIterationInvariantRate);
    std::free(guest_memory_base);
    guest_memory_base = nullptr;
}

}  // namespace

BENCHMARK(decompress_staging_image)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
