// CD-ROM access against the host's CD-ROM extension, over a CD image made
// by xorriso and two one-second Ogg tracks made by sox and oggenc in the
// game folder (made before the run on the Windows side): the drive found, the disc's tracks and lead-out, the tray
// closed with and without audio playing, the buffers taken once, failed
// allocations, request addresses and the Red Book conversions.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/sound/cd_requests.h"
#include "host/core/memory_pools.h"
#include "host/dos/cd_audio.h"
#include "player/sound/entries.h"
#include "player/sound/player_cd_state.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "tests/player/sound/player_disc.h"
#include "tests/player/sound/register_checks.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/test_disc.h"
#if !defined(_WIN32)
#include "tests/support/shell_commands.h"
#endif

namespace {

using namespace zuzi;
using namespace player_cd_state;
namespace header = mscdex_request_header;

// The disc: the data track (the image) and two audio tracks of one second.
struct player_disc {
    // Held by pointer so that the suite's end can destroy the folders, while the static object
    // itself lives on until the program exits.
    std::unique_ptr<temp_folders> folders;
    u32 image_sectors = 0;   // of the image file: the data track, as the extension counts it
    u32 volume_sectors = 0;  // as isoinfo reports the volume (xorriso pads the file beyond it)
    std::string image() const { return folders->game + "/KRANX.ISO"; }
};

#if !defined(_WIN32)
// Takes the number behind the 16-character label of the first matching line: "Volume size is: 412"
// gives 412. Without such a line the result is 0, which the first test refuses before it relies on
// the figure.
u32 isoinfo_volume_size(const std::string& image) {
    std::istringstream lines(command_output("isoinfo -d -i " + shell_quote(image)));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Volume size is: ", 0) == 0) return static_cast<u32>(std::stoul(line.substr(16)));
    return 0;
}
#endif

class cd_rom_access_test : public player_fixture {
protected:
    // The disc is made once for the suite because the tools are slow to run for every test; the
    // program run, in contrast, is started anew in SetUp.
    static void SetUpTestSuite() {
        disc.folders = std::make_unique<temp_folders>();
        make_test_disc(disc.folders->game, disc.folders->root + "/disc", write_player_disc_tree, player_disc_tracks,
                       "KRANX_PLAYER_DISC");
#if defined(_WIN32)
        // No isoinfo runs under Wine: its figure comes with the disc.
        disc.volume_sectors = static_cast<u32>(
            std::strtoul(read_file(made_before_run("KRANX_PLAYER_DISC") + "/VOLUME.TXT").c_str(), nullptr, 10));
#else
        disc.volume_sectors = isoinfo_volume_size(disc.image());
#endif
        // A data sector holds 2048 bytes, so an image of 819200 bytes counts 400 sectors.
        disc.image_sectors = static_cast<u32>(load_bytes(disc.image()).size() / 2048);
    }
    // The folders must last until the final test, since every SetUp starts its run from the image
    // inside them.
    static void TearDownTestSuite() { disc.folders.reset(); }
    void SetUp() override {
        player_fixture::SetUp();
        ASSERT_TRUE(start_program_run(disc.folders->game, disc.folders->save, disc.image()));
        dpmi_memory_init();
        write_player_image_data();
    }
    void TearDown() override {
        end_program_run();
        player_fixture::TearDown();
    }
    // Calls the routine, checks that the registers other than EAX come back unchanged, and returns
    // EAX. The checks are EXPECT and not ASSERT because a fatal assertion cannot be used in a
    // function that returns a value.
    static u32 init() {
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(player_cd_init));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // The argument is the address of a variable holding a buffer's address, so this goes from the
    // variable to the buffer.
    static u32 pointer(u32 at) { return mem_read32(at); }
    // Segment in the high word, offset in the low one: 0x20040006 gives 0x20040 + 6 = 0x20046.
    static u32 real_to_linear(u32 far) { return (far >> 16) * 16 + (far & 0xFFFF); }

    static player_disc disc;
};
player_disc cd_rom_access_test::disc;

TEST_F(cd_rom_access_test, init_finds_drive_d_and_reads_the_disc) {
    ASSERT_GT(disc.volume_sectors, 0u);
    ASSERT_LE(disc.volume_sectors, disc.image_sectors);
    std::vector<u32> sizes;
    // Stands in for the allocator: it notes the size asked for in EAX and hands out addresses 0x40
    // apart, the first being 0x20040. All are multiples of 16, as real-mode blocks are.
    recording_double allocations(player_cd_alloc_conventional, 0, [&sizes](const recorded_call& call) {
        sizes.push_back(call.registers.eax);
        regs.eax = 0x20000 + 0x40 * static_cast<u32>(sizes.size());
    });
    EXPECT_EQ(init(), 1u);
    // Comparing whole lists checks the order of the requests as well as their sizes.
    EXPECT_EQ(sizes, std::vector<u32>(std::begin(player_cd_buffers::sizes), std::end(player_cd_buffers::sizes)));
    EXPECT_EQ(mem_read32(buffers_allocated), 1u);
    EXPECT_EQ(mem_read8(drive_count), 1u);
    // Drives count from A = 0, so D is 3.
    EXPECT_EQ(mem_read8(first_drive), 3u);
    EXPECT_EQ(mem_read32(drive_number), 3u);
    EXPECT_EQ(mem_read8(lowest_track), 1u);
    EXPECT_EQ(mem_read8(highest_track), 3u);
    // The extension counts the padded image file as the data track, so the sum starts from
    // image_sectors and not from the smaller volume size.
    const u32 leadout = disc.image_sectors + 75 + 75;  // a second of each track
    EXPECT_EQ(mem_read32(leadout_sector), leadout);
    // Red Book addresses run 150 frames, two seconds, ahead of sector numbers. A lead-out at
    // sector 600 becomes frame 750, which is minute 0, second 10, frame 0.
    const u32 rb = leadout + 150;
    EXPECT_EQ(read_guest_bytes(leadout_minute, 3), (std::vector<u8>{u8(rb / 4500), u8(rb / 75 % 60), u8(rb % 75)}));
    // The copy starts with the lowest and highest track; the lead-out follows in the order frame,
    // second, minute, the reverse of the three separate bytes above.
    EXPECT_EQ(read_guest_bytes(disc_info_copy, 6),
              (std::vector<u8>{1, 3, u8(rb % 75), u8(rb / 75 % 60), u8(rb / 4500), 0}));
    EXPECT_EQ(mem_read16(status_word), header::done) << "the close-tray request";
    EXPECT_EQ(mem_read32(audio_busy), 0u);

    // The requests as the extension got them.
    const u32 input = pointer(player_cd_buffers::input_header), output = pointer(player_cd_buffers::output_header);
    // Header length, subunit and command code: 3 is IOCTL input, and 12 in the other header is
    // IOCTL output.
    EXPECT_EQ(read_guest_bytes(input, 3), (std::vector<u8>{26, 0, 3}));
    // The request holds a real-mode far pointer while the player's variable holds a linear
    // address, so one is converted before the two are compared.
    EXPECT_EQ(real_to_linear(mem_read32(input + header::transfer_address)), pointer(player_cd_buffers::disc_block));
    // Seven bytes are the control code, the two track numbers and the four-byte lead-out address;
    // the copy checked above is this block without its code.
    EXPECT_EQ(mem_read16(input + header::transfer_count), 7u);
    EXPECT_EQ(mem_read8(pointer(player_cd_buffers::disc_block)), 10u);
    EXPECT_EQ(read_guest_bytes(output, 3), (std::vector<u8>{30, 0, 12}));
    EXPECT_EQ(real_to_linear(mem_read32(output + header::transfer_address)), pointer(player_cd_buffers::output_block));
    EXPECT_EQ(mem_read16(output + header::transfer_count), 1u);
    EXPECT_EQ(mem_read8(pointer(player_cd_buffers::output_block)), 5u) << "close tray";
    // DPMI function 0300h simulates a real-mode interrupt: BL holds its number, here 2Fh, and EDI
    // the address of the register block.
    EXPECT_EQ(mem_read16(check_registers + rt_register_block::eax), 0x0300u);
    EXPECT_EQ(mem_read8(check_registers + rt_register_block::ebx), 0x2Fu);
    EXPECT_EQ(mem_read32(check_registers + rt_register_block::edi), check_call);
}

TEST_F(cd_rom_access_test, a_second_init_allocates_nothing_and_sends_each_request_once) {
    EXPECT_EQ(init(), 1u);
    std::vector<u32> buffers;
    for (const u32 p : player_cd_buffers::pointers) buffers.push_back(mem_read32(p));
    for (const u32 b : buffers) EXPECT_LT(b, 0x100000u) << "conventional memory";
    // Placed only after the first init has taken the real buffers, so whatever it counts comes
    // from the second.
    recording_double allocations(player_cd_alloc_conventional);
    const pass_through sends(rt_call_interrupt_seg);
    // Values other than 0 show that init clears both flags itself and does not merely find them
    // clear.
    mem_write32(audio_busy, 7);
    mem_write32(second_flag, 7);
    EXPECT_EQ(init(), 1u);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(sends.count(), 3u) << "the check, the disc information and the tray, each once";
    for (u32 i = 0; i < player_cd_buffers::count; ++i)
        EXPECT_EQ(mem_read32(player_cd_buffers::pointers[i]), buffers[i]);
    EXPECT_EQ(mem_read32(audio_busy), 0u);
    EXPECT_EQ(mem_read32(second_flag), 0u);
}

TEST_F(cd_rom_access_test, audio_playing_makes_the_tray_busy_and_init_still_succeeds) {
    EXPECT_EQ(init(), 1u);
    // The first audio track begins right behind the data track, at sector image_sectors, and 75
    // sectors last one second.
    play_cd_audio(disc.image_sectors, 75);
    ASSERT_TRUE(cd_audio_busy());
    EXPECT_EQ(init(), 1u);
    EXPECT_EQ(mem_read16(status_word), header::done | header::busy);
    EXPECT_EQ(mem_read32(audio_busy), 1u);
    ASSERT_TRUE(call_guest(player_cd_close_tray));
    // The result is the reverse of audio_busy: 0 while the drive is busy, 1 otherwise. Init does
    // not pass this 0 on, as its own result above is still 1.
    EXPECT_EQ(regs.eax, 0u);
    // An error status without the busy bit counts as not busy.
    recording_double error(player_cd_ioctl_output, 0, [](const recorded_call&) { mem_write16(status_word, 0x8103); });
    // In 0x8103 the error bit 15 and the done bit 8 are set while the busy bit 9 is clear.
    ASSERT_TRUE(call_guest(player_cd_close_tray));
    EXPECT_EQ(regs.eax, 1u);
}

TEST_F(cd_rom_access_test, without_a_drive_init_returns_0_and_sends_no_request) {
    recording_double none(rt_call_interrupt_seg);  // an extension that answers nothing: BX stays 0
    // A marker, to show that the drive count is not written when no drive is reported.
    mem_write8(drive_count, 0x55);
    EXPECT_EQ(init(), 0u);
    // The one call is the check itself; the disc information and tray requests do not follow.
    EXPECT_EQ(none.count(), 1u);
    // The buffers are taken before the check, so they exist even when there is no drive.
    EXPECT_EQ(mem_read32(buffers_allocated), 1u);
    EXPECT_NE(mem_read32(player_cd_buffers::pointers[13]), 0u);
    EXPECT_EQ(mem_read8(drive_count), 0x55u);
    EXPECT_EQ(mem_read32(drive_number), 0u);
}

TEST_F(cd_rom_access_test, a_failed_allocation_gives_0_and_builds_nothing_at_address_0) {
    for (u32 failing = 0; failing < player_cd_buffers::count; ++failing) {
        SCOPED_TRACE(failing);
        // Buffers are taken once in a run, so every failing position needs a run of its own. The
        // framework's final TearDown then matches the last SetUp made here.
        TearDown();
        SetUp();
        u32 n = 0;
        recording_double allocations(player_cd_alloc_conventional, 0, [&n, failing](const recorded_call&) {
            // Only the chosen allocation fails. Those after it are still asked for, which is why n
            // reaches the full count below.
            regs.eax = n == failing ? 0 : 0x20000 + 0x40 * n;
            ++n;
        });
        recording_double requests(rt_call_interrupt_seg);
        // Covers the real-mode interrupt vectors at address 0, where a header built through a null
        // buffer pointer would land.
        guest_memory_snapshot snapshot(0, 0x400);
        EXPECT_EQ(init(), 0u);
        EXPECT_EQ(requests.count(), 0u);
        EXPECT_EQ(snapshot.writes_outside({}), "");
        EXPECT_EQ(init(), 0u) << "and again on the next call";
        EXPECT_EQ(n, player_cd_buffers::count) << "taken once";
    }
}

TEST_F(cd_rom_access_test, a_request_is_sent_as_segment_and_offset_of_its_linear_address) {
    EXPECT_EQ(init(), 1u);
    // The double has to set the done bit, because the routine repeats the call until it finds it.
    recording_double call(rt_call_interrupt_seg, 0,
                          [](const recorded_call&) { mem_write16(0x12345 + header::status, 0x0100); });
    regs.eax = 0x12345;
    const guest_registers before = regs;
    ASSERT_TRUE(call_guest(player_cd_request));
    EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x100u);
    EXPECT_EQ(call.count(), 1u);
    // Linear 0x12345 splits into segment 0x1234 and offset 5.
    EXPECT_EQ(mem_read16(request_call + real_mode_call_block::es), 0x1234u);
    EXPECT_EQ(mem_read32(request_call + real_mode_call_block::ebx), 5u);
    // AX = 1510h is the extension's call for sending a device request, and CX names the drive, 3
    // for D.
    EXPECT_EQ(mem_read32(request_call + real_mode_call_block::eax), 0x1510u);
    EXPECT_EQ(mem_read32(request_call + real_mode_call_block::ecx), 3u);
    // Not done: sent again until it is.
    u32 sends = 0;
    recording_double slow(rt_call_interrupt_seg, 0, [&sends](const recorded_call&) {
        if (++sends == 4) mem_write16(0x12345 + header::status, 0x0100);
    });
    // The earlier call left the request marked done, so the status is cleared to make the routine
    // wait for the fourth send.
    mem_write16(0x12345 + header::status, 0);
    regs.eax = 0x12345;
    ASSERT_TRUE(call_guest(player_cd_request));
    EXPECT_EQ(sends, 4u);
}

TEST_F(cd_rom_access_test, red_book_addresses_split_and_convert_to_hsg) {
    struct row {
        u32 red_book;
        u32 hsg;
    };
    // HSG is minute * 4500 + second * 75 + frame - 150, with the minute in bits 16 to 23. So
    // 0x00000200, second 2, gives 0, and minute 0x4a = 74 gives 333000 - 150 = 332850. Address 0
    // wraps below zero, and the 0xff in the top byte of the fourth row changes nothing.
    for (const row r : {row{0x00000200, 0}, row{0x004a0000, 332850}, row{0, static_cast<u32>(-150)}, row{0xff000200, 0},
                        row{0x00103020, 16 * 4500 + 48 * 75 + 32 - 150}}) {
        SCOPED_TRACE(r.red_book);
        regs.eax = r.red_book;
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(player_cd_red_book_to_hsg));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.hsg);
    }
    constexpr u32 bytes = 0x600000;
    regs.eax = 0x00102030;  // minute 16, second 32, frame 48
    // EDX, EBX and ECX point to the bytes that receive minute, second and frame.
    regs.edx = bytes;
    regs.ebx = bytes + 1;
    regs.ecx = bytes + 2;
    const guest_registers before = regs;
    ASSERT_TRUE(call_guest(player_cd_split_red_book));
    // ECX is missing from the list because it comes back holding the second, as EAX does the
    // minute.
    EXPECT_TRUE(kept(before, {reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 16u);
    EXPECT_EQ(regs.ecx, 32u);
    EXPECT_EQ(read_guest_bytes(bytes, 3), (std::vector<u8>{16, 32, 48}));
}

TEST_F(cd_rom_access_test, the_conventional_allocation_returns_linear_addresses_or_0) {
    regs.eax = 30;
    const guest_registers before = regs;
    ASSERT_TRUE(call_guest(player_cd_alloc_conventional));
    EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_NE(regs.eax, 0u);
    // A multiple of 16 can be turned into a real-mode segment with offset 0.
    EXPECT_EQ(regs.eax % 16, 0u);
    // Conventional memory ends at 0xA0000, or 640 KB.
    EXPECT_LT(regs.eax, 0xA0000u);
    regs.eax = 0xFFFF0;  // more than conventional memory holds
    ASSERT_TRUE(call_guest(player_cd_alloc_conventional));
    // A failure comes back as 0, the value init tests for in its buffers.
    EXPECT_EQ(regs.eax, 0u);
}

}  // namespace
