// CD queries and commands: the single device requests of the CD audio player
// (head location, audio channels, disc and track information, door, seek,
// play and stop), each built in its own request buffer and sent through
// cd_request with its status kept in cd_status_word, and the composite
// operations made of them: stop until idle, seek and play until busy, find
// the drive, wait for a disc.
#include "game/sound/cd_requests.h"
#include "game/sound/cd_state.h"
#include "game/sound/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace krnx {

namespace {
namespace header = mscdex_request_header;
namespace control = cd_control_block;

constexpr u32 dpmi_interrupt = 0x31;
constexpr u32 dpmi_simulate_real_mode_interrupt = 0x0300;
constexpr u32 multiplex_interrupt = 0x2F;
constexpr u32 installation_check = 0x1500;
// Disc-information requests cd_wait_ready sends before it gives up.
constexpr u32 ready_attempts = 500;
// Stop requests, and seek-and-play pairs, sent before cd_stop and
// cd_play_range give up on a drive that does not reach the wanted state (a
// range of no sectors never makes the drive busy).
constexpr u32 command_attempts = 500;
// The highest track a disc may report before it is taken as 35.
constexpr u32 highest_plain_track = 30, clamped_last_track = 35;

// Fills the common fields and those of an IOCTL request in the header at the
// pointer, sends it for the control block at the pointer and keeps its
// status. The header's address is returned.
u32 send_ioctl(u32 header_pointer, u32 length, u32 command, u32 block_pointer, u32 count, u32 caller_address) {
    const u32 request = mem_read32(header_pointer);
    mem_write8(request + header::length, length);
    mem_write8(request + header::subunit, mem_read8(cd_state_block::subunit));
    mem_write8(request + header::command, command);
    mem_write8(request + header::media_descriptor, 0);
    regs.eax = mem_read32(block_pointer);
    guest_call(linear_to_real, caller_address);
    mem_write32(request + header::transfer_address, regs.eax);
    mem_write16(request + header::transfer_count, count);
    mem_write16(request + header::start_sector, 0);
    mem_write32(request + header::volume_id, 0);
    regs.eax = request;
    guest_call(cd_request, caller_address);
    mem_write16(cd_state_block::status_word, mem_read16(request + header::status));
    return request;
}

// The common fields of a SEEK, PLAY AUDIO or STOP AUDIO request.
u32 start_command(u32 request_pointer, u32 length, u32 command) {
    const u32 request = mem_read32(request_pointer);
    mem_write8(request + header::length, length);
    mem_write8(request + header::subunit, mem_read8(cd_state_block::subunit));
    mem_write8(request + header::command, command);
    return request;
}

void send_command(u32 request, u32 caller_address) {
    regs.eax = request;
    guest_call(cd_request, caller_address);
    mem_write16(cd_state_block::status_word, mem_read16(request + header::status));
}

bool drive_busy() { return (mem_read16(cd_state_block::status_word) & header::busy) != 0; }
}  // namespace

// 0x42ba92. No arguments; IOCTL input 1 with HSG addressing. EAX = the head
// location (HSG). All other registers kept.
GUEST_FUNCTION(cd_get_head_location) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    const u32 block = mem_read32(cd_state_block::head_block);
    mem_write8(block, control::code_head);
    mem_write8(block + control::head_mode, 0);
    // 2.-3.
    send_ioctl(cd_state_block::ioctl_header, header::ioctl_length, header::ioctl_input, cd_state_block::head_block,
               control::head_size, cd_get_head_location_address);
    // 4.
    regs.eax = mem_read32(block + control::head_location);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42bb2a. EAX = address of a 9-byte buffer; IOCTL input 4, the channel
// block copied to the buffer. All but EAX kept.
GUEST_FUNCTION(cd_get_audio_channels) {
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    // 1.
    const u32 block = mem_read32(cd_state_block::channel_block);
    mem_write8(block, control::code_channel_info);
    // 2.-3.
    send_ioctl(cd_state_block::ioctl_header, header::ioctl_length, header::ioctl_input, cd_state_block::channel_block,
               control::channels_size, cd_get_audio_channels_address);
    // 4.
    for (u32 i = 0; i < control::channels_size; ++i) mem_write8(regs.esi + i, mem_read8(block + i));
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42bbd4. EAX = address of a 9-byte channel block; copied into the
// player's own block with code 3 and sent as IOCTL output; the caller's
// bytes stay as they are. All but EAX kept.
GUEST_FUNCTION(cd_set_audio_channels) {
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    // 1.
    const u32 block = mem_read32(cd_state_block::channel_block);
    for (u32 i = 0; i < control::channels_size; ++i) mem_write8(block + i, mem_read8(regs.esi + i));
    mem_write8(block, control::code_channel_control);
    // 2.-3.
    send_ioctl(cd_state_block::ioctl_header, header::ioctl_length, header::ioctl_output, cd_state_block::channel_block,
               control::channels_size, cd_set_audio_channels_address);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42bc7d. No arguments; IOCTL input 10 in the 26-byte header. Keeps bytes
// 1-6 of the reply, the lowest and highest track and the lead-out as minute,
// second, frame and as an HSG sector, whatever the status says. All but EAX
// kept. Callees: linear_to_real, cd_request, split_red_book, red_book_to_hsg.
GUEST_FUNCTION(cd_get_disc_info) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    const u32 block = mem_read32(cd_state_block::disc_block);
    mem_write8(block, control::code_disc_info);
    // 2.-3.
    send_ioctl(cd_state_block::disc_header, header::disc_info_length, header::ioctl_input, cd_state_block::disc_block,
               control::disc_size, cd_get_disc_info_address);
    // 4.
    for (u32 i = 0; i < 6; ++i) mem_write8(cd_state_block::disc_info_copy + i, mem_read8(block + 1 + i));
    mem_write8(cd_state_block::first_track, mem_read8(block + control::disc_first_track));
    mem_write8(cd_state_block::last_track, mem_read8(block + control::disc_last_track));
    regs.eax = mem_read32(block + control::disc_leadout);
    regs.edx = cd_state_block::leadout_minute;
    regs.ebx = cd_state_block::leadout_second;
    regs.ecx = cd_state_block::leadout_frame;
    guest_call(split_red_book, cd_get_disc_info_address);
    regs.eax = mem_read32(block + control::disc_leadout);
    guest_call(red_book_to_hsg, cd_get_disc_info_address);
    mem_write32(cd_state_block::leadout_sector, regs.eax);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42bd68. EAX = track number (its low byte orders the track); IOCTL input
// 11. Keeps the track's start as an HSG sector, the number (low 16 bits of
// EAX) and the control byte AND D0h. All but EAX kept.
GUEST_FUNCTION(cd_get_track_info) {
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    // 1.
    const u32 block = mem_read32(cd_state_block::track_block);
    mem_write8(block, control::code_track_info);
    mem_write8(block + control::track_number, lo8(regs.esi));
    // 2.-3.
    send_ioctl(cd_state_block::ioctl_header, header::ioctl_length, header::ioctl_input, cd_state_block::track_block,
               control::track_size, cd_get_track_info_address);
    // 4.
    regs.eax = mem_read32(block + control::track_start);
    guest_call(red_book_to_hsg, cd_get_track_info_address);
    mem_write32(cd_state_block::track_sector, regs.eax);
    mem_write16(cd_state_block::track_number, lo16(regs.esi));
    mem_write8(cd_state_block::track_control, mem_read8(block + control::track_control) & control::control_mask);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42be2c. EAX = HSG sector; SEEK there. All but EAX kept.
GUEST_FUNCTION(cd_seek) {
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    const u32 request = start_command(cd_state_block::seek_request, header::seek_length, header::seek);
    mem_write8(request + header::seek_mode, 0);
    mem_write32(request + header::seek_transfer, 0);
    mem_write16(request + header::seek_count, 0);
    mem_write32(request + header::seek_sector, regs.esi);
    send_command(request, cd_seek_address);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42be93. EAX = first HSG sector, EDX = end sector (exclusive); PLAY AUDIO
// of EDX - EAX sectors. EBX, ECX kept; EAX, EDX changed.
GUEST_FUNCTION(cd_play_audio) {
    push_registers({ebx, ecx, esi});
    regs.esi = regs.eax;
    const u32 count = regs.edx - regs.eax;
    const u32 request = start_command(cd_state_block::play_request, header::play_length, header::play_audio);
    mem_write8(request + header::play_mode, 0);
    mem_write32(request + header::play_start, regs.esi);
    mem_write32(request + header::play_sectors, count);
    regs.edx = count;
    send_command(request, cd_play_audio_address);
    pop_registers({ebx, ecx, esi});
    guest_return();
}

// 0x42bef2. No arguments; STOP AUDIO. All but EAX kept.
GUEST_FUNCTION(cd_stop_audio) {
    push_registers({ebx, ecx, edx, esi});
    const u32 request = start_command(cd_state_block::stop_request, header::stop_length, header::stop_audio);
    send_command(request, cd_stop_audio_address);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42bf2d. No arguments; STOP AUDIO again while the drive reports itself
// busy (at most 500 requests). EAX = 0; all other registers kept.
GUEST_FUNCTION(cd_stop) {
    push_registers({ebx, ecx, edx, esi});
    for (u32 attempt = 1;; ++attempt) {
        // 1.
        guest_call(cd_stop_audio, cd_stop_address);
        // 2.
        if (!drive_busy() || attempt == command_attempts) break;
        back_edge();
    }
    regs.eax = 0;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42bf45. EAX = first HSG sector, EDX = end sector (exclusive); SEEK and
// PLAY AUDIO again until the drive reports itself busy (at most 500 times).
// EBX, ECX kept; EAX, EDX changed.
GUEST_FUNCTION(cd_play_range) {
    push_registers({ebx, ecx, esi, edi});
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    for (u32 attempt = 1;; ++attempt) {
        // 1.
        regs.eax = regs.esi;
        guest_call(cd_seek, cd_play_range_address);
        // 2.
        regs.eax = regs.esi;
        regs.edx = regs.edi;
        guest_call(cd_play_audio, cd_play_range_address);
        // 3.
        if (drive_busy() || attempt == command_attempts) break;
        back_edge();
    }
    pop_registers({ebx, ecx, esi, edi});
    guest_return();
}

// 0x42bf70. No arguments; one installation check (int 2Fh 1500h through DPMI
// 0300h). With a drive reported: drive count, the first drive's letter as
// the drive number of every request, the disc information read, EAX = 1.
// Else EAX = 0 and the drive fields unchanged. All other registers kept.
GUEST_FUNCTION(cd_detect) {
    push_registers({ebx, ecx, edx});
    // 1.
    mem_write32(cd_state_block::check_call + real_mode_call_block::eax, installation_check);
    mem_write32(cd_state_block::check_call + real_mode_call_block::ebx, 0);
    mem_write16(cd_state_block::check_registers + rt_register_block::eax, dpmi_simulate_real_mode_interrupt);
    mem_write8(cd_state_block::check_registers + rt_register_block::ebx, multiplex_interrupt);
    mem_write8(cd_state_block::check_registers + rt_register_block::ebx + 1, 0);
    mem_write16(cd_state_block::check_registers + rt_register_block::ecx, 0);
    mem_write32(cd_state_block::check_registers + rt_register_block::edi, cd_state_block::check_call);
    mem_write16(cd_state_block::check_segments + rt_segment_block::es, regs.ds);
    // 2.
    regs.eax = dpmi_interrupt;
    regs.edx = cd_state_block::check_registers;
    regs.ebx = cd_state_block::check_registers;
    regs.ecx = cd_state_block::check_segments;
    guest_call(rt_call_interrupt_seg, cd_detect_address);
    // 3.
    if (mem_read16(cd_state_block::check_call + real_mode_call_block::ebx) == 0) {
        regs.eax = 0;
    } else {
        // 4.
        mem_write8(cd_state_block::drive_count, mem_read8(cd_state_block::check_call + real_mode_call_block::ebx));
        const u32 letter = mem_read8(cd_state_block::check_call + real_mode_call_block::ecx);
        mem_write8(cd_state_block::drive_letter, letter);
        mem_write32(cd_state_block::drive_number, letter);
        // 5.
        guest_call(cd_get_disc_info, cd_detect_address);
        regs.eax = 1;
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x42c019. AL = 1 lock, 0 unlock; IOCTL output 1. All but EAX kept.
GUEST_FUNCTION(cd_lock_door) {
    push_registers({ebx, ecx, edx, esi});
    const u32 block = mem_read32(cd_state_block::door_block);
    mem_write8(block, control::code_door);
    mem_write8(block + control::door_lock, lo8(regs.eax));
    send_ioctl(cd_state_block::ioctl_header, header::ioctl_length, header::ioctl_output, cd_state_block::door_block,
               control::door_size, cd_lock_door_address);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42c087. No arguments; disc information again while the drive answers
// "not ready" (8102h), 500 requests at most. EAX = 0 when the 500th request
// was sent, else 1, with a highest track above 30 taken as 35. All other
// registers kept.
GUEST_FUNCTION(cd_wait_ready) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    regs.esi = 0;
    for (;;) {
        // 2.
        guest_call(cd_get_disc_info, cd_wait_ready_address);
        ++regs.esi;
        // 3.
        if (mem_read16(cd_state_block::status_word) != header::not_ready || regs.esi >= ready_attempts) break;
        back_edge();
    }
    // 4.
    if (regs.esi == ready_attempts) {
        regs.eax = 0;
    } else {
        // 5.
        if (mem_read8(cd_state_block::last_track) > highest_plain_track)
            mem_write8(cd_state_block::last_track, clamped_last_track);
        // 6.
        regs.eax = 1;
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
