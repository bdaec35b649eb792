// rep movs and rep stos over plain guest memory, against memmove and memset
// of the same bytes: 64 bytes, 1 KiB, 4 KiB and a 320x200 buffer (64000
// bytes). The downward dword copy runs both through its own form and through
// movs with DF set around it. A summary after the table gives each string
// form as a multiple of the host's speed (the goal is 0.9x or more).
//
// Read the 64-byte ratios over several builds: there either side takes one
// or two nanoseconds, and where its loop lands in the binary moves that by up
// to half on some processors (measured on a Zen 5: the same loop of movs at
// two addresses took 1.65 and 2.10 ns, the memmove loop 0.82 and 2.18 ns), so
// a change anywhere in this file can move a 64-byte ratio by a quarter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/ratio_summary.h"
#include "host/core/guest.h"
#include "host/core/string_ops.h"

namespace {

constexpr u32 largest_block = 64000;
constexpr u32 source_address = 0x100000;
constexpr u32 destination_address = 0x200000;
constexpr int block_sizes[] = {64, 1024, 4096, 64000};
constexpr int element_sizes[] = {1, 2, 4};

// Guest memory with its two buffers touched once, the source filled.
class string_memory_scope : guest_memory_scope {
public:
    string_memory_scope() {
        for (u32 i = 0; i < largest_block; ++i) *guest_ptr(source_address + i) = static_cast<u8>(i * 7);
        std::memset(guest_ptr(destination_address), 0, largest_block);
    }
};

// Recompiled code calls movs and stos with a constant size and rep flag, and
// the calls below do the same. ESI, EDI and ECX are values the compiler
// cannot know, as when recompiled code loads them from guest memory or takes
// them from its arguments, but they stay in host registers: nothing between
// setting the registers and the instruction reads memory, as in recompiled
// code (a barrier there would force reloads that it never makes). The values
// therefore pass one barrier together before the first of them is set: clang
// treats an asm statement as a possible memory access, and a barrier between
// the stores makes it keep the earlier stores and load them back in the
// instruction.
KRANX_ALWAYS_INLINE void set_move_registers(u32 esi, u32 edi, u32 ecx) {
    asm volatile("" : "+r"(esi), "+r"(edi), "+r"(ecx));
    regs.esi = esi;
    regs.edi = edi;
    regs.ecx = ecx;
}

KRANX_ALWAYS_INLINE void set_store_registers(u32 edi, u32 ecx) {
    asm volatile("" : "+r"(edi), "+r"(ecx));
    regs.edi = edi;
    regs.ecx = ecx;
}

template <u32 size>
void run_rep_movs(benchmark::State& state, u32 bytes) {
    for (auto _ : state) {
        set_move_registers(source_address, destination_address, bytes / size);
        movs(size, 1, 0);
        benchmark::ClobberMemory();
    }
}

// Arguments: element size, bytes.
void rep_movs(benchmark::State& state) {
    string_memory_scope memory;
    const u32 bytes = static_cast<u32>(state.range(1));
    switch (state.range(0)) {
        case 1: run_rep_movs<1>(state, bytes); break;
        case 2: run_rep_movs<2>(state, bytes); break;
        default: run_rep_movs<4>(state, bytes); break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// Arguments: bytes; std, rep movsd, cld from the last dword down, as
// recompiled code writes the three together: one call of the downward form,
// whose direction is fixed when compiled.
void rep_movsd_down(benchmark::State& state) {
    string_memory_scope memory;
    const u32 bytes = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        set_move_registers(source_address + bytes - 4, destination_address + bytes - 4, bytes / 4);
        rep_movs_down(4, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// Arguments: bytes; the same copy through movs, with DF set before it and
// cleared after it.
void rep_movsd_with_df(benchmark::State& state) {
    string_memory_scope memory;
    const u32 bytes = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        set_move_registers(source_address + bytes - 4, destination_address + bytes - 4, bytes / 4);
        regs.df = 1;
        movs(4, 1, 0);
        regs.df = 0;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void host_memmove(benchmark::State& state) {
    string_memory_scope memory;
    const size_t bytes = static_cast<size_t>(state.range(0));
    u8* destination = guest_ptr(destination_address);
    const u8* source = guest_ptr(source_address);
    for (auto _ : state) {
        benchmark::DoNotOptimize(destination);
        std::memmove(destination, source, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

template <u32 size>
void run_rep_stos(benchmark::State& state, u32 bytes) {
    for (auto _ : state) {
        set_store_registers(destination_address, bytes / size);
        stos(size, 1);
        benchmark::ClobberMemory();
    }
}

// Arguments: element size, pattern (1: the element's bytes differ, 0: they
// are all 5Ah, a byte fill), bytes.
void rep_stos(benchmark::State& state) {
    string_memory_scope memory;
    const u32 bytes = static_cast<u32>(state.range(2));
    regs.eax = state.range(1) ? 0x12345678 : 0x5A5A5A5A;
    switch (state.range(0)) {
        case 1: run_rep_stos<1>(state, bytes); break;
        case 2: run_rep_stos<2>(state, bytes); break;
        default: run_rep_stos<4>(state, bytes); break;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void host_memset(benchmark::State& state) {
    string_memory_scope memory;
    const size_t bytes = static_cast<size_t>(state.range(0));
    u8* destination = guest_ptr(destination_address);
    for (auto _ : state) {
        benchmark::DoNotOptimize(destination);
        std::memset(destination, 0x5A, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void movs_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "bytes"});
    for (int size : element_sizes)
        for (int bytes : block_sizes) b->Args({size, bytes});
}

void stos_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "pattern", "bytes"});
    for (int size : element_sizes)
        for (int pattern = 0; pattern <= (size > 1 ? 1 : 0); ++pattern)
            for (int bytes : block_sizes) b->Args({size, pattern, bytes});
}

void byte_arguments(benchmark::internal::Benchmark* b) {
    b->ArgName("bytes");
    for (int bytes : block_sizes) b->Arg(bytes);
}

// Each string form against the host call of the same bytes.
std::vector<ratio_pair> summary_pairs() {
    std::vector<ratio_pair> pairs;
    for (int bytes : block_sizes) {
        const std::string suffix = "bytes:" + std::to_string(bytes);
        for (int size : element_sizes)
            pairs.push_back(
                {"rep_movs/size:" + std::to_string(size) + "/" + suffix, "host_memmove/" + suffix, "memmove", true});
        pairs.push_back({"rep_movsd_down/" + suffix, "host_memmove/" + suffix, "memmove", true});
        pairs.push_back({"rep_movsd_with_df/" + suffix, "host_memmove/" + suffix, "memmove", true});
        for (int size : element_sizes)
            for (int pattern = 0; pattern <= (size > 1 ? 1 : 0); ++pattern)
                pairs.push_back(
                    {"rep_stos/size:" + std::to_string(size) + "/pattern:" + std::to_string(pattern) + "/" + suffix,
                     "host_memset/" + suffix, "memset", true});
    }
    return pairs;
}

}  // namespace

BENCHMARK(rep_movs)->Apply(movs_arguments);
BENCHMARK(rep_movsd_down)->Apply(byte_arguments);
BENCHMARK(rep_movsd_with_df)->Apply(byte_arguments);
BENCHMARK(host_memmove)->Apply(byte_arguments);
BENCHMARK(rep_stos)->Apply(stos_arguments);
BENCHMARK(host_memset)->Apply(byte_arguments);

int main(int argc, char** argv) { return run_benchmarks_with_ratios(argc, argv, summary_pairs()); }
