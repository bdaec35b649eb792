// Two parts of the player's sound library: one retrace-timer interrupt
// with all 15 client slots in use (the PC speaker's tick in each, the
// chain client due every eleventh interrupt), entered as the interrupt is;
// and load_sound_file on a 1 MiB sound file of raw and packed samples and a
// block, read through the real run-time library and DOS from a temporary
// C: drive into the mixer's arena, in bytes of file per second.
#include <benchmark/benchmark.h>

#include <random>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/descriptors.h"
#include "host/core/memory_pools.h"
#include "host/core/process.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_sample_table.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_name_table.h"
#include "player/sound/speaker_pattern.h"
#include "programs/program_records.h"
#include "tests/player/player_image.h"
#include "tests/player/sound/sound_file_writer.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

constexpr u32 stack_top = zuzi_initial_esp, name_address = 0x600000;
constexpr u32 arena = 0x800000, arena_size = 0x400000;

// ZUZI.EXE's process over fresh guest memory with the test image's data.
struct player_process {
    process_record process{};
    player_process() {
        process.program = &zuzi_program;
        process.memory = guest_memory_base;
        current_process = &process;
        reset_descriptor_table();
        regs.cs = flat_code_selector;
        regs.ds = regs.es = regs.ss = flat_data_selector;
        regs.esp = stack_top;
        cycle_budget = 1 << 30;
        write_player_image_data();
    }
    ~player_process() { current_process = nullptr; }
};

void retrace_timer_interrupt_15_clients(benchmark::State& state) {
    guest_memory_scope memory;
    player_process player;
    guest_call(retrace_timer_install, 0);
    mem_write32(speaker_voice_count, 4);
    for (u32 v = 0; v < 4; ++v) {
        regs.eax = v;
        regs.edx = 0;
        regs.ebx = 64;
        regs.ecx = 8136 / (v + 1);
        guest_call(player_speaker_play, 0);
    }
    for (u32 i = 0; i < 15; ++i) {
        regs.eax = player_speaker_tick_address;
        guest_call(retrace_timer_add_client, 0);
    }
    if (static_cast<i32>(mem_read32(retrace_timer_state::client_count)) != 16) state.SkipWithError("the table");
    regs.esp = stack_top;
    for (auto _ : state) {
        push32(pushf_value());
        push32(regs.cs);
        guest_call(retrace_timer_isr, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(retrace_timer_interrupt_15_clients)->Unit(benchmark::kNanosecond);

// 1 MiB: eight raw samples of 64 KiB, eight packed ones of 64 Ki samples
// (32 KiB in the file) and a block taking up the rest.
std::string sound_file_of_1_mib() {
    std::mt19937 random(7);
    const auto bytes = [&random](u32 n) {
        std::vector<u8> out(n);
        for (u8& b : out) b = static_cast<u8>(random());
        return out;
    };
    std::string file;
    for (u32 i = 0; i < 8; ++i) {
        file += sample_chunk({"raw" + std::to_string(i), 0x8000, bytes(0x10000)});
        file += sample_chunk({"packed" + std::to_string(i), 0x10000, bytes(0x8000), true});
    }
    const u32 rest = (1u << 20) - static_cast<u32>(file.size()) - 1108;
    const std::vector<u8> block = bytes(rest);
    file += block_chunk({"bank", 4, std::string(block.begin(), block.end())});
    return file;
}

void load_sound_file_1_mib(benchmark::State& state) {
    guest_memory_scope memory;
    player_process player;
    temp_folders folders;
    map_drives(folders.game, folders.save);
    dpmi_memory_init();
    const std::string file = sound_file_of_1_mib();
    write_file(folders.save + "/BANK.SND", file);
    write_guest_string(name_address, "C:\\BANK.SND");
    mem_write32(sound_active_mask, sound_device::sb_mixer);
    mem_write32(sound_arena::base, arena);
    mem_write32(sound_arena::size, arena_size);
    for (auto _ : state) {
        // Every sound forgotten, as player_sound_discard_all leaves them.
        mem_write32(sound_arena::cursor, arena);
        mem_write32(sound_name_table::count, 0);
        mem_write32(name_table_b::count, 0);
        for (u32 i = 0; i < 16; ++i) mem_write32(mixer_sample_table::first + 4 * i, 0);
        regs.eax = name_address;
        guest_call(load_sound_file, 0);
        if (regs.eax != 0) {
            state.SkipWithError("the file was refused");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
    unmap_drives();
}
BENCHMARK(load_sound_file_1_mib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
