// The sound library's CD-ROM access through the CD-ROM extension (int 2Fh,
// simulated from protected mode with DPMI 0300h): the installation check,
// device requests repeated until the driver marks them done, the audio disc
// information, the tray closed and the drive's busy state noted. Request
// headers and control blocks lie in fourteen conventional buffers taken
// once.
#include "game/sound/cd_requests.h"
#include "game/sound/entries.h"
#include "player/sound/conventional_memory.h"
#include "player/sound/entries.h"
#include "player/sound/player_cd_state.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "runtime/rt_segment_block.h"

namespace zuzi {

namespace {
using namespace player_cd_state;
namespace header = mscdex_request_header;
namespace call = real_mode_call_block;
namespace control = cd_control_block;

constexpr u32 dpmi_interrupt = 0x31;
constexpr u32 multiplex_interrupt = 0x2F;
constexpr u32 simulate_real_mode_interrupt = 0x0300;
constexpr u32 installation_check = 0x1500, send_device_request = 0x1510;
constexpr u32 close_tray = 5;
constexpr i32 lead_in_sectors = 150;

// The register and segment blocks of one DPMI 0300h call of int 2Fh with
// the call structure at `structure`.
void prepare_real_mode_call(u32 registers, u32 segments, u32 structure) {
    mem_write16(registers + rt_register_block::eax, simulate_real_mode_interrupt);
    mem_write8(registers + rt_register_block::ebx, multiplex_interrupt);
    mem_write8(registers + rt_register_block::ebx + 1, 0);
    mem_write16(registers + rt_register_block::ecx, 0);
    mem_write32(registers + rt_register_block::edi, structure);
    mem_write16(segments + rt_segment_block::es, regs.ds);
}

void issue_real_mode_call(u32 registers, u32 segments, u32 caller) {
    regs.eax = dpmi_interrupt;
    regs.edx = registers;
    regs.ebx = registers;
    regs.ecx = segments;
    guest_call(rt_call_interrupt_seg, caller);
}

// The header's fields that both IOCTL requests write.
void write_ioctl_header(u32 h, u8 length, u8 command, u32 control_block, u16 count, u32 caller) {
    mem_write8(h + header::length, length);
    mem_write8(h + header::subunit, mem_read8(subunit));
    mem_write8(h + header::command, command);
    mem_write8(h + header::media_descriptor, 0);
    regs.eax = control_block;
    guest_call(krnx::linear_to_real, caller);
    mem_write32(h + header::transfer_address, regs.eax);
    mem_write16(h + header::transfer_count, count);
}
}  // namespace

// player_cd_request (0x409180): EAX = linear address of a request header
// below 1 MB; int 2Fh 1510h for drive_number with ES:BX at the header, sent
// again until its status has the done bit. EAX = 100h; keeps the rest.
// Calls rt_call_interrupt_seg.
GUEST_FUNCTION(player_cd_request) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    regs.esi = regs.eax;
    // 2.
    mem_write32(request_call + call::eax, send_device_request);
    mem_write32(request_call + call::ecx, mem_read32(drive_number));
    mem_write32(request_call + call::ebx, regs.esi & 15);
    mem_write16(request_call + call::es, regs.esi >> 4);
    // 3.
    prepare_real_mode_call(request_registers, request_segments, request_call);
    for (;;) {
        // 4.
        issue_real_mode_call(request_registers, request_segments, player_cd_request_address);
        // 5.
        if ((mem_read16(regs.esi + header::status) & header::done) != 0) break;
        back_edge();
    }
    regs.eax = header::done;
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_cd_split_red_book (0x409220): EAX = Red Book address; frame to
// [ECX], second to [EBX], minute to [EDX]. EAX = the minute, ECX = the
// second; keeps the rest.
GUEST_FUNCTION(player_cd_split_red_book) {
    const u32 address = regs.eax;
    mem_write8(regs.ecx, address & 0xFF);
    regs.ecx = (address >> 8) & 0xFF;
    mem_write8(regs.ebx, regs.ecx);
    regs.eax = (address >> 16) & 0xFF;
    mem_write8(regs.edx, regs.eax);
    guest_return();
}

// player_cd_red_book_to_hsg (0x409250): EAX = Red Book address; EAX =
// minute x 4500 + second x 75 + frame - 150. Keeps the rest. Calls
// player_cd_split_red_book.
GUEST_FUNCTION(player_cd_red_book_to_hsg) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    regs.esp -= 4;
    const u32 bytes = regs.esp;  // minute, second, frame
    regs.edx = bytes;
    regs.ebx = bytes + 1;
    regs.ecx = bytes + 2;
    guest_call(player_cd_split_red_book, player_cd_red_book_to_hsg_address);
    const i32 minute = mem_read8(bytes), second = mem_read8(bytes + 1), frame = mem_read8(bytes + 2);
    regs.eax = static_cast<u32>(minute * 4500 + second * 75 + frame - lead_in_sectors);
    regs.esp += 4;
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_cd_read_disc_info (0x4094d0): IOCTL input 10 (audio disc
// information) through buffers 4 and 5; the tracks and the lead-out kept
// whatever the status says. AX = the status word, the upper half of EAX
// that of the header's address. Keeps the rest. Calls linear_to_real,
// player_cd_request, player_cd_split_red_book, player_cd_red_book_to_hsg.
GUEST_FUNCTION(player_cd_read_disc_info) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    const u32 h = mem_read32(player_cd_buffers::input_header);
    const u32 c = mem_read32(player_cd_buffers::disc_block);
    // 2.-3.
    write_ioctl_header(h, header::disc_info_length, header::ioctl_input, c, control::disc_size,
                       player_cd_read_disc_info_address);
    mem_write16(h + header::start_sector, 0);
    mem_write32(h + header::volume_id, 0);
    // 4.
    mem_write8(c, control::code_disc_info);
    // 5.
    regs.eax = h;
    guest_call(player_cd_request, player_cd_read_disc_info_address);
    // 6.
    mem_write32(disc_info_copy, mem_read32(c + 1));
    mem_write8(disc_info_copy + 4, mem_read8(c + 5));
    mem_write8(disc_info_copy + 5, mem_read8(c + 6));
    // 7.
    mem_write8(lowest_track, mem_read8(c + control::disc_first_track));
    mem_write8(highest_track, mem_read8(c + control::disc_last_track));
    // 8.
    regs.eax = mem_read32(c + control::disc_leadout);
    regs.edx = leadout_minute;
    regs.ebx = leadout_second;
    regs.ecx = leadout_frame;
    guest_call(player_cd_split_red_book, player_cd_read_disc_info_address);
    // 9.
    regs.eax = mem_read32(c + control::disc_leadout);
    guest_call(player_cd_red_book_to_hsg, player_cd_read_disc_info_address);
    mem_write32(leadout_sector, regs.eax);
    // 10.
    mem_write16(status_word, mem_read16(h + header::status));
    regs.eax = (h & 0xFFFF0000u) | mem_read16(status_word);
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_cd_ioctl_output (0x409780): AL = control code; IOCTL output through
// buffers 1 and 12. AX = the status word, the upper half of EAX that of the
// header's address. Keeps the rest. Calls linear_to_real,
// player_cd_request.
GUEST_FUNCTION(player_cd_ioctl_output) {
    // 1.
    push32(regs.edx);
    const u32 k = mem_read32(player_cd_buffers::output_block);
    const u32 o = mem_read32(player_cd_buffers::output_header);
    // 2.
    mem_write8(k, lo8(regs.eax));
    // 3.
    write_ioctl_header(o, header::ioctl_length, header::ioctl_output, k, 1, player_cd_ioctl_output_address);
    // 4.
    regs.eax = o;
    guest_call(player_cd_request, player_cd_ioctl_output_address);
    // 5.
    mem_write16(status_word, mem_read16(o + header::status));
    regs.eax = (o & 0xFFFF0000u) | mem_read16(status_word);
    regs.edx = pop32();
    guest_return();
}

// player_cd_detect (0x4097f0): the extension's installation check, once;
// with a drive, its count, the first drive and drive_number kept and the
// disc information read. EAX = 1, or 0 when no drive is reported. Keeps the
// rest. Calls rt_call_interrupt_seg, player_cd_read_disc_info.
GUEST_FUNCTION(player_cd_detect) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 2.
    mem_write32(check_call + call::eax, installation_check);
    mem_write32(check_call + call::ebx, 0);
    // 3.
    prepare_real_mode_call(check_registers, check_segments, check_call);
    // 4.
    issue_real_mode_call(check_registers, check_segments, player_cd_detect_address);
    // 5.
    if (mem_read16(check_call + call::ebx) == 0) {
        regs.eax = 0;
    } else {
        // 6.
        mem_write8(drive_count, mem_read8(check_call + call::ebx));
        mem_write8(first_drive, mem_read8(check_call + call::ecx));
        mem_write32(drive_number, mem_read8(first_drive));
        // 7.
        guest_call(player_cd_read_disc_info, player_cd_detect_address);
        // 8.
        regs.eax = 1;
    }
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_cd_close_tray (0x4098a0): IOCTL output 5 (close tray). EAX = 1
// when the status's busy bit is clear, 0 while audio plays. Keeps the rest.
// Calls player_cd_ioctl_output.
GUEST_FUNCTION(player_cd_close_tray) {
    regs.eax = close_tray;
    guest_call(player_cd_ioctl_output, player_cd_close_tray_address);
    regs.eax = (mem_read16(status_word) & header::busy) == 0 ? 1 : 0;
    guest_return();
}

// player_cd_alloc_conventional (0x409990): as player_sound_alloc_conventional.
GUEST_FUNCTION(player_cd_alloc_conventional) { alloc_conventional_block(player_cd_alloc_conventional_address); }

// player_cd_init (0x40f470): the fourteen buffers taken on the first call;
// the drive found, its state flags cleared and the busy flag set when the
// close-tray request reports audio playing. EAX = 1 with a drive, 0 without
// one or when a buffer could not be had (then no request is built). Keeps
// the rest. Calls player_cd_alloc_conventional, player_cd_detect,
// player_cd_close_tray.
GUEST_FUNCTION(player_cd_init) {
    back_edge();  // the entry's backward jump
    // 1.
    push32(regs.ecx);
    const auto leave = [](u32 result) {
        regs.eax = result;
        regs.ecx = pop32();
        guest_return();
    };
    // 2.
    if (mem_read32(buffers_allocated) == 0) {
        for (u32 i = 0; i < player_cd_buffers::count; ++i) {
            regs.eax = player_cd_buffers::sizes[i];
            guest_call(player_cd_alloc_conventional, player_cd_init_address);
            mem_write32(player_cd_buffers::pointers[i], regs.eax);
            back_edge();
        }
        mem_write32(buffers_allocated, 1);
    }
    for (const u32 pointer : player_cd_buffers::pointers)
        if (mem_read32(pointer) == 0) return leave(0);
    // 3.
    guest_call(player_cd_detect, player_cd_init_address);
    if (lo16(regs.eax) == 0) return leave(0);
    // 4.
    mem_write32(audio_busy, 0);
    mem_write32(second_flag, 0);
    // 5.
    guest_call(player_cd_close_tray, player_cd_init_address);
    if (lo16(regs.eax) == 0) mem_write32(audio_busy, 1);
    // 6.
    leave(1);
}

}  // namespace zuzi
