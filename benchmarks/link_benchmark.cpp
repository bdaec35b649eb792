// Link play's per-frame and per-tick costs, and what a waiting follower
// costs the host.
//
// exchange_tick_link_off: link_exchange_tick with link play off (every game
// runs it once a frame without a link), with nothing typed and with three
// characters moved from key_input_queue to key_queue; ns per call.
//
// The input mask routines, ns per call: input_mask_from_keys over a
// snapshot with every mask key and both buttons held, keys_from_input_mask
// with all 31 bits, clear_key_table, reset_link_players, and the three as
// apply_remote_input runs them before every game tick.
//
// follower_wait_pass: the follower's wait in link_exchange_tick for a fixed
// number of passes with no time slice, over a silent stand-in IPX driver:
// ns per pass and per loop back edge, and the host time of one time slice's
// share of it (4000 back edges).
//
// follower_waiting_for_a_silent_leader: the same wait for a fixed wall time
// over the real time slice and host clock, the game's timer handler moving
// the game clock and the follower repeating its record every game tick; the
// stand-in leader answers the first repeat after 250 ms. cpu_share is the
// process's CPU time over the wall time (1.0 = one whole host core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

#include "benchmarks/guest_memory_scope.h"
#include "game/link/entries.h"
#include "game/link/ipx_buffers.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "host/core/descriptors.h"
#include "host/core/dpmi.h"
#include "host/core/memory_pools.h"
#include "host/core/pic.h"
#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "programs/program_records.h"

namespace {

using namespace krnx;
namespace lr = link_player_record;

constexpr u32 stack_top = krnx_initial_esp;

void call(recompiled_fn f) {
    push32(0);
    f();
}

void fresh_registers() {
    regs = guest_registers{};
    regs.cs = flat_code_selector;
    regs.ds = regs.es = regs.ss = flat_data_selector;
    regs.esp = stack_top;
    cycle_budget = 1 << 30;
}

void exchange_tick_link_off(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    const u32 typed = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        // The characters typed since the last frame, and key_queue read empty.
        for (u32 i = 0; i < typed; ++i) mem_write8(key_input_queue::buffer + i, static_cast<u8>('a' + i));
        mem_write32(timer_state::key_input_queue_read, 0);
        mem_write32(timer_state::key_input_queue_write, typed);
        mem_write32(timer_state::key_queue_read, mem_read32(timer_state::key_queue_write));
        call(link_exchange_tick);
    }
    if (mem_read32(timer_state::key_input_queue_read) != typed) state.SkipWithError("the characters did not move");
}
BENCHMARK(exchange_tick_link_off)->Arg(0)->Arg(3)->ArgName("typed");

// Every key of the mask held (the last one tested) and both buttons.
void hold_every_mask_key() {
    for (u8 scancode : input_mask_bits::key_scancodes) mem_write8(key_state_snapshot::at(scancode), 1);
    mem_write8(key_state_snapshot::at(input_mask_bits::left_shift), 1);
    mem_write32(frame_globals_block::mouse_left_button, 1);
    mem_write32(frame_globals_block::mouse_right, 2);
}

void input_mask_from_keys_all_held(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    hold_every_mask_key();
    for (auto _ : state) {
        call(input_mask_from_keys);
        benchmark::DoNotOptimize(regs.eax);
    }
    if (regs.eax != 0x7FFFFFFFu) state.SkipWithError("not every bit came back");
}
BENCHMARK(input_mask_from_keys_all_held);

void input_mask_from_keys_none_held(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    for (auto _ : state) {
        call(input_mask_from_keys);
        benchmark::DoNotOptimize(regs.eax);
    }
}
BENCHMARK(input_mask_from_keys_none_held);

void keys_from_input_mask_all_bits(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    for (auto _ : state) {
        regs.eax = 0xFFFFFFFFu;
        call(keys_from_input_mask);
    }
}
BENCHMARK(keys_from_input_mask_all_bits);

void clear_key_table_call(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    for (auto _ : state) call(clear_key_table);
}
BENCHMARK(clear_key_table_call);

void reset_link_players_call(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    for (auto _ : state) call(reset_link_players);
}
BENCHMARK(reset_link_players_call);

// The snapshot rebuilt from a mask and sampled again.
void mask_round_trip(benchmark::State& state) {
    guest_memory_scope memory;
    fresh_registers();
    u32 mask = 0x12345678u;
    for (auto _ : state) {
        call(clear_key_table);
        regs.eax = mask;
        call(keys_from_input_mask);
        call(input_mask_from_keys);
        mask = regs.eax * 2654435761u >> 1;
    }
    benchmark::DoNotOptimize(mask);
}
BENCHMARK(mask_round_trip);

// ---- the follower's wait -------------------------------------------------------

// A stand-in IPX driver behind the real-mode call: sends complete at once,
// listens stay posted until the leader's one packet fills the oldest.
std::vector<u32> listening;
// The leader answers the first repeat at or after this time.
std::chrono::steady_clock::time_point answer_after;
constexpr u8 leader_address[10] = {0, 0, 0, 1, 2, 0x60, 0x8c, 0x44, 0x55, 0x66};

void answer_as_leader(u32 frame) {
    if (listening.empty()) return;
    const u32 b = listening.front();
    listening.erase(listening.begin());
    for (u32 i = 0; i < 10; ++i) mem_write8(b + ipx_packet_buffer::source_network + i, leader_address[i]);
    for (u32 i = 0; i < lr::size; ++i) mem_write8(b + ipx_packet_buffer::payload + i, 0);
    mem_write32(b + ipx_packet_buffer::payload + lr::frame, frame);
    mem_write8(b + ipx_packet_buffer::completion_code, 0);
    mem_write8(b + ipx_packet_buffer::in_use, 0);
}

void silent_ipx_driver() {
    const u32 structure = regs.edx;
    if ((regs.eax & 0xFF) == 0x7A) {
        const u32 function = mem_read32(structure + rm_block_ebx) & 0xFFFF;
        const u32 ecb = mem_read16(structure + rm_block_es) * 16u + (mem_read32(structure + rm_block_esi) & 0xFFFF);
        if (function == 3) {
            mem_write8(ecb + ipx_packet_buffer::in_use, 0);
            if (std::chrono::steady_clock::now() >= answer_after) {
                answer_after = std::chrono::steady_clock::time_point::max();
                answer_as_leader(mem_read32(turn_state_block::game_tick_count) + 1);
            }
        } else if (function == 4) {
            mem_write8(ecb + ipx_packet_buffer::in_use, 0xFF);
            listening.push_back(ecb);
        }
        mem_write32(structure + rm_block_eax, mem_read32(structure + rm_block_eax) & ~0xFFu);
    }
    guest_return();
}

// Counts the wait's passes on the way into the real link_timeout_poll. A plain
// function on the slot, not the test base's pass_through: the count runs
// inside the timed wait, where a recording of every pass would add its own
// cost and memory to what is timed.
recompiled_fn real_timeout_poll;
u64 passes, answer_at_pass;
void counting_timeout_poll() {
    if (++passes == answer_at_pass) answer_as_leader(mem_read32(turn_state_block::game_tick_count) + 1);
    real_timeout_poll();
}

// A follower of a two-machine IPX link, the leader's record 0 waiting.
struct follower {
    guest_memory_scope memory;
    process_record process{};
    function_double driver{call_real_mode_interrupt, silent_ipx_driver};
    function_double poll{link_timeout_poll, counting_timeout_poll};

    explicit follower(u32 resend_interval) {
        process.program = &krnx_program;
        process.memory = guest_memory_base;
        current_process = &process;
        reset_descriptor_table();
        fresh_registers();
        dpmi_memory_init();
        reset_pit();
        reset_keyboard();
        reset_vga();
        reset_sound();
        pic = pic_state{};
        listening.clear();
        answer_after = std::chrono::steady_clock::time_point::max();
        passes = 0;
        answer_at_pass = 0;
        call(install_timer);
        for (u32 i = 0; i < 10; ++i) mem_write8(player_address_table::at(1) + i, leader_address[i]);
        mem_write32(link_settings::ipx_socket_number, 0x4545);
        mem_write32(link_play::link_player_count, 1);
        call(ipx_alloc_buffers);
        mem_write32(link_play::link_player_count, 2);
        mem_write32(link_play::leader_index, 1);
        mem_write32(link_play::link_play_on, 1);
        mem_write32(link_settings::link_resend_interval, resend_interval);
    }
    ~follower() { current_process = nullptr; }
    // The leader's record and the tick count at the game clock: a new wait.
    static void wait_again() {
        const u32 now = mem_read32(timer_state::game_clock);
        mem_write32(turn_state_block::game_tick_count, now);
        mem_write32(lr::at(1) + lr::frame, now);
        mem_write32(lr::at(0) + lr::frame, now);
    }
};

void follower_wait_pass(benchmark::State& state) {
    real_timeout_poll = link_timeout_poll;
    follower f(1000);
    constexpr u64 passes_per_wait = 100000;
    u64 back_edges = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        follower::wait_again();
        answer_at_pass = passes + passes_per_wait;
        cycle_budget = 1 << 30;
        call(link_exchange_tick);
        back_edges += static_cast<u64>((1 << 30) - cycle_budget);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double all_passes = static_cast<double>(state.iterations()) * passes_per_wait;
    state.counters["ns_per_pass"] = ns / all_passes;
    state.counters["back_edges_per_pass"] = static_cast<double>(back_edges) / all_passes;
    state.counters["us_per_slice"] = ns / static_cast<double>(back_edges) * cycles_per_slice / 1000;
}
BENCHMARK(follower_wait_pass)->Unit(benchmark::kMillisecond);

void follower_waiting_for_a_silent_leader(benchmark::State& state) {
    real_timeout_poll = link_timeout_poll;
    follower f(1);
    double cpu = 0, wall = 0;
    u64 wait_passes = 0;
    for (auto _ : state) {
        follower::wait_again();
        passes = 0;
        regs.if_ = 1;
        cycle_budget = cycles_per_slice;
        restart_time_slice_clocks();
        slice_clocks.pending_timer_interrupts = 0;
        slice_clocks.quick_calls = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu_start = std::clock();
        answer_after = start + std::chrono::milliseconds(250);
        call(link_exchange_tick);
        cpu += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wait_passes += passes;
    }
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
    state.counters["passes_per_second"] = wall > 0 ? static_cast<double>(wait_passes) / wall : 0;
}
BENCHMARK(follower_waiting_for_a_silent_leader)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
