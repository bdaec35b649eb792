// The CD audio player against the real CD-ROM extension and the mixer: set-up,
// tracks played to the next track or the lead-out and heard in the sample
// ring, pause and resume at the head, halt, the volume, and a player without
// a drive that sends nothing.
#include <cstdlib>

#include "game/sound/entries.h"
#include "host/core/memory_pools.h"
#include "host/dos/cd_audio.h"
#include "host/dos/mscdex.h"
#include "runtime/entries.h"
#include "tests/game/sound/sound_doubles.h"

namespace {

constexpr u32 buffers_ready = 0x66bd28, playing = 0x66bd94, paused = 0x66bd98, end_sector = 0x66bd9c;
constexpr u32 resume_sector = 0x4627a8, start_sector = 0x4627ac, door_block = 0x66bd78, drive_count = 0x66bd34;

class cd_player_test : public cd_fixture {
protected:
    u32 play_track(i32 track) {
        regs.eax = static_cast<u32>(track);
        EXPECT_TRUE(call_guest(krnx::cd_play_track));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    static void call(recompiled_fn fn) {
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static u32 flags() { return mem_read32(playing) << 4 | mem_read32(paused); }
    static u32 door() { return mem_read8(mem_read32(door_block) + 1); }
    // Frames of the ring that differ from sox's decoding of the track from a frame on.
    static u32 frames_off(const std::vector<i16>& heard, u32 track, u32 from_frame) {
        const std::vector<i16> ref = sox_decode(disc.track_file(track));
        u32 off = 0;
        for (u32 i = 0; 2 * i + 1 < heard.size() && 2 * (from_frame + i) + 1 < ref.size(); ++i)
            if (std::abs(heard[2 * i] - ref[2 * (from_frame + i)]) > 2 ||
                std::abs(heard[2 * i + 1] - ref[2 * (from_frame + i) + 1]) > 2)
                ++off;
        return off;
    }
};

TEST_F(cd_player_test, set_up_allocates_the_buffers_once_and_checks_for_the_drive_each_time) {
    const u32 free_before = pool_largest_free(conventional_pool);
    EXPECT_EQ(init_player(), 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(buffers_ready), 1u);
    // Fourteen blocks one after another, each of whole paragraphs, in the set-up's order.
    struct row {
        u32 pointer, size;
    };
    const row order[] = {{0x66bd5c, 30}, {0x66bd60, 6}, {0x66bd64, 11}, {0x66bd68, 26}, {0x66bd6c, 7},
                         {0x66bd70, 7},  {0x66bd74, 5}, {0x66bd78, 2},  {0x66bd7c, 24}, {0x66bd80, 22},
                         {0x66bd84, 13}, {0x66bd88, 1}, {0x66bd2c, 11}, {0x66bd30, 9}};
    u32 next = mem_read32(order[0].pointer), taken = 0;
    for (const row& r : order) {
        SCOPED_TRACE(r.pointer);
        EXPECT_EQ(mem_read32(r.pointer), next);
        EXPECT_LT(next, 0x100000u);
        next += (r.size + 15) / 16 * 16;
        taken += (r.size + 15) / 16 * 16;
    }
    EXPECT_EQ(free_before - pool_largest_free(conventional_pool), taken);
    EXPECT_EQ(flags(), 0x00u);

    // Again while a track plays: nothing allocated, the drive checked and stopped.
    ASSERT_EQ(play_track(2), 1u);
    pass_through checks(rt_call_interrupt_seg);
    pass_through allocations(krnx::cd_alloc_buffer);
    EXPECT_EQ(init_player(), 1u);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(pool_largest_free(conventional_pool), free_before - taken);
    EXPECT_GE(checks.count(), 2u);  // the check, the disc information, the stop
    EXPECT_FALSE(cd_audio_busy());
    EXPECT_EQ(flags(), 0x00u);
}

TEST_F(cd_player_test, a_track_plays_to_the_next_tracks_start_or_the_lead_out_and_is_heard) {
    ASSERT_EQ(init_player(), 1u);
    struct row {
        i32 track;
        u32 first, end;
    };
    for (const row& r :
         {row{2, disc.track_start(2), disc.track_start(3)}, row{3, disc.track_start(3), disc.leadout()}}) {
        SCOPED_TRACE(r.track);
        EXPECT_EQ(play_track(r.track), 1u);
        EXPECT_EQ(static_cast<u32>(mem_read32(start_sector)), r.first);
        EXPECT_EQ(mem_read32(end_sector), r.end);
        EXPECT_EQ(cd_audio.play_start_sector, r.first);
        EXPECT_EQ(cd_audio.play_end_sector, r.end);
        EXPECT_TRUE(cd_audio_busy());
        EXPECT_EQ(door(), 1u);  // locked
        EXPECT_EQ(flags(), 0x10u);
        // The track info describes the track played again.
        EXPECT_EQ(mem_read16(0x66bd36), static_cast<u32>(r.track));
        // The mixer hears the track, one frame late, in the sample ring.
        const std::vector<i16> heard = mix_frames(4096);
        EXPECT_EQ(frames_off(std::vector<i16>(heard.begin() + 2, heard.end()), static_cast<u32>(r.track), 0), 0u);
    }
}

TEST_F(cd_player_test, tracks_outside_the_disc_and_the_data_track_are_not_played) {
    ASSERT_EQ(init_player(), 1u);
    for (i32 track : {0, -1, 4, 1, 256 + 2}) {
        SCOPED_TRACE(track);
        ASSERT_EQ(play_track(2), 1u);
        mem_write8(mem_read32(door_block) + 1, 0x77);
        EXPECT_EQ(play_track(track), 0u);
        EXPECT_FALSE(cd_audio_busy());
        EXPECT_EQ(flags(), 0x00u);
        EXPECT_EQ(door(), 0x77u);  // the door is not touched
        EXPECT_EQ(mix_frames(1024), std::vector<i16>(2048, 0));
    }
}

TEST_F(cd_player_test, pause_keeps_the_head_and_resume_plays_on_to_the_same_end) {
    ASSERT_EQ(init_player(), 1u);
    ASSERT_EQ(play_track(2), 1u);
    mix_frames(588 * 10 + 300);
    call(krnx::cd_pause);
    const u32 head = disc.track_start(2) + 10;
    EXPECT_EQ(mem_read32(resume_sector), head);
    EXPECT_EQ(flags(), 0x11u);
    EXPECT_FALSE(cd_audio_busy());
    EXPECT_EQ(mix_frames(1024), std::vector<i16>(2048, 0));
    // A second pause sends nothing and keeps the first head location.
    {
        pass_through requests(krnx::cd_request);
        call(krnx::cd_pause);
        EXPECT_EQ(requests.count(), 0u);
        EXPECT_EQ(mem_read32(resume_sector), head);
    }
    call(krnx::cd_resume);
    EXPECT_EQ(flags(), 0x10u);
    EXPECT_TRUE(cd_audio_busy());
    EXPECT_EQ(cd_audio.play_start_sector, head);
    EXPECT_EQ(cd_audio.play_end_sector, disc.track_start(3));
    EXPECT_EQ(mem_read32(end_sector), disc.track_start(3));
    // Heard from the head's sector on.
    const std::vector<i16> heard = mix_frames(2048);
    EXPECT_EQ(frames_off(std::vector<i16>(heard.begin() + 2, heard.end()), 2, 588 * 10), 0u);
}

TEST_F(cd_player_test, pause_and_resume_while_idle_only_change_the_paused_flag) {
    ASSERT_EQ(init_player(), 1u);
    pass_through requests(krnx::cd_request);
    call(krnx::cd_pause);
    EXPECT_EQ(flags(), 0x01u);
    call(krnx::cd_resume);
    EXPECT_EQ(flags(), 0x00u);
    EXPECT_EQ(requests.count(), 0u);
    EXPECT_FALSE(cd_audio_busy());
}

TEST_F(cd_player_test, halt_stops_and_unlocks_and_replay_starts_the_last_range_again) {
    ASSERT_EQ(init_player(), 1u);
    ASSERT_EQ(play_track(3), 1u);
    call(krnx::cd_pause);
    call(krnx::cd_halt);
    EXPECT_EQ(flags(), 0x00u);
    EXPECT_EQ(door(), 0u);
    EXPECT_FALSE(cd_audio_busy());
    EXPECT_EQ(cd_audio.playing, 0);
    call(krnx::cd_is_playing);
    EXPECT_EQ(regs.eax, 0u);

    call(krnx::cd_replay_track);
    EXPECT_EQ(flags(), 0x10u);
    EXPECT_EQ(door(), 1u);
    EXPECT_EQ(cd_audio.play_start_sector, disc.track_start(3));
    EXPECT_EQ(cd_audio.play_end_sector, disc.leadout());
    call(krnx::cd_is_playing);
    EXPECT_EQ(regs.eax, 1u);

    // With no track started yet (a negative start) a replay does nothing.
    call(krnx::cd_halt);
    mem_write32(start_sector, 0xFFFFFFFFu);
    pass_through requests(krnx::cd_request);
    call(krnx::cd_replay_track);
    EXPECT_EQ(requests.count(), 0u);
    EXPECT_EQ(flags(), 0x00u);
}

TEST_F(cd_player_test, the_volume_is_clamped_and_set_on_both_front_channels) {
    ASSERT_EQ(init_player(), 1u);
    cd_audio.cd_volume_levels[2] = 90;
    cd_audio.cd_volume_levels[3] = 91;
    struct row {
        i32 wanted;
        u8 set;
    };
    for (const row& r : {row{-5, 0}, row{300, 255}, row{128, 128}, row{200, 200}, row{0, 0}}) {
        SCOPED_TRACE(r.wanted);
        regs.eax = static_cast<u32>(r.wanted);
        call(krnx::cd_set_volume);
        EXPECT_EQ((std::vector<u8>(cd_audio.cd_volume_levels, cd_audio.cd_volume_levels + 4)),
                  (std::vector<u8>{r.set, r.set, 90, 91}));
        call(krnx::cd_get_volume);
        EXPECT_EQ(regs.eax, r.set);
    }
    // The volume scales what the mixer hears of the track.
    regs.eax = 255;
    call(krnx::cd_set_volume);
    ASSERT_EQ(play_track(3), 1u);
    const std::vector<i16> loud = mix_frames(2048);
    ASSERT_EQ(play_track(3), 1u);
    regs.eax = 64;
    call(krnx::cd_set_volume);
    const std::vector<i16> soft = mix_frames(2048);
    u32 off = 0;
    for (u32 i = 0; i < loud.size(); ++i)
        if (std::abs(soft[i] - loud[i] * 64 / 255) > 1) ++off;
    EXPECT_EQ(off, 0u);
}

TEST_F(cd_player_test, without_a_drive_the_player_sends_no_request) {
    // No extension answers the check: cd_init says so, and every operation
    // afterwards returns at once instead of waiting for an answer.
    recording_double no_extension(rt_call_interrupt_seg);
    EXPECT_EQ(init_player(), 0u);
    EXPECT_EQ(mem_read32(buffers_ready), 1u);
    EXPECT_EQ(mem_read8(drive_count), 0u);
    pass_through requests(krnx::cd_request);
    EXPECT_EQ(play_track(2), 0u);
    for (recompiled_fn fn : {krnx::cd_pause, krnx::cd_resume, krnx::cd_halt, krnx::cd_replay_track}) call(fn);
    regs.eax = 100;
    call(krnx::cd_set_volume);
    call(krnx::cd_get_volume);
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(requests.count(), 0u);
    EXPECT_EQ(flags(), 0x00u);
    EXPECT_EQ(no_extension.count(), 1u);
}

TEST_F(cd_player_test, without_request_buffers_the_cd_counts_as_absent) {
    // Conventional memory used up: the buffers cannot be had, and no request
    // is built at linear address 0.
    while (pool_alloc(conventional_pool, 16) != 0) {
    }
    pass_through checks(rt_call_interrupt_seg);
    EXPECT_EQ(init_player(), 0u);
    EXPECT_EQ(mem_read32(0x66bd5c), 0u);
    EXPECT_EQ(checks.count(), 0u);
    pass_through requests(krnx::cd_request);
    EXPECT_EQ(play_track(2), 0u);
    regs.eax = 100;
    call(krnx::cd_set_volume);
    EXPECT_EQ(requests.count(), 0u);
    EXPECT_EQ(mem_read32(0), 0u);
}

}  // namespace
