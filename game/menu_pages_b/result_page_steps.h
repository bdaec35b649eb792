#pragma once
// Steps the pages around the end of a round share: a text centred on a row
// or on a column and row, a two-digit number field written, and the page's
// music started with the game clock held. (Items: add_item, page_entry.h.)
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

// draw_text_centred_at: EAX = centre column, EDX = row, EBX = text.
inline void draw_centred_at(u32 column, u32 row, u32 text, u32 return_address) {
    regs.eax = column;
    regs.edx = row;
    regs.ebx = text;
    guest_call(draw_text_centred_at, return_address);
}

// int_to_text into a two-character field (EAX = field, EDX = value, EBX =
// 2), its leading space made a '0'.
inline void write_two_digits(u32 field, u32 value, u32 return_address) {
    regs.eax = field;
    regs.edx = value;
    regs.ebx = 2;
    guest_call(int_to_text, return_address);
    if (mem_read8(field) == ' ') mem_write8(field, '0');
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
