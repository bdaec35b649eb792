// The picture side of playback per frame, and what the foreground loop costs
// the host while it waits.
//
// frame_tick: one timer tick that takes a 320 x 200 frame out of the slot
// ring and decodes it through the real decode_frame and fast decoders (a
// plasma picture from ImageMagick, 255 grey levels as palette indices,
// encoded by the tests' reference encoder as a fill frame and as a
// current-frame copy frame, 8 x 8 blocks). The chunk walk (it answers with
// the record's one chunk) and the present callback (it returns at once) stand
// in, so that the figure is the decode's alone; the two benchmarks after it
// run both for real.
//
// frame_tick_shown_mode_x, frame_tick_shown_mode_13h: the whole tick as an
// intro plays it, nothing stood in: the real chunk walk, decode_frame with
// that fill frame carrying a palette of 127 colours, palette_callback into
// the split DAC and present_frame_modex into the VGA model (mode X: the plane
// copy and the page flip; mode 13h: the row copy). The goal is 2 ms a frame.
//
// full_ring_wait: run_playback's loop for a fixed wall time with the real
// reader always finding the ring full (one slot, its frame never taken) and
// no timer installed, over the real time slice and the host clock, and in
// turn with it, for the same wall time, the waiting floor: a bare loop of
// back_edge, which the time slice's own idle rule puts to sleep. The
// counters: cpu_share and floor_cpu_share, the process's CPU time over the
// wall time of each (1.0 = one whole host core); share_over_floor, the one
// over the other (the goal is 1.5 or less); ns_per_pass, the wall time of
// one pass of the playback loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "player/codec/codec_state.h"
#include "player/codec/dispatch_tables.h"
#include "player/codec/motion_offset_tables.h"
#include "player/codec_fast/fast_decoder_tables.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/screen/entries.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "tests/player/codec/reference_encoder.h"

namespace {

using namespace zuzi;

constexpr u32 current_buffer = 0x500000, previous_buffer = 0x520000, stack_top = 0x3f0000;
constexpr u32 slot = 0x10000;  // conventional memory, below the VGA window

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

void put_u32(std::vector<u8>& bytes, u32 v) {
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
}

// One movie record holding the frame as the video chunk of stream 0.
std::vector<u8> record_of(const std::vector<u8>& frame) {
    std::vector<u8> record = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'r', 'e', 'c', ' ', '0', '0', 'd', 'c'};
    put_u32(record, static_cast<u32>(frame.size()));
    record.insert(record.end(), frame.begin(), frame.end());
    if (record.size() % 2) record.push_back(0);
    const u32 size = static_cast<u32>(record.size());
    for (u32 i = 0; i < 4; ++i) record[4 + i] = static_cast<u8>((size - 8) >> (8 * i));
    return record;
}

void return_only() { guest_return(); }
process_record process{};

void set_up_player(u32 record_size) {
    regs.esp = stack_top;
    regs.fpu.control = 0x037f;
    cycle_budget = 1 << 30;
    process = process_record{};
    process.program = &zuzi_program;
    process.memory = guest_memory_base;
    current_process = &process;
    mem_write32(codec_state::current_frame, current_buffer);
    mem_write32(codec_state::previous_frame, previous_buffer);
    mem_write32(codec_state::row_length, 320);
    mem_write32(codec_state::present_callback, present_frame_modex_address);
    for (u32 b = 0; b < 256; ++b) {
        const u32 current = static_cast<u32>(-(static_cast<i32>(b >> 4) * 320 + static_cast<i32>(b & 15)));
        const u32 previous = static_cast<u32>((static_cast<i32>(b >> 4) - 8) * 320 + static_cast<i32>(b & 15) - 8);
        mem_write32(motion_offsets_320::copy_current + 4 * b, current);
        mem_write32(motion_offsets_320::copy_previous + 4 * b, previous);
        mem_write32(fast_decoder_data::copy_current_offsets + 4 * b, current);
        mem_write32(fast_decoder_data::copy_previous_offsets + 4 * b, previous);
    }
    using namespace frame_dispatch;
    const u32 fast[] = {fast_fill_case, fast_fill_flagged_case, fast_copy_current_case, fast_copy_previous_case};
    const u32 generic[] = {generic_fill_case, generic_fill_or_keep_case, generic_copy_current_case,
                           generic_copy_previous_case};
    for (u32 i = 0; i < entry_count; ++i) {
        mem_write32(fast_table + 4 * i, fast[i]);
        mem_write32(generic_table + 4 * i, generic[i]);
    }
    mem_write32(chunk_ring::slot_count, 1);
    mem_write32(chunk_ring::slot_address, slot);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::total_frames), 0x7fffffff);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size), record_size);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::width), 320);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::height), 200);
    mem_write32((avi_header_block::video_stream_header + stream_header_fields::rate), 25);
    mem_write32((avi_header_block::video_stream_header + stream_header_fields::scale), 1);
}

void frame_tick_of(benchmark::State& state, block_kind kind, u32 type) {
    guest_memory_scope memory;
    const std::vector<u8> picture = plasma_picture();
    std::vector<u8> model(frame_bytes, 0);
    const std::vector<u8> frame =
        frame_bytes_of(type, nullptr, 8, encode_blocks(kind, 8, 320, 200, picture, model, nullptr));
    const std::vector<u8> record = record_of(frame);
    set_up_player(static_cast<u32>(record.size()));
    for (u32 i = 0; i < record.size(); ++i) mem_write8(slot + i, record[i]);
    // The walk's answer: the record's one chunk, right after the list header.
    static u32 chunk;
    chunk = slot + 12;
    function_double walk(find_stream_chunk, [] {
        regs.eax = chunk;
        guest_return();
    });
    function_double present(present_frame_modex, return_only);
    for (auto _ : state) {
        mem_write8(chunk_ring::slot_flags, 2);
        mem_write32(chunk_ring::ring_write_counter, 1);
        mem_write32(chunk_ring::frame_read_counter, 0);
        push32(0);
        frame_tick();
    }
    if (mem_read32(chunk_ring::frame_counter) != state.iterations())
        state.SkipWithError("not every tick took its frame");
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    current_process = nullptr;
}

void frame_tick_fill(benchmark::State& state) { frame_tick_of(state, block_kind::fill, 1); }
void frame_tick_copy_current(benchmark::State& state) { frame_tick_of(state, block_kind::copy_current, 3); }

// Mode 13h set through the model, mode X on top of it when asked, and the
// display fields of a 320 x 200 movie of 127 colours in the split DAC with
// the gamma table of exponent 1.
void set_up_screen(bool mode_x) {
    namespace display = player_display_state;
    reset_vga();
    vga_set_mode(0x13);
    mem_write32(display::mode_x_flag, mode_x ? 1 : 0);
    if (mode_x) {
        push32(0);
        init_mode_x();
    }
    mem_write32(display::video_flags, 0x14);
    mem_write32(display::colour_count, 127);
    mem_write32(display::picture_width, 320);
    mem_write32(display::picture_rows, 200);
    mem_write32(display::back_page_origin, 0xa0000);
    mem_write32(display::front_page_origin, mode_x ? 0xa8000 : 0xa0000);
    mem_write32(display::front_page_start, mode_x ? 0x8000 : 0);
    mem_write32(player_main_data::frame_row_length, 320);
    for (u32 i = 0; i < 256; ++i) mem_write8(display::gamma_table + i, static_cast<u8>(i >> 2));
}

void frame_tick_shown(benchmark::State& state, bool mode_x) {
    guest_memory_scope memory;
    std::vector<u8> picture = plasma_picture();
    for (u8& p : picture) p = static_cast<u8>(1 + p % 127);  // the indices of 127 colours
    std::vector<u8> palette(3 * 127);
    for (u32 i = 0; i < palette.size(); ++i) palette[i] = static_cast<u8>(i * 5);
    std::vector<u8> model(frame_bytes, 0);
    const std::vector<u8> frame =
        frame_bytes_of(1, &palette, 8, encode_blocks(block_kind::fill, 8, 320, 200, picture, model, nullptr));
    const std::vector<u8> record = record_of(frame);
    set_up_player(static_cast<u32>(record.size()));
    mem_write32(codec_state::palette_callback, palette_callback_address);
    mem_write16(avi_header_block::codec_header + codec_header_fields::colour_count, 127);
    for (u32 i = 0; i < record.size(); ++i) mem_write8(slot + i, record[i]);
    set_up_screen(mode_x);
    for (auto _ : state) {
        cycle_budget = 1 << 30;
        mem_write8(chunk_ring::slot_flags, 2);
        mem_write32(chunk_ring::ring_write_counter, 1);
        mem_write32(chunk_ring::frame_read_counter, 0);
        push32(0);
        frame_tick();
    }
    if (mem_read32(chunk_ring::frame_counter) != state.iterations())
        state.SkipWithError("not every tick took its frame");
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
    current_process = nullptr;
}

void frame_tick_shown_mode_x(benchmark::State& state) { frame_tick_shown(state, true); }
void frame_tick_shown_mode_13h(benchmark::State& state) { frame_tick_shown(state, false); }

// The abort check: stops the loop once the wall time has passed.
std::chrono::steady_clock::time_point spin_until;
u64 loop_passes;
void stop_when_due() {
    ++loop_passes;
    regs.eax = std::chrono::steady_clock::now() >= spin_until ? 1 : 0;
    guest_return();
}

// The waiting floor: back_edge alone until the wall time has passed (the
// clock looked at every 1024 passes).
void bare_back_edge_loop_until(std::chrono::steady_clock::time_point until) {
    for (u32 n = 1;; ++n) {
        back_edge();
        if ((n & 1023) == 0 && std::chrono::steady_clock::now() >= until) return;
    }
}

struct cpu_and_wall {
    double cpu = 0, wall = 0;
    double share() const { return wall > 0 ? cpu / wall : 0; }
};

// Runs `body` until 250 ms of wall time have passed, adding its CPU and wall time.
template <typename loop>
void measure_250_ms(cpu_and_wall& total, loop body) {
    restart_time_slice_clocks();
    regs.if_ = 1;
    cycle_budget = cycles_per_slice;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    spin_until = start + std::chrono::milliseconds(250);
    body();
    total.cpu += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    total.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void full_ring_wait(benchmark::State& state) {
    guest_memory_scope memory;
    set_up_player(0x1000);
    // The loop alone: no timer is installed (the timer routines return, the
    // divisor is 25 frames a second's) and no movie file is open (the seeks
    // return); the abort check ends the loop once the wall time has passed.
    function_double abort_check(check_abort_key, stop_when_due);
    function_double open_timer(open_player_timer, return_only);
    function_double close_timer(close_player_timer, return_only);
    function_double divisor(player_timer_divisor, [] {
        regs.eax = 47727;
        guest_return(8);
    });
    function_double set_divisor(set_player_timer_divisor, return_only);
    function_double set_callback(set_player_timer_callback, return_only);
    function_double seek(rt_lseek, return_only);
    function_double seek_frame(seek_to_frame, return_only);
    mix_audio();  // the mixer's tables are built before anything is timed
    cpu_and_wall player, floor;
    loop_passes = 0;
    for (auto _ : state) {
        measure_250_ms(player, [] {
            // One slot, holding a frame that no timer will take: full.
            mem_write8(chunk_ring::slot_flags, 2);
            mem_write32(chunk_ring::ring_write_counter, 1);
            mem_write32(chunk_ring::frame_read_counter, 0);
            mem_write32(chunk_ring::read_frame_number, 1);
            regs.eax = check_abort_key_address;
            push32(0);
            run_playback();
        });
        measure_250_ms(floor, [] { bare_back_edge_loop_until(spin_until); });
    }
    if (mem_read32(chunk_ring::ring_write_counter) != 1) state.SkipWithError("the reader read into a full ring");
    state.counters["cpu_share"] = player.share();
    state.counters["floor_cpu_share"] = floor.share();
    state.counters["share_over_floor"] = floor.share() > 0 ? player.share() / floor.share() : 0;
    state.counters["ns_per_pass"] = loop_passes ? player.wall * 1e9 / static_cast<double>(loop_passes) : 0;
    current_process = nullptr;
}

}  // namespace

BENCHMARK(frame_tick_fill)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_tick_copy_current)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_tick_shown_mode_x)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_tick_shown_mode_13h)->Unit(benchmark::kMicrosecond);
BENCHMARK(full_ring_wait)->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
