#include "host/dos/mscdex.h"

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/dos/cd_audio.h"

namespace {

constexpr u32 cd_drive = 3;  // D:
// Red Book addresses count from two seconds before logical sector 0.
constexpr u32 lead_in_frames = 150;
constexpr u32 frames_per_minute = 60 * cd_sectors_per_second;

// Device request header fields.
constexpr u32 request_command = 0x02;
constexpr u32 request_status = 0x03;
constexpr u32 request_address_mode = 0x0D;
constexpr u32 request_transfer = 0x0E;  // IOCTL: real-mode far pointer; play: start address
constexpr u32 request_sector_count = 0x12;

// The IOCTL control block a request points at: offset at +0Eh, segment at +10h.
u32 transfer_address(u32 header) {
    return static_cast<u32>(mem_read16(header + request_transfer + 2)) * 16 + mem_read16(header + request_transfer);
}

u8 bcd(u32 v) { return static_cast<u8>((v / 10) << 4 | v % 10); }

// Minute, second and frame of a count of sectors.
void write_minute_second_frame(u32 address, u32 sectors) {
    mem_write8(address, sectors / frames_per_minute);
    mem_write8(address + 1, (sectors / cd_sectors_per_second) % 60);
    mem_write8(address + 2, sectors % cd_sectors_per_second);
}

u32 current_sector() { return static_cast<u32>(cd_audio.position / cd_frames_per_sector); }

void write_q_channel(u32 block) {
    const u32 s = current_sector();
    const u32 t = cd_track_at(s);
    const u32 start = t == 1 ? 0 : cd_table.tracks[t].start_sector;
    mem_write8(block + 1, t == 1 ? 0x41 : 0x01);
    mem_write8(block + 2, bcd(t));
    mem_write8(block + 3, 1);
    write_minute_second_frame(block + 4, s - start);
    mem_write8(block + 7, 0);
    write_minute_second_frame(block + 8, s + lead_in_frames);
}

u16 ioctl_output(u32 block) {
    const u8 code = mem_read8(block);
    switch (code) {
        case 0:  // eject
        case 1:  // lock or unlock the door
        case 5:  // close the tray
            return mscdex_status_done;
        case 2: stop_cd_audio(); return mscdex_status_done;  // reset the drive
        case 3:  // audio channel control: the volume bytes follow their channel numbers
            for (u32 i = 0; i < 4; ++i) cd_audio.cd_volume_levels[i] = mem_read8(block + 2 + 2 * i);
            return mscdex_status_done;
        default: log_verbose("MSCDEX: IOCTL output %u not emulated", code); return mscdex_status_unknown_command;
    }
}

}  // namespace

u32 read_cd_address(u32 address, u8 mode) {
    if (mode != 1) return mem_read32(address);
    const i32 v = static_cast<i32>(mem_read8(address + 2)) * frames_per_minute +
                  static_cast<i32>(mem_read8(address + 1)) * cd_sectors_per_second + mem_read8(address) -
                  static_cast<i32>(lead_in_frames);
    return v < 0 ? 0 : static_cast<u32>(v);
}

void write_msf(u32 address, u32 sector) {
    const u64 v = u64{sector} + lead_in_frames;
    mem_write8(address, static_cast<u32>(v % cd_sectors_per_second));
    mem_write8(address + 1, static_cast<u32>(v / cd_sectors_per_second % 60));
    mem_write8(address + 2, static_cast<u32>(v / frames_per_minute));
    mem_write8(address + 3, 0);
}

u16 mscdex_ioctl_input(u32 block) {
    cd_toc();
    const u8 code = mem_read8(block);
    switch (code) {
        case 0: mem_write32(block + 1, 0); break;  // device header address
        case 1:                                    // location of the head
            if (mem_read8(block + 1) == 1)
                write_msf(block + 2, current_sector());
            else
                mem_write32(block + 2, current_sector());
            break;
        case 4:  // audio channel info
            for (u32 i = 0; i < 4; ++i) {
                mem_write8(block + 1 + 2 * i, i);
                mem_write8(block + 2 + 2 * i, cd_audio.cd_volume_levels[i]);
            }
            break;
        case 6: mem_write32(block + 1, 0x00000314); break;  // device status
        case 7: mem_write16(block + 2, 2048); break;        // sector size
        case 8: mem_write32(block + 1, cd_table.data_sectors); break;
        case 9: mem_write8(block + 1, 1); break;  // media not changed
        case 10:                                  // audio disc info
            mem_write8(block + 1, 1);
            mem_write8(block + 2, cd_table.last_track);
            write_msf(block + 3, cd_table.total_sectors);
            break;
        case 11: {  // audio track info
            const u8 t = mem_read8(block + 1);
            if (t == 0 || t > cd_table.last_track) return mscdex_status_unknown_unit;
            write_msf(block + 2, t == 1 ? 0 : cd_table.tracks[t].start_sector);
            mem_write8(block + 6, t == 1 ? 0x40 : 0x00);
            break;
        }
        case 12: write_q_channel(block); break;
        case 15:  // audio status info
            mem_write16(block + 1, cd_audio.paused ? 1 : 0);
            write_msf(block + 3, cd_audio.play_start_sector);
            write_msf(block + 7, cd_audio.play_end_sector);
            break;
        default: log_verbose("MSCDEX: IOCTL input %u not emulated", code); return mscdex_status_unknown_command;
    }
    return mscdex_status_done;
}

void mscdex_request(u32 header) {
    const u8 command = mem_read8(header + request_command);
    u16 status = mscdex_status_done;
    switch (command) {
        case 3: status = mscdex_ioctl_input(transfer_address(header)); break;
        case 12: status = ioctl_output(transfer_address(header)); break;
        case 0x83: break;  // seek: the head has nowhere to go
        case 0x84: {
            const u32 start = read_cd_address(header + request_transfer, mem_read8(header + request_address_mode));
            play_cd_audio(start, mem_read32(header + request_sector_count));
            break;
        }
        case 0x85:  // stop audio: the first stop pauses, a second one ends playback
            if (cd_audio_busy())
                pause_cd_audio();
            else
                stop_cd_audio();
            break;
        case 0x88: resume_cd_audio(); break;
        default:
            log_verbose("MSCDEX: device request %u not emulated", command);
            status = mscdex_status_unknown_command;
            break;
    }
    if (cd_audio_busy()) status |= mscdex_status_busy;
    mem_write16(header + request_status, status);
}

void mscdex_int2f() {
    const u16 function = lo16(regs.eax);
    switch (function) {
        case 0x1500:  // installation check: one drive, the first D:
            set_lo16(regs.ebx, 1);
            set_lo16(regs.ecx, cd_drive);
            break;
        case 0x150B:  // drive check
            set_lo16(regs.eax, lo16(regs.ecx) == cd_drive ? 0xFFFF : 0);
            set_lo16(regs.ebx, 0xADAD);
            break;
        case 0x150C: set_lo16(regs.ebx, 0x0217); break;  // version 2.23
        case 0x150D: mem_write8(regs.es_base + lo16(regs.ebx), cd_drive); break;
        case 0x1510:
            if (lo16(regs.ecx) == cd_drive) mscdex_request(regs.es_base + lo16(regs.ebx));
            break;
        case 0x1686: set_lo16(regs.eax, 0); break;  // DPMI: running in protected mode
        default: log_verbose("int 2Fh AX=%04x", function); break;
    }
}
