// A whole program playing CD audio: CDPLAY.EXE, a real LE file in a game
// folder beside a CD image made with genisoimage and tracks made with sox and
// oggenc, talks to the CD-ROM extension through int 2Fh from protected mode
// and through DPMI 0300h, and hears its track through mix_cd_audio.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/interrupts.h"
#include "host/core/programs.h"
#include "host/devices/vga.h"
#include "host/dos/cd_audio.h"
#include "host/dos/mscdex.h"
#include "tests/host/dos/cd_audio_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/le_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/ogg_fixtures.h"

namespace {

const tone_spec track2_tone{2 * 44100, 2, 440, 660};  // 150 sectors
const tone_spec track4_tone{588 * 20, 1, 1200, 0};    // 20 sectors

std::vector<u8> build_program() {
    le_builder module;
    const u32 code = module.add_object(0x10000, 0x2000, le_object_code);
    const u32 data = module.add_object(0x20000, 0x1000, le_object_data);
    module.add_page(code, std::vector<u8>(2048, 0x90));
    module.add_page(data, std::vector<u8>(0x40, 0x22));
    return module.build();
}

std::string bytes(const u8* p, u32 n) { return std::string(reinterpret_cast<const char*>(p), n); }

class cd_audio_program_test : public ::testing::Test {
protected:
    temp_folders folders;
    u32 image_sectors = 0;

    void SetUp() override {
        make_folders(folders.game + "/BIN");
        save_bytes(folders.game + "/BIN/CDPLAY.EXE", build_program());
        std::snprintf(cdplay_program_sha1, sizeof cdplay_program_sha1, "%s",
                      sha1_of(folders.game + "/BIN/CDPLAY.EXE").c_str());
        const std::string disc = folders.root + "/disc";
        make_folders(disc + "/DATA");
        write_file(disc + "/DATA/INTRO.TXT", "the data track");
        make_iso_genisoimage(disc, folders.game + "/KRANX.ISO");
        image_sectors = static_cast<u32>(std::filesystem::file_size(folders.game + "/KRANX.ISO") / 2048);
        make_tone_ogg(folders.game + "/KRANX1.OGG", track2_tone);
        write_file(folders.game + "/KRANX2.OGG", "");
        make_tone_ogg(folders.game + "/KRANX3.OGG", track4_tone);

        ASSERT_TRUE(start_program_run(folders.game, folders.save, folders.game + "/KRANX.ISO"));
        cdplay_seen = cdplay_observation{};
    }
    void TearDown() override { end_program_run(); }
};

TEST_F(cd_audio_program_test, a_program_finds_the_drive_plays_pauses_resumes_and_stops_its_music) {
    log_capture log;
    EXPECT_EQ(exec_command("C:\\BIN\\CDPLAY.EXE"), 0u);
    const cdplay_observation& seen = cdplay_seen;
    ASSERT_TRUE(seen.ran);
    EXPECT_TRUE(log.contains("CD: 4 tracks, " + std::to_string(image_sectors + 150 + 20) + " sectors"));

    EXPECT_EQ(seen.install_bx, 1u);
    EXPECT_EQ(seen.install_cx, 3u);
    EXPECT_EQ(seen.drive_letter, 3u);

    // Disc info: tracks 1 to 4, the lead-out after the data track and both tones.
    EXPECT_EQ(seen.disc_info.status, mscdex_status_done);
    EXPECT_EQ(seen.disc_info.block[1], 1);
    EXPECT_EQ(seen.disc_info.block[2], 4);
    const u32 lead_out = image_sectors + 170 + 150;
    EXPECT_EQ(bytes(seen.disc_info.block + 3, 4),
              bytes(std::vector<u8>{u8(lead_out % 75), u8(lead_out / 75 % 60), u8(lead_out / 4500), 0}.data(), 4));

    EXPECT_EQ(seen.track_info[0].status, mscdex_status_unknown_unit);
    EXPECT_EQ(seen.track_info[1].status, mscdex_status_done);
    EXPECT_EQ(bytes(seen.track_info[1].block + 2, 5), bytes(std::vector<u8>{0, 2, 0, 0, 0x40}.data(), 5));
    const u32 track2 = image_sectors + 150;
    EXPECT_EQ(seen.track_info[2].status, mscdex_status_done);
    EXPECT_EQ(bytes(seen.track_info[2].block + 2, 5),
              bytes(std::vector<u8>{u8(track2 % 75), u8(track2 / 75 % 60), u8(track2 / 4500), 0, 0}.data(), 5));
    // Track 3 (the empty file) has no length: track 4 starts where it does.
    EXPECT_EQ(bytes(seen.track_info[3].block + 2, 4), bytes(seen.track_info[4].block + 2, 4));

    // Playing: busy, and the mixer hears track 2 one frame late.
    EXPECT_EQ(seen.play.status, mscdex_status_done | mscdex_status_busy);
    const std::vector<i16> ref = sox_decode(folders.game + "/KRANX1.OGG");
    ASSERT_EQ(ref.size(), 2u * track2_tone.frames);
    EXPECT_EQ(seen.playing[0], 0);
    u32 off = 0;
    for (u32 i = 1; i < cdplay_chunk; ++i)
        if (std::abs(seen.playing[2 * i] - ref[2 * i - 2]) > 2 ||
            std::abs(seen.playing[2 * i + 1] - ref[2 * i - 1]) > 2)
            ++off;
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(seen.q_channel.status, mscdex_status_done | mscdex_status_busy);
    EXPECT_EQ(seen.q_channel.block[1], 0x01);
    EXPECT_EQ(seen.q_channel.block[2], 0x02);        // track 2
    EXPECT_EQ(seen.q_channel.block[6], 1024 / 588);  // one sector in: frame 1

    // The first stop pauses: not busy, paused in the status, nothing heard.
    EXPECT_EQ(seen.first_stop.status, mscdex_status_done);
    EXPECT_EQ(seen.paused_status.status, mscdex_status_done);
    EXPECT_EQ(seen.paused_status.block[1], 1);
    EXPECT_EQ(std::vector<i16>(seen.paused, seen.paused + 2 * cdplay_chunk), std::vector<i16>(2 * cdplay_chunk, 0));
    // Resume goes on where the pause held it.
    EXPECT_EQ(seen.resume.status, mscdex_status_done | mscdex_status_busy);
    off = 0;
    for (u32 i = 0; i < cdplay_chunk; ++i) {
        const u32 r = cdplay_chunk + i - 1;
        if (std::abs(seen.resumed[2 * i] - ref[2 * r]) > 2 || std::abs(seen.resumed[2 * i + 1] - ref[2 * r + 1]) > 2)
            ++off;
    }
    EXPECT_EQ(off, 0u);
    // Stop pauses, stop again ends, and a resume then has nothing to resume.
    EXPECT_EQ(seen.second_stop.status, mscdex_status_done);
    EXPECT_EQ(seen.third_stop.status, mscdex_status_done);
    EXPECT_EQ(seen.late_resume.status, mscdex_status_done);

    // From the silent track to the lead-out: track 4 is heard and playback ends by itself.
    EXPECT_EQ(seen.silent_track_play.status, mscdex_status_done | mscdex_status_busy);
    EXPECT_EQ(seen.chunks_until_idle, (20 * 588 + cdplay_chunk - 1) / cdplay_chunk);
    EXPECT_GT(seen.heard_frames, track4_tone.frames * 9 / 10);
    EXPECT_EQ(cd_audio.playing, 0);

    EXPECT_EQ(seen.real_mode_status, mscdex_status_done);
    EXPECT_EQ(seen.real_mode_last_track, 4);
}

// The control block may lie in the VGA window: its bytes then go through the
// adapter, as the guest's own stores would.
class mscdex_vga_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        reset_vga();
        vga_set_mode(0x13);
        reset_cd_audio();
    }
    void TearDown() override {
        reset_cd_audio();
        reset_vga();
        guest_fixture::TearDown();
    }
};

TEST_F(mscdex_vga_test, a_control_block_in_the_window_is_read_and_written_through_the_adapter) {
    // The block starts two bytes below the window: disc info crosses into it.
    const u32 block = 0x9FFFE;
    mem_write8(block, 10);
    mem_write16(0x4000 + 0x0E, block & 0xF);
    mem_write16(0x4000 + 0x10, block >> 4);
    mem_write8(0x4000 + 2, 3);
    regs.eax = 0x1510;
    regs.ebx = 0x4000;
    regs.ecx = 3;
    regs.es_base = 0;
    soft_int(0x2F);
    EXPECT_EQ(mem_read16(0x4000 + 3), mscdex_status_done);
    EXPECT_EQ(mem_read8(block + 1), 1);  // still guest memory
    // No image and no files: one track, lead-out at sector 0 = 00:02:00.
    const u8 expected[5] = {1, 0, 2, 0, 0};
    for (u32 i = 0; i < 5; ++i) {  // block byte 2 + i is window byte i
        EXPECT_EQ(vga.planes[i & 3][i & 0xFFFC], expected[i]) << i;
        EXPECT_EQ(*guest_ptr(0xA0000 + i), 0) << i;
    }
}

}  // namespace
