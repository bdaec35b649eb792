#pragma once
// The sound page as its tests plant it: labels of 24 characters (a number in
// 22-23, the largest value in 18-19, the bank name in 16-23) named by
// sound_item_labels, the game's two jump tables with the items in the order
// below, the title and the preview music entries 100 + k. The test copy's
// image plants the same tables and labels (tests/game/whole_game).
#include <string>

#include "game/menu_pages_a/sound_page.h"
#include "tests/support/guest_memory.h"

// Items 1-7: the two volumes, the sample, the music index, the rate level,
// the last music entry (no value in its label) and the bank; 8 goes back.
constexpr u32 music_item = 1, effects_item = 2, sample_item = 3, track_item = 4, rate_item = 5, last_music_item = 6,
              bank_item = 7, back_item = 8;

constexpr u32 sound_label_area = 0x4a0000;
inline u32 sound_label_at(u32 item) { return sound_label_area + 0x40 * (item - 1); }
inline std::string sound_label(u32 item) { return read_guest_string(sound_label_at(item)); }

// The game's two jump tables of the page, in the item order above.
inline void plant_sound_page_tables() {
    namespace sp = sound_page;
    const u32 label_table[] = {
        sp::label_cases::music_volume, sp::label_cases::effects_volume, sp::label_cases::sample,
        sp::label_cases::music_index,  sp::label_cases::rate_level,     sp::label_cases::nothing,
        sp::label_cases::bank,
    };
    const u32 click_table[] = {
        sp::click_cases::music_volume, sp::click_cases::effects_volume, sp::click_cases::sample,
        sp::click_cases::music_index,  sp::click_cases::rate_level,     sp::click_cases::last_music,
        sp::click_cases::bank,
    };
    for (u32 i = 0; i < sp::sound_items; ++i) {
        mem_write32(sp::label_cases::jump_table + 4 * i, label_table[i]);
        mem_write32(sp::click_cases::jump_table + 4 * i, click_table[i]);
    }
}

// The labels of items 1-7, 24 characters each.
inline constexpr const char* sound_page_labels[sound_page::sound_items] = {
    "MUSIC VOLUME          --", "EFFECTS VOLUME        --", "SAMPLE            --  --", "MUSIC             --  --",
    "OUTPUT RATE           --", "LAST MUSIC              ", "BANK            ########",
};

inline void plant_sound_page() {
    namespace sp = sound_page;
    plant_sound_page_tables();
    for (u32 i = 0; i < sp::sound_items; ++i) {
        write_guest_string(sound_label_at(i + 1), sound_page_labels[i]);
        mem_write32(sp::sound_item_labels + 4 * i, sound_label_at(i + 1));
    }
    for (u32 k = 0; k < sp::preview_music_count; ++k) mem_write32(sp::preview_music_table + 4 * k, 100 + k);
    write_guest_string(sp::title, "SOUND");
}
