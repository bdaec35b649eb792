#pragma once
// The test base of player_main and its option scan: the player fixture with
// the test image's data, the command line in guest memory, and recording
// doubles on every callee that is not part of the main program (the AVI
// engine, the screen and keyboard services, rt_printf, rt_malloc, rt_exit),
// each noted by name in one trace in call order. The x87 and string
// functions of the run-time library and set_dac_colour run for real.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

// Recording doubles that also note their names, in call order, in one list.
class player_call_trace {
public:
    ~player_call_trace() { reset(); }
    // Every double removed, the last installed first (a slot watched twice
    // gets its first double's saved function back last), the names cleared.
    void reset();
    recording_double& watch(recompiled_fn& slot, const std::string& name, u32 stack_argument_bytes = 0,
                            recording_double::behaviour run = {});
    const std::vector<std::string>& names() const { return names_; }
    u32 count(const std::string& name) const;
    bool contains(const std::string& name) const { return count(name) != 0; }
    // The index of the first call of a name, or -1.
    int first(const std::string& name) const;

private:
    std::vector<std::unique_ptr<recording_double>> doubles_;
    std::vector<std::string> names_;
};

// One rt_printf call: its format and the dwords after it.
struct printed {
    u32 format;
    u32 arguments[4];
    u32 stack;  // ESP at the call
};

// What get_video_info hands back (the five dwords of the record).
struct video_info {
    u32 flags = 8, third_word = 0, colours = 255, width = 320, rows = 200;
};

constexpr u32 argument_strings = 0x600000, argument_table = 0x601000;
constexpr u32 first_frame_buffer = 0x700000, second_frame_buffer = 0x710000;
constexpr u32 movie_frames = 30;

class player_main_test : public player_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh start inside a test (for tables of cases): every double and
    // choice back to its default, fresh guest memory.
    void restart();

    // argv[0] = "D:\FMV\ZUZI.EXE", then the arguments; EAX = argc, EDX = argv.
    void set_arguments(const std::vector<std::string>& arguments);
    u32 argument_address(u32 n) const { return mem_read32(argument_table + 4 * n); }
    // player_main run on the arguments; its status (ESP and the kept
    // registers checked), or the rt_exit status when it ended the program.
    u32 run_main(const std::vector<std::string>& arguments);

    std::vector<u32> formats() const;  // the rt_printf formats, in order
    std::vector<std::string> calls_from(const std::string& first_name) const;

    player_call_trace trace;
    std::vector<printed> prints;
    video_info video;
    u32 open_result = 1;
    std::vector<u32> lock_results;  // per player_lock_region call; 1 when none is left
    u32 malloc_calls = 0;
    u32 malloc_fail_at = 0;           // the rt_malloc call (from 1) that returns 0; 0 = none
    u32 frames_shown = movie_frames;  // frame_counter when run_playback returns
    bool escape_in_playback = false;  // run_playback's abort check sees ESC held down
    u32 abort_check_result = 0xffffffff;
    std::vector<std::string> palette_files;  // names given to load_palette_file
};
