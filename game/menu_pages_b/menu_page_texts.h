#pragma once
// Texts and tables of the game's data for the options hub and the team editor.
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace options_hub_texts {
constexpr u32 title = 0x451812;
constexpr u32 item_texts = 0x461f5f;  // 5 x u32, texts of items 1-5 (odd address)
}  // namespace options_hub_texts

namespace team_editor_data {
// The bank file pattern is menu_texts::bank_pattern and the chosen entry of
// the file list round_globals_block::file_list_position.
// The eight team images, 13 x 14 each, 16 pixels apart in a picture with rows
// of 320 that the chunk sprites' file fills.
constexpr u32 team_image_sheet = sprite_files::chunk_sprites + 320 * 12;
constexpr u32 image_width = 13, image_rows = 14, image_step = 16;
}  // namespace team_editor_data

// The name entry's field, kept while a name of page 3 is typed.
namespace name_entry_words {
constexpr u32 edit_field_length = 0x649094;   // i32, 8 for the team name, 16 for a creature name
constexpr u32 edit_field_address = 0x649098;  // u32, first character of the field
}  // namespace name_entry_words
