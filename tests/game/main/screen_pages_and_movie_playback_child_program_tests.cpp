// play_movie running the video player for real: rt_spawn_path and int 21h
// 4Bh start a synthetic child program registered as D:\FMV\ZUZI.EXE on a
// genisoimage CD, which records its command tail; the game's own timer and
// keyboard handlers, the real CD audio player over the CD-ROM extension, the
// real panel painters and the real page copies run around it on the emulated
// PC.
#include <algorithm>
#include <memory>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/meter_picture.h"
#include "game/main/entries.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "host/core/interrupts.h"
#include "host/core/memory_pools.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "host/dos/cd_audio.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_int21.h"
#include "runtime/entries.h"
#include "programs/program_records.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/main/movie_child_program.h"
#include "tests/game/main/music_cd.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/timed_game_fixture.h"

namespace {

constexpr u32 game_clock = 0x6335e4, display_flag = 0x625510, work_buffer = 0x54b2f0, key_table = 0x632cd8;
constexpr u32 film_name = 0x450600, cd_path = 0x450700, cd_paused = 0x66bd98;

// The redrawn playfield: a pattern with every byte value in it.
u8 pattern(u32 i) { return static_cast<u8>(i * 7 + i / 320 + 1); }
// The panel picture and the meter picture, each a pattern of its own.
u8 panel_byte(u32 i) { return static_cast<u8>(0x80 + i % 61); }
u8 meter_byte(u32 i) { return static_cast<u8>(0x10 + i % 47); }
constexpr u32 panel_top = 168;

// Pixel i of the redrawn play screen: the playfield over rows 0-167, the
// panel picture below, with the power meter (149 columns at row 187, column
// 165) and both wind halves (58 columns at row 176, columns 165 and 255)
// empty, all three from the meter picture's first 6 rows and first columns.
u8 redrawn(u32 i) {
    const u32 y = i / 320, x = i % 320;
    if (y < panel_top) return pattern(i);
    const struct {
        u32 row, column, width;
    } meters[] = {{187, 165, meter_picture::power_width},
                  {176, 165, meter_picture::wind_half_width},
                  {176, 255, meter_picture::wind_half_width}};
    for (const auto& m : meters)
        if (y >= m.row && y < m.row + meter_picture::rows && x >= m.column && x < m.column + m.width)
            return meter_byte(meter_picture::stride * (y - m.row) + (x - m.column));
    return panel_byte(i - 320 * panel_top);
}

class movie_child_test : public timed_game_fixture {
protected:
    static void SetUpTestSuite() {
        folders = std::make_unique<temp_folders>();
        const std::vector<u8> child = build_movie_child_file();
        const std::string bytes(child.begin(), child.end());
        make_music_cd(folders->game, {{44100, 2, 440, 660, 0.5}}, {{"FMV/ZUZI.EXE", bytes}, {"FMV/LOGO1.AVI", "RIFF"}});
        std::snprintf(movie_child_sha1, sizeof movie_child_sha1, "%s",
                      sha1_of(folders->game + "/disc-tree/FMV/ZUZI.EXE").c_str());
    }
    static void TearDownTestSuite() { folders.reset(); }

    void SetUp() override {
        timed_game_fixture::SetUp();
        map_drives(folders->game, folders->save);
        ASSERT_EQ(cd_image_open((folders->game + "/KRANX.ISO").c_str()), 1);
        reset_dos();
        reset_mouse_state();
        reset_cd_audio();
        dpmi_memory_init();
        movie_child_seen = movie_child_observation{};

        write_guest_string(0x450007, "%s\\FMV\\%s.AVI");
        write_guest_string(0x450015, "/cd=%s");
        write_guest_string(0x450021, "/modex");
        write_guest_string(0x450028, "/q");
        write_guest_string(0x45002f, "/keep");
        write_guest_string(0x450038, "D:\\FMV\\ZUZI.EXE");
        write_guest_string(film_name, "LOGO1");
        write_guest_string(cd_path, "D:");
        mem_write32(0x45f628, cd_path);
        mem_write32(0x4619d4, 7);
        mem_write32(display_flag, 1);

        // The game as it runs: mode X, its handlers in, music playing.
        vga_set_mode(0x13);
        ASSERT_TRUE(call_guest(krnx::set_mode_x));
        ASSERT_TRUE(call_guest(krnx::install_timer));
        ASSERT_TRUE(call_guest(krnx::install_keyboard));
        ASSERT_TRUE(call_guest(krnx::cd_init));
        ASSERT_EQ(regs.eax, 1u);
        regs.eax = 2;
        ASSERT_TRUE(call_guest(krnx::cd_play_track));
        ASSERT_EQ(regs.eax, 1u);
        regs.eax = 96;
        ASSERT_TRUE(call_guest(krnx::cd_set_volume));
        mem_write32(game_clock, 50000);
        write_i32(turn_state_block::shot_power, 90);
        write_i32(turn_state_block::wind, -7);
        fill_guest_memory(0x44, work_buffer, 64000);
        for (u32 i = 0; i < 320 * 32; ++i) mem_write8(sprite_files::panel_picture + i, panel_byte(i));
        for (u32 i = 0; i < meter_picture::stride * 2 * meter_picture::rows; ++i)
            mem_write8(meter_picture::first + i, meter_byte(i));
        for (u32 page = 0; page < 4; ++page)
            for (u32 k = 0; k < 4; ++k) std::fill_n(vga.planes[k] + page * 0x4000, 16000, 0x99);

        // The palette fade and the retrace waits are silent doubles (the test
        // looks at the pages, not at the colours), and so is the sound
        // driver, whose stop and restart around a film the sound scene plays
        // through the Sound Blaster.
        trace.watch(krnx::wait_retrace, "wait_retrace");
        trace.watch(krnx::fade_run, "fade_run");
        trace.watch(krnx::sound_stop, "sound_stop");
        // Time passes once the game's timer is back: its ticks move the clock.
        trace.watch(krnx::sound_init, "sound_init", 0, [this](const recorded_call&) {
            run_timer_interrupts(12);
            clock_after_install = mem_read32(game_clock);
        });
        // A frame as the playfield it draws, the pattern over rows 0-167: a
        // whole frame needs the state of a round in play.
        trace.watch(krnx::draw_frame, "draw_frame", 0, [](const recorded_call&) {
            for (u32 i = 0; i < 320 * panel_top; ++i) mem_write8(work_buffer + i, pattern(i));
        });
        trace.pass(rt_spawn_path, "rt_spawn_path");
    }
    void TearDown() override {
        unmap_drives();
        reset_cd_audio();
        timed_game_fixture::TearDown();
    }

    // The pixels of mode-X page p that differ from the redrawn play screen.
    static u32 page_pixels_off(u32 page) {
        u32 off = 0;
        for (u32 i = 0; i < 64000; ++i)
            if (vga.planes[i & 3][page * 0x4000 + i / 4] != redrawn(i)) ++off;
        return off;
    }

    static std::unique_ptr<temp_folders> folders;
    call_trace trace;
    u32 clock_after_install = 0;
};
std::unique_ptr<temp_folders> movie_child_test::folders;

TEST_F(movie_child_test, the_child_gets_its_command_tail_and_the_game_takes_the_pc_back) {
    regs.eax = film_name;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(krnx::play_movie));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));

    // The child ran once, from the CD, with the command line the game built.
    ASSERT_EQ(movie_child_seen.runs, 1u);
    EXPECT_EQ(trace.count("rt_spawn_path"), 1u);
    const std::string tail = " /cd=D: /keep /q /modex D:\\FMV\\LOGO1.AVI";
    EXPECT_EQ(mem_read8(movie_child_tail), tail.size());
    EXPECT_EQ(read_guest_string(movie_child_tail + 1, static_cast<u32>(tail.size())), tail);
    EXPECT_EQ(mem_read8(movie_child_tail + 1 + static_cast<u32>(tail.size())), 0x0Du);
    EXPECT_EQ(movie_child_seen.arguments,
              (std::vector<std::string>{"D:\\FMV\\ZUZI.EXE", "/cd=D:", "/keep", "/q", "/modex", "D:\\FMV\\LOGO1.AVI"}));
    // Meanwhile the pages were black, the game's handlers out and its music paused.
    EXPECT_EQ(movie_child_seen.lit_page_bytes, 0u);
    EXPECT_NE(movie_child_seen.parent_timer_vector, krnx::timer_isr_address);
    EXPECT_NE(movie_child_seen.parent_keyboard_vector, krnx::keyboard_isr_address);
    EXPECT_FALSE(movie_child_seen.cd_busy);

    // The clock is back at the value kept before the film, although the
    // reinstalled timer had started it again and ticked it on.
    EXPECT_NE(clock_after_install, 50000u);
    EXPECT_EQ(mem_read32(game_clock), 50000u);

    // The game's timer and keyboard handlers are hooked again and run.
    EXPECT_EQ(get_pm_vector(8), krnx::timer_isr_address);
    EXPECT_EQ(get_pm_vector(9), krnx::keyboard_isr_address);
    run_timer_interrupts(36);
    EXPECT_GT(mem_read32(game_clock), 50000u);
    type_key_event(0x1E, 1);  // A
    EXPECT_EQ(mem_read8(key_table + 0x1E), 1u);

    // The redrawn screen is on all four pages: the playfield over the panel
    // picture with both meters empty, and the meters' values reset.
    for (u32 page = 0; page < 4; ++page) EXPECT_EQ(page_pixels_off(page), 0u) << "page " << page;
    EXPECT_EQ(read_i32(turn_state_block::shot_power), 16);
    EXPECT_EQ(read_i32(turn_state_block::wind), 0);

    // The music stays paused at volume 0 for whoever fades it in again.
    EXPECT_EQ(mem_read32(cd_paused), 1u);
    EXPECT_EQ(cd_audio.cd_volume_levels[0], 0u);
    EXPECT_FALSE(cd_audio_busy());
}

}  // namespace
