// Scenery sets: the palette, fill picture, background pair and extra file of
// the landscape's scenery, loaded with the CD music faded out around the
// loading; the pair and the extra file are loaded only when they change.
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/music_table.h"
#include "game/main/palettes.h"
#include "host/core/saved_registers.h"
#include "host/core/saved_registers.h"
#include "game/main/scenery.h"
#include "game/main/scenery_buffers.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "host/core/log.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

// load_file with the name in EAX and the buffer in EDX (EAX, EDX changed).
void load_into(u32 name, u32 buffer, u32 return_address) {
    regs.eax = name;
    regs.edx = buffer;
    guest_call(load_file, return_address);
}

}  // namespace

// darken_work_palette (0x40099e): no arguments; entries 0-175 of work_palette:
// byte 0 := 0, red, green and blue := value x 192 / 256. EBX, ECX, EDX, ESI
// kept; EAX changed.
GUEST_FUNCTION(darken_work_palette) {
    push32(regs.ecx);
    regs.eax = work_palette;
    regs.ecx = 176;
    for (;;) {
        mem_write8(regs.eax, 0);
        mem_write8(regs.eax + 1, (mem_read8(regs.eax + 1) * 192u) >> 8);
        mem_write8(regs.eax + 2, (mem_read8(regs.eax + 2) * 192u) >> 8);
        mem_write8(regs.eax + 3, (mem_read8(regs.eax + 3) * 192u) >> 8);
        regs.eax += game_palette::entry_size;
        if (--regs.ecx == 0) break;
        back_edge();
    }
    regs.ecx = pop32();
    guest_return();
}

// load_scenery_pair (0x400a38): EAX = pair number. Nothing when it is the pair
// loaded; a number 0-5 loads its two files (the case from the game's jump
// table) into the pair buffers; scenery_pair_loaded := the number, in range
// or not. EBX, EDX kept; EAX changed.
GUEST_FUNCTION(load_scenery_pair) {
    const u32 n = regs.eax;
    // 1.
    if (n == mem_read32(game_options_block::scenery_pair_loaded)) {
        guest_return();
        return;
    }
    push32(regs.edx);
    // 2.
    if (n < scenery_pairs::count) {
        const u32 target = mem_read32(scenery_pairs::jump_table + 4 * n);
        const scenery_pairs::pair_case* found = nullptr;
        for (const scenery_pairs::pair_case& c : scenery_pairs::cases)
            if (c.code == target) found = &c;
        if (!found) fatal("load_scenery_pair: jump to %08x, not one of its cases", target);
        load_into(found->first_name, scenery_buffers::near_backdrop, load_scenery_pair_address);
        load_into(found->second_name, scenery_buffers::far_backdrop, load_scenery_pair_address);
    }
    // 3.
    mem_write32(game_options_block::scenery_pair_loaded, n);
    regs.edx = pop32();
    guest_return();
}

// load_scenery_extra (0x400b0a): EAX = extra number. Nothing when it is the
// one loaded; 0, 1 or 2 loads its file into the extra buffer;
// scenery_extra_loaded := the number either way. EBX, EDX kept; EAX changed.
GUEST_FUNCTION(load_scenery_extra) {
    const u32 n = regs.eax;
    if (n == mem_read32(game_options_block::scenery_extra_loaded)) {
        guest_return();
        return;
    }
    push32(regs.edx);
    if (n < scenery_extras::count)
        load_into(scenery_extras::names[n], scenery_buffers::water_frames, load_scenery_extra_address);
    mem_write32(game_options_block::scenery_extra_loaded, n);
    regs.edx = pop32();
    guest_return();
}

// load_scenery_set (0x400b94): no arguments; the set of the scenery set
// number (-1 to 13, the case from the game's jump table): CD music faded out
// and paused, its palette and fill picture loaded, its pair and extra file
// asked for; palette entry 0 black; during the preview the palette kept
// undimmed and then darkened; the music faded back in (after the first film
// the piece of entry 16 from silence to the volume setting). EBX, ECX, EDX,
// EDI kept; EAX changed.
GUEST_FUNCTION(load_scenery_set) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    guest_call(freeze_game_clock, load_scenery_set_address);
    guest_call(cd_get_volume, load_scenery_set_address);
    const u32 kept_volume = regs.eax;
    regs.edx = 0;
    guest_call(fade_cd_volume, load_scenery_set_address);
    guest_call(cd_pause, load_scenery_set_address);
    guest_call(resume_game_clock, load_scenery_set_address);
    // 2.
    const u32 set = mem_read32(frame_globals_block::scenery_set);
    mem_write32(frame_globals_block::scenery_set_loaded, set);
    // 3.
    const u32 index = set + 1;
    if (index < scenery_sets::count) {
        const u32 target = mem_read32(scenery_sets::jump_table + 4 * index);
        const scenery_sets::set_case* found = nullptr;
        for (const scenery_sets::set_case& c : scenery_sets::cases)
            if (c.code == target) found = &c;
        if (!found) fatal("load_scenery_set: jump to %08x, not one of its cases", target);
        if (found->pair == scenery_sets::from_picture) {
            const u32 pair = mem_read32(game_options_block::picture_pair);
            if (pair != game_options_block::no_picture_pair) {
                regs.eax = pair;
                guest_call(load_scenery_pair, load_scenery_set_address);
            }
            regs.eax = mem_read32(game_options_block::picture_extra);
            guest_call(load_scenery_extra, load_scenery_set_address);
        } else {
            load_into(found->palette_name, work_palette, load_scenery_set_address);
            load_into(found->fill_name, landscape_fill_picture::first, load_scenery_set_address);
            regs.eax = static_cast<u32>(found->pair);
            guest_call(load_scenery_pair, load_scenery_set_address);
            regs.eax = static_cast<u32>(found->extra);
            guest_call(load_scenery_extra, load_scenery_set_address);
        }
    }
    // 4.
    mem_write32(work_palette, 0);
    // 5.
    if (mem_read32(game_options_block::preview_countdown) != 0) {
        regs.esi = work_palette;
        regs.edi = undimmed_palette;
        regs.ecx = game_palette::size / 4;
        movs(4, 1, 0);
        guest_call(darken_work_palette, load_scenery_set_address);
    }
    // 6.
    guest_call(freeze_game_clock, load_scenery_set_address);
    // 7.
    u32 target_volume = kept_volume;
    if (mem_read32(game_options_block::first_movie_flag) != 0) {
        mem_write32(game_options_block::first_movie_flag, 0);
        regs.eax = music_table::first_movie_entry;
        regs.edx = 0;
        guest_call(play_music, load_scenery_set_address);
        target_volume = scaled_music_volume(255);
    } else {
        guest_call(cd_resume, load_scenery_set_address);
    }
    // 8.
    regs.eax = 0;
    regs.edx = target_volume;
    guest_call(fade_cd_volume, load_scenery_set_address);
    // 9.
    guest_call(resume_game_clock, load_scenery_set_address);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
