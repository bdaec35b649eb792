// fade_cd_volume, play_music and restart_music over the real CD audio player
// and the real CD-ROM extension, with a disc of tracks made by oggenc: the
// volumes set one retrace apart, the entry's track played and heard in the
// sample ring, and the game clock frozen around each fade and each start of a
// piece.
#include <algorithm>
#include <memory>

#include "game/main/entries.h"
#include "game/system/entries.h"
#include "host/dos/cd_audio.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/main/music_cd.h"

namespace {

constexpr u32 music_table = 0x45ddf3, current_entry = 0x45ddb7, countdown = 0x625518, volume_setting = 0x4619cc;
constexpr u32 game_clock = 0x6335e4;

// Tracks 2, 3 and 4 of the disc.
const std::vector<tone_spec> music_tones{
    {44100, 2, 440, 660, 0.5},
    {22050, 1, 1000, 0, 0.4},
    {22050, 2, 300, 500, 0.3},
};

class cd_music_test : public game_fixture {
protected:
    static void SetUpTestSuite() {
        folders = std::make_unique<temp_folders>();
        make_music_cd(folders->game, music_tones);
    }
    static void TearDownTestSuite() { folders.reset(); }
    void SetUp() override {
        game_fixture::SetUp();
        start_music_cd(folders->game, folders->save);
        watch_clock_freeze(trace, clock);
        watch_real_cd_player(trace, cd);
        trace.watch(krnx::wait_retrace, "wait_retrace");
        mem_write32(game_clock, 4321);
    }
    void TearDown() override {
        end_music_cd();
        game_fixture::TearDown();
    }
    static std::string track_file(u32 track) { return folders->game + "/KRANX" + std::to_string(track - 1) + ".OGG"; }
    // What the mixer puts into the sample ring next, against the track at a volume.
    static u32 frames_unlike_track(u32 track, u32 volume) {
        const std::vector<i16> heard = mix_frames(4097);
        // The CD audio comes one frame late.
        return frames_unlike(std::vector<i16>(heard.begin() + 2, heard.end()), track_file(track), 0, volume);
    }
    static bool silent(u32 frames) {
        const std::vector<i16> heard = mix_frames(frames);
        return std::all_of(heard.begin(), heard.end(), [](i16 v) { return v == 0; });
    }
    void set_entry(u32 n, u32 track, u32 play_time) {
        mem_write32(music_table + 8 * n, track);
        mem_write32(music_table + 8 * n + 4, play_time);
    }
    // The names of the calls other than the fade's own retrace waits and volumes.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const std::string& name : trace.names())
            if (name != "wait_retrace" && name != "cd_set_volume") out.push_back(name);
        return out;
    }
    static std::vector<u32> steps_of_8(i32 from, i32 to) {
        std::vector<u32> v;
        for (i32 x = from;; x += from < to ? 8 : -8) {
            v.push_back(static_cast<u32>(x));
            if (x == to) break;
        }
        return v;
    }

    static std::unique_ptr<temp_folders> folders;
    call_trace trace;
    clock_freeze_model clock;
    cd_player_model cd;
};
std::unique_ptr<temp_folders> cd_music_test::folders;

TEST_F(cd_music_test, a_fade_sets_every_eighth_volume_one_retrace_apart) {
    struct row {
        u32 start, end;
        std::vector<u32> set;
    };
    const row rows[] = {
        {255, 0, steps_of_8(248, 0)},  // 32 steps
        {0, 255, steps_of_8(0, 248)},
        {8, 0, {8, 0}},
        {7, 0, {}},      // both round down to 0
        {250, 255, {}},  // both round down to 248
        {100, 60, {96, 88, 80, 72, 64, 56}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.start);
        const std::size_t before = trace.names().size();
        cd.volumes_set.clear();
        regs.eax = r.start;
        regs.edx = r.end;
        ASSERT_TRUE(call_guest(krnx::fade_cd_volume));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi}));
        EXPECT_EQ(cd.volumes_set, r.set);
        // Each volume follows its own retrace, all inside one freeze.
        std::vector<std::string> expected{"freeze_game_clock"};
        for (std::size_t i = 0; i < r.set.size(); ++i)
            expected.insert(expected.end(), {"wait_retrace", "cd_set_volume"});
        expected.push_back("resume_game_clock");
        EXPECT_EQ(trace.names_from(before), expected);
        EXPECT_TRUE(clock.stack.empty());
    }
}

TEST_F(cd_music_test, a_fade_between_equal_volumes_does_nothing) {
    regs.eax = regs.edx = 96;
    ASSERT_TRUE(call_guest(krnx::fade_cd_volume));
    EXPECT_TRUE(trace.names().empty());
}

TEST_F(cd_music_test, play_music_fades_out_plays_the_track_and_fades_in) {
    set_entry(5, 3, 3000);
    mem_write32(volume_setting, 10);
    mem_write32(current_entry, 2);
    set_drive_volume(cd, 200);
    regs.eax = 5;
    regs.edx = 255;
    ASSERT_TRUE(call_guest(krnx::play_music));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
    EXPECT_EQ(steps(), (std::vector<std::string>{"freeze_game_clock", "cd_get_volume", "freeze_game_clock",
                                                 "resume_game_clock", "cd_halt", "cd_play_track", "freeze_game_clock",
                                                 "resume_game_clock", "resume_game_clock"}));
    std::vector<u32> volumes = steps_of_8(200, 0);
    for (u32 v : steps_of_8(0, 248)) volumes.push_back(v);
    EXPECT_EQ(cd.volumes_set, volumes);
    EXPECT_EQ(cd.tracks_played, std::vector<u32>{3});
    EXPECT_EQ(mem_read32(current_entry), 5u);
    EXPECT_EQ(mem_read32(countdown), 3000u);
    EXPECT_EQ(clock.deepest, 2u);
    EXPECT_EQ(mem_read32(game_clock), 4321u);
    // The drive plays track 3 to the start of track 4, and the mixer hears it
    // at the faded-in volume.
    EXPECT_EQ(cd_audio.play_start_sector, cd_table.tracks[3].start_sector);
    EXPECT_EQ(cd_audio.play_end_sector, cd_table.tracks[4].start_sector);
    EXPECT_TRUE(cd.playing);
    EXPECT_EQ(frames_unlike_track(3, 248), 0u);
}

TEST_F(cd_music_test, an_entry_whose_track_is_not_on_the_disc_leaves_the_music_off) {
    set_entry(2, 9, 700);
    mem_write32(volume_setting, 10);
    mem_write32(current_entry, 0);
    regs.eax = 2;
    regs.edx = 255;
    ASSERT_TRUE(call_guest(krnx::play_music));
    EXPECT_TRUE(cd.tracks_played.empty());
    EXPECT_FALSE(cd.playing);
    EXPECT_TRUE(silent(4096));
    // The entry is current all the same, and the volume faded in.
    EXPECT_EQ(mem_read32(current_entry), 2u);
    EXPECT_EQ(mem_read32(countdown), 700u);
    EXPECT_EQ(cd.volume, 248u);
}

TEST_F(cd_music_test, the_target_volume_scales_the_setting) {
    struct row {
        u32 setting, scale, reached;
    };
    for (const row& r : {row{0, 255, 0}, row{3, 100, 24}, row{10, 255, 248}, row{7, 0, 0}}) {
        SCOPED_TRACE(r.setting);
        set_entry(1, 4, 10);
        mem_write32(current_entry, 0);
        mem_write32(volume_setting, r.setting);
        set_drive_volume(cd, 0);
        regs.eax = 1;
        regs.edx = r.scale;
        ASSERT_TRUE(call_guest(krnx::play_music));
        EXPECT_EQ(cd.volume, r.reached);
        EXPECT_TRUE(cd.playing);
        // Heard at that volume (none at all at 0).
        EXPECT_EQ(frames_unlike_track(4, r.reached), 0u);
    }
}

TEST_F(cd_music_test, the_current_piece_with_time_left_is_not_started_again) {
    set_entry(3, 4, 500);
    set_entry(0, 0, 0);
    mem_write32(current_entry, 3);
    mem_write32(countdown, 17);
    regs.eax = 3;
    regs.edx = 255;
    ASSERT_TRUE(call_guest(krnx::play_music));
    EXPECT_TRUE(trace.names().empty());
    // A halt by an entry of track 0 stops the CD without a fade and keeps the
    // piece current.
    regs.eax = 0;
    ASSERT_TRUE(call_guest(krnx::play_music));
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"freeze_game_clock", "cd_halt", "resume_game_clock"}));
    EXPECT_EQ(mem_read32(current_entry), 3u);
    EXPECT_EQ(mem_read32(countdown), 17u);
    regs.eax = 3;
    ASSERT_TRUE(call_guest(krnx::play_music));
    EXPECT_TRUE(cd.tracks_played.empty());
    EXPECT_FALSE(cd.playing);
    EXPECT_TRUE(silent(2048));
    // Once the countdown has run out the same entry starts again.
    mem_write32(countdown, 0);
    mem_write32(volume_setting, 10);
    ASSERT_TRUE(call_guest(krnx::play_music));
    EXPECT_EQ(cd.tracks_played, std::vector<u32>{4});
    EXPECT_EQ(mem_read32(countdown), 500u);
    EXPECT_EQ(frames_unlike_track(4, 248), 0u);
}

TEST_F(cd_music_test, restart_music_plays_the_current_piece_from_its_start) {
    set_entry(6, 2, 2200);
    mem_write32(current_entry, 6);
    mem_write32(countdown, 0xFFFFFFFFu);
    set_drive_volume(cd, 136);
    ASSERT_TRUE(call_guest(krnx::restart_music));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(trace.names(),
              (std::vector<std::string>{"freeze_game_clock", "cd_halt", "cd_play_track", "resume_game_clock"}));
    EXPECT_EQ(cd.tracks_played, std::vector<u32>{2});
    EXPECT_EQ(mem_read32(countdown), 2200u);
    EXPECT_EQ(cd.volume, 136u);
    // From the track's start, at the volume it had.
    EXPECT_EQ(frames_unlike_track(2, 136), 0u);
}

}  // namespace
