// The CD-ROM extension on guest memory: int 2Fh, device requests and their
// control blocks, over a track table set up by hand (tracks without files play
// silence), so that every answer can be checked byte for byte.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "host/core/dpmi.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/dos/cd_audio.h"
#include "host/dos/mscdex.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Where the tests put a request: the header in the first megabyte and the
// control block it points at as a real-mode far pointer (segment 0x5000).
constexpr u32 header = 0x4000;
constexpr u16 block_segment = 0x5000;
constexpr u16 block_offset = 0x0010;
// A real-mode address is segment * 16 + offset, here 0x50000 + 0x10 = 0x50010. Requests carry the
// two halves, while the tests read and write memory at this sum.
constexpr u32 block = block_segment * 16u + block_offset;

// Builds on the guest memory fixture, so its SetUp runs first and its TearDown last. The CD state
// and log level are global: the state is reset on both sides of a test, and the level is raised
// for the message checks and put back afterwards.
class mscdex_test : public guest_fixture {
protected:
    u32 saved_log_level = 0;

    void SetUp() override {
        guest_fixture::SetUp();
        reset_cd_audio();
        saved_log_level = log_level;
        log_level = 2;
    }
    void TearDown() override {
        reset_cd_audio();
        log_level = saved_log_level;
        guest_fixture::TearDown();
    }

    // A disc of data_sectors with audio tracks of these lengths, one after the other.
    static void fake_disc(u32 data_sectors, std::initializer_list<u32> lengths) {
        // Starts from an empty table, so nothing is left of an earlier disc. Track 1 is the data
        // track from sector 0, and audio starts at track 2. With 1000 and {750, 300}, track 2
        // starts at 1000, track 3 at 1750, and the lead-out is at 2050.
        cd_table = cd_track_table{};
        cd_table.data_sectors = data_sectors;
        cd_table.tracks[1].length_sectors = data_sectors;
        cd_table.last_track = 1;
        u32 running = data_sectors;
        for (u32 length : lengths) {
            cd_track_entry& t = cd_table.tracks[++cd_table.last_track];
            t.start_sector = running;
            t.length_sectors = length;
            running += length;
        }
        cd_table.total_sectors = running;
        cd_audio.table_built = 1;
    }

    // Sets the three registers in full and leaves the others alone, so a test that needs es_base
    // must set it before the call.
    static void int2f(u32 eax, u32 ebx = 0, u32 ecx = 0) {
        regs.eax = eax;
        regs.ebx = ebx;
        regs.ecx = ecx;
        soft_int(0x2F);
    }

    // Sends the request at `header` through int 2Fh 1510h for drive D:; its status.
    static u16 send(u8 command) {
        mem_write8(header + 2, command);
        // A marker in the status word: if the request is not answered, send returns 0xEEEE instead
        // of the status of an earlier request.
        mem_write16(header + 3, 0xEEEE);
        regs.es_base = 0;
        int2f(0x1510, header, 3);
        return mem_read16(header + 3);
    }

    // An IOCTL request (input 3, output 12) whose control block begins with these bytes.
    static u16 ioctl(u8 command, std::initializer_list<u8> bytes) {
        // The filler shows where an answer ends: a byte that the driver did not write still reads
        // 0xCC. It goes in before the request bytes, which then overwrite the front of it.
        for (u32 i = 0; i < 16; ++i) mem_write8(block + i, 0xCC);
        u32 i = 0;
        for (u8 b : bytes) mem_write8(block + i++, b);
        mem_write16(header + 0x0E, block_offset);
        mem_write16(header + 0x10, block_segment);
        return send(command);
    }

    // Mode 0 takes start as a plain sector number and mode 1 as a Red Book address. The second
    // value is a number of sectors, not an end: start 1000 with count 10 ends at 1010.
    static u16 play(u32 start, u32 count, u8 mode = 0) {
        mem_write8(header + 0x0D, mode);
        mem_write32(header + 0x0E, start);
        mem_write32(header + 0x12, count);
        return send(0x84);
    }

    // The result may contain zero bytes, so the expected strings are built with an explicit
    // length; a bare literal would stop at its first zero.
    static std::string block_bytes(u32 first, u32 count) {
        std::string out;
        for (u32 i = 0; i < count; ++i) out += static_cast<char>(mem_read8(block + first + i));
        return out;
    }
};

TEST_F(mscdex_test, red_book_addresses_count_from_two_seconds_before_sector_zero) {
    // An address is (sector + 150) split at 75 frames a second and 60 seconds a minute, stored
    // frame first. Sector 1750 gives 1900 = 25 * 75 + 25, so second 25 and frame 25; sector 4350
    // gives 4500, exactly one minute.
    struct msf_case {
        u32 sector;
        u8 frame, second, minute;
    };
    const msf_case cases[] = {
        {0, 0, 2, 0},
        {1, 1, 2, 0},
        {74, 74, 2, 0},
        {1750, 25, 25, 0},
        {4349, 74, 59, 0},
        {4350, 0, 0, 1},
        {333000, 0, 2, 74},              // 74 minutes
        {300 * 4500, 0, 2, 300 & 0xFF},  // the minute keeps its low 8 bits
    };
    for (const msf_case& c : cases) {
        // Filled beforehand so that the check of the fourth byte shows that write_msf clears it.
        mem_write32(0x6000, 0xDDDDDDDD);
        write_msf(0x6000, c.sector);
        EXPECT_EQ(mem_read8(0x6000), c.frame) << c.sector;
        EXPECT_EQ(mem_read8(0x6001), c.second) << c.sector;
        EXPECT_EQ(mem_read8(0x6002), c.minute) << c.sector;
        EXPECT_EQ(mem_read8(0x6003), 0) << c.sector;
        // The way back works only while the minute fits in its byte, that is below 256 minutes of
        // 4500 frames. The last case has lost its high bits and cannot be recovered.
        if (c.sector + 150 < 256 * 4500) {
            EXPECT_EQ(read_cd_address(0x6000, 1), c.sector) << c.sector;
        }
    }
    // 00:00:00 lies in the lead-in: sector 0. HSG is the plain sector number.
    mem_write32(0x6000, 0);
    EXPECT_EQ(read_cd_address(0x6000, 1), 0u);
    // 1 * 75 + 73 = 148, which is less than the 150 to subtract. The result must stop at 0 and not
    // wrap to a huge sector number.
    mem_write32(0x6000, 0x00000149);  // frame 73, second 1: still two frames before sector 0
    EXPECT_EQ(read_cd_address(0x6000, 1), 0u);
    mem_write32(0x6000, 123456);
    EXPECT_EQ(read_cd_address(0x6000, 0), 123456u);
    // An address mode other than 1, here 7, is read as a plain sector number.
    EXPECT_EQ(read_cd_address(0x6000, 7), 123456u);
}

TEST_F(mscdex_test, multiplex_functions_describe_one_drive_d) {
    int2f(0x1500);
    EXPECT_EQ(regs.ebx & 0xFFFF, 1u);
    EXPECT_EQ(regs.ecx & 0xFFFF, 3u);

    // BX carries the signature for both drives, so it tells only that the extension is present. AX
    // tells whether the drive in CX is a CD-ROM drive; drives count from A: = 0, so 3 is D:.
    int2f(0x150B, 0, 3);
    EXPECT_EQ(regs.eax & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(regs.ebx & 0xFFFF, 0xADADu);
    int2f(0x150B, 0, 2);
    EXPECT_EQ(regs.eax & 0xFFFF, 0u);
    EXPECT_EQ(regs.ebx & 0xFFFF, 0xADADu);

    int2f(0x150C);
    // The version has its major number in BH and its minor in BL: 2 and 0x17 = 23.
    EXPECT_EQ(regs.ebx & 0xFFFF, 0x0217u);

    regs.es_base = 0x7000;
    int2f(0x150D, 0xABCD0020);  // the offset is BX alone
    EXPECT_EQ(mem_read8(0x7020), 3);

    int2f(0x1686);
    EXPECT_EQ(regs.eax & 0xFFFF, 0u);

    log_capture log;
    // An unknown function must leave the registers as they came in, since other handlers on this
    // interrupt could own it, and put a line in the log.
    int2f(0x1234, 0x11, 0x22);
    EXPECT_EQ(regs.eax, 0x1234u);
    EXPECT_EQ(regs.ebx, 0x11u);
    EXPECT_EQ(regs.ecx, 0x22u);
    EXPECT_TRUE(log.contains("int 2Fh AX=1234"));
}

TEST_F(mscdex_test, a_request_for_another_drive_is_not_answered) {
    // Written by hand because send() fixes the drive at 3. With drive 2 in CX the marker has to
    // survive, as no status is stored at all.
    mem_write8(header + 2, 0x83);
    mem_write16(header + 3, 0xEEEE);
    int2f(0x1510, header, 2);
    EXPECT_EQ(mem_read16(header + 3), 0xEEEEu);
}

TEST_F(mscdex_test, ioctl_input_answers_each_code) {
    fake_disc(1000, {750, 300});
    // Playback positions count stereo samples, 588 to a sector (44100 / 75). The extra 17 must be
    // dropped, so the position still reports as sector 1100.
    cd_audio.position = 1100 * 588 + 17;
    cd_audio.cd_volume_levels[1] = 0x80;
    struct ioctl_case {
        std::initializer_list<u8> request;
        std::string expected;  // block bytes from offset 1
    };
    // The 0xCC at the end of each expected string checks that the answer stops there. Code 8 gives
    // 0x03E8 = 1000, the data sectors, not the 2050 of the whole disc; code 7 gives a sector size
    // of 0x0800 = 2048.
    const ioctl_case cases[] = {
        {{0}, std::string("\0\0\0\0\xCC", 5)},
        {{1, 0}, std::string("\0\x4C\x04\0\0\xCC", 6)},        // HSG sector 1100
        {{1, 1}, std::string("\x01\x32\x10\x00\x00\xCC", 6)},  // 1100 + 150 = 00:16:50
        {{4}, std::string("\x00\xFF\x01\x80\x02\xFF\x03\xFF\xCC", 9)},
        {{6}, std::string("\x14\x03\0\0\xCC", 5)},
        {{7, 0}, std::string("\0\x00\x08\xCC", 4)},
        {{8}, std::string("\xE8\x03\0\0\xCC", 5)},
        {{9}, std::string("\x01\xCC", 2)},
    };
    for (const ioctl_case& c : cases) {
        const u8 code = *c.request.begin();
        EXPECT_EQ(ioctl(3, c.request), mscdex_status_done) << int(code);
        EXPECT_EQ(block_bytes(1, static_cast<u32>(c.expected.size())), c.expected) << int(code);
    }
    // Disc info: first track 1, last 3, lead-out at sector 2050 (+ 150 = 00:29:25).
    ASSERT_EQ(ioctl(3, {10}), mscdex_status_done);
    EXPECT_EQ(block_bytes(1, 7), std::string("\x01\x03\x19\x1D\x00\x00\xCC", 7));
    // Track info: the data track at 00:02:00 with control 40h; track 3 at 1750 (+ 150 = 00:25:25).
    ASSERT_EQ(ioctl(3, {11, 1}), mscdex_status_done);
    EXPECT_EQ(block_bytes(1, 7), std::string("\x01\x00\x02\x00\x00\x40\xCC", 7));
    ASSERT_EQ(ioctl(3, {11, 3}), mscdex_status_done);
    EXPECT_EQ(block_bytes(1, 7), std::string("\x03\x19\x19\x00\x00\x00\xCC", 7));
}

TEST_F(mscdex_test, track_info_for_a_track_that_does_not_exist_is_refused_untouched) {
    fake_disc(1000, {750});
    // The disc has tracks 1 and 2, so 0 and 3 lie just outside the range on either side.
    for (u8 track : {u8{0}, u8{3}, u8{99}}) {
        EXPECT_EQ(ioctl(3, {11, track}), mscdex_status_unknown_unit) << int(track);
        // Checked from offset 2 because byte 1 holds the track number that the request itself put
        // there.
        EXPECT_EQ(block_bytes(2, 6), std::string(6, '\xCC')) << int(track);
    }
}

TEST_F(mscdex_test, unknown_ioctl_codes_and_commands_are_refused_and_logged) {
    fake_disc(1000, {750});
    log_capture log;
    EXPECT_EQ(ioctl(3, {0x20}), mscdex_status_unknown_command);
    EXPECT_EQ(block_bytes(1, 8), std::string(8, '\xCC'));
    // Code 7 is answered as IOCTL input in another test, but output has its own set of codes and
    // refuses it.
    EXPECT_EQ(ioctl(12, {7}), mscdex_status_unknown_command);
    EXPECT_EQ(send(0x80), mscdex_status_unknown_command);
    EXPECT_TRUE(log.contains("MSCDEX: IOCTL input 32 not emulated"));
    EXPECT_TRUE(log.contains("MSCDEX: IOCTL output 7 not emulated"));
    EXPECT_TRUE(log.contains("MSCDEX: device request 128 not emulated"));
}

TEST_F(mscdex_test, q_channel_gives_the_track_in_bcd_and_both_times) {
    // Twelve tracks of 100 sectors after 1000 data sectors: track 12 starts at 2000.
    fake_disc(1000, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    ASSERT_EQ(cd_table.last_track, 12u);
    cd_audio.position = u64{2000 + 80} * 588 + 300;  // 80 sectors into track 12
    ASSERT_EQ(ioctl(3, {12}), mscdex_status_done);
    // 01h, track 12h, index 1, 00:01:05 into the track, 0, disc 2230 = 00:29:55.
    EXPECT_EQ(block_bytes(1, 11), std::string("\x01\x12\x01\x00\x01\x05\x00\x00\x1D\x37\xCC", 11));

    cd_audio.position = 10 * 588;  // in the data track
    ASSERT_EQ(ioctl(3, {12}), mscdex_status_done);
    // The 4 in the first byte marks a data track. Sector 10 is frame 0Ah within the track and 10 +
    // 150 = 2 * 75 + 10 on the disc.
    EXPECT_EQ(block_bytes(1, 10), std::string("\x41\x01\x01\x00\x00\x0A\x00\x00\x02\x0A", 10));
}

TEST_F(mscdex_test, play_is_cut_at_the_lead_out_and_the_drive_is_busy_while_it_plays) {
    fake_disc(1000, {750});
    log_capture log;
    EXPECT_EQ(play(1000, 100000), mscdex_status_done | mscdex_status_busy);
    EXPECT_TRUE(log.contains("CD: play sectors 1000 to 1750"));
    EXPECT_EQ(cd_audio.position, 1000u * 588);
    // The request asks for 100000 sectors, but the disc ends at 1750, so the end is cut there and
    // the request still succeeds.
    EXPECT_EQ(cd_audio.end, 1750u * 588);

    // Audio status: not paused, play from 00:15:25 (1150) to 00:25:25 (1900).
    ASSERT_EQ(ioctl(3, {15}), mscdex_status_done | mscdex_status_busy);
    // The paused flag takes two bytes; then come the start and end as four-byte addresses, frame
    // first: 19 0F is frame 25, second 15.
    EXPECT_EQ(block_bytes(1, 11), std::string("\x00\x00\x19\x0F\x00\x00\x19\x19\x00\x00\xCC", 11));

    // Red Book start: 00:15:25 is sector 1000.
    EXPECT_EQ(play(0x000F19, 10, 1), mscdex_status_done | mscdex_status_busy);
    EXPECT_EQ(cd_audio.play_start_sector, 1000u);
    EXPECT_EQ(cd_audio.play_end_sector, 1010u);
}

TEST_F(mscdex_test, an_empty_play_request_leaves_playback_off_but_is_done) {
    fake_disc(1000, {750});
    // Three ways to have nothing to play: a count of zero, a start exactly at the lead-out, and a
    // start far beyond it, where the remaining length must not go below zero.
    EXPECT_EQ(play(1200, 0), mscdex_status_done);
    EXPECT_EQ(cd_audio.playing, 0);
    EXPECT_EQ(play(1750, 10), mscdex_status_done);
    EXPECT_EQ(cd_audio.playing, 0);
    EXPECT_EQ(play(5000, 10), mscdex_status_done);
    EXPECT_EQ(cd_audio.playing, 0);
}

TEST_F(mscdex_test, stop_pauses_then_ends_and_resume_only_continues_a_pause) {
    fake_disc(1000, {750});
    ASSERT_EQ(play(1000, 750), mscdex_status_done | mscdex_status_busy);
    // Moved away from the start, so a resume that began again at sector 1000 would show.
    cd_audio.position = 1200 * 588;

    EXPECT_EQ(send(0x85), mscdex_status_done);  // paused: no busy bit
    // A pause keeps playing at 1 and sets paused beside it. The busy bit needs playing without
    // paused, which is why requests sent during the pause report only done.
    EXPECT_EQ(cd_audio.playing, 1);
    EXPECT_EQ(cd_audio.paused, 1);
    EXPECT_EQ(cd_audio.position, 1200u * 588);
    EXPECT_EQ(send(0x83), mscdex_status_done);  // any request while paused
    ASSERT_EQ(ioctl(3, {15}), mscdex_status_done);
    EXPECT_EQ(mem_read16(block + 1), 1u);

    EXPECT_EQ(send(0x88), mscdex_status_done | mscdex_status_busy);  // resume
    EXPECT_EQ(cd_audio.paused, 0);
    EXPECT_EQ(cd_audio.position, 1200u * 588);
    EXPECT_EQ(send(0x83), mscdex_status_done | mscdex_status_busy);
    // The busy bit is added to errors too, so a refused request still tells that the disc is
    // playing.
    EXPECT_EQ(send(0x80), mscdex_status_unknown_command | mscdex_status_busy);

    EXPECT_EQ(send(0x85), mscdex_status_done);  // pause again
    // What a stop does depends on the state: during playback it pauses, and during a pause it
    // clears both flags, after which a resume finds nothing to continue.
    EXPECT_EQ(send(0x85), mscdex_status_done);  // a second stop ends playback
    EXPECT_EQ(cd_audio.playing, 0);
    EXPECT_EQ(cd_audio.paused, 0);
    EXPECT_EQ(send(0x88), mscdex_status_done);  // nothing to resume
    EXPECT_EQ(cd_audio.playing, 0);
}

TEST_F(mscdex_test, ioctl_output_sets_volumes_resets_the_drive_and_ignores_the_door) {
    fake_disc(1000, {750});
    ASSERT_EQ(play(1000, 750), mscdex_status_done | mscdex_status_busy);
    // These codes are accepted without effect: the busy bit in the status shows that playback goes
    // on.
    for (u8 code : {u8{0}, u8{1}, u8{5}})
        EXPECT_EQ(ioctl(12, {code, 1}), mscdex_status_done | mscdex_status_busy) << int(code);
    // Channel numbers (bytes 1, 3, 5, 7) are ignored; the volumes follow them.
    EXPECT_EQ(ioctl(12, {3, 9, 0x10, 9, 0x20, 9, 0x30, 9, 0x40}), mscdex_status_done | mscdex_status_busy);
    EXPECT_EQ(cd_audio.cd_volume_levels[0], 0x10);
    EXPECT_EQ(cd_audio.cd_volume_levels[1], 0x20);
    EXPECT_EQ(cd_audio.cd_volume_levels[2], 0x30);
    EXPECT_EQ(cd_audio.cd_volume_levels[3], 0x40);
    // The missing busy bit already shows that the reset has stopped playback.
    EXPECT_EQ(ioctl(12, {2}), mscdex_status_done);
    EXPECT_EQ(cd_audio.playing, 0);
    EXPECT_EQ(cd_audio.cd_volume_levels[1], 0x20);  // a reset keeps the volumes
}

TEST_F(mscdex_test, real_mode_int_2f_through_dpmi_reaches_es_times_16_plus_bx) {
    fake_disc(1000, {750});
    constexpr u32 call_block = 0x8000;
    // Goes through int 31h function 0300h, which simulates a real-mode interrupt (BL = 2Fh) with
    // the registers from the block at ES:EDI. Results come back in that block, not in regs, so the
    // checks read memory. It is cleared for each call so that values from the call before cannot
    // pass for new ones.
    auto real_mode = [&](u16 ax, u16 es, u16 bx, u16 cx) {
        for (u32 i = 0; i < rm_block_size; ++i) mem_write8(call_block + i, 0);
        mem_write32(call_block + rm_block_eax, ax);
        mem_write32(call_block + rm_block_ebx, bx);
        mem_write32(call_block + rm_block_ecx, cx);
        mem_write16(call_block + rm_block_es, es);
        regs.eax = 0x0300;
        regs.ebx = 0x2F;
        regs.ecx = 0;
        regs.es_base = 0;
        regs.edi = call_block;
        soft_int(0x31);
        EXPECT_EQ(regs.cf, 0);
    };
    real_mode(0x1500, 0, 0, 0);
    EXPECT_EQ(mem_read32(call_block + rm_block_ebx), 1u);
    EXPECT_EQ(mem_read32(call_block + rm_block_ecx), 3u);

    // 0x0600 * 16 + 4 = 0x6004, so the segment has to be turned into a base before the handler
    // stores the drive number.
    real_mode(0x150D, 0x0600, 0x0004, 0);
    EXPECT_EQ(mem_read8(0x6004), 3);

    // Audio disc info through a request at 0600:0100 pointing at 0500:0010.
    mem_write8(0x6100 + 2, 3);
    mem_write16(0x6100 + 0x0E, block_offset);
    mem_write16(0x6100 + 0x10, block_segment);
    mem_write8(block, 10);
    real_mode(0x1510, 0x0600, 0x0100, 3);
    EXPECT_EQ(mem_read16(0x6100 + 3), mscdex_status_done);
    // The disc has one data and one audio track, so the last track is 2. Reaching it takes two
    // real-mode addresses: ES:BX for the request and the far pointer inside it for the control
    // block.
    EXPECT_EQ(mem_read8(block + 2), 2);
}

}  // namespace
