// The single requests of the CD audio player and its composite operations,
// against the real CD-ROM extension: what each request holds, what the
// replies leave in cd_state_block, and the repetitions of stop, play, and
// the wait for a disc.
#include "game/sound/entries.h"
#include "host/dos/cd_audio.h"
#include "host/dos/mscdex.h"
#include "runtime/entries.h"
#include "tests/game/sound/sound_doubles.h"

namespace {

// Scalar fields of the player's state, some of them unaligned: the status is a word at an odd
// address, and the lead-out's three bytes at 66bd3fh run straight into its sector number at
// 66bd42h. A read of the wrong width picks up the neighbouring field.
constexpr u32 status_word = 0x66bd57, drive_count = 0x66bd34, drive_letter = 0x66bd35, drive_number = 0x66bd90;
constexpr u32 first_track = 0x66bd3d, last_track = 0x66bd3e, leadout_msf = 0x66bd3f, leadout_sector = 0x66bd42;
constexpr u32 disc_info_copy = 0x66bd4d, track_number = 0x66bd36, track_sector = 0x66bd38, track_control = 0x66bd3c;
// These addresses, like those on the next line, hold pointers: each dword there is the linear
// address of a buffer. The tests go through pointer() to reach the buffer itself.
constexpr u32 ioctl_header = 0x66bd5c, disc_header = 0x66bd68, channel_block = 0x66bd30, track_block = 0x66bd70;
constexpr u32 door_block = 0x66bd78, seek_request = 0x66bd7c, play_request = 0x66bd80, stop_request = 0x66bd84;
// The drive check has its own set of DPMI blocks, apart from the ones at 66bc70h that cd_request
// fills. Later requests therefore leave the check's values readable.
constexpr u32 check_call = 0x66bccc, check_int31 = 0x66bd00, check_segments = 0x66bd1c;

// Each test starts with a player that is already initialised, so the drive fields, the buffers and
// the disc information are filled before the body runs. The helpers read request headers after the
// call, when the buffer still holds what was sent.
class cd_commands_test : public cd_fixture {
protected:
    void SetUp() override {
        cd_fixture::SetUp();
        // A failed assertion here keeps the test body from running, so no test follows the null
        // pointers of a player that was not set up.
        ASSERT_EQ(init_player(), 1u);
    }
    static u32 pointer(u32 at) { return mem_read32(at); }
    // The IOCTL fields of a header: length, command, count and the control block it points at.
    static void expect_ioctl(u32 header_pointer, u32 length, u32 command, u32 block_pointer, u32 count) {
        // The status at offset 3 is not compared here because it belongs to the reply; callers
        // look at the copy in status_word. The length is a parameter because the disc information
        // uses a header of 26 bytes and the shared IOCTL header is 30.
        const u32 h = pointer(header_pointer);
        EXPECT_EQ(mem_read8(h + 0), length);
        EXPECT_EQ(mem_read8(h + 1), 0u);
        EXPECT_EQ(mem_read8(h + 2), command);
        EXPECT_EQ(mem_read8(h + 13), 0u);
        // The header holds a real-mode address, segment in the high word and offset in the low
        // one, while the player keeps linear pointers. It has to be converted before the two can
        // be compared.
        EXPECT_EQ(real_to_linear(mem_read32(h + 14)), pointer(block_pointer));
        EXPECT_EQ(mem_read16(h + 18), count);
        EXPECT_EQ(mem_read16(h + 20), 0u);
        EXPECT_EQ(mem_read32(h + 22), 0u);
    }
    // The end is exclusive: the request carries end minus first as its sector count, so equal
    // arguments ask for nothing.
    static void play(u32 first, u32 end) {
        regs.eax = first;
        regs.edx = end;
        ASSERT_TRUE(call_guest(krnx::cd_play_range));
    }
};

// Nothing is called before the first expectations: they read what init_player left behind in
// SetUp. The explicit cd_detect at the end then counts the interrupts of one check.
TEST_F(cd_commands_test, the_drive_check_finds_drive_d_and_reads_the_disc) {
    EXPECT_EQ(mem_read8(drive_count), 1u);
    EXPECT_EQ(mem_read8(drive_letter), 3u);
    // Drives count from 0 for A, so D is 3.
    EXPECT_EQ(mem_read32(drive_number), 3u);
    // Installation check through DPMI 0300h, once.
    EXPECT_EQ(mem_read32(check_call + 28), 0x1500u);
    EXPECT_EQ(mem_read16(check_int31), 0x0300u);
    EXPECT_EQ(mem_read8(check_int31 + 4), 0x2Fu);
    EXPECT_EQ(mem_read32(check_int31 + 20), check_call);
    EXPECT_EQ(mem_read16(check_segments), regs.ds);
    // The disc: tracks 1 to 3, the lead-out behind both audio tracks.
    EXPECT_EQ(mem_read8(first_track), 1u);
    EXPECT_EQ(mem_read8(last_track), 3u);
    const u32 leadout = disc.leadout();
    EXPECT_EQ(mem_read32(leadout_sector), leadout);
    // Red Book time starts 150 sectors (two seconds) before HSG sector 0. Minutes are units of
    // 4500 sectors (60 * 75) and seconds units of 75.
    const u32 rb = leadout + 150;
    EXPECT_EQ(read_guest_bytes(leadout_msf, 3), (std::vector<u8>{u8(rb / 4500), u8(rb / 75 % 60), u8(rb % 75)}));
    // Same lead-out, other byte order: the copy keeps the reply's little-endian dword, so frame
    // comes first and minute third, whereas leadout_msf holds minute, second, frame.
    EXPECT_EQ(read_guest_bytes(disc_info_copy, 6),
              (std::vector<u8>{1, 3, u8(rb % 75), u8(rb / 75 % 60), u8(rb / 4500), 0}));
    expect_ioctl(disc_header, 26, 3, 0x66bd6c, 7);
    EXPECT_EQ(mem_read16(status_word), mscdex_status_done);

    pass_through check(rt_call_interrupt_seg);
    ASSERT_TRUE(call_guest(krnx::cd_detect));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(check.count(), 2u);  // the check and the disc information
}

TEST_F(cd_commands_test, without_a_drive_the_check_answers_0_and_keeps_the_drive_fields) {
    // An extension that reports no drive leaves BX at 0.
    recording_double none(rt_call_interrupt_seg);
    // The marker differs from the count of 1 left by SetUp, so a rewrite of the field with either
    // 0 or 1 would show.
    mem_write8(drive_count, 0x55);
    ASSERT_TRUE(call_guest(krnx::cd_detect));
    EXPECT_EQ(regs.eax, 0u);
    // A failed check ends there: no disc information is requested for a drive that was not found.
    EXPECT_EQ(none.count(), 1u);
    EXPECT_EQ(mem_read8(drive_count), 0x55u);
    EXPECT_EQ(mem_read32(drive_number), 3u);
}

TEST_F(cd_commands_test, track_information_is_kept_as_hsg_with_the_masked_control_byte) {
    struct row {
        u32 eax;
        u16 status;
        u32 number, sector, control;
    };
    // The order of the rows matters. The last one expects sector 0 and control 40h only because
    // the row before it read track 1 and left that reply in the block.
    const row rows[] = {
        {2, mscdex_status_done, 2, disc.track_start(2), 0},
        {0xFF03, mscdex_status_done, 0xFF03, disc.track_start(3), 0},  // the low byte orders the track
        {1, mscdex_status_done, 1, 0, 0x40},                           // the data track
        // Track 5 does not exist: the status says so, the block's old reply is kept anyway.
        {0x105, mscdex_status_unknown_unit, 0x105, 0, 0x40},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.eax);
        regs.eax = r.eax;
        ASSERT_TRUE(call_guest(krnx::cd_get_track_info));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(status_word), r.status);
        // The number is kept as the full word that was passed, FF03h for example, although the
        // block sent to the drive carries just its low byte, 03h.
        EXPECT_EQ(mem_read16(track_number), r.number);
        EXPECT_EQ(mem_read32(track_sector), r.sector);
        EXPECT_EQ(mem_read8(track_control), r.control);
        EXPECT_EQ(mem_read8(pointer(track_block) + 1), r.eax & 0xFF);
        expect_ioctl(ioctl_header, 30, 3, track_block, 7);
    }
    // Bits 7, 6 and 4 of the control byte are kept: a track that says 7Fh is a 50h track.
    recording_double answer(krnx::cd_request, 0, [](const recorded_call& call) {
        // This replaces the whole request, so it must supply both the status and the reply. The
        // start 00000200h is minute 0, second 2, frame 0, and 2 * 75 - 150 gives sector 0.
        mem_write16(call.registers.eax + 3, 0x0100);
        const u32 block = real_to_linear(mem_read32(call.registers.eax + 14));
        mem_write32(block + 2, 0x00000200);
        mem_write8(block + 6, 0x7F);
    });
    regs.eax = 2;
    ASSERT_TRUE(call_guest(krnx::cd_get_track_info));
    // 7Fh & D0h = 50h: bit 7 is clear in the answer, bits 6 and 4 survive, and the low four bits
    // and bit 5 are dropped.
    EXPECT_EQ(mem_read8(track_control), 0x50u);
    EXPECT_EQ(mem_read32(track_sector), 0u);
}

TEST_F(cd_commands_test, play_seek_and_stop_requests_drive_the_tracks) {
    pass_through seeks(krnx::cd_seek);
    play(disc.track_start(3), disc.leadout());
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
    EXPECT_EQ(seeks.count(), 1u);
    // Seek and play keep their start sector at different offsets, 20 for the seek and 14 for the
    // play, where the sector count follows at 18.
    const u32 s = pointer(seek_request), p = pointer(play_request);
    EXPECT_EQ(read_guest_bytes(s, 3), (std::vector<u8>{24, 0, 0x83}));
    EXPECT_EQ(mem_read8(s + 13), 0u);
    EXPECT_EQ(mem_read32(s + 14), 0u);
    EXPECT_EQ(mem_read16(s + 18), 0u);
    EXPECT_EQ(mem_read32(s + 20), disc.track_start(3));
    EXPECT_EQ(read_guest_bytes(p, 3), (std::vector<u8>{22, 0, 0x84}));
    EXPECT_EQ(mem_read8(p + 13), 0u);
    EXPECT_EQ(mem_read32(p + 14), disc.track_start(3));
    EXPECT_EQ(mem_read32(p + 18), disc.track_sectors[3]);
    // Done and busy together mean that the request was accepted and audio is now playing; this is
    // the state that ends the play loop.
    EXPECT_EQ(mem_read16(status_word), mscdex_status_done | mscdex_status_busy);
    EXPECT_EQ(cd_audio.play_start_sector, disc.track_start(3));
    EXPECT_EQ(cd_audio.play_end_sector, disc.leadout());
    EXPECT_TRUE(cd_audio_busy());

    // The head moves as the track is heard, in HSG sectors.
    mix_frames(588 * 5 + 100);
    // play() loaded EDX with the end sector, so the marker is put back before preserved() can
    // judge the register.
    regs.edx = register_marker(reg_edx);
    ASSERT_TRUE(call_guest(krnx::cd_get_head_location));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, disc.track_start(3) + 5);
    EXPECT_EQ(mem_read8(pointer(0x66bd60) + 1), 0u);  // HSG asked for
    expect_ioctl(ioctl_header, 30, 3, 0x66bd60, 6);

    // One stop leaves the drive no longer busy.
    pass_through stops(krnx::cd_stop_audio);
    ASSERT_TRUE(call_guest(krnx::cd_stop));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(stops.count(), 1u);
    EXPECT_EQ(read_guest_bytes(pointer(stop_request), 3), (std::vector<u8>{13, 0, 0x85}));
    EXPECT_FALSE(cd_audio_busy());
    // With the busy bit gone the stop loop has what it waits for, which is why one request was
    // enough.
    EXPECT_EQ(mem_read16(status_word), mscdex_status_done);
}

TEST_F(cd_commands_test, stop_and_play_give_up_on_a_drive_that_never_reaches_the_state) {
    // A range of no sectors never makes the drive busy: 500 seek and play pairs, then back.
    pass_through plays(krnx::cd_play_audio);
    pass_through seeks(krnx::cd_seek);
    // First and end are equal, so the count is 0 and the drive reports done without ever becoming
    // busy.
    play(disc.track_start(2), disc.track_start(2));
    EXPECT_EQ(plays.count(), 500u);
    EXPECT_EQ(seeks.count(), 500u);
    EXPECT_EQ(mem_read32(pointer(play_request) + 18), 0u);
    EXPECT_FALSE(cd_audio_busy());
    // A drive that stays busy whatever it is told: 500 stops.
    recording_double busy(krnx::cd_stop_audio, 0, [](const recorded_call&) { mem_write16(status_word, 0x0300); });
    ASSERT_TRUE(call_guest(krnx::cd_stop));
    EXPECT_EQ(busy.count(), 500u);
    // A drive that needs a second attempt gets exactly two.
    u32 attempts = 0;
    // The first attempt answers done but not busy (0100h), the second done and busy (0300h). The
    // loop must go on after the former and stop right after the latter.
    recording_double second(krnx::cd_play_audio, 0, [&attempts](const recorded_call&) {
        mem_write16(status_word, ++attempts == 2 ? 0x0300 : 0x0100);
    });
    play(disc.track_start(2), disc.track_start(3));
    EXPECT_EQ(attempts, 2u);
}

TEST_F(cd_commands_test, audio_channels_are_read_and_set_through_the_players_own_block) {
    // Levels unlike the ones about to be set show that channels 2 and 3 are really overwritten,
    // not just channels 0 and 1.
    cd_audio.cd_volume_levels[2] = 17;
    cd_audio.cd_volume_levels[3] = 34;
    constexpr u32 buffer = 0x500000;
    // After the leading code byte come four pairs of input channel and volume. The 99h is a
    // deliberately wrong code: the player must send its own 3 without altering the caller's byte.
    const std::vector<u8> order{0x99, 0, 40, 1, 50, 2, 60, 3, 70};
    for (u32 i = 0; i < order.size(); ++i) mem_write8(buffer + i, order[i]);
    regs.eax = buffer;
    ASSERT_TRUE(call_guest(krnx::cd_set_audio_channels));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(buffer, 9), order);  // the caller's bytes stay
    EXPECT_EQ(read_guest_bytes(pointer(channel_block), 9), (std::vector<u8>{3, 0, 40, 1, 50, 2, 60, 3, 70}));
    expect_ioctl(ioctl_header, 30, 12, channel_block, 9);
    EXPECT_EQ((std::vector<u8>(cd_audio.cd_volume_levels, cd_audio.cd_volume_levels + 4)),
              (std::vector<u8>{40, 50, 60, 70}));

    constexpr u32 reply = 0x500100;
    // The filler makes the copy's end visible: nine bytes are the reply, and the tenth must still
    // be EEh. The reply begins with the request's code 4, which is copied along with the rest.
    fill_guest_memory(0xEE, reply, 16);
    regs.eax = reply;
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(krnx::cd_get_audio_channels));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(reply, 10), (std::vector<u8>{4, 0, 40, 1, 50, 2, 60, 3, 70, 0xEE}));
    expect_ioctl(ioctl_header, 30, 3, channel_block, 9);
    EXPECT_EQ(mem_read16(status_word), mscdex_status_done);
    const u32 header = pointer(ioctl_header);
    // Permitted writes are the caller's nine bytes, the player's block and header, the status, the
    // DPMI blocks used by cd_request and the stack. Anything else changed in memory is reported.
    EXPECT_EQ(snapshot.writes_outside({{reply, 9},
                                       {pointer(channel_block), 9},
                                       {header, 30},
                                       {status_word, 2},
                                       {0x66bc70, 0x60},
                                       {regs.esp - 256, 256}}),
              "");
}

TEST_F(cd_commands_test, the_door_is_locked_and_unlocked_with_ioctl_output_1) {
    for (u32 al : {1u, 0u}) {
        // The upper 24 bits are noise; only AL may reach the block, as its second byte.
        regs.eax = 0xABCDEF00 | al;
        ASSERT_TRUE(call_guest(krnx::cd_lock_door));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_bytes(pointer(door_block), 2), (std::vector<u8>{1, u8(al)}));
        expect_ioctl(ioctl_header, 30, 12, door_block, 2);
        EXPECT_EQ(mem_read16(status_word), mscdex_status_done);
    }
}

TEST_F(cd_commands_test, the_wait_for_a_disc_asks_up_to_500_times) {
    struct row {
        u32 ready_at;  // request that first answers something but 8102h (0 = never)
        u32 highest_track;
        u32 requests, result, last_track_after;
    };
    // An answer to request 500 comes too late: the result is 0 even though the drive was ready,
    // while 499 still succeeds. Once ready, a last track above 30 is replaced by 35, so 30 stays
    // and 31 or 200 becomes 35.
    const row rows[] = {
        {0, 3, 500, 0, 3}, {500, 3, 500, 0, 3}, {499, 3, 499, 1, 3},
        {1, 31, 1, 1, 35}, {1, 30, 1, 1, 30},   {7, 200, 7, 1, 35},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.ready_at);
        u32 n = 0;
        recording_double drive(krnx::cd_get_disc_info, 0, [&](const recorded_call&) {
            ++n;
            // 8102h is the error bit, the done bit and code 2, drive not ready. The drive stays
            // ready from request ready_at onwards.
            mem_write16(status_word, r.ready_at != 0 && n >= r.ready_at ? 0x0100 : 0x8102);
            mem_write8(last_track, r.highest_track);
        });
        ASSERT_TRUE(call_guest(krnx::cd_wait_ready));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(n, r.requests);
        EXPECT_EQ(regs.eax, r.result);
        EXPECT_EQ(mem_read8(last_track), r.last_track_after);
    }
    // The real drive is ready at once; an error other than 8102h counts as ready too.
    ASSERT_TRUE(call_guest(krnx::cd_wait_ready));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(mem_read8(last_track), 3u);
}

}  // namespace
