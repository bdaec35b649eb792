// play_movie, play_next_movie, play_first_movie and copy_work_buffer_to_pages:
// the video player started with the command line the game builds, and the
// game's handlers, clock, sound and screen pages put back after it.
#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/renderer/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/video_primitives/entries.h"
#include "host/core/interrupts.h"
#include "runtime/entries.h"
#include "tests/game/main/main_doubles.h"

namespace {

// Plays films through the game's own routines with the video player, screen, sound and mouse
// replaced by recording doubles, while the CD player runs for real under watch. SetUp writes the
// strings for the command line, the interrupt vectors and a known clock value. The doubles change
// the state a real film would change and note what they see in a movie_run. The tests then compare
// the order of the calls, the command line, the page copies and the state left behind. The callers
// of play_movie are tested with play_movie itself replaced.
constexpr u32 game_clock = 0x6335e4, fader_count = 0x461cdc, display_flag = 0x625510;
constexpr u32 preview_countdown = 0x45dccb, menu_open = 0x45dcc3, turn_timer_stopped = 0x628a08,
              strip_offset = 0x45dcb3;
constexpr u32 first_movie_flag = 0x45dd3b, work_buffer = 0x54b2f0;
constexpr u32 film_name = 0x450600, cd_path = 0x450700;

// What the doubles saw of one film.
struct movie_run {
    std::vector<std::string> command;  // program name, then the argument strings
    // Starts at a value other than the expected 0, as do the two vectors below, so a test cannot
    // pass when the child was never started.
    u32 mode = 99;
    u32 timer_vector_in_child = 1, keyboard_vector_in_child = 1;
    std::vector<u32> pages;             // EDX of each page copy, in order
    // Tells a black page from a redrawn one: 0 after the buffer was cleared, 0x33333333 after the
    // draw_frame double filled it.
    std::vector<u32> first_work_bytes;  // the first work buffer dword at each copy
    std::vector<std::vector<u32>> redraw_flags;
    std::vector<u32> fade_targets, fade_counts;
    u32 sound_rate = 0;
};

class movie_playback_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_guest_string(0x450007, "%s\\FMV\\%s.AVI");
        write_guest_string(0x450015, "/cd=%s");
        write_guest_string(0x450021, "/modex");
        write_guest_string(0x450028, "/q");
        write_guest_string(0x45002f, "/keep");
        write_guest_string(0x450038, "ZUZI.EXE");
        write_guest_string(film_name, "LOGO1");
        write_guest_string(cd_path, "D:");
        // The game finds the CD path through a pointer, so the address of the string is stored
        // here, not its text. It ends up in both the /cd= option and the film's path.
        mem_write32(0x45f628, cd_path);
        mem_write32(0x4619d4, 7);
        mem_write32(game_clock, 50000);
        // A non-zero fill, so black pages before the film can only come from play_movie clearing
        // the buffer.
        fill_guest_memory(0x44, work_buffer, 64000);
        // Both vectors start out hooked. The doubles for removing and installing the handlers then
        // move them, which lets the child see whether they are out.
        set_pm_vector(8, krnx::timer_isr_address);
        set_pm_vector(9, krnx::keyboard_isr_address);
        start_real_cd_player();
        watch_clock_freeze(trace, clock);
        watch_real_cd_player(trace, cd);
        trace.watch(krnx::wait_retrace, "wait_retrace");
        // Serves both kinds of copy, by planes in mode X and linear otherwise. EAX must be the
        // work buffer and EDX is the page written.
        auto page_copy = [this](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, work_buffer);
            run.pages.push_back(call.registers.edx);
            run.first_work_bytes.push_back(mem_read32(work_buffer));
        };
        trace.watch(krnx::copy_screen_to_planes, "copy_screen_to_planes", 0, page_copy);
        trace.watch(krnx::copy_screen_buffer, "copy_screen_buffer", 0, page_copy);
        trace.watch(krnx::fade_run, "fade_run", 0, [this](const recorded_call& call) {
            run.fade_targets.push_back(call.registers.eax);
            // The entry count is read at the moment of the fade, because play_movie leaves a
            // different one behind: 256 during the fade, 176 at the end.
            run.fade_counts.push_back(mem_read32(fader_count));
        });
        trace.watch(krnx::remove_keyboard, "remove_keyboard", 0, [](const recorded_call&) { set_pm_vector(9, 0); });
        trace.watch(krnx::remove_timer, "remove_timer", 0, [](const recorded_call&) { set_pm_vector(8, 0); });
        trace.watch(krnx::install_timer, "install_timer", 0,
                    [](const recorded_call&) { set_pm_vector(8, krnx::timer_isr_address); });
        trace.watch(krnx::install_keyboard, "install_keyboard", 0,
                    [](const recorded_call&) { set_pm_vector(9, krnx::keyboard_isr_address); });
        trace.watch(krnx::sound_stop, "sound_stop");
        trace.watch(krnx::sound_init, "sound_init", 0,
                    [this](const recorded_call& call) { run.sound_rate = call.registers.eax; });
        // The player runs a while: the game clock moves on and the child draws.
        trace.watch(rt_spawn_path, "rt_spawn_path", 0, [this](const recorded_call& call) {
            // Argument 0 is the spawn mode, argument 1 the program and the rest a list of strings
            // ended by a null.
            run.mode = call.arguments[0];
            run.command.push_back(read_guest_string(call.arguments[1]));
            // The bound of 8 leaves room for six strings, exactly what the mode X command line
            // needs; the shorter linear one stops at the null.
            for (u32 i = 2; i < 8 && call.arguments[i] != 0; ++i)
                run.command.push_back(read_guest_string(call.arguments[i]));
            run.timer_vector_in_child = get_pm_vector(8);
            run.keyboard_vector_in_child = get_pm_vector(9);
            // Moves the clock on by 9000 so that putting it back to 50000 is a visible step.
            mem_write32(game_clock, 50000 + 9000);
            regs.eax = 0;
        });
        trace.watch(krnx::set_palette, "set_palette");
        trace.watch(krnx::setup_mouse, "setup_mouse");
        trace.watch(krnx::poll_mouse, "poll_mouse");
        trace.watch(krnx::draw_panel_background, "draw_panel_background");
        trace.watch(krnx::reset_power_and_wind, "reset_power_and_wind");
        trace.watch(krnx::draw_frame, "draw_frame", 0, [this](const recorded_call&) {
            // Samples the four settings while the frame is drawn, since three of them are back to
            // 0 once play_movie returns.
            run.redraw_flags.push_back({mem_read32(preview_countdown), mem_read32(menu_open),
                                        mem_read32(turn_timer_stopped), mem_read32(strip_offset)});
            fill_guest_memory(0x33, work_buffer, 64000);
        });
    }

    // The calls of play_movie itself, the fades' own steps left out.
    std::vector<std::string> steps() const {
        // Leaving out the freezes and volume steps keeps the expected list independent of how many
        // steps a fade takes.
        std::vector<std::string> out;
        for (const std::string& name : trace.names())
            if (name != "wait_retrace" && name != "cd_set_volume" && name != "freeze_game_clock" &&
                name != "resume_game_clock")
                out.push_back(name);
        return out;
    }

    call_trace trace;
    clock_freeze_model clock;
    cd_player_model cd;
    movie_run run;
};

TEST_F(movie_playback_test, the_player_runs_with_the_handlers_out_and_everything_is_put_back) {
    mem_write32(display_flag, 1);
    set_drive_volume(cd, 16);
    const u32 esp = regs.esp;
    regs.eax = film_name;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(krnx::play_movie));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.esp, esp);
    // The screen goes black before the handlers come out, and sound and CD stop before the child
    // starts. Afterwards timer and keyboard return before sound and mouse, and the panel and frame
    // are drawn before the pages are copied, or the pages would show the old buffer.
    EXPECT_EQ(steps(), (std::vector<std::string>{"fade_run",
                                                 "copy_screen_to_planes",
                                                 "copy_screen_to_planes",
                                                 "copy_screen_to_planes",
                                                 "copy_screen_to_planes",
                                                 "remove_keyboard",
                                                 "remove_timer",
                                                 "sound_stop",
                                                 "cd_get_volume",
                                                 "cd_pause",
                                                 "rt_spawn_path",
                                                 "set_palette",
                                                 "install_timer",
                                                 "install_keyboard",
                                                 "sound_init",
                                                 "setup_mouse",
                                                 "poll_mouse",
                                                 "draw_panel_background",
                                                 "reset_power_and_wind",
                                                 "draw_frame",
                                                 "copy_screen_to_planes",
                                                 "copy_screen_to_planes",
                                                 "copy_screen_to_planes",
                                                 "copy_screen_to_planes"}));
    // The command line, with the mode-X option.
    EXPECT_EQ(run.mode, 0u);
    // The program name appears twice: once as the file to start and once as the first string of
    // the argument list.
    EXPECT_EQ(run.command, (std::vector<std::string>{"ZUZI.EXE", "ZUZI.EXE", "/cd=D:", "/keep", "/q", "/modex",
                                                     "D:\\FMV\\LOGO1.AVI"}));
    // Handlers out while the child runs, back afterwards.
    EXPECT_EQ(run.timer_vector_in_child, 0u);
    EXPECT_EQ(run.keyboard_vector_in_child, 0u);
    EXPECT_EQ(get_pm_vector(8), krnx::timer_isr_address);
    EXPECT_EQ(get_pm_vector(9), krnx::keyboard_isr_address);
    // The clock as it was, as if the film took no time.
    EXPECT_EQ(mem_read32(game_clock), 50000u);
    // The clock value kept over the film, still readable in its own variable after it was written
    // back.
    EXPECT_EQ(mem_read32(0x45df36), 50000u);
    // Black pages before, the redrawn screen on all four pages after.
    EXPECT_EQ(run.pages, (std::vector<u32>{0xA0000, 0xA4000, 0xA8000, 0xAC000, 0xA0000, 0xA4000, 0xA8000, 0xAC000}));
    // The first four copies carry the cleared buffer and the last four the redrawn one. The pages
    // lie 0x4000 bytes apart, enough for the 16000 bytes that a 320 x 200 screen takes in each
    // plane.
    EXPECT_EQ(run.first_work_bytes, (std::vector<u32>{0, 0, 0, 0, 0x33333333, 0x33333333, 0x33333333, 0x33333333}));
    // The frame is drawn with three settings forced to 1 and the strip offset at 40. The three
    // return to 0 afterwards, as checked below, while the offset stays at 40.
    EXPECT_EQ(run.redraw_flags, (std::vector<std::vector<u32>>{{1, 1, 1, 40}}));
    EXPECT_EQ(run.fade_targets, std::vector<u32>{0});
    EXPECT_EQ(run.fade_counts, std::vector<u32>{256});
    EXPECT_EQ(trace.count("fade_run"), 1u);  // no fade in: the palette stays black
    EXPECT_EQ(run.sound_rate, 12000u);
    // The CD is left silent and paused, and the list of steps has no cd_resume: bringing the music
    // back is up to the caller.
    EXPECT_EQ(cd.volume, 0u);
    EXPECT_TRUE(cd.paused);
    EXPECT_EQ(mem_read32(fader_count), 176u);
    EXPECT_EQ(mem_read32(preview_countdown), 0u);
    EXPECT_EQ(mem_read32(menu_open), 0u);
    EXPECT_EQ(mem_read32(turn_timer_stopped), 0u);
    EXPECT_EQ(mem_read32(strip_offset), 40u);
    EXPECT_TRUE(clock.stack.empty());
}

TEST_F(movie_playback_test, the_linear_screen_gets_one_copy_and_the_first_film_fades_in) {
    mem_write32(display_flag, 0);
    // The flag and the 1 in EDX are set together, as play_first_movie does for its film.
    mem_write32(first_movie_flag, 1);
    regs.eax = film_name;
    regs.edx = 1;
    ASSERT_TRUE(call_guest(krnx::play_movie));
    EXPECT_EQ(trace.count("copy_screen_to_planes"), 0u);
    // One copy before the film and one after, both to the same linear screen.
    EXPECT_EQ(run.pages, (std::vector<u32>{0xA0000, 0xA0000}));
    EXPECT_EQ(run.command,
              (std::vector<std::string>{"ZUZI.EXE", "ZUZI.EXE", "/cd=D:", "/keep", "/q", "D:\\FMV\\LOGO1.AVI"}));
    EXPECT_EQ(run.fade_targets, (std::vector<u32>{0, 255}));
    EXPECT_EQ(run.fade_counts, (std::vector<u32>{256, 256}));
    // After the first film the top 158 rows of the redrawn screen are black.
    const std::vector<u8> screen = read_guest_bytes(work_buffer, 64000);
    // 158 rows of 320 pixels are 50560 bytes. The 0x33 below them shows that the frame was drawn
    // first and its top blacked after that.
    EXPECT_EQ(std::count(screen.begin(), screen.begin() + 50560, 0), 50560);
    EXPECT_EQ(std::count(screen.begin() + 50560, screen.end(), 0x33), 64000 - 50560);
}

TEST_F(movie_playback_test, play_next_movie_steps_through_the_film_cycle) {
    recording_double& play = trace.watch(krnx::play_movie, "play_movie");
    // Fills the table of twelve film names with addresses 16 bytes apart. Nothing needs to stand
    // there, because the double for play_movie looks at the address alone.
    for (u32 i = 0; i < 12; ++i) mem_write32(0x45defe + 4 * i, 0x451000 + 16 * i);
    struct row {
        u32 request, option, demo;
        i32 index_before, index_after;
        bool plays;
    };
    // A film plays when both request and option are set. The index moves on before the film is
    // picked, so 3 plays film 4. Without the demo setting 8 goes back to 1, skipping 0; with it 8
    // goes on to 9 and 11 wraps to 0.
    const row rows[] = {
        {1, 0, 0, 3, 3, false}, {0, 1, 0, 3, 3, false}, {1, 1, 0, 3, 4, true}, {1, 1, 0, 8, 1, true},
        {1, 1, 1, 8, 9, true},  {1, 1, 1, 11, 0, true}, {1, 1, 0, 0, 1, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.index_before);
        // The double keeps its calls from row to row, so the count before this one is needed to
        // see whether a film was added.
        const u32 calls = play.count();
        mem_write32(0x45df32, r.request);
        mem_write32(0x4619dc, r.option);
        mem_write32(0x46278c, r.demo);
        mem_write32(0x45df2e, static_cast<u32>(r.index_before));
        ASSERT_TRUE(call_guest(krnx::play_next_movie));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_ebp}));
        EXPECT_EQ(regs.eax, 0u);
        // The request is used up in every row, even when the option is off and no film plays.
        EXPECT_EQ(mem_read32(0x45df32), 0u);
        EXPECT_EQ(static_cast<i32>(mem_read32(0x45df2e)), r.index_after);
        ASSERT_EQ(play.count(), calls + (r.plays ? 1 : 0));
        if (r.plays) {
            // The name comes from the table at the new index: index 4 gives 0x451000 + 64 =
            // 0x451040.
            EXPECT_EQ(play.calls().back().registers.eax, 0x451000u + 16 * static_cast<u32>(r.index_after));
            EXPECT_EQ(play.calls().back().registers.edx, 0u);
        }
    }
}

TEST_F(movie_playback_test, play_first_movie_sets_mode_x_and_picks_the_next_index_from_the_seed) {
    recording_double& mode_x = trace.watch(krnx::set_mode_x, "set_mode_x");
    u32 flag_seen = 0;
    // The flag is sampled on entry to play_movie, because it has to be set before the film starts,
    // not merely by the time play_first_movie returns.
    recording_double& play = trace.watch(krnx::play_movie, "play_movie", 0, [&flag_seen](const recorded_call&) {
        flag_seen = mem_read32(first_movie_flag);
    });
    mem_write32(display_flag, 1);
    mem_write32(0x6288d0, 0xFFFFFFF7u);  // unsigned: 4294967287 mod 10 = 7
    ASSERT_TRUE(call_guest(krnx::play_first_movie));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    EXPECT_EQ(mode_x.count(), 1u);
    EXPECT_EQ(mem_read32(0x45dcbf), 1u);
    ASSERT_EQ(play.count(), 1u);
    EXPECT_EQ(play.calls()[0].registers.eax, 0x45003fu);
    EXPECT_EQ(play.calls()[0].registers.edx, 1u);
    EXPECT_EQ(flag_seen, 1u);
    // A signed remainder of the same seed, -9, would give -9 and lie outside the film table.
    EXPECT_EQ(mem_read32(0x45df2e), 7u);
    // Mode X has to be set before the film, since play_movie chooses its page copies and the
    // /modex option by the display flag.
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"set_mode_x", "play_movie"}));
}

}  // namespace
