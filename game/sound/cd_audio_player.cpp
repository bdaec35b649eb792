// CD audio player: the game's music from the audio tracks of its CD. Set up
// once (request buffers, drive check), one track played from its start to
// the next track's start or the lead-out, pause at the head position and
// resume from there, halt, and the CD audio volume of output channels 0 and
// 1. Without a drive (none found, or no request buffers) the player sends no
// device requests at all: nothing would answer them.
#include "game/sound/cd_requests.h"
#include "game/sound/cd_state.h"
#include "game/sound/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
namespace control = cd_control_block;

// The request buffers in the order they are allocated: pointer and size.
struct buffer_row {
    u32 pointer;
    u32 size;
};
constexpr buffer_row request_buffers[] = {
    {cd_state_block::ioctl_header, 30},     {cd_state_block::head_block, 6},    {cd_state_block::spare_buffer_11c, 11},
    {cd_state_block::disc_header, 26},      {cd_state_block::disc_block, 7},    {cd_state_block::track_block, 7},
    {cd_state_block::spare_buffer_5, 5},    {cd_state_block::door_block, 2},    {cd_state_block::seek_request, 24},
    {cd_state_block::play_request, 22},     {cd_state_block::stop_request, 13}, {cd_state_block::spare_buffer_1, 1},
    {cd_state_block::spare_buffer_11b, 11}, {cd_state_block::channel_block, 9},
};

// A room of 12 bytes on the guest stack for a copy of the channel block.
constexpr u32 channel_room = 12;

// No drive was ever found: cd_detect sets the count only when one answers.
bool no_drive() { return mem_read8(cd_state_block::drive_count) == 0; }

bool buffer_missing() {
    for (const buffer_row& row : request_buffers)
        if (mem_read32(row.pointer) == 0) return true;
    return false;
}
}  // namespace

// 0x42c121. No arguments. Allocates the request buffers the first time, then
// checks for the drive; with one found both flags are cleared, the drive
// stopped and EAX = 1, else EAX = 0 (also when a buffer could not be had).
// All but EAX kept. Callees: cd_alloc_buffer, cd_detect, cd_stop.
GUEST_FUNCTION(cd_init) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    if (mem_read32(cd_state_block::buffers_ready) == 0) {
        for (const buffer_row& row : request_buffers) {
            regs.eax = row.size;
            guest_call(cd_alloc_buffer, cd_init_address);
            mem_write32(row.pointer, regs.eax);
        }
        mem_write32(cd_state_block::buffers_ready, 1);
    }
    // 2. A request at linear address 0 is never built.
    if (buffer_missing()) {
        regs.eax = 0;
    } else {
        guest_call(cd_detect, cd_init_address);
        if (regs.eax != 0) {
            // 3.
            mem_write32(cd_state_block::playing, 0);
            mem_write32(cd_state_block::paused, 0);
            guest_call(cd_stop, cd_init_address);
            regs.eax = 1;
        }
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42c237. No arguments; EAX = cd_playing. All other registers kept.
GUEST_FUNCTION(cd_is_playing) {
    regs.eax = mem_read32(cd_state_block::playing);
    guest_return();
}

// 0x42c2a4. EAX = track number (signed). Stops the drive, then plays the
// audio track from its start to the next track's start (the lead-out for
// the last) with the door locked: EAX = 1. EAX = 0, the music stopped, when
// the drive stays not ready, the track is outside the disc's range or a data
// track. All but EAX kept. Callees: cd_stop, cd_wait_ready,
// cd_get_track_info, cd_lock_door, cd_play_range.
GUEST_FUNCTION(cd_play_track) {
    push_registers({ebx, ecx, edx, esi});
    const i32 track = static_cast<i32>(regs.eax);
    regs.eax = 0;
    if (no_drive()) {
        mem_write32(cd_state_block::playing, 0);
        mem_write32(cd_state_block::paused, 0);
        pop_registers({ebx, ecx, edx, esi});
        guest_return();
        return;
    }
    // 1.
    guest_call(cd_stop, cd_play_track_address);
    mem_write32(cd_state_block::playing, 0);
    mem_write32(cd_state_block::paused, 0);
    // 2.
    guest_call(cd_wait_ready, cd_play_track_address);
    bool started = false;
    if (regs.eax != 0 && track >= static_cast<i32>(mem_read8(cd_state_block::first_track)) &&
        track <= static_cast<i32>(mem_read8(cd_state_block::last_track))) {  // 3.
        // 4.
        regs.eax = static_cast<u32>(track);
        guest_call(cd_get_track_info, cd_play_track_address);
        if (mem_read8(cd_state_block::track_control) != control::data_track) {
            // 5.
            mem_write32(cd_player_words::start_sector, mem_read32(cd_state_block::track_sector));
            // 6.
            if (track + 1 > static_cast<i32>(mem_read8(cd_state_block::last_track))) {
                mem_write32(cd_state_block::end_sector, mem_read32(cd_state_block::leadout_sector));
            } else {
                regs.eax = static_cast<u32>(track + 1);
                guest_call(cd_get_track_info, cd_play_track_address);
                mem_write32(cd_state_block::end_sector, mem_read32(cd_state_block::track_sector));
                regs.eax = static_cast<u32>(track);
                guest_call(cd_get_track_info, cd_play_track_address);
            }
            // 7.
            regs.eax = 1;
            guest_call(cd_lock_door, cd_play_track_address);
            // 8.
            regs.eax = mem_read32(cd_player_words::start_sector);
            regs.edx = mem_read32(cd_state_block::end_sector);
            guest_call(cd_play_range, cd_play_track_address);
            // 9.
            mem_write32(cd_state_block::playing, 1);
            started = true;
        }
    }
    regs.eax = started ? 1 : 0;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42c370. No arguments. While cd_start_sector is not negative, plays the
// last started track's range again with the door locked, without stopping
// first; playing, not paused. All but EAX kept. Callees: cd_lock_door,
// cd_play_range.
GUEST_FUNCTION(cd_replay_track) {
    push_registers({ebx, ecx, edx});
    if (static_cast<i32>(mem_read32(cd_player_words::start_sector)) >= 0 && !no_drive()) {
        regs.eax = 1;
        guest_call(cd_lock_door, cd_replay_track_address);
        regs.eax = mem_read32(cd_player_words::start_sector);
        regs.edx = mem_read32(cd_state_block::end_sector);
        guest_call(cd_play_range, cd_replay_track_address);
        mem_write32(cd_state_block::paused, 0);
        mem_write32(cd_state_block::playing, 1);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x42c3ad. No arguments. While a track plays and is not paused: the head
// location is kept in cd_resume_sector and the drive stopped. Paused
// afterwards in every case. All but EAX kept. Callees:
// cd_get_head_location, cd_stop.
GUEST_FUNCTION(cd_pause) {
    // 1.
    if (mem_read32(cd_state_block::playing) != 0 && mem_read32(cd_state_block::paused) != 1) {
        // 2.
        guest_call(cd_get_head_location, cd_pause_address);
        mem_write32(cd_player_words::resume_sector, regs.eax);
        // 3.
        guest_call(cd_stop, cd_pause_address);
    }
    mem_write32(cd_state_block::paused, 1);
    guest_return();
}

// 0x42c3d9. No arguments. A paused track plays on from the kept head
// location to the end of its range (a new seek and play); not paused
// afterwards in every case. All but EAX kept. Callees: cd_play_range.
GUEST_FUNCTION(cd_resume) {
    push32(regs.edx);
    // 1.
    if (mem_read32(cd_state_block::playing) == 1 && mem_read32(cd_state_block::paused) == 1) {
        regs.eax = mem_read32(cd_player_words::resume_sector);
        regs.edx = mem_read32(cd_state_block::end_sector);
        guest_call(cd_play_range, cd_resume_address);
    }
    // 2.
    mem_write32(cd_state_block::paused, 0);
    regs.edx = pop32();
    guest_return();
}

// 0x42c408. No arguments. Stops the drive and unlocks the door; neither
// playing nor paused. All but EAX kept. Callees: cd_stop, cd_lock_door.
GUEST_FUNCTION(cd_halt) {
    if (!no_drive()) {
        guest_call(cd_stop, cd_halt_address);
        regs.eax = 0;
        guest_call(cd_lock_door, cd_halt_address);
    }
    mem_write32(cd_state_block::playing, 0);
    mem_write32(cd_state_block::paused, 0);
    guest_return();
}

// 0x42c425. EAX = volume (signed, clamped to 0..255); output channels 0 and
// 1 get it, the input channels and output channels 2 and 3 stay as the
// drive reported them. All but EAX kept. Callees: cd_get_audio_channels,
// cd_set_audio_channels.
GUEST_FUNCTION(cd_set_volume) {
    push32(regs.ebx);
    // 1.
    const i32 wanted = static_cast<i32>(regs.eax);
    regs.ebx = static_cast<u32>(wanted < 0 ? 0 : wanted > 255 ? 255 : wanted);
    if (!no_drive()) {
        // 2.
        regs.esp -= channel_room;
        const u32 channels = regs.esp;
        regs.eax = channels;
        guest_call(cd_get_audio_channels, cd_set_volume_address);
        // 3.
        mem_write8(channels + control::channel_0_volume, regs.ebx);
        mem_write8(channels + control::channel_1_volume, regs.ebx);
        // 4.
        regs.eax = channels;
        guest_call(cd_set_audio_channels, cd_set_volume_address);
        regs.esp += channel_room;
    }
    regs.ebx = pop32();
    guest_return();
}

// 0x42c459. No arguments; EAX = the volume of output channel 0 (0-255; 0
// without a drive). All other registers kept. Callees:
// cd_get_audio_channels.
GUEST_FUNCTION(cd_get_volume) {
    if (no_drive()) {
        regs.eax = 0;
        guest_return();
        return;
    }
    regs.esp -= channel_room;
    const u32 channels = regs.esp;
    regs.eax = channels;
    guest_call(cd_get_audio_channels, cd_get_volume_address);
    regs.eax = mem_read8(channels + control::channel_0_volume);
    regs.esp += channel_room;
    guest_return();
}

}  // namespace krnx
