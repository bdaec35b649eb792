// The intros end to end: the host's start-up (game_main) on the fake clock
// from a game folder whose CD image, made with xorriso, holds the test image
// of ZUZI.EXE and four synthetic intros, each played by the real video
// player over the real host as the start-up runs it ("D:\FMV\ZUZI.EXE
// /modex D:\FMV\<name>.AVI"), then the game, here a test program. Each
// player ends with status 0 and shows its last picture as its source has
// it, as the VGA model builds the screen and ImageMagick compares it; the
// sample ring, measured by sox, holds LOGO2's tone at the card's rate while
// it plays, and stays silent from its end on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/launch_configuration.h"
#include "host/core/log.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga_frame.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_mixer.h"
#include "host/shell/platform.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "tests/player/intros/intro_movies.h"
#include "tests/player/intros/intro_programs.h"
#include "tests/player/player_image.h"
#include "tests/player/player_image_cd.h"
#include "tests/player/ring_note.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_files.h"

namespace {

using namespace zuzi;

constexpr u32 screen_pixels = 320 * 200;
// The card's rate for the movie's 22050 Hz: time constant 210, 1000000 / 46.
constexpr u32 card_rate = 21739;
constexpr double tone_hz = 440;

// Per run of the player: its frames, the last screen shown and the left
// channel of the sample ring while it ran.
struct intro_run {
    u32 presents = 0, refills = 0;
    std::vector<u32> last_screen;
    std::vector<std::size_t> screen_hashes;  // per frame
    std::vector<i16> heard;
};
std::vector<intro_run> runs;
u32 ring_read = 0;

// The ring's frames since the last drain (the newest ones where it has
// wrapped) onto the current run's.
void drain_ring_into_this_run() {
    if (runs.empty()) return;
    if (sample_ring.write - ring_read > sample_ring_frames) ring_read = sample_ring.write - sample_ring_frames;
    for (; ring_read != sample_ring.write; ++ring_read)
        runs.back().heard.push_back(sample_ring.frames[ring_read & (sample_ring_frames - 1)][0]);
}

// After the real present, the frame the VGA model builds at once.
void capture_screen(const recorded_call&) {
    intro_run& run = runs.back();
    ++run.presents;
    auto frame = std::make_unique<indexed_frame>();
    const bool built = vga_frame(*frame) == 1 && frame->width == 320 && frame->height == 200;
    run.last_screen.assign(screen_pixels, 0xff00ff);
    if (built)
        for (u32 i = 0; i < screen_pixels; ++i) run.last_screen[i] = frame->palette[frame->pixels[i]];
    run.screen_hashes.push_back(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(run.last_screen.data()), run.last_screen.size() * sizeof(u32))));
}

// The game thread's sleeps while a player's film plays (run_playback's
// playing flag set), per run of the player, and those that ended past the
// next timer interrupt, video frame or end of a Sound Blaster block: an event
// that a sleep passes comes late.
struct playback_sleeps {
    u32 count = 0, past_an_event = 0;
    std::string first_late;
};
std::vector<playback_sleeps> sleeps_in_films;

bool a_film_plays() {
    return current_process && current_process->program == &intro_player_record &&
           mem_read32(chunk_ring::playing_flag) != 0;
}

// The fake clock's sleep (whole milliseconds, at least one, like the
// host's), with the check.
void checking_sleep(u32 n) {
    const u64 slept = n >= 1000 ? n / 1000 * 1000 : 1000;
    if (a_film_plays() && !runs.empty()) {
        sleeps_in_films.resize(runs.size());
        playback_sleeps& film = sleeps_in_films.back();
        ++film.count;
        u64 next = slice_clocks.next_timer_interrupt;
        if (slice_clocks.next_video_frame < next) next = slice_clocks.next_video_frame;
        if (next_sound_event_us() < next) next = next_sound_event_us();
        if (fake_clock_now + slept > next && film.past_an_event++ == 0)
            film.first_late = "a sleep of " + std::to_string(slept) + " us at " + std::to_string(fake_clock_now) +
                              " with the next event at " + std::to_string(next);
    }
    ++fake_clock_sleeps;
    fake_clock_slept_us += slept;
    fake_clock_now += slept;
}

class intro_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new std::string(make_test_folder("intros"));
        folders = new temp_folders;
        const std::string tone_path = *folder + "/tone.raw";
        const bool made = run_command(intro_tone_command(tone_path)) == 0;
        tone = new std::vector<u8>(made ? load_bytes(tone_path) : std::vector<u8>{});
        intros = new std::vector<intro_movie>(make_intro_movies(*tone));
        make_player_cd(folders->game, intro_disc_files(*intros));
        make_folders(folders->game + "/BIN");
        save_bytes(folders->game + "/BIN/KRNX.EXE", build_game_double());
    }
    static void TearDownTestSuite() {
        delete intros;
        delete tone;
        delete folders;
        delete folder;
    }
    void SetUp() override {
        ASSERT_EQ(tone->size(), intro_movie::frames * intro_record_sound) << "sox made no tone";
        ASSERT_TRUE(file_exists(folders->game + "/KRANX.ISO")) << "no CD image";
        intro_player_record = player_image_record();
        game_double_runs = 0;
        runs.clear();
        sleeps_in_films.clear();
        ring_read = sample_ring.write;
        start_interrupts_on_fake_clock(1000000);
        fake_clock_read_step = 5000;  // the host clock moves on while the player polls it
        cycle_budget = cycles_per_slice;
        const auto drain = [](const recorded_call&) { drain_ring_into_this_run(); };
        watches.push_back(std::make_unique<pass_through>(
            player_main,
            [](const recorded_call&) {
                drain_ring_into_this_run();
                runs.emplace_back();
            },
            drain));
        watches.push_back(
            std::make_unique<pass_through>(present_frame_modex, recording_double::behaviour{}, capture_screen));
        watches.push_back(
            std::make_unique<pass_through>(audio_refill_callback, [](const recorded_call&) { ++runs.back().refills; }));
        watches.push_back(std::make_unique<pass_through>(player_timer_isr, drain));
        std::snprintf(configuration.game_folder, sizeof configuration.game_folder, "%s", folders->game.c_str());
        std::snprintf(configuration.save_folder, sizeof configuration.save_folder, "%s", folders->save.c_str());
    }
    void TearDown() override {
        watches.clear();
        remove_fake_clock();
        unmap_drives();
        log_level = 0;
    }

    // The host's start-up from the game folder: its status, or ~0u when it
    // has not ended within about three times the 10 s of guest time that
    // the four intros and the game take.
    u32 start_up() {
        u32 status = ~0u;
        bounded_wait("the start-up's four intros and the game to their end", {.guest_us = 2 * player_run_guest_us},
                     [&] { status = game_main(configuration); });
        return status;
    }

    static std::string* folder;
    static temp_folders* folders;
    static std::vector<u8>* tone;
    static std::vector<intro_movie>* intros;
    launch_configuration configuration{};
    std::vector<std::unique_ptr<pass_through>> watches;
};
std::string* intro_test::folder = nullptr;
temp_folders* intro_test::folders = nullptr;
std::vector<u8>* intro_test::tone = nullptr;
std::vector<intro_movie>* intro_test::intros = nullptr;

TEST_F(intro_test, the_start_up_plays_the_four_intros_to_their_last_picture_then_starts_the_game) {
    log_capture log;
    EXPECT_EQ(start_up(), 0u);
    std::vector<std::string> started, ended;
    for (const std::string& line : log.lines()) {
        if (line.rfind("run ", 0) == 0) started.push_back(line);
        if (line.find(" exited with ") != std::string::npos) ended.push_back(line);
    }
    EXPECT_EQ(started, (std::vector<std::string>{
                           "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO2.AVI",
                           "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\LOGO1.AVI",
                           "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\CINADD.AVI",
                           "run D:\\FMV\\ZUZI.EXE  /modex D:\\FMV\\ARMUP.AVI",
                           "run C:\\BIN\\KRNX.EXE ",
                       }));
    EXPECT_EQ(ended, (std::vector<std::string>{"D:\\FMV\\ZUZI.EXE exited with 0", "D:\\FMV\\ZUZI.EXE exited with 0",
                                               "D:\\FMV\\ZUZI.EXE exited with 0", "D:\\FMV\\ZUZI.EXE exited with 0",
                                               "C:\\BIN\\KRNX.EXE exited with 0"}));
    EXPECT_EQ(game_double_runs, 1u) << "the game started after the intros";

    ASSERT_EQ(runs.size(), intros->size());
    for (std::size_t n = 0; n < runs.size(); ++n) {
        const intro_movie& intro = (*intros)[n];
        SCOPED_TRACE(intro.name);
        EXPECT_EQ(runs[n].presents, intro_movie::frames);
        EXPECT_EQ(runs[n].refills > 0, intro.with_sound) << "the sound through the Sound Blaster";
        // The last picture stays on the screen for the 2 s of held frames.
        ASSERT_EQ(runs[n].screen_hashes.size(), intro_movie::frames);
        for (u32 k = intro_movie::changing_frames; k < intro_movie::frames; ++k)
            EXPECT_EQ(runs[n].screen_hashes[k], runs[n].screen_hashes.back()) << "frame " << k;
        EXPECT_NE(runs[n].screen_hashes[intro_movie::changing_frames - 2], runs[n].screen_hashes.back());
        const std::vector<u32> expected = intro_last_screen(intro);
        ASSERT_EQ(runs[n].last_screen.size(), expected.size());
        const std::string shown = *folder + "/" + intro.name + "-shown.png";
        const std::string source = *folder + "/" + intro.name + "-source.png";
        ASSERT_TRUE(write_png(shown, runs[n].last_screen.data(), 320, 200));
        ASSERT_TRUE(write_png(source, expected.data(), 320, 200));
        EXPECT_EQ(count_differing_pixels(shown, source), 0) << "the last frame against its source";
    }

    // LOGO2's tone at the card's rate: the stretch of the ring while it
    // played, a little inside its ends; nothing but silence after it, to
    // the end of its run and through the three silent intros.
    const std::vector<i16>& played = runs[0].heard;
    const auto loud = [](i16 v) { return v > 1000 || v < -1000; };
    const auto start = std::find_if(played.begin(), played.end(), loud);
    const auto end = std::find_if(played.rbegin(), played.rend(), loud).base();
    ASSERT_GT(end - start, static_cast<long>(2 * mix_rate)) << "the tone in the ring for most of the movie";
    const std::vector<i16> tone_heard(start + mix_rate / 10, end - mix_rate / 10);
    const double note = tone_hz * card_rate / intro_sample_rate;
    EXPECT_NEAR(low_note_frequency(*folder, tone_heard), note, note / 100);
    // Frames from `from` on that are not silent.
    const auto sounding = [](const std::vector<i16>& frames, std::size_t from = 0) {
        return std::count_if(frames.begin() + static_cast<long>(std::min(from, frames.size())), frames.end(),
                             [](i16 v) { return v != 0; });
    };
    EXPECT_EQ(sounding(played, static_cast<std::size_t>(end - played.begin()) + mix_rate / 100), 0)
        << "silence from the end of LOGO2's sound";
    for (std::size_t n = 1; n < runs.size(); ++n) {
        SCOPED_TRACE((*intros)[n].name);
        EXPECT_GT(runs[n].heard.size(), mix_rate) << "the ring heard while it played";
        EXPECT_EQ(sounding(runs[n].heard), 0);
    }
}

// While a film plays, the player's foreground loop finds the ring full most
// of the time: the host then sleeps, but never past the next timer
// interrupt, frame or end of a sound block, so no frame and no sound refill
// comes later than it did when the loop only polled. Every film still shows
// all its frames, and the one with sound has its refills.
TEST_F(intro_test, while_a_film_plays_the_host_sleeps_only_until_the_next_timer_frame_or_sound_event) {
    set_test_clock(fake_clock_reading, checking_sleep);
    log_capture log;
    EXPECT_EQ(start_up(), 0u);
    ASSERT_EQ(runs.size(), intros->size());
    sleeps_in_films.resize(runs.size());
    for (std::size_t n = 0; n < runs.size(); ++n) {
        const intro_movie& intro = (*intros)[n];
        SCOPED_TRACE(intro.name);
        EXPECT_GT(sleeps_in_films[n].count, 0u) << "the host slept while the ring was full";
        EXPECT_EQ(sleeps_in_films[n].past_an_event, 0u) << sleeps_in_films[n].first_late;
        EXPECT_EQ(runs[n].presents, intro_movie::frames);
        EXPECT_EQ(runs[n].refills > 0, intro.with_sound);
    }
}

}  // namespace
