// player_main over doubles of the AVI engine and the screen services: the
// run order and its arguments, the picture's place and the page fields, the
// refusals before the screen is touched (the movie closed first), the frame
// buffers, the locks, the gamma table, the exit statuses (ESC, the movie's
// end, records that stop coming) and the key check.
#include <cmath>

#include "host/devices/vga.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/main/player_main_strings.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"
#include "tests/player/main/player_main_program_doubles.h"
#include "tests/player/player_image.h"

namespace {

using namespace player_display_state;
namespace strings = player_main_strings;

// The command shared by the tests that need no special options: mode X, and a full DOS path that
// the argument test reads back through the pointer handed to open_avi.
const std::vector<std::string> intro_command = {"/modex", "D:\\FMV\\TEST.AVI"};

TEST_F(player_main_test, an_intro_runs_every_step_in_order_and_ends_with_status_0) {
    EXPECT_EQ(run_main(intro_command), 0u);
    // The whole trace is compared, so an added, missing or swapped call fails. There is one
    // rt_malloc because a single buffer serves both roles, yet there are four locks: that buffer
    // twice, then two fixed address ranges. The teardown is not a strict mirror of the setup: the
    // keyboard comes before the critical error stub both times.
    const std::vector<std::string> expected = {
        "set_audio_callbacks",
        "init_avi_engine",
        "open_avi",
        "get_video_info",
        "player_save_video_mode",
        "player_set_video_mode",
        "init_mode_x",
        "player_set_palette",
        "rt_malloc",
        "set_frame_buffers",
        "set_frame_callbacks",
        "player_lock_region",
        "player_lock_region",
        "player_lock_region",
        "player_lock_region",
        "player_install_keyboard",
        "install_critical_error_stub",
        "prefill_chunk_ring",
        "run_playback",
        "player_remove_keyboard",
        "remove_critical_error_stub",
        "player_restore_video_mode",
        "close_avi",
        "shutdown_avi_engine",
    };
    EXPECT_EQ(trace.names(), expected);
    EXPECT_TRUE(prints.empty());
    EXPECT_EQ(mem_read32(mode_x_flag), 1u);
}

TEST_F(player_main_test, the_callees_get_the_arguments_the_engine_and_the_screen_expect) {
    recording_double& callbacks = trace.watch(zuzi::set_audio_callbacks, "set_audio_callbacks");
    // The doubles answer through the guest's eax. It has to be 1 here, since main takes 0 as a
    // movie that did not open and ends with status 1.
    recording_double& open = trace.watch(zuzi::open_avi, "open_avi", 0, [](const recorded_call&) { regs.eax = 1; });
    recording_double& mode = trace.watch(zuzi::player_set_video_mode, "player_set_video_mode");
    recording_double& palette = trace.watch(zuzi::player_set_palette, "player_set_palette");
    recording_double& buffers = trace.watch(zuzi::set_frame_buffers, "set_frame_buffers");
    recording_double& frame_callbacks = trace.watch(zuzi::set_frame_callbacks, "set_frame_callbacks");
    recording_double& locks =
        trace.watch(zuzi::player_lock_region, "player_lock_region", 0, [](const recorded_call&) { regs.eax = 1; });
    recording_double& prefill = trace.watch(zuzi::prefill_chunk_ring, "prefill_chunk_ring");
    // The double plays the movie by writing the frame counter alone. Without that write main would
    // count fewer frames than the movie has and end with status 1 instead of 0.
    recording_double& playback = trace.watch(zuzi::run_playback, "run_playback", 0, [](const recorded_call&) {
        mem_write32(chunk_ring::frame_counter, movie_frames);
    });
    EXPECT_EQ(run_main(intro_command), 0u);

    EXPECT_EQ(callbacks.calls()[0].registers.eax, zuzi::audio_open_callback_address);
    EXPECT_EQ(callbacks.calls()[0].registers.edx, zuzi::audio_close_callback_address);
    EXPECT_EQ(read_guest_string(open.calls()[0].registers.eax), "D:\\FMV\\TEST.AVI");
    // The mode number passes in the low byte, so the rest of eax is not compared. It is 0x13 even
    // with /modex, because init_mode_x reworks that mode afterwards.
    EXPECT_EQ(lo8(mode.calls()[0].registers.eax), 0x13);
    EXPECT_EQ(lo8(palette.calls()[0].registers.eax), 1);
    EXPECT_EQ(palette.calls()[0].registers.edx, palette_table);
    EXPECT_EQ(palette.calls()[0].registers.ebx, 0u);
    // One buffer serves as both without video flag 4.
    EXPECT_EQ(buffers.calls()[0].registers.eax, first_frame_buffer);
    EXPECT_EQ(buffers.calls()[0].registers.edx, first_frame_buffer);
    EXPECT_EQ(buffers.calls()[0].registers.ebx, player_main_data::frame_row_length);
    EXPECT_EQ(frame_callbacks.calls()[0].registers.eax, zuzi::present_frame_modex_address);
    EXPECT_EQ(frame_callbacks.calls()[0].registers.edx, zuzi::palette_callback_address);
    ASSERT_EQ(locks.count(), 4u);
    // Start address and byte length of each lock, in call order. 64000 is 320 x 200 at one byte a
    // pixel. The buffer is locked once for each role even when both are the same memory. The last
    // two ranges run from 0x400010 up to 0x411c70 and from 0x423c38 up to 0x430110.
    const u32 regions[4][2] = {
        {first_frame_buffer, 64000}, {first_frame_buffer, 64000}, {0x400010, 72800}, {0x423c38, 50392}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(locks.calls()[i].registers.eax, regions[i][0]) << i;
        EXPECT_EQ(locks.calls()[i].registers.edx, regions[i][1]) << i;
    }
    EXPECT_EQ(prefill.calls()[0].registers.eax, 256u);
    EXPECT_EQ(playback.calls()[0].registers.eax, zuzi::check_abort_key_address);
}

// One placement and the page fields it must leave behind. The origins are the addresses of the
// picture's first pixel, counted from 0xa0000; the starts are the offsets of the two pages. In
// mode 13h there is one page, so back and front agree, while in mode X the front page lies 0x8000
// further on.
struct placement_case {
    u32 width, rows;
    std::vector<std::string> position;  // the position option's values, none when empty
    bool mode_x;
    u32 back_origin, front_origin, back_start, front_start;
};

TEST_F(player_main_test, the_picture_is_centred_or_placed_and_held_on_the_screen) {
    // A 160 x 100 picture is centred at column (320 - 160) / 2 = 80, row (200 - 100) / 2 = 50.
    // Mode 13h has 320 bytes a row: 50 * 320 + 80 = 16080. In mode X four pixels share an address:
    // 50 * 80 + 80 / 4 = 4020. Width 321 gives -1 / 2 = 0, where an arithmetic shift would give
    // -1. A y of -1 centres both axes, so the x of 10 is dropped. Positions stop at the screen
    // less the picture, so 300,190 becomes 160,100; for 400 x 240 that limit is negative and 0 is
    // used.
    const placement_case cases[] = {
        {320, 200, {}, false, 0xa0000, 0xa0000, 0, 0},
        {320, 200, {}, true, 0xa0000, 0xa8000, 0, 0x8000},
        {160, 100, {}, false, 0xa0000 + 50 * 320 + 80, 0xa0000 + 50 * 320 + 80, 0, 0},
        {160, 100, {}, true, 0xa0000 + 50 * 80 + 20, 0xa8000 + 50 * 80 + 20, 0, 0x8000},
        {318, 200, {}, false, 0xa0001, 0xa0001, 0, 0},  // centring rounds toward zero
        {319, 200, {}, false, 0xa0000, 0xa0000, 0, 0},
        {321, 200, {}, false, 0xa0000, 0xa0000, 0, 0},
        {160, 100, {"10", "-1"}, false, 0xa0000 + 50 * 320 + 80, 0xa0000 + 50 * 320 + 80, 0, 0},
        {160, 100, {"10", "0"}, false, 0xa000a, 0xa000a, 0, 0},
        {160, 100, {"12", "7"}, true, 0xa0000 + 7 * 80 + 3, 0xa8000 + 7 * 80 + 3, 0, 0x8000},
        // A position that would put the picture off the screen is held at its edge.
        {160, 100, {"300", "190"}, false, 0xa0000 + 100 * 320 + 160, 0xa0000 + 100 * 320 + 160, 0, 0},
        {160, 100, {"400", "20"}, true, 0xa0000 + 20 * 80 + 40, 0xa8000 + 20 * 80 + 40, 0, 0x8000},
        {320, 200, {"5", "5"}, false, 0xa0000, 0xa0000, 0, 0},
        {400, 240, {"5", "5"}, false, 0xa0000, 0xa0000, 0, 0},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.rows) +
                     (c.position.empty() ? "" : " at " + c.position[0] + "," + c.position[1]) +
                     (c.mode_x ? " mode X" : " mode 13h"));
        restart();
        video.width = c.width;
        video.rows = c.rows;
        std::vector<std::string> arguments;
        if (c.mode_x) arguments.push_back("/modex");
        if (!c.position.empty()) arguments.insert(arguments.end(), {"/pos", c.position[0], c.position[1]});
        arguments.push_back("MOVIE.AVI");
        EXPECT_EQ(run_main(arguments), 0u);
        EXPECT_EQ(mem_read32(back_page_origin), c.back_origin);
        EXPECT_EQ(mem_read32(front_page_origin), c.front_origin);
        EXPECT_EQ(mem_read32(back_page_start), c.back_start);
        EXPECT_EQ(mem_read32(front_page_start), c.front_start);
    }
}

struct refusal_case {
    const char* name;
    u32 flags, colours;
    bool palette_file;
    u32 message;  // 0: the movie plays
};

TEST_F(player_main_test, a_movie_the_screen_cannot_show_is_closed_and_refused_before_the_screen_changes) {
    // The colour limits are tried on both sides: flag 8 allows 255 and refuses 256, flag 16 allows
    // 127 and refuses 128. With neither flag the movie needs /pal, and the palette file does not
    // lift the limit, as 256 colours are still refused.
    const refusal_case cases[] = {
        {"own palettes, 255 colours", 8, 255, false, 0},
        {"own palettes, 256 colours", 8, 256, false, strings::too_many_colours},
        {"split palettes, 127 colours", 16, 127, false, 0},
        {"split palettes, 128 colours", 16, 128, false, strings::too_many_colours},
        {"no palettes, no palette file", 0, 16, false, strings::palette_needed},
        {"no palettes, a palette file", 0, 16, true, 0},
        {"a palette file, 256 colours", 0, 256, true, strings::too_many_colours},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        video.flags = c.flags;
        video.colours = c.colours;
        std::vector<std::string> arguments = {"/modex"};
        if (c.palette_file) arguments.insert(arguments.end(), {"/pal", "D:\\FMV\\FILM.PAL"});
        arguments.push_back("MOVIE.AVI");
        if (c.message == 0) {
            EXPECT_EQ(run_main(arguments), 0u);
            EXPECT_TRUE(prints.empty());
            continue;
        }
        EXPECT_EQ(run_main(arguments), 1u);
        // The movie (and its sound) closed, the engine shut down, then the message.
        EXPECT_EQ(calls_from("get_video_info"),
                  (std::vector<std::string>{"get_video_info", "close_avi", "shutdown_avi_engine", "rt_printf"}));
        EXPECT_EQ(formats(), std::vector<u32>{c.message});
    }
}

TEST_F(player_main_test, a_movie_that_does_not_open_is_refused_and_quiet_silences_only_the_message) {
    // With no movie open there is nothing to close, so close_avi must be absent while the engine
    // is still shut down. /quiet drops the printf but not the status of 1, which still tells the
    // caller of the failure.
    open_result = 0;
    EXPECT_EQ(run_main(intro_command), 1u);
    EXPECT_EQ(calls_from("open_avi"), (std::vector<std::string>{"open_avi", "shutdown_avi_engine", "rt_printf"}));
    EXPECT_EQ(formats(), std::vector<u32>{strings::movie_not_playable});

    restart();
    open_result = 0;
    EXPECT_EQ(run_main({"/quiet", "MOVIE.AVI"}), 1u);
    EXPECT_EQ(calls_from("open_avi"), (std::vector<std::string>{"open_avi", "shutdown_avi_engine"}));
}

TEST_F(player_main_test, two_frame_buffers_with_video_flag_4_and_a_failed_allocation_closes_the_movie) {
    // Flag 8 stays set beside flag 4: a movie with neither flag 8 nor 16 and no palette file would
    // be refused before any buffer is allocated.
    video.flags = 8 | 4;
    recording_double& buffers = trace.watch(zuzi::set_frame_buffers, "set_frame_buffers");
    recording_double& locks =
        trace.watch(zuzi::player_lock_region, "player_lock_region", 0, [](const recorded_call&) { regs.eax = 1; });
    EXPECT_EQ(run_main(intro_command), 0u);
    EXPECT_EQ(malloc_calls, 2u);
    EXPECT_EQ(buffers.calls()[0].registers.eax, first_frame_buffer);
    EXPECT_EQ(buffers.calls()[0].registers.edx, second_frame_buffer);
    EXPECT_EQ(locks.calls()[0].registers.eax, first_frame_buffer);
    EXPECT_EQ(locks.calls()[1].registers.eax, second_frame_buffer);

    for (const u32 failing : {1u, 2u}) {
        SCOPED_TRACE(failing);
        restart();
        video.flags = 8 | 4;
        malloc_fail_at = failing;
        EXPECT_EQ(run_main(intro_command), 1u);
        // Both allocations are made before either result is acted on, so the trace holds two
        // rt_malloc calls even when the first one fails.
        EXPECT_EQ(calls_from("rt_malloc"),
                  (std::vector<std::string>{"rt_malloc", "rt_malloc", "close_avi", "rt_printf"}));
        EXPECT_EQ(formats(), std::vector<u32>{strings::no_frame_memory});
        EXPECT_FALSE(trace.contains("player_restore_video_mode"));
    }
}

TEST_F(player_main_test, a_region_that_cannot_be_locked_turns_the_background_red_and_playback_goes_on) {
    // Entry 0 starts as 1, 2, 3 so that a rewrite shows; 63 is the top of the DAC's 6-bit range.
    // lock_results answers the lock calls in turn, and its 0 falls on the third, the first of the
    // fixed ranges. The fourth lock is still tried after it.
    set_dac_entry(0, 1, 2, 3);
    lock_results = {1, 1, 0, 1};
    EXPECT_EQ(run_main(intro_command), 0u);
    const dac_colour background = get_dac_entry(0);
    EXPECT_EQ(background.red, 63);
    EXPECT_EQ(background.green, 0);
    EXPECT_EQ(background.blue, 0);
    EXPECT_EQ(trace.count("player_lock_region"), 4u);
    EXPECT_TRUE(trace.contains("run_playback"));

    // This run sets no lock results and expects entry 0 to keep its red of 1, so it relies on
    // restart() bringing back locks that succeed. A test's settings therefore belong after
    // restart(), not before it.
    restart();
    set_dac_entry(0, 1, 2, 3);
    EXPECT_EQ(run_main(intro_command), 0u);
    EXPECT_EQ(get_dac_entry(0).red, 1);
}

TEST_F(player_main_test, the_exit_status_tells_the_movies_end_from_escape_and_from_records_that_stopped) {
    // ESC outranks the frame count: held at the last frame it still gives 2, although the whole
    // movie was shown. Without ESC the count decides, and 17 frames or none give 1.
    struct {
        const char* name;
        bool escape;
        u32 frames_shown, status;
    } const cases[] = {
        {"the last frame shown", false, movie_frames, 0},
        {"ESC held at the key check", true, 12, 2},
        {"ESC held at the last frame", true, movie_frames, 2},
        {"the records stopped before the last frame", false, 17, 1},
        {"no frame shown", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        escape_in_playback = c.escape;
        frames_shown = c.frames_shown;
        EXPECT_EQ(run_main(intro_command), c.status);
        // The whole teardown runs in every case.
        EXPECT_EQ(calls_from("player_remove_keyboard"),
                  (std::vector<std::string>{"player_remove_keyboard", "remove_critical_error_stub",
                                            "player_restore_video_mode", "close_avi", "shutdown_avi_engine"}));
        EXPECT_EQ(mem_read32(abort_flag), c.escape ? 1u : 0u);
        if (c.escape) {
            EXPECT_EQ(abort_check_result, 1u);
        }
    }
}

// /keep outranks /crtc and /modex as far as the hardware goes: no mode is saved, set or restored
// and no CRTC table is written. The page fields still follow /modex, hence the front page at
// 0x8000, so the screen must already be in that mode when the player starts.
TEST_F(player_main_test, keep_mode_leaves_the_video_mode_and_the_crtc_option_follows_the_mode_set) {
    EXPECT_EQ(run_main({"/keep", "/crtc", "/modex", "MOVIE.AVI"}), 0u);
    for (const char* name : {"player_save_video_mode", "player_set_video_mode", "player_write_crtc_table",
                             "init_mode_x", "player_restore_video_mode"})
        EXPECT_FALSE(trace.contains(name)) << name;
    EXPECT_TRUE(trace.contains("player_set_palette"));
    EXPECT_EQ(mem_read32(front_page_start), 0x8000u);

    restart();
    EXPECT_EQ(run_main({"/crtc", "MOVIE.AVI"}), 0u);
    const std::vector<std::string> after_save = calls_from("player_save_video_mode");
    // The range built below reads four elements, so a shorter trace has to end the test here.
    ASSERT_GE(after_save.size(), 4u);
    // The table must follow the mode set at once, because setting a mode loads the CRTC registers
    // anew and would undo a table written earlier.
    EXPECT_EQ(std::vector<std::string>(after_save.begin(), after_save.begin() + 4),
              (std::vector<std::string>({"player_save_video_mode", "player_set_video_mode", "player_write_crtc_table",
                                         "player_set_palette"})));
}

TEST_F(player_main_test, the_gamma_table_is_the_power_of_the_components_under_the_images_factors) {
    struct {
        std::vector<std::string> option;
        double gamma;
    } const cases[] = {{{}, 1.0}, {{"/gamma", "2"}, 2.0}, {{"/gamma", "0.5"}, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gamma);
        restart();
        std::vector<std::string> arguments = c.option;
        arguments.push_back("MOVIE.AVI");
        EXPECT_EQ(run_main(arguments), 0u);
        for (u32 i = 0; i < 256; ++i) {
            // At gamma 1 an 8-bit component is just cut to the DAC's 6 bits, so 255 becomes 63.
            // Otherwise the factors are multiplied one after the other, as folding k2 and k3 into
            // one constant could round differently and change a truncated entry.
            const u32 expected = c.gamma == 1.0
                                     ? i >> 2
                                     : static_cast<u32>(std::trunc(std::pow(i * player_image::gamma_k1, c.gamma) *
                                                                   player_image::gamma_k2 * player_image::gamma_k3));
            ASSERT_EQ(mem_read8(gamma_table + i), expected & 0xff) << i;
        }
    }
}

TEST_F(player_main_test, the_switch_words_take_the_keyboard_through_dos_and_step_frames_before_playback) {
    mem_write32(player_main_data::keyboard_switch, 1);
    mem_write32(player_main_data::single_step_switch, 1);
    // Stepping shows a frame and then waits for a key, so three keys make three steps. The 27 ends
    // the stepping but not the movie, which goes on to prefill and playback and ends with 0. The
    // list must hold exactly the keys main reads: a fourth read would take the front of an empty
    // vector.
    std::vector<u32> keys = {'a', ' ', 27};
    trace.watch(rt_getch, "rt_getch", 0, [&keys](const recorded_call&) {
        regs.eax = keys.front();
        keys.erase(keys.begin());
    });
    EXPECT_EQ(run_main(intro_command), 0u);
    EXPECT_EQ(trace.count("step_frame"), 3u);
    EXPECT_LT(trace.first("step_frame"), trace.first("prefill_chunk_ring"));
    for (const char* name : {"player_install_keyboard", "install_critical_error_stub", "player_remove_keyboard",
                             "remove_critical_error_stub"})
        EXPECT_FALSE(trace.contains(name)) << name;
}

TEST_F(player_main_test, a_frame_offset_is_printed_after_the_engine_shuts_down) {
    // The word is signed: 0xfffffffd is -3. /quiet does not silence this line, and the intro test,
    // which leaves the word alone, expects no print.
    mem_write32(sound_feed::sync_frame_offset, 0xfffffffd);
    EXPECT_EQ(run_main({"/quiet", "MOVIE.AVI"}), 0u);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].format, strings::sync_offset_format);
    EXPECT_EQ(prints[0].arguments[0], 0xfffffffdu);
    EXPECT_EQ(trace.names().back(), "rt_printf");
}

TEST_F(player_main_test, the_key_check_sees_escape_only_while_it_is_held) {
    struct {
        bool keyboard_switch;
        bool held;             // player_key_state's answer for ESC
        std::vector<u32> dos;  // rt_kbhit's answer, then rt_getch's
        u32 result;
    } const cases[] = {
        {false, true, {}, 1},       {false, false, {}, 0}, {true, false, {1, 27}, 1},
        {true, false, {1, 'q'}, 0}, {true, false, {0}, 0},
    };
    for (const auto& c : cases) {
        restart();
        mem_write32(player_main_data::keyboard_switch, c.keyboard_switch ? 1 : 0);
        escape_in_playback = c.held;
        std::vector<u32> dos = c.dos;
        trace.watch(rt_kbhit, "rt_kbhit", 0, [&dos](const recorded_call&) { regs.eax = dos.at(0); });
        // at(1) throws if a key is read in a case that offers none. The check must ask rt_kbhit
        // first, since a real rt_getch would wait for a key and hold up the movie.
        trace.watch(rt_getch, "rt_getch", 0, [&dos](const recorded_call&) { regs.eax = dos.at(1); });
        ASSERT_TRUE(call_guest(zuzi::check_abort_key));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(mem_read32(abort_flag), c.result);
        // Playback receives this routine as a callback address, so it may change eax, its answer,
        // but none of the other registers named here.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(trace.contains("player_key_state"), !c.keyboard_switch);
        // The two sources exclude each other: the switch word picks DOS keys or player_key_state.
        // A waiting key is read even when it is not ESC, as the 'q' case shows.
        EXPECT_EQ(trace.contains("rt_getch"), c.dos.size() > 1 && c.dos[0] != 0);
    }
}

}  // namespace
