#pragma once
// What the scenario tests share: 25 synthetic scenario records (every byte
// patterned, the texts of the tests' own, two to five creatures a side, base
// score 1000), a patterned settings image of the player's with two teams in
// use and a full results list, the image expected after the set-up of a
// scenario, worked out from the record's fields and the image's offsets, and
// the cases of the scenario pages' one-item handlers.
#include <string>
#include <vector>

#include "game/main/turn_state.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/guest_memory.h"
#include "tests/support/le_builder.h"

namespace scenario_support {

using namespace krnx;
namespace sr = scenario_record;
namespace si = settings_image;

constexpr u32 texts = 0x4a0000;
inline u32 text_of(u32 n, u32 k) {
    return texts + 0x400 * n + 0x20 * k;
}  // k 0 heading, 1-8 lines, 9 code, 10 landscape
// The texts are appended in steps: GCC 12 at -O3 warns falsely (-Wrestrict)
// on a literal + std::string.
inline std::string code_of(u32 n) {
    std::string code = "K";
    code += std::to_string(n * 7 + 3) + "Z";
    return code;
}
inline std::string heading_of(u32 n) {
    std::string heading = "H";
    heading += std::to_string(n);
    return heading;
}
inline std::string line_of(u32 n, u32 k) {
    std::string line = "L";
    line += std::to_string(n) + std::string(k + 1, 'A' + k);
    return line;
}
constexpr u32 player_team = 6;

inline void write_scenario(u32 n) {
    const u32 r = sr::at(n);
    for (u32 k = 0; k < sr::size; ++k) mem_write8(r + k, static_cast<u8>(0x31 + 7 * n + 13 * k));
    mem_write32(r + sr::heading, text_of(n, 0));
    write_guest_string(text_of(n, 0), heading_of(n));
    for (u32 k = 0; k < sr::line_count; ++k) {
        mem_write32(r + sr::lines + 4 * k, text_of(n, k + 1));
        write_guest_string(text_of(n, k + 1), line_of(n, k));
    }
    mem_write32(r + sr::code, text_of(n, 9));
    write_guest_string(text_of(n, 9), code_of(n));
    mem_write32(r + sr::landscape_name, text_of(n, 10));
    mem_write32(r + sr::own_creatures, 1 + n % 4);
    mem_write32(r + sr::enemy_creatures, 4 - n % 3);
    for (u32 k = 0; k < team_record::entries; ++k)
        write_guest_bytes(r + sr::enemy_names + 18 * k,
                          (k == 0 ? "FOE" : "CRITTER") + std::to_string(100 * n + k) + std::string(16, '.'));
    mem_write32(r + sr::base_score, 1000);
}

inline void write_scenarios() {
    for (u32 n = 0; n < sr::count; ++n) write_scenario(n);
}

// Page 43's texts: the text that sizes item 1, the prompt and the start item.
inline const std::string code_prompt = "CODE IS: ";  // nine characters
inline void write_page_43_texts() {
    write_guest_string(scenario_page_texts::code_sizing_text, "CODE: ????????");
    write_guest_string(scenario_page_texts::code_prompt, code_prompt);
    write_guest_string(scenario_page_texts::start_item, "START");
}

// The player's own settings: patterned, team records 0-15 with names and the
// player's team and team 11 in use, every tally 1, results 900, 800, ... 0.
inline std::vector<u8> player_image() {
    std::vector<u8> image(si::size);
    for (u32 i = 0; i < si::size; ++i) image[i] = static_cast<u8>(i * 5 + 17 + (i >> 9));
    auto put32 = [&](u32 address, u32 v) { put_u32(image, address - si::first, v); };
    for (u32 t = 0; t < team_record::count; ++t) put32(team_record::at(t) + team_record::in_use, 0);
    put32(team_record::at(player_team) + team_record::in_use, 1);
    put32(team_record::at(11) + team_record::in_use, 1);
    const std::string name = "HEROES  ";
    for (u32 i = 0; i < name.size(); ++i) image[team_record::at(player_team) - si::first + i] = name[i];
    for (u32 i = 0; i < 16 * 6; ++i) put32(si::team_stats_records + 4 * i, 1);
    for (u32 c = 0; c < scenario_result_entry::count; ++c) {
        const u32 e = scenario_result_entry::at(c);
        put32(e + scenario_result_entry::score, c < 10 ? 900 - 100 * c : 0xffffff00u);
        put32(e + scenario_result_entry::reached, c + 1);
        for (u32 i = 0; i < 16; ++i) image[e - si::first + i] = static_cast<u8>('a' + c);
    }
    return image;
}

// The image after setup_scenario(n) on the player's image, from the offsets
// of the settings words each field of the record goes to.
inline std::vector<u8> image_for_scenario(const std::vector<u8>& player, u32 n) {
    std::vector<u8> image = player;
    const u32 r = sr::at(n);
    auto put32 = [&](u32 offset, u32 v) { put_u32(image, offset, v); };
    struct field_offset {
        u32 field, offset;
    };
    const field_offset fields[] = {
        {0x2c, 0xfe0},   {0x38, 0x117a},  {0x9e, 0xde4},   {0xa6, 0xd94},   {0xaa, 0x118c},  {0xae, 0x1190},
        {0xb2, 0x1188},  {0xb6, 0x1194},  {0xba, 0x1198},  {0xbe, 0x119c},  {0xc2, 0x11ac},  {0xc6, 0x11b0},
        {0xca, 0x11b4},  {0xce, 0x11b8},  {0xd2, 0x11bc},  {0xda, 0x1004},  {0xde, 0x1014},  {0xe2, 0x102c},
        {0xe6, 0x1040},  {0xea, 0x1008},  {0xee, 0x1028},  {0xf2, 0x1034},  {0xf6, 0x1050},  {0xfa, 0x100c},
        {0xfe, 0x1024},  {0x102, 0x1038}, {0x106, 0x1044}, {0x10a, 0x1010}, {0x10e, 0x1030}, {0x112, 0x103c},
        {0x116, 0x105c}, {0x11a, 0x1054}, {0x11e, 0x104c},
    };
    for (const field_offset& f : fields) put32(f.offset, mem_read32(r + f.field));
    for (u32 offset : {0x1018u, 0x101cu, 0x1020u, 0x1048u}) put32(offset, 0xffffffffu);
    put32(0xfd0, 1);
    put32(0xfd8, 2);
    put32(0x1060, 0);
    put32(0x11a4, 1);
    put32(0x11c0, 0);
    put32(0x11c4, 0);
    for (u32 i = 0; i < 8; ++i) image[0x117e + i] = mem_read8(r + 0x3c + i);
    for (u32 i = 0; i < 16 * 24; ++i) image[0xde8 + i] = 0;  // tallies of records 0-15
    put32(0xd98 + 4 * player_team, mem_read32(r + 0xa2));
    // The two teams' names and playing words.
    auto team = [&](u32 t, i32 playing, auto name_byte) {
        const u32 base = 170 * t;
        for (u32 k = 0; k < 5; ++k) {
            for (u32 j = 0; j < 16; ++j)
                image[base + 18 * k + j] =
                    static_cast<i32>(k) <= playing ? name_byte(k, j, image[base + 18 * k + j]) : ' ';
            put32(base + 0x82 + 4 * k, static_cast<i32>(k) <= playing ? 1 : 0);
        }
    };
    team(player_team, static_cast<i32>(mem_read32(r + 0x30)), [](u32, u32, u8 own) { return own; });
    team(19, static_cast<i32>(mem_read32(r + 0x34)),
         [&](u32 k, u32 j, u8) { return mem_read8(r + 0x44 + 18 * k + j); });
    return image;
}

// The cases of a page whose one item leaves for `next` with either button;
// the repeat tick kept as every two-button handler keeps it, and a click
// ending a demonstration game.
inline void expect_one_item_handler(recompiled_fn handler, u32 page, u32 next) {
    namespace ms = menu_state_block;
    struct click_case {
        const char* name;
        u32 left, right, item, repeat_before;
        bool leaves;
        u32 repeat_after;
    };
    const click_case cases[] = {
        {"both buttons up", 0, 0, 1, 500, false, 0},
        {"left on the item", 1, 0, 1, 990, true, 990},
        {"right alone on the item", 0, 2, 1, 990, true, 990},
        {"both on the item", 1, 2, 1, 100, true, 1000},
        {"outside: the repeat tick moves on", 1, 0, 0, 900, false, 1000},
        {"outside, 35 ticks since: it stays", 0, 2, 0, 965, false, 965},
        {"another item", 1, 0, 2, 964, false, 1000},
    };
    fixed_hit_test hit;
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(menu_driver_words::quiet_flag, 1);
        mem_write32(turn_state_block::game_tick_count, 1000);
        place_handler_on_page(page, hit, c.item, c.left, c.right, c.repeat_before);
        const u32 hits = hit.calls.count();
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 32;
        ASSERT_TRUE(call_guest(handler));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const bool pressed = c.left != 0 || c.right != 0;
        if (!pressed) {
            EXPECT_TRUE(preserved({reg_eax}));
        }
        EXPECT_EQ(hit.calls.count() - hits, pressed ? 1u : 0u);
        EXPECT_EQ(mem_read32(ms::page_id), c.leaves ? next : page);
        EXPECT_EQ(mem_read32(ms::slide_in), c.leaves ? 0u : 1u);
        EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), c.leaves ? 0u : 1u);
        EXPECT_EQ(mem_read32(ms::button_repeat_tick), c.repeat_after);
        EXPECT_EQ(snapshot.writes_outside({{ms::page_id, 4},
                                           {ms::slide_in, 4},
                                           {menu_driver_words::quiet_flag, 4},
                                           {ms::button_repeat_tick, 4},
                                           {stack, 32}}),
                  "");
    }
}

}  // namespace scenario_support
