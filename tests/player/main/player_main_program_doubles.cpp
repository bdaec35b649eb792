/*
 * Replaces the callees of player_main with doubles that log their names in one list, so that a
 * test can check both the order of calls and what each one was given. SetUp prepares guest memory
 * and installs the doubles; run_main then lays out argc and argv, runs the program and returns its
 * status, whether it returned or left through rt_exit. The doubles read the fixture's fields when
 * they are called, so a test sets its choices after SetUp and before run_main. restart gives the
 * next case in a table the same starting point.
 */
#include "tests/player/main/player_main_program_doubles.h"

#include <algorithm>

#include "host/devices/vga.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"
#include "tests/player/player_image.h"
#include "tests/support/guest_memory.h"
#include "tests/support/runtime_doubles.h"

// The name is noted before the behaviour runs, so calls made from inside a behaviour come after
// their caller in the list. The returned reference stays good as more doubles are added, because
// the vector holds pointers and growing it does not move the doubles. The lambda keeps this, so
// the trace must stay where it is while doubles are installed.
recording_double& player_call_trace::watch(recompiled_fn& slot, const std::string& name, u32 stack_argument_bytes,
                                           recording_double::behaviour run) {
    doubles_.push_back(
        std::make_unique<recording_double>(slot, stack_argument_bytes, [this, name, run](const recorded_call& call) {
            names_.push_back(name);
            if (run) run(call);
        }));
    return *doubles_.back();
}

// Popped one by one because clear() promises no order of destruction, and the saved functions must
// go back in reverse.
void player_call_trace::reset() {
    while (!doubles_.empty()) doubles_.pop_back();
    names_.clear();
}

u32 player_call_trace::count(const std::string& name) const {
    return static_cast<u32>(std::count(names_.begin(), names_.end(), name));
}

int player_call_trace::first(const std::string& name) const {
    const auto at = std::find(names_.begin(), names_.end(), name);
    return at == names_.end() ? -1 : static_cast<int>(at - names_.begin());
}

void player_main_test::SetUp() {
    player_fixture::SetUp();
    reset_vga();
    write_player_image_data();
    // Written after the image data, so that this frame count is the one that stands.
    mem_write32(avi_header_block::avi_main_header + main_header_fields::total_frames, movie_frames);

    // These callees are noted by name with no behaviour of their own. The ones that follow must
    // hand back a result or act on guest memory.
    for (auto [slot, name] : std::initializer_list<std::pair<recompiled_fn*, const char*>>{
             {&zuzi::set_audio_callbacks, "set_audio_callbacks"},
             {&zuzi::init_avi_engine, "init_avi_engine"},
             {&zuzi::close_avi, "close_avi"},
             {&zuzi::set_frame_buffers, "set_frame_buffers"},
             {&zuzi::set_frame_callbacks, "set_frame_callbacks"},
             {&zuzi::prefill_chunk_ring, "prefill_chunk_ring"},
             {&zuzi::set_frame_skipping, "set_frame_skipping"},
             {&zuzi::step_frame, "step_frame"},
             {&zuzi::player_save_video_mode, "player_save_video_mode"},
             {&zuzi::player_set_video_mode, "player_set_video_mode"},
             {&zuzi::player_write_crtc_table, "player_write_crtc_table"},
             {&zuzi::init_mode_x, "init_mode_x"},
             {&zuzi::player_restore_video_mode, "player_restore_video_mode"},
             {&zuzi::player_set_palette, "player_set_palette"},
             {&zuzi::player_install_keyboard, "player_install_keyboard"},
             {&zuzi::install_critical_error_stub, "install_critical_error_stub"},
             {&zuzi::player_remove_keyboard, "player_remove_keyboard"},
             {&zuzi::remove_critical_error_stub, "remove_critical_error_stub"},
         })
        trace.watch(*slot, name);
    trace.watch(zuzi::open_avi, "open_avi", 0, [this](const recorded_call&) { regs.eax = open_result; });
    trace.watch(zuzi::get_video_info, "get_video_info", 0, [this](const recorded_call& call) {
        const u32 record = call.registers.eax;
        mem_write32(record, video.flags);
        mem_write32(record + 4, video.third_word);
        mem_write32(record + 8, video.colours);
        mem_write32(record + 12, video.width);
        mem_write32(record + 16, video.rows);
    });
    trace.watch(zuzi::shutdown_avi_engine, "shutdown_avi_engine", 0, [](const recorded_call&) { regs.eax = 1; });
    // Results are used up from the front: with {1, 0} the second call fails, and the third gets 1
    // again.
    trace.watch(zuzi::player_lock_region, "player_lock_region", 0, [this](const recorded_call&) {
        regs.eax = 1;
        if (!lock_results.empty()) {
            regs.eax = lock_results.front();
            lock_results.erase(lock_results.begin());
        }
    });
    trace.watch(zuzi::player_key_state, "player_key_state", 0, [this](const recorded_call& call) {
        regs.eax = call.registers.eax == 1 && escape_in_playback ? 1 : 0;
    });
    // With ESC held, the callback passed in EAX is called once, with the frame counter in EAX and
    // 0 in EDX. It comes before frames_shown is stored, so the check sees the counter as
    // player_main left it. The address is taken from the recorded call, since regs.eax has been
    // overwritten by then.
    trace.watch(zuzi::run_playback, "run_playback", 0, [this](const recorded_call& call) {
        if (escape_in_playback) {
            // One pass of the loop: the abort check through the entry table.
            regs.eax = mem_read32(chunk_ring::frame_counter);
            regs.edx = 0;
            guest_call_indirect(call.registers.eax, zuzi::run_playback_address);
            abort_check_result = regs.eax;
        }
        mem_write32(chunk_ring::frame_counter, frames_shown);
    });
    trace.watch(zuzi::load_palette_file, "load_palette_file", 0, [this](const recorded_call& call) {
        palette_files.push_back(read_guest_string(call.registers.eax));
        mem_write32(player_display_state::palette_file_count, 3);
    });
    // Four dwords are copied whatever the format takes, so those beyond its own arguments are just
    // what lay on the stack.
    trace.watch(rt_printf, "rt_printf", 0, [this](const recorded_call& call) {
        prints.push_back({call.arguments[0],
                          {call.arguments[1], call.arguments[2], call.arguments[3], call.arguments[4]},
                          call.registers.esp});
    });
    // 64000 is one 320 by 200 frame at a byte a pixel, and the two buffers lie 65536 bytes apart,
    // so they do not overlap. With malloc_fail_at = 2 the first call gets its buffer and the
    // second gets 0.
    trace.watch(rt_malloc, "rt_malloc", 0, [this](const recorded_call& call) {
        EXPECT_EQ(call.registers.eax, 64000u);
        ++malloc_calls;
        regs.eax = malloc_calls == malloc_fail_at ? 0 : (malloc_calls == 1 ? first_frame_buffer : second_frame_buffer);
    });
    // The throw keeps rt_exit from returning to its caller; run_until_exit turns it into the
    // status that run_main returns.
    trace.watch(rt_exit, "rt_exit", 0, [](const recorded_call& call) { throw guest_program_exit{call.registers.eax}; });
}

void player_main_test::TearDown() {
    trace.reset();
    player_fixture::TearDown();
}

// SetUp leaves the choices and records alone, so they are put back here by hand. The values must
// match the initialisers in the class, and a new field needs a line here too.
void player_main_test::restart() {
    TearDown();
    prints.clear();
    video = video_info{};
    open_result = 1;
    lock_results.clear();
    malloc_calls = malloc_fail_at = 0;
    frames_shown = movie_frames;
    escape_in_playback = false;
    abort_check_result = 0xffffffff;
    palette_files.clear();
    SetUp();
}

// The strings are packed one after another: argv[0] takes 15 characters and a zero, so argv[1]
// starts at 0x600010. All of them must fit in the 4096 bytes below argument_table. A null pointer
// closes the table.
void player_main_test::set_arguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"D:\\FMV\\ZUZI.EXE"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    u32 at = argument_strings;
    for (u32 n = 0; n < all.size(); ++n) {
        write_guest_string(at, all[n]);
        mem_write32(argument_table + 4 * n, at);
        at += static_cast<u32>(all[n].size()) + 1;
    }
    mem_write32(argument_table + 4 * static_cast<u32>(all.size()), 0);
    regs.eax = static_cast<u32>(all.size());
    regs.edx = argument_table;
}

u32 player_main_test::run_main(const std::vector<std::string>& arguments) {
    set_arguments(arguments);
    // The kept registers are checked on a normal return; a run ended by rt_exit is cut off before
    // it could restore them.
    const std::optional<u32> ended = run_until_exit(zuzi::player_main);
    if (ended) return *ended;
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    return regs.eax;
}

std::vector<u32> player_main_test::formats() const {
    std::vector<u32> out;
    for (const printed& p : prints) out.push_back(p.format);
    return out;
}

std::vector<std::string> player_main_test::calls_from(const std::string& first_name) const {
    const int first = trace.first(first_name);
    // A name that was not called gives an empty list, since -1 would otherwise point before the
    // start of the names.
    if (first < 0) return {};
    return std::vector<std::string>(trace.names().begin() + first, trace.names().end());
}
