// The video player end to end: the test image run from an xorriso CD as the
// host runs an intro, over the real main program, AVI engine, codec, screen
// and timer on the fake clock, with the real time slice delivering the timer
// and keyboard interrupts. What the viewer sees after every frame is built
// by the VGA model and compared with the encoder's pictures through their
// palettes by ImageMagick. Movies played to the end in mode X and in mode
// 13h, stopped by Esc, refused for their headers, and cut short.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/core/interrupts.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "player/main/avi_header_block.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "player/screen/player_timer_state.h"
#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#include "tests/player/player_image_cd.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/picture_files.h"

namespace {

using namespace zuzi;

constexpr u32 screen_pixels = 320 * 200;
constexpr u32 escape_scan_code = 0x01;

// What the run showed, gathered by pass-through wrappers on the slots of
// the real functions.
struct scene_record {
    u32 ticks = 0;                                      // timer interrupts that reached the player's handler
    u32 callback_tick = ~0u;                            // the tick count when the frame callback was set
    std::vector<u32> present_ticks, divisors, reloads;  // per shown frame
    std::vector<u32> screens;                           // per shown frame, 320 x 200 of 0x00RRGGBB
    u32 escape_after = ~0u;                             // Esc goes down once this many frames are shown
    u32 vector_8 = ~0u, vector_9 = ~0u;                 // when the engine shut down last
    u32 shown() const { return static_cast<u32>(present_ticks.size()); }
};
scene_record scene;

void count_tick(const recorded_call&) { ++scene.ticks; }

void note_callback_set(const recorded_call& call) {
    if (call.registers.eax != 0) scene.callback_tick = scene.ticks;
}

// After the real present, the frame the VGA model builds at once.
void capture_screen(const recorded_call&) {
    scene.present_ticks.push_back(scene.ticks);
    scene.divisors.push_back(pit.divisor);
    scene.reloads.push_back(mem_read32(player_timer_state::frame_reload));
    auto frame = std::make_unique<indexed_frame>();
    const bool built = vga_frame(*frame) == 1 && frame->width == 320 && frame->height == 200;
    for (u32 i = 0; i < screen_pixels; ++i)
        scene.screens.push_back(built ? frame->palette[frame->pixels[i]] : 0xff00ff);
    if (scene.shown() == scene.escape_after) queue_key_event(escape_scan_code, 1);
}

void note_vectors_before_shutdown(const recorded_call&) {
    scene.vector_8 = get_pm_vector(8);
    scene.vector_9 = get_pm_vector(9);
}

// The adapter's state that a picture depends on.
std::vector<u8> screen_state() {
    struct part {
        const void* bytes;
        std::size_t size;
    };
    const part parts[] = {{vga.planes, sizeof vga.planes},
                          {vga.sequencer, sizeof vga.sequencer},
                          {vga.graphics, sizeof vga.graphics},
                          {vga.crtc, sizeof vga.crtc},
                          {vga.attribute, sizeof vga.attribute},
                          {vga.dac, sizeof vga.dac},
                          {&vga.pixel_mask, 1},
                          {&vga.misc_output, 1},
                          {&vga.mode, sizeof vga.mode}};
    std::size_t total = 0;
    for (const part& p : parts) total += p.size;
    std::vector<u8> state(total);
    std::size_t at = 0;
    for (const part& p : parts) {
        std::memcpy(state.data() + at, p.bytes, p.size);
        at += p.size;
    }
    return state;
}

class player_scene_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        movie = new scene_movie(make_scene_movie());
        folders = new temp_folders;
#if defined(_WIN32)
        // No xorriso runs under Wine: the image of the same files is made
        // before the run, on the Linux side.
        const char* image = std::getenv("KRANX_PLAYER_SCENE_CD");
        if (image) save_bytes(folders->game + "/KRANX.ISO", load_bytes(image));
#else
        make_player_cd(folders->game, scene_disc_files(*movie));
#endif
    }
    static void TearDownTestSuite() {
        delete folders;
        folders = nullptr;
        delete movie;
        movie = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(file_exists(folders->game + "/KRANX.ISO")) << "no CD image of the scene";
        ASSERT_TRUE(start_program_run(folders->game, folders->save, folders->game + "/KRANX.ISO"));
        fake_clock_read_step = 5000;      // the host clock moves on while the player polls it
        cycle_budget = cycles_per_slice;  // earlier tests leave it large: time slices as in a run
        scene = scene_record{};
        watches.push_back(std::make_unique<pass_through>(player_timer_isr, count_tick));
        watches.push_back(
            std::make_unique<pass_through>(present_frame_modex, recording_double::behaviour{}, capture_screen));
        watches.push_back(std::make_unique<pass_through>(set_player_timer_callback, note_callback_set));
        watches.push_back(std::make_unique<pass_through>(shutdown_avi_engine, note_vectors_before_shutdown));
    }
    void TearDown() override {
        watches.clear();
        end_program_run();
    }

    static u32 play(const std::string& options, const std::string& file) {
        return run_player_image(("D:\\FMV\\ZUZI.EXE" + options + " D:\\FMV\\" + file).c_str());
    }

    // The shown frames each at their timer interrupt, the timer at the
    // movie's rate halved into the 16-bit counter.
    static void expect_frames_on_their_ticks() {
        ASSERT_NE(scene.callback_tick, ~0u);
        for (u32 k = 0; k < scene.shown(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            EXPECT_EQ(scene.present_ticks[k] - scene.callback_tick, 2 * k + 1);
            EXPECT_EQ(scene.divisors[k], 39772u);
            EXPECT_EQ(scene.reloads[k], 1u);
        }
    }

    // Differing pixels between the frames shown and those expected, all
    // frames one below the other in one picture each.
    static long differing_pixels(const std::string& name) {
        const u32 frames = scene.shown();
        std::vector<u32> expected;
        for (u32 k = 0; k < frames; ++k) {
            const std::vector<u32> screen = expected_screen(*movie, k);
            expected.insert(expected.end(), screen.begin(), screen.end());
        }
        [[maybe_unused]] long differing_here = 0;
        for (u32 k = 0; k < frames; ++k) {
            long n = 0;
            for (u32 i = k * screen_pixels; i < (k + 1) * screen_pixels; ++i) n += expected[i] != scene.screens[i];
            differing_here += n;
            if (n != 0)
                ADD_FAILURE() << "frame " << k << " (type " << movie->types[k] << ", blocks of "
                              << movie->block_sizes[k] << ") differs in " << n << " pixels";
        }
#if defined(_WIN32)
        static_cast<void>(name);
        const long differing = differing_here;  // no ImageMagick under Wine
#else
        const std::string folder = make_test_folder(name);
        const std::string built = folder + "/shown.png", reference = folder + "/expected.png";
        const i32 height = static_cast<i32>(200 * frames);
        if (!write_png(built, scene.screens.data(), 320, height) || !write_png(reference, expected.data(), 320, height))
            return -1;
        const long differing = count_differing_pixels(built, reference);
#endif
        return differing;
    }

    static temp_folders* folders;
    static scene_movie* movie;
    std::vector<std::unique_ptr<pass_through>> watches;
};
temp_folders* player_scene_test::folders = nullptr;
scene_movie* player_scene_test::movie = nullptr;

TEST_F(player_scene_test, the_movie_made_for_the_scene_holds_every_kind_of_frame) {
    for (u32 type = 1; type <= 4; ++type)
        for (u32 side : {4u, 8u}) {
            bool found = false;
            for (u32 k = 0; k < scene_movie::frames; ++k)
                found = found || (movie->types[k] == type && movie->block_sizes[k] == side);
            EXPECT_TRUE(found) << "type " << type << " with blocks of " << side;
        }
    EXPECT_TRUE(movie->has_palette[0]);
}

TEST_F(player_scene_test, a_silent_movie_plays_to_its_end_in_each_mode) {
    struct {
        const char* name;
        const char* options;
    } const modes[] = {{"mode X", " /modex"}, {"mode 13h", ""}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        scene = scene_record{};
        reset_vga();
        EXPECT_EQ(play(mode.options, "TEST.AVI"), 0u);
        EXPECT_EQ(scene.shown(), scene_movie::frames);
        expect_frames_on_their_ticks();
        EXPECT_EQ(differing_pixels(std::string("player_scene_") + (mode.options[0] ? "mode_x" : "mode_13h")), 0);
        EXPECT_EQ(get_video_mode(), 3u);
        EXPECT_EQ(pit.divisor, 65536u);
        EXPECT_EQ(scene.vector_8, 0u);
        EXPECT_EQ(scene.vector_9, 0u);
    }
}

TEST_F(player_scene_test, esc_held_stops_the_movie_and_the_pc_is_given_back) {
    scene.escape_after = 10;
    EXPECT_EQ(play(" /modex", "TEST.AVI"), 2u);
    EXPECT_EQ(scene.shown(), 10u);
    expect_frames_on_their_ticks();
    EXPECT_EQ(differing_pixels("player_scene_escape"), 0);
    EXPECT_EQ(scene.vector_8, 0u);  // the host's default handlers again
    EXPECT_EQ(scene.vector_9, 0u);
    EXPECT_EQ(pit.divisor, 65536u);
    EXPECT_EQ(get_video_mode(), 3u);
}

TEST_F(player_scene_test, files_the_player_refuses_leave_the_screen_untouched) {
    const char* const files[] = {"WIDE.AVI",   "TALL.AVI",     "NOFRAME.AVI", "NOREC.AVI",
                                 "BIGREC.AVI", "SHORTSTR.AVI", "JUNK.AVI",    "RIFX.AVI"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        scene = scene_record{};
        const std::vector<u8> before = screen_state();
        EXPECT_EQ(play(" /modex", file), 1u);
        EXPECT_EQ(scene.shown(), 0u);
        EXPECT_EQ(scene.callback_tick, ~0u);
        EXPECT_TRUE(screen_state() == before);
        EXPECT_EQ(get_video_mode(), 3u);
    }
}

TEST_F(player_scene_test, a_file_cut_after_twelve_records_shows_twelve_frames_and_fails) {
    EXPECT_EQ(play(" /modex", "CUT.AVI"), 1u);
    EXPECT_EQ(scene.shown(), 12u);
    expect_frames_on_their_ticks();
    EXPECT_EQ(differing_pixels("player_scene_cut"), 0);
    EXPECT_EQ(get_video_mode(), 3u);
    EXPECT_EQ(pit.divisor, 65536u);
    EXPECT_EQ(scene.vector_8, 0u);
    EXPECT_EQ(scene.vector_9, 0u);
}

}  // namespace
