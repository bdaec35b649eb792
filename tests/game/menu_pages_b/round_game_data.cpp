/*
 * Fills guest memory with the tables, font, texts and sprite pixels that the code of a round
 * reads. plant calls the planting helpers of other test groups, then writes its own data and ends
 * with plant_animation_rows, which can also be called alone.
 */
#include "tests/game/menu_pages_b/round_game_data.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/objects/line_tool_state.h"
#include "game/physics/animation_table.h"
#include "host/core/guest.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/projectiles/projectiles_doubles.h"
#include "tests/game/turn/tool_slot_selectors.h"

namespace round_game_data {

using namespace krnx;

void plant(u32 sprite_rows) {
    projectiles_test::plant_sine_table();
    ai_test::plant_arcsine_table();
    // Nine entries falling by 512, from 65536 to 61440.
    for (u32 k = 0; k < 9; ++k) mem_write32(line_tool_state::swing_drag_table + 4 * k, 65536 - 512 * k);
    turn_fixtures::plant_tool_slot_selectors();
    ai_test::plant_code_words();
    ai_test::plant_switch_tables();
    plant_team_bar_jump_table();
    write_font();
    for (u32 k = 0; k < text_line_table::tool_line_count; ++k) {
        write_text(text_line_table::tool_template(k), "TOOL " + std::to_string(10 + k));
        write_text(text_line_table::tool_line(k), "");
    }
    for (u32 r = 0; r < sprite_rows; ++r)
        for (u32 c = 0; c < sprite_files::sprite_sheet_width; ++c)
            mem_write8(sprite_files::sprite_at(c, r), r % 16 >= 4 && c % 16 >= 2 && c % 16 < 6 ? 0x22 : 0x80);
    plant_animation_rows();
}

void plant_animation_rows() {
    // 70 rows take in the highest event animation, 68.
    for (u32 s = 0; s < 70; ++s) {
        const bool event =
            std::find(std::begin(event_animations), std::end(event_animations), s) != std::end(event_animations);
        const u32 a = animation_table::at(s);
        mem_write32(a + animation_table::first_frame, event ? 40 : 60);
        mem_write32(a + animation_table::last_frame, event ? 48 : 64);
        mem_write32(a + animation_table::step, 4);
        // Frame 999 lies far past the last frame, 64, so those animations never reach their event.
        mem_write32(a + animation_table::event_frame, event ? 40 : 999);
    }
}

}  // namespace round_game_data
