// CD music and volume fades: pieces of the music_table started with a fade
// out and in, restarted when their play time has run out, and the CD volume
// moved in steps of 8, one step a vertical retrace. The game clock is frozen
// around every fade and every start of a piece.
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/music_table.h"
#include "host/core/saved_registers.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"

namespace krnx {

// fade_cd_volume (0x400010): EAX = start volume, EDX = end volume (0-255).
// Nothing when they are equal; else with the clock frozen, both rounded down
// to a multiple of 8 and, while they differ, wait_retrace and cd_set_volume
// with each value from the start toward the end in steps of 8, the end
// included. EBX, ECX, ESI kept; EAX, EDX changed.
GUEST_FUNCTION(fade_cd_volume) {
    // 1.
    if (regs.eax == regs.edx) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx, esi});
    regs.ebx = regs.eax;
    regs.esi = regs.edx;
    // 2.
    guest_call(freeze_game_clock, fade_cd_volume_address);
    // 3.
    regs.ecx = static_cast<i32>(regs.esi) < static_cast<i32>(regs.ebx) ? static_cast<u32>(-8) : 8u;
    regs.ebx &= ~7u;
    regs.esi &= ~7u;
    // 4.
    if (regs.ebx != regs.esi) {
        for (;;) {
            guest_call(wait_retrace, fade_cd_volume_address);
            regs.eax = regs.ebx;
            guest_call(cd_set_volume, fade_cd_volume_address);
            const u32 set = regs.ebx;
            regs.ebx += regs.ecx;
            if (set == regs.esi) break;
            back_edge();
        }
    }
    // 5.
    guest_call(resume_game_clock, fade_cd_volume_address);
    pop_registers({ebx, ecx, esi});
    guest_return();
}

// restart_music (0x400065): no arguments; with the clock frozen, cd_halt and
// cd_play_track with the track of current_music_entry, whose play time goes
// into music_ticks_left again. The volume stays. EAX changed; others kept.
GUEST_FUNCTION(restart_music) {
    push_callee_saved();
    guest_call(freeze_game_clock, restart_music_address);
    guest_call(cd_halt, restart_music_address);
    const u32 entry = music_table::at(mem_read32(game_options_block::current_music_entry));
    regs.eax = mem_read32(entry + music_table::track);
    guest_call(cd_play_track, restart_music_address);
    mem_write32(frame_globals_block::music_ticks_left, mem_read32(entry + music_table::play_time));
    guest_call(resume_game_clock, restart_music_address);
    pop_callee_saved();
    guest_return();
}

// play_music (0x400096): EAX = music_table entry, EDX = volume scale. Track 0
// only halts the CD; the current entry with its countdown still running
// changes nothing; else, with the clock frozen: fade out, cd_halt,
// cd_play_track, current entry and countdown set, and a fade in to music
// volume setting x scale / 10. EBX, ECX kept; EAX, EDX changed.
GUEST_FUNCTION(play_music) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 entry = regs.eax;
    const u32 scale = regs.edx;
    // 1.
    const u32 track = mem_read32(music_table::at(entry) + music_table::track);
    if (track == 0) {
        guest_call(freeze_game_clock, play_music_address);
        guest_call(cd_halt, play_music_address);
        guest_call(resume_game_clock, play_music_address);
    } else if (entry != mem_read32(game_options_block::current_music_entry) ||
               mem_read32(frame_globals_block::music_ticks_left) == 0) {  // 2.
        // 3.
        guest_call(freeze_game_clock, play_music_address);
        // 4.
        guest_call(cd_get_volume, play_music_address);
        regs.edx = 0;
        guest_call(fade_cd_volume, play_music_address);
        // 5.
        guest_call(cd_halt, play_music_address);
        regs.eax = track;
        guest_call(cd_play_track, play_music_address);
        // 6.
        const u32 target = scaled_music_volume(scale);
        // 7.
        mem_write32(game_options_block::current_music_entry, entry);
        mem_write32(frame_globals_block::music_ticks_left, mem_read32(music_table::at(entry) + music_table::play_time));
        // 8.
        regs.eax = 0;
        regs.edx = target;
        guest_call(fade_cd_volume, play_music_address);
        // 9.
        guest_call(resume_game_clock, play_music_address);
    }
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
