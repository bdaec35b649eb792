// rep movsd and rep stosd over a 320x200 buffer (64000 bytes) of plain guest
// memory, against memmove and memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/guest.h"
#include "host/core/string_ops.h"

namespace {

constexpr u32 block_bytes = 64000;
constexpr u32 source_address = 0x100000;
constexpr u32 destination_address = 0x200000;

// Guest memory for the lifetime of one benchmark, its two buffers touched once.
class block_memory {
public:
    block_memory() {
        for (u32 i = 0; i < block_bytes; ++i) *guest_ptr(source_address + i) = static_cast<u8>(i * 7);
        std::memset(guest_ptr(destination_address), 0, block_bytes);
    }

private:
    guest_memory_scope memory;
};

void rep_movsd(benchmark::State& state) {
    block_memory memory;
    for (auto _ : state) {
        regs.esi = source_address;
        regs.edi = destination_address;
        regs.ecx = block_bytes / 4;
        movs(4, 1, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block_bytes);
}

void rep_movsd_downwards(benchmark::State& state) {
    block_memory memory;
    regs.df = 1;
    for (auto _ : state) {
        regs.esi = source_address + block_bytes - 4;
        regs.edi = destination_address + block_bytes - 4;
        regs.ecx = block_bytes / 4;
        movs(4, 1, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block_bytes);
}

void host_memmove(benchmark::State& state) {
    block_memory memory;
    for (auto _ : state) {
        std::memmove(guest_ptr(destination_address), guest_ptr(source_address), block_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block_bytes);
}

// stosd of a value whose four bytes differ, and of zero (a plain byte fill).
void rep_stosd(benchmark::State& state) {
    block_memory memory;
    regs.eax = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        regs.edi = destination_address;
        regs.ecx = block_bytes / 4;
        stos(4, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block_bytes);
}

void host_memset(benchmark::State& state) {
    block_memory memory;
    for (auto _ : state) {
        std::memset(guest_ptr(destination_address), 0x5A, block_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * block_bytes);
}

}  // namespace

BENCHMARK(rep_movsd);
BENCHMARK(rep_movsd_downwards);
BENCHMARK(host_memmove);
BENCHMARK(rep_stosd)->Arg(0x12345678)->Arg(0);
BENCHMARK(host_memset);

BENCHMARK_MAIN();
