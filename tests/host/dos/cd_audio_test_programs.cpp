/*
 * Acts as a CD player program inside the emulated machine and stores what the CD-ROM extension
 * answers in cdplay_seen, which the test reads after the program has exited. run_cdplay allocates
 * DOS memory first, because the later requests go through a header and control block placed there.
 * ioctl_input and play_red_book fill in a request and send delivers it. The steps share one
 * playback state, so their order decides what each stop and resume finds.
 */
#include "tests/host/dos/cd_audio_test_programs.h"

#include <cstdlib>
#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/dpmi.h"
#include "host/core/interrupts.h"
#include "host/dos/cd_audio.h"

cdplay_observation cdplay_seen;

namespace {

// The request header and its control block lie in DOS memory from DPMI 0100h.
constexpr u16 header_offset = 0x100;
constexpr u16 block_offset = 0x200;
constexpr u32 call_block = 0x600000;  // DPMI real-mode call block

u16 dos_segment = 0;
u16 dos_selector = 0;

// Real-mode arithmetic: segment 0x0200 and offset 0x100 give 0x2100. It needs dos_segment, which
// run_cdplay sets first.
u32 linear(u16 offset) { return dos_segment * 16u + offset; }

void int2f(u32 eax, u32 ebx, u32 ecx) {
    regs.eax = eax;
    regs.ebx = ebx;
    regs.ecx = ecx;
    soft_int(0x2F);
}

// Sends the request built at the header through 1510h, as a protected-mode
// caller does with ES = the DOS block's selector.
cd_request_record send(u8 command) {
    mem_write8(linear(header_offset) + 2, command);
    load_seg(seg_es, dos_selector);
    int2f(0x1510, header_offset, 3);
    cd_request_record r{};
    r.status = mem_read16(linear(header_offset) + 3);
    for (u32 i = 0; i < sizeof r.block; ++i) r.block[i] = mem_read8(linear(block_offset) + i);
    return r;
}

cd_request_record ioctl_input(u8 code, u8 argument = 0) {
    // Clearing the block keeps bytes of an earlier answer from passing for this one.
    for (u32 i = 0; i < 12; ++i) mem_write8(linear(block_offset) + i, 0);
    mem_write8(linear(block_offset), code);
    mem_write8(linear(block_offset) + 1, argument);
    // The far pointer to the block is written anew each time, because play_red_book puts its start
    // address over the same four bytes at 0x0E.
    mem_write16(linear(header_offset) + 0x0E, block_offset);
    mem_write16(linear(header_offset) + 0x10, dos_segment);
    return send(3);
}

// PLAY AUDIO from a Red Book address for count sectors.
cd_request_record play_red_book(const u8* address, u32 count) {
    const u32 h = linear(header_offset);
    mem_write8(h + 0x0D, 1);
    for (u32 i = 0; i < 4; ++i) mem_write8(h + 0x0E + i, address[i]);
    mem_write32(h + 0x12, count);
    return send(0x84);
}

// The bytes are frame, second and minute, and sector 0 lies at 00:02:00, hence the 150. The
// address {25, 15, 0} gives 15 * 75 + 25 - 150 = 1000.
u32 red_book_sector(const u8* address) { return address[2] * 4500u + address[1] * 75u + address[0] - 150; }

void mix_into(i16* frames) {
    std::memset(frames, 0, 2 * cdplay_chunk * sizeof(i16));
    mix_cd_audio(frames, cdplay_chunk, 44100);
}

[[noreturn]] void exit_with(u8 code) {
    regs.eax = 0x4C00u | code;
    soft_int(0x21);
    std::abort();  // 4Ch does not return
}

void run_cdplay() {
    cdplay_observation& seen = cdplay_seen;
    seen.ran = true;

    regs.eax = 0x0100;
    regs.ebx = 0x40;  // paragraphs
    soft_int(0x31);
    dos_segment = static_cast<u16>(regs.eax);
    dos_selector = static_cast<u16>(regs.edx);

    int2f(0x1500, 0, 0);
    seen.install_bx = static_cast<u16>(regs.ebx);
    seen.install_cx = static_cast<u16>(regs.ecx);
    load_seg(seg_es, dos_selector);
    int2f(0x150D, 0, 0);
    seen.drive_letter = mem_read8(linear(0));

    seen.disc_info = ioctl_input(10);
    for (u8 t = 0; t < 5; ++t) seen.track_info[t] = ioctl_input(11, t);

    // Track 2 from its start up to track 3's, as a CD player program computes it.
    const u8* track2 = seen.track_info[2].block + 2;
    const u8* track3 = seen.track_info[3].block + 2;
    seen.play = play_red_book(track2, red_book_sector(track3) - red_book_sector(track2));
    mix_into(seen.playing);
    seen.q_channel = ioctl_input(12);

    // The same command pauses a playing disc and ends a paused one. This one pauses; after the
    // resume, the second pauses again and the third ends playback, which leaves the late resume
    // nothing to continue.
    seen.first_stop = send(0x85);
    seen.paused_status = ioctl_input(15);
    mix_into(seen.paused);
    seen.resume = send(0x88);
    mix_into(seen.resumed);
    seen.second_stop = send(0x85);
    seen.third_stop = send(0x85);
    seen.late_resume = send(0x88);

    // Track 3 has no sound and no length: playing from it reaches track 4.
    const u8* lead_out = seen.disc_info.block + 3;
    seen.silent_track_play = play_red_book(track3, red_book_sector(lead_out) - red_book_sector(track3));
    static i16 frames[2 * cdplay_chunk];
    // The busy bit is asked for before each chunk, so a range of 20 sectors, 11760 frames, takes
    // 12 chunks of 1024. The limit of 1000 ends the loop if the bit never clears.
    while (seen.chunks_until_idle < 1000 && (send(0x83).status & 0x0200)) {
        mix_into(frames);
        ++seen.chunks_until_idle;
        for (u32 i = 0; i < cdplay_chunk; ++i)
            if (frames[2 * i] || frames[2 * i + 1]) ++seen.heard_frames;
    }

    // The same disc info through a real-mode int 2Fh.
    for (u32 i = 0; i < rm_block_size; ++i) mem_write8(call_block + i, 0);
    mem_write32(call_block + rm_block_eax, 0x1510);
    mem_write32(call_block + rm_block_ecx, 3);
    mem_write32(call_block + rm_block_ebx, header_offset);
    mem_write16(call_block + rm_block_es, dos_segment);
    mem_write8(linear(header_offset) + 2, 3);
    mem_write16(linear(header_offset) + 0x0E, block_offset);
    mem_write16(linear(header_offset) + 0x10, dos_segment);
    mem_write8(linear(block_offset), 10);
    // Clears the last track left by the earlier disc info request, so the value read below comes
    // from this call.
    mem_write8(linear(block_offset) + 2, 0);
    // ES:EDI must address the call block here, while the handler's ES comes from the block's own
    // field.
    load_seg(seg_es, flat_data_selector);
    regs.eax = 0x0300;
    regs.ebx = 0x2F;
    regs.ecx = 0;
    regs.edi = call_block;
    soft_int(0x31);
    seen.real_mode_status = mem_read16(linear(header_offset) + 3);
    seen.real_mode_last_track = mem_read8(linear(block_offset) + 2);
    exit_with(0);
}

}  // namespace

GUEST_FUNCTION(cdplay_main) { run_cdplay(); }

namespace {
const entry_record cdplay_entries[] = {{cdplay_program_entry, &cdplay_main}};
}  // namespace

// Holds 40 hex digits and the terminator. The fixture fills it before the run starts, and
// cdplay_program points at this same array.
char cdplay_program_sha1[41] = "not computed";
program_record cdplay_program = {"CDPLAY.EXE", cdplay_program_sha1, cdplay_program_entry, 0x500000, cdplay_entries, 1};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\CDPLAY.EXE", &cdplay_program},
};
const u32 dos_program_count = 1;
