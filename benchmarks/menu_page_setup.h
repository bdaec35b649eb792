#pragma once
// What the menu page benchmarks plant in guest memory: zero-terminated texts,
// and a menu font of see-through and coloured pixels over a background of
// greys for the pages to be drawn with.
#include <string>

#include "game/menu_pages_a/menu_pictures.h"
#include "host/core/guest.h"

inline void write_text(u32 address, const std::string& text) {
    for (u32 i = 0; i <= text.size(); ++i) mem_write8(address + i, i < text.size() ? static_cast<u8>(text[i]) : 0);
}

inline void plant_menu_pictures() {
    for (u32 i = 0; i < menu_font::size; ++i) mem_write8(menu_font::first + i, (i * 7 % 5) ? 0 : 1 + i % 60);
    for (u32 i = 0; i < menu_background::size; ++i) mem_write8(menu_background::first + i, 128 + i % 96);
}
