// The guest memory accessors and guest_call, as every recompiled function
// uses them, against a plain host load, store and indirect call.
//
// Each pass makes one access per step over a 1 MiB region of plain guest
// memory, stepping by an odd number of elements and wrapping, so that neither
// loop turns into a block fill. The host loops make the same steps through a
// pointer held in a register. Region address and stored value reach the loops
// as arguments the compiler cannot see through, so that it can neither drop
// the window test nor split a store by a known value. A summary after the table gives
// each guest form as a multiple of its host form (the goal is 2x or less).
#include <benchmark/benchmark.h>

#include <cstring>

#include "benchmarks/guest_memory_scope.h"
#include "benchmarks/ratio_summary.h"
#include "host/core/recompiled.h"

// The callee of guest_call, a guest function that returns at once, and a plain
// host function that does nothing behind a pointer like a slot. Both slots
// have external linkage, as the program's slots do, so that the compiler
// cannot turn the calls through them into direct calls. The empty asm gives
// the host function an effect that no compiler looks through, so that none
// can drop its calls as those of a function without one.
DECLARE_GUEST_FUNCTION(returning_callee);
GUEST_FUNCTION(returning_callee) { guest_return(); }

[[gnu::noinline]] static void plain_callee() { asm volatile(""); }
extern recompiled_fn plain_slot;
recompiled_fn plain_slot = &plain_callee;

namespace {

constexpr u32 region_address = 0x100000;
constexpr u32 region_bytes = 1u << 20;
constexpr u32 region_mask = region_bytes - 1;
constexpr u32 accesses_per_pass = 4096;
constexpr u32 step_bytes = 4 * 1237;  // odd number of dwords, words and bytes
constexpr u32 stored_value = 0x9E3779B9;

// Guest memory with the region filled and ESP at its top.
class region_memory_scope : guest_memory_scope {
public:
    region_memory_scope() {
        for (u32 i = 0; i < region_bytes; ++i) *guest_ptr(region_address + i) = static_cast<u8>(i * 7);
        regs.esp = region_address + region_bytes;
    }
};

// The accessors under test, one per width, kept out of line so that each
// benchmark loop is one function whose code can be read with objdump. The
// offsets do not depend on the previous access.
template <u32 size>
[[gnu::noinline]] u32 guest_reads(u32 region) {
    u32 sum = 0;
    for (u32 n = 0; n < accesses_per_pass; ++n) {
        const u32 a = region + ((n * step_bytes) & region_mask);
        if constexpr (size == 1) sum += mem_read8(a);
        if constexpr (size == 2) sum += mem_read16(a);
        if constexpr (size == 4) sum += mem_read32(a);
    }
    return sum;
}

template <u32 size>
[[gnu::noinline]] void guest_writes(u32 region, u32 value) {
    for (u32 n = 0; n < accesses_per_pass; ++n) {
        const u32 a = region + ((n * step_bytes) & region_mask);
        if constexpr (size == 1) mem_write8(a, value + n);
        if constexpr (size == 2) mem_write16(a, value + n);
        if constexpr (size == 4) mem_write32(a, value + n);
    }
}

template <typename T>
[[gnu::noinline]] u32 host_reads(const u8* region) {
    u32 sum = 0;
    for (u32 n = 0; n < accesses_per_pass; ++n) {
        T v;
        std::memcpy(&v, region + ((n * step_bytes) & region_mask), sizeof v);
        sum += v;
    }
    return sum;
}

template <typename T>
[[gnu::noinline]] void host_writes(u8* region, u32 value) {
    for (u32 n = 0; n < accesses_per_pass; ++n) {
        const T v = static_cast<T>(value + n);
        std::memcpy(region + ((n * step_bytes) & region_mask), &v, sizeof v);
    }
}

template <u32 size>
void mem_read(benchmark::State& state) {
    region_memory_scope memory;
    u32 region = region_address;
    for (auto _ : state) {
        benchmark::DoNotOptimize(region);
        benchmark::DoNotOptimize(guest_reads<size>(region));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * accesses_per_pass);
}

template <u32 size>
void mem_write(benchmark::State& state) {
    region_memory_scope memory;
    u32 region = region_address;
    u32 value = stored_value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(region);
        benchmark::DoNotOptimize(value);
        guest_writes<size>(region, value);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * accesses_per_pass);
}

template <typename T>
void host_load(benchmark::State& state) {
    region_memory_scope memory;
    const u8* region = guest_ptr(region_address);
    for (auto _ : state) {
        benchmark::DoNotOptimize(region);
        benchmark::DoNotOptimize(host_reads<T>(region));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * accesses_per_pass);
}

template <typename T>
void host_store(benchmark::State& state) {
    region_memory_scope memory;
    u8* region = guest_ptr(region_address);
    u32 value = stored_value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(region);
        benchmark::DoNotOptimize(value);
        host_writes<T>(region, value);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * accesses_per_pass);
}

// ---- calls -----------------------------------------------------------------

constexpr u32 calls_per_pass = 1024;

[[gnu::noinline]] void guest_calls() {
    for (u32 n = 0; n < calls_per_pass; ++n) guest_call(returning_callee, 0x401000);
}

[[gnu::noinline]] void plain_calls() {
    for (u32 n = 0; n < calls_per_pass; ++n) plain_slot();
}

void guest_calls_through_slots(benchmark::State& state) {
    region_memory_scope memory;
    for (auto _ : state) guest_calls();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * calls_per_pass);
}

void host_indirect_calls(benchmark::State& state) {
    region_memory_scope memory;
    for (auto _ : state) plain_calls();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * calls_per_pass);
}

}  // namespace

BENCHMARK(mem_read<1>)->Name("mem_read8");
BENCHMARK(mem_read<2>)->Name("mem_read16");
BENCHMARK(mem_read<4>)->Name("mem_read32");
BENCHMARK(host_load<u8>)->Name("host_load8");
BENCHMARK(host_load<u16>)->Name("host_load16");
BENCHMARK(host_load<u32>)->Name("host_load32");
BENCHMARK(mem_write<1>)->Name("mem_write8");
BENCHMARK(mem_write<2>)->Name("mem_write16");
BENCHMARK(mem_write<4>)->Name("mem_write32");
BENCHMARK(host_store<u8>)->Name("host_store8");
BENCHMARK(host_store<u16>)->Name("host_store16");
BENCHMARK(host_store<u32>)->Name("host_store32");
BENCHMARK(guest_calls_through_slots)->Name("guest_call");
BENCHMARK(host_indirect_calls)->Name("host_indirect_call");

int main(int argc, char** argv) {
    const std::vector<ratio_pair> pairs = {
        {"mem_read8", "host_load8", "a host load", false},
        {"mem_read16", "host_load16", "a host load", false},
        {"mem_read32", "host_load32", "a host load", false},
        {"mem_write8", "host_store8", "a host store", false},
        {"mem_write16", "host_store16", "a host store", false},
        {"mem_write32", "host_store32", "a host store", false},
        {"guest_call", "host_indirect_call", "an indirect call", false},
    };
    return run_benchmarks_with_ratios(argc, argv, pairs);
}
