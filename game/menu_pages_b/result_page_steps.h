#pragma once
// Steps the pages around the end of a round share: a text centred on a row,
// an item registered, and the page's music started with the game clock held.
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/music_table.h"
#include "game/menu_pages_a/entries.h"
#include "host/core/recompiled.h"

namespace krnx::result_page {

// draw_text_centred: EAX = row, EDX = text.
inline void draw_centred(u32 row, u32 text, u32 return_address) {
    regs.eax = row;
    regs.edx = text;
    guest_call(draw_text_centred, return_address);
}

// add_menu_item: EAX = centre column, EDX = row, EBX = text.
inline void add_item(u32 centre, u32 row, u32 text, u32 return_address) {
    regs.eax = centre;
    regs.edx = row;
    regs.ebx = text;
    guest_call(add_menu_item, return_address);
}

// freeze_game_clock, play_music with EAX = the entry in the given word and
// EDX = the music volume setting x 255 / 10, resume_game_clock.
inline void play_music_held(u32 entry_word, u32 freeze_return, u32 play_return, u32 resume_return) {
    guest_call(freeze_game_clock, freeze_return);
    regs.edx = scaled_music_volume(255);
    regs.eax = mem_read32(entry_word);
    guest_call(play_music, play_return);
    guest_call(resume_game_clock, resume_return);
}

}  // namespace krnx::result_page
