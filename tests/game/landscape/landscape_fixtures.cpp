/*
 * Computes tables and a scenery sheet by plain arithmetic and writes them to guest memory, so the
 * tests read no file of the game. The game folder builds on the generator's tables: it adds the
 * loader's jump tables and hands each file to the caller's function. The two models take arguments
 * and give results in the shared registers, and read the stream words or mine records that are in
 * guest memory when they run.
 */
#include "tests/game/landscape/landscape_fixtures.h"

#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/main/game_options.h"
#include "game/main/scenery.h"
#include "game/landscape/mine_record.h"
#include "host/core/guest.h"

namespace landscape_fixtures {

using namespace krnx;

i32 sine_entry(u32 degrees) {
    const i64 a = degrees % 180;
    const i64 p = a * (180 - a);
    // With p = a(180 - a) this is 4p / (40500 - p): 30 degrees gives p = 4500 and 32768, 90 gives
    // 8100 and 65536. The divisor stays at 32400 or more.
    const i32 s = static_cast<i32>(65536 * 4 * p / (40500 - p));
    return degrees % 360 < 180 ? s : -s;
}

void plant_sine_table() {
    for (u32 a = 0; a < degree_sine_table::count; ++a)
        mem_write32(degree_sine_table::first + 4 * a, static_cast<u32>(sine_entry(a)));
}

// 5 and 14 share no factor, so the 14 sets reach 14 different cases; set 3 gets case 15 mod 14 =
// 1.
u32 case_of_set(u32 set) { return 5 * set % scenery_cases::count; }

void plant_scenery_cases() {
    for (u32 n = 0; n < scenery_cases::count; ++n)
        mem_write32(scenery_cases::jump_table + 4 * n, scenery_cases::cases[case_of_set(n)].code);
}

void plant_scenery_objects() {
    for (u32 t = 0; t < scenery_object_table::count; ++t) {
        const u32 w = 6 + t * 7 % 40, h = 8 + t * 11 % 48;
        const u32 record = scenery_object_table::at(t);
        // The moduli shrink with the object's size, so x + w stays within 320 and y + h within
        // 200. Object 10 is 36 x 22 at (184, 166) and ends at 220 and 188.
        mem_write32(record + scenery_object_table::sheet_x, 128 + t * 37 % (193 - w));
        mem_write32(record + scenery_object_table::sheet_y, 136 + t * 3 % (65 - h));
        mem_write32(record + scenery_object_table::width, w);
        mem_write32(record + scenery_object_table::height, h);
    }
}

void plant_wind_maxima() {
    for (u32 n = 0; n < wind_maximum_table::count; ++n)
        mem_write32(wind_maximum_table::first + 4 * n, static_cast<u32>(wind_maxima[n]));
}

void plant_generator_tables() {
    plant_sine_table();
    plant_scenery_cases();
    plant_scenery_objects();
    plant_wind_maxima();
}

std::string scenery_sheet_bytes(u32 set) {
    std::string sheet(320 * 200, static_cast<char>(0x80));
    auto put = [&sheet](u32 x, u32 y, u32 value) { sheet[320 * y + x] = static_cast<char>(value); };
    for (u32 y = 0; y < 128; ++y)
        for (u32 x = 0; x < 128; ++x) put(x, y, (x * 3 + y * 5 + set * 17) % 120 + 2);
    for (u32 k = 0; k < 8; ++k)
        for (u32 x = 0; x < 32; ++x) {
            put(x, 128 + k, 0x60 + (x + k + set) % 16);
            put(32 + x, 128 + k, 0x40 + (x * k + set) % 16);
        }
    for (u32 y = 136; y < 200; ++y)
        for (u32 x = 128; x < 320; ++x) put(x, y, (x * y + set) % 5 == 0 ? 0x80 : (x + 2 * y + set) % 100 + 10);
    // Must come after the objects, whose area it partly overwrites; rows 175 to 177 are the
    // see-through top.
    for (u32 y = 175; y < 200; ++y)
        for (u32 x = 224; x < 320; ++x) put(x, y, y < 178 ? 0x80 : ((x ^ y) & 0x3f) + 0x20);
    return sheet;
}

void ai_random_range_model() {
    const u32 seed = (mem_read32(ai_seed) * 25173 + mem_read32(ai_addend) + 13849) & 0xFFFF;
    mem_write32(ai_seed, seed);
    // Taken before EAX changes. For 0 to 13 the span is 14, and a seed of 0x8000 gives 14 x 32768
    // >> 16 = 7.
    const u32 span = regs.edx - regs.eax + 1;
    regs.eax += static_cast<u32>(static_cast<i32>(span * seed) >> 16);
    regs.edx = seed;
}

void near_mine_model() {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    u32 near = 0;
    for (u32 i = 0; i < mine_record::count; ++i) {
        const i32 mx = static_cast<i32>(mem_read32(mine_record::at(i) + mine_record::x)) / 512;
        const i32 my = static_cast<i32>(mem_read32(mine_record::at(i) + mine_record::y)) / 512;
        // Both axes must be under 24: a mine at x 100 is near 123 but not 124. A zeroed record
        // counts as a mine at (0, 0).
        if (mx - x < 24 && x - mx < 24 && my - y < 24 && y - my < 24) near = 1;
    }
    regs.eax = near;
    regs.edx = 0;
}

void plant_scenery_game_folder(const std::function<void(u32 name_address, const std::string& bytes)>& add_file) {
    plant_generator_tables();
    // The last case takes entry 0, which moves each set up by one entry.
    mem_write32(scenery_sets::jump_table, scenery_sets::cases[14].code);
    for (u32 s = 0; s < 14; ++s) {
        mem_write32(scenery_sets::jump_table + 4 * (s + 1), scenery_sets::cases[s].code);
        add_file(scenery_sets::cases[s].palette_name, std::string(1024, '\x11'));
        add_file(scenery_sets::cases[s].fill_name, scenery_sheet_bytes(s));
    }
    for (u32 n = 0; n < scenery_pairs::count; ++n) {
        mem_write32(scenery_pairs::jump_table + 4 * n, scenery_pairs::cases[n].code);
        add_file(scenery_pairs::cases[n].first_name, "first of pair " + std::to_string(n));
        add_file(scenery_pairs::cases[n].second_name, "second of pair " + std::to_string(n));
    }
    for (u32 n = 0; n < scenery_extras::count; ++n) add_file(scenery_extras::names[n], "extra");
    mem_write32(game_options_block::scenery_pair_loaded, 0xFFFFFFFFu);
    mem_write32(game_options_block::scenery_extra_loaded, 0xFFFFFFFFu);
}

void level_ground(i32 first, i32 last, i32 ground_row) {
    for (i32 c = first; c <= last; ++c)
        for (i32 r = 1; r < static_cast<i32>(landscape_map::height); ++r) {
            // Row 0 is left alone. Filled pixels get 0x20 to 0x25, so column 3, row 10 becomes
            // 0x24.
            const u32 a = landscape_map::at(static_cast<u32>(c), static_cast<u32>(r));
            if (r < ground_row)
                mem_write8(a, landscape_map::empty);
            else if (mem_read8(a) == landscape_map::empty)
                mem_write8(a, static_cast<u8>(0x20 + (r / 3) % 5 + (c % 2)));
        }
}

}  // namespace landscape_fixtures
