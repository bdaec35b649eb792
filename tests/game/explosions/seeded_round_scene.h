#pragma once
// A round on a landscape made by the real generator, through the real
// game_tick: every creature at health 100 holding a tool state without
// poses between turns, 3 of every tool, the game kept quiet, the turn of
// team 1's first creature begun with tool 0 and the instant replay's undo
// started. Around the current creature the ground is levelled at the row
// below its feet and the others stand well clear of it; the generator's
// mines are gone. Every routine is real: the menu driver (its words as a
// round in play leaves them, so it books the turns and watches for the end
// of the round), the round timer and the computer player (every team a
// person's, so it takes no turn), and its random stream and near_mine, which
// the generator calls; play_sound and end_turn run with their calls counted.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <numbers>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/entries.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/objects/entries.h"
#include "game/physics/animation_table.h"
#include "game/renderer/sine_table.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "host/core/sha1.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/game/explosions/explosions_doubles.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/landscape/landscape_round_fixture.h"
#include "tests/game/menu_pages_b/round_in_play.h"
#include "tests/game/objects/objects_doubles.h"
#include "tests/game/turn/tool_slot_selectors.h"

namespace round_scene {

using namespace krnx;
namespace cr = creature_record;
namespace mr = mine_record;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;

constexpr u32 scene_seed = 2256916;  // all 16 creatures placed, gravity 40
constexpr u32 human_control = 3;
constexpr u32 animation_rows = 70;
// The tool state the creatures hold between their turns: one without poses.
constexpr u32 resting_tool_state = 36;

using explosions_test::in_crater_shape;

inline std::vector<u8> map_bytes() { return read_guest_bytes(landscape_map::first, landscape_map::size); }

class seeded_round_scene : public landscape_round_fixture {
protected:
    void SetUp() override {
        landscape_round_fixture::SetUp();
        mem_write32(settings_image::mine_count_option, 0);
        regs.eax = scene_seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        ASSERT_EQ(read_i32(ts::gravity), 40);
        for (u32 n = 0; n < cr::count; ++n) ASSERT_NE(mem_read32(cr::at(n) + cr::x), 0u) << n;
        // Both sprite sheets: every cell a short creature, opaque in columns
        // 2-5 of rows 9-15, so that the point 4 pixels above a creature is
        // free; the medium crater shape planted over its cell.
        for (u32 sheet : {sprite_files::sprite_sheet, sprite_files::sprite_sheet_mirror})
            for (u32 r = 0; r < sprite_files::sprite_sheet_rows; ++r)
                for (u32 c = 0; c < sprite_files::sprite_sheet_width; ++c)
                    mem_write8(sheet + sprite_files::sprite_sheet_width * r + c,
                               r % 16 >= 9 && c % 16 >= 2 && c % 16 < 6 ? 0x22 : landscape_map::empty);
        explosions_test::plant_medium_crater();
        // Every animation row stands in place with its event out of reach;
        // the standing row of tool state 0 and its three poses run out.
        for (u32 s = 0; s < animation_rows; ++s) row(s, 60, 64, 4);
        for (u32 pose = 1; pose <= 3; ++pose) row(pose, 61, 62, 1);
        // The game's tables of angles: the aim's sine in 1/256 turn and the
        // swing's arcsine; the swing's sine in 1/4096 turn and its drag.
        for (u32 a = 0; a < sine_table::count; ++a)
            write_i32(sine_table::at(a),
                      static_cast<i32>(std::lround(65536.0 * std::sin(2 * std::numbers::pi * a / 256))));
        for (i32 r = -2048; r <= 2048; ++r)
            write_i32(arcsine_table::at(r),
                      static_cast<i32>(std::lround(std::asin(r / 2048.0) * 2048 / std::numbers::pi)));
        objects_test::fill_swing_tables();
        // The texts, the tool slot table and the stocks the hand-over uses.
        write_font();
        for (u32 k = 0; k < text_line_table::tool_line_count; ++k) {
            write_text(text_line_table::tool_template(k), "TOOL " + std::to_string(10 + k));
            write_text(text_line_table::tool_line(k), "");
        }
        turn_fixtures::plant_tool_slot_selectors();
        for (u32 team = 0; team < tool_stock_table::team_count; ++team) {
            mem_write32(menu_state_block::slot_control_table + 4 * team, human_control);
            for (u32 t = 0; t < tool_stock_table::tool_count; ++t)
                mem_write32(tool_stock_table::at(team, t), t == 0 ? static_cast<u32>(-1) : 3);
        }
        for (u32 n = 0; n < cr::count; ++n) {
            write_i32(cr::at(n) + cr::health, 100);
            write_i32(cr::at(n) + cr::last_attacker, -1);
            mem_write32(cr::at(n) + cr::sprite_set, sprite_files::sprite_sheet);
            mem_write32(cr::at(n) + cr::facing, 1);
            mem_write32(cr::at(n) + cr::tool_state, resting_tool_state);
        }
        // The creatures' labels as the round set-up draws them.
        ASSERT_TRUE(call_guest(build_creature_labels));
        // The round's words as the game start and the round set-up leave
        // them, the gravity the generated landscape's own; the game kept
        // quiet.
        round_in_play::put_round_in_play({.gravity = read_i32(ts::gravity)});
        mem_write32(settings_image::secondary_effects_option, 1);
        mem_write32(settings_image::mine_fuse_option, 0);
        mem_write32(menu_driver_words::quiet_flag, 1);
        // The turn of team 1's first creature, after team 0.
        ASSERT_TRUE(call_guest(reset_turn_state));
        mem_write32(ts::current_team, 0);
        ASSERT_TRUE(call_guest(select_next_creature));
        current = mem_read32(ts::current_creature);
        ASSERT_EQ(current, 4u);
        ASSERT_TRUE(call_guest(begin_turn));
        ASSERT_TRUE(call_guest(select_tool_0));
        mem_write32(ts::camera_x, mem_read32(ts::camera_target_x));
        mem_write32(ts::camera_y, mem_read32(ts::camera_target_y));
        // The landscape undo of a recorded shot started.
        ASSERT_TRUE(call_guest(undo_start));

        // Around the current creature the ground is levelled at the row below
        // its feet (the generated colours kept where there was ground); the
        // other creatures there stand well clear of it.
        cx = read_i32(cr::at(current) + cr::x) / 512;
        ground_row = read_i32(cr::at(current) + cr::y) / 512 + 1;
        ASSERT_GT(cx, 100);
        ASSERT_LT(cx, 860);
        landscape_fixtures::level_ground(cx - 100, cx + 100, ground_row);
        for (u32 n = 0; n < cr::count; ++n) {
            const i32 x = read_i32(cr::at(n) + cr::x) / 512;
            if (n != current && x > cx - 110 && x < cx + 110) stand(n, cx + 200 + static_cast<i32>(n) * 3);
        }
        stand(current, cx);
        for (u32 n = 0; n < mr::count; ++n) mem_write32(mr::at(n) + mr::x, 0);
        settle_boxes();
    }

    // Every creature's box where it stands, and the occupancy mask drawn.
    void settle_boxes() {
        for (u32 n = 0; n < cr::count; ++n) {
            mem_write32(cr::at(n) + cr::box_x, mem_read32(cr::at(n) + cr::x));
            mem_write32(cr::at(n) + cr::box_y, mem_read32(cr::at(n) + cr::y));
        }
        ASSERT_TRUE(call_guest(update_all_occupancy));
    }

    static void row(u32 s, i32 first, i32 last, i32 step) {
        const u32 a = animation_table::at(s);
        mem_write32(a + animation_table::first_frame, static_cast<u32>(first));
        mem_write32(a + animation_table::last_frame, static_cast<u32>(last));
        mem_write32(a + animation_table::step, static_cast<u32>(step));
        mem_write32(a + animation_table::event_frame, 999);
    }
    // Creature n standing on the levelled ground at column c.
    void stand(u32 n, i32 c) const {
        write_i32(cr::at(n) + cr::x, c * 512 + 256);
        write_i32(cr::at(n) + cr::y, (ground_row - 1) * 512);
        write_i32(cr::at(n) + cr::speed_x, 0);
        write_i32(cr::at(n) + cr::speed_y, 0);
    }

    // One game tick with the given keys held, as the main loop runs it.
    void tick(std::initializer_list<u32> held = {}) {
        for (u32 k = 0; k < keys::size; ++k) mem_write8(keys::at(k), 0);
        for (u32 k : held) mem_write8(keys::at(k), 1);
        reset_register_markers({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
        ++ticks;
        ASSERT_TRUE(call_guest(game_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp})) << ticks;
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
    }

    u32 current = 0;
    i32 cx = 0, ground_row = 0;
    int ticks = 0;

    // Real routines whose calls the scenes look at.
    pass_through sound_{play_sound};
    pass_through end_turn_{end_turn};
};

}  // namespace round_scene
