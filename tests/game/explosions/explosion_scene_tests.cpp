// A whole explosion through the real code of the explosions, the mines, the
// landscape's line trace and undo, the random stream, the pans and
// add_damage, ticked as the game tick runs them (mine_tick, then
// explosion_tick), with doubles only on the callees still to be written and
// the sound: a size-45 explosion over planted ground blasts the current
// creature at its centre and two others, sets off a crate and throws a placed
// mine against a creature, samples the ground's colours, throws its debris
// and effects and cuts its crater exactly as an independent rasterisation.
#include <cstdint>
#include <vector>

#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "host/core/sha1.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace er = explosion_record;
namespace cr = creature_record;
namespace mr = mine_record;
namespace pr = particle_record;
namespace ef = effect_record;
namespace ts = turn_state_block;
namespace crate = explosion_data::crate;

constexpr i32 px = 300, py = 200, surface = 240;
constexpr u32 current = 4, second = 9, toucher = 13, far_away = 2;
constexpr explosion_data::crater_shape shape = explosion_data::medium_crater;

u8 ground_colour(u32 x, u32 y) { return static_cast<u8>(0x20 + (y / 3) % 5 + (x % 2)); }
bool in_crater_shape(i32 c, i32 r) {
    const i32 dx = c - 20, dy = r - 20;
    return dx * dx + dy * dy <= 400;
}

// The creatures' box of creature_in_box: the first creature in index order
// inside the box widened by 8 pixels across, 1 above and 9 below.
void creature_in_the_box(const recorded_call& call) {
    const i32 cx = static_cast<i32>(call.registers.eax), cy = static_cast<i32>(call.registers.edx);
    const i32 w = static_cast<i32>(call.registers.ebx), h = static_cast<i32>(call.registers.ecx);
    regs.eax = 0;
    for (u32 n = 0; n < cr::count; ++n) {
        const i32 x = static_cast<i32>(mem_read32(cr::at(n) + cr::x)),
                  y = static_cast<i32>(mem_read32(cr::at(n) + cr::y));
        if (x == 0) continue;
        const i32 ix = x - cx + w / 2 + 4096, iy = y - cy + h / 2 + 512;
        if (0 < ix && ix < w + 8192 && 0 < iy && iy < h + 5120) {
            mem_write32(ts::box_test_creature, n);
            regs.eax = 2;
            break;
        }
    }
    regs.ebx = regs.eax;
}

class explosion_scene_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        for (u32 y = surface; y < landscape_map::height; ++y)
            for (u32 x = 0; x < landscape_map::width; ++x) ground(x, y, ground_colour(x, y));
        for (i32 r = 0; r < 41; ++r)
            for (i32 c = 0; c < 41; ++c)
                mem_write8(shape.address + static_cast<u32>(r * 320 + c), in_crater_shape(c, r) ? 0x44 : 0x80);
        write_i32(ts::gravity, 61);
        mem_write32(ts::current_creature, current);
        mem_write32(ts::current_team, 1);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(settings_image::secondary_effects_option, 1);
        mem_write32(game_options_block::undo_saving_on, 1);
        mem_write32(replay_words::undo_data_pointer, undo_data::first);
        write_i32(speech_blast_marker, -1);
        mem_write32(random_stream::seed, 0x5eed);
        creature(current, position(px + 22), position(py + 33), 100, 300);
        creature(second, position(px), position(py + 40), -50, 0);
        creature(toucher, position(px + 57), position(210), 0, 0);
        creature(far_away, position(px + 90), position(py + 30), 0, 0);
        // A crate 40 pixels left of the crates' blast centre; a placed mine
        // 18 pixels right of and 17 above the mines' blast centre, 17 pixels
        // left of the creature it will touch.
        write_i32(crate::at(1) + crate::x, position(px + 27 - 40));
        write_i32(crate::at(1) + crate::y, position(py + 27));
        write_i32(mr::at(3) + mr::x, position(px + 40));
        write_i32(mr::at(3) + mr::y, position(py + 5));
    }
    static constexpr u32 speech_blast_marker = ts::creature_event_flags + 4;
    static i32 position(i32 pixel) { return pixel * 512 + 100; }
    static void creature(u32 n, i32 x, i32 y, i32 vx, i32 vy) {
        const u32 r = cr::at(n);
        write_i32(r + cr::x, x);
        write_i32(r + cr::y, y);
        write_i32(r + cr::speed_x, vx);
        write_i32(r + cr::speed_y, vy);
        write_i32(r + cr::health, 100);
        write_i32(r + cr::last_attacker, -1);
    }
    static void tick() {
        ASSERT_TRUE(call_guest(mine_tick));
        ASSERT_TRUE(call_guest(explosion_tick));
    }
    recording_double sound_{play_sound, 0, sound_played};
    recording_double axis_{max_axis_distance, 0, larger_axis};
    recording_double box_{creature_in_box, 0, creature_in_the_box};
    recording_double bounce_{bounce_move, 4, registers_changed};
    recording_double rope_{release_rope, 0, registers_changed};
    recording_double cord_{release_cord, 0, registers_changed};
    recording_double crate_{restore_under_crate, 0, registers_changed};
};

// The damage and push of blast_creatures for a size-45 explosion of strength
// 50 and lift 5 at (x, y), computed apart from the game's code.
struct blasted {
    i32 damage, vx, vy;
};
blasted expected_blast(i32 x, i32 y, i32 xn, i32 yn, i32 vx, i32 vy) {
    const std::int64_t dx = (xn - (x + 22 * 512)) / 512, dy = (yn - (y + 33 * 512)) / 512;
    const std::int64_t d2 = dx * dx + dy * dy;
    std::int64_t q = 50 * ((2025 - d2) * 235 / 256) / 2025;
    if (q >= 37) q += 5;
    if (q > 50) q = 50;
    if (q == 0) q = 1;
    std::int64_t m = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy), py0 = dy;
    if (m == 0) m = 512, py0 = -512;
    return {static_cast<i32>(q), static_cast<i32>(vx + q * dx * 512 / (m * 16)),
            static_cast<i32>(vy / 2 + ((q * py0 * 512 / (m * 16)) | 1))};
}

TEST_F(explosion_scene_test, a_size_45_explosion_runs_its_ten_phases_over_the_landscape) {
    const i32 x = px * 512, y = py * 512;
    push_arguments({5});
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = 45;
    regs.ecx = 50;
    ASSERT_TRUE(call_guest(start_explosion, 4));
    const blasted at_centre = expected_blast(x, y, position(px + 22), position(py + 33), 100, 300);
    const blasted at_second = expected_blast(x, y, position(px), position(py + 40), -50, 0);
    const blasted at_toucher = expected_blast(x, y, position(px + 57), position(210), 0, 0);
    EXPECT_EQ(at_centre.damage, 50);
    EXPECT_EQ(at_centre.vy, 150 - 1599);

    // 1. Phase 1.
    tick();
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 1);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    EXPECT_TRUE(sound_.calls().size() == 2);  // the two explosion sounds

    // 2. The blasts.
    tick();
    const u32 a = cr::at(current);
    EXPECT_EQ(read_i32(a + cr::pending_damage), 50);
    EXPECT_EQ(read_i32(a + cr::speed_x), at_centre.vx);
    EXPECT_EQ(read_i32(a + cr::speed_y), at_centre.vy);
    EXPECT_EQ(read_i32(a + cr::y), position(py + 33) - 512);
    for (const auto& [n, b] : {std::pair{second, at_second}, std::pair{toucher, at_toucher}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read_i32(cr::at(n) + cr::pending_damage), b.damage);
        EXPECT_EQ(read_i32(cr::at(n) + cr::speed_x), b.vx);
        EXPECT_EQ(read_i32(cr::at(n) + cr::speed_y), b.vy);
    }
    EXPECT_EQ(read_i32(cr::at(far_away) + cr::pending_damage), 0);
    u32 cries = 0;
    for (const recorded_call& call : sound_.calls()) {
        const sound_call s = sound_of(call);
        if (s.sample >= 6 && s.sample <= 8 && s.creature == current) ++cries;
    }
    EXPECT_EQ(cries, 1u);
    EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
    // The crate: freed, its explosion 24 pixels left of and above it, advanced
    // in the same pass.
    EXPECT_EQ(read_i32(crate::at(1) + crate::x), 0);
    EXPECT_EQ(read_i32(er::at(1) + er::x), position(px + 27 - 40) - 12288);
    EXPECT_EQ(read_i32(er::at(1) + er::y), position(py + 27) - 12288);
    EXPECT_EQ(read_i32(er::at(1) + er::lift), 0);
    EXPECT_EQ(read_i32(er::at(1) + er::phase), 1);
    // Force 35 at (18, -16) pixels from the centre.
    EXPECT_EQ(read_i32(mr::at(3) + mr::speed_x), 1120);
    EXPECT_EQ(read_i32(mr::at(3) + mr::speed_y), -995);
    EXPECT_EQ(mem_read32(ts::mine_blasted_flag), 1u);

    // 3. The mine reaches the creature and goes off at once.
    const i32 toucher_x = read_i32(cr::at(toucher) + cr::x), toucher_vx = read_i32(cr::at(toucher) + cr::speed_x);
    tick();
    EXPECT_EQ(read_i32(mr::at(3) + mr::x), 0);
    EXPECT_EQ(read_i32(cr::at(toucher) + cr::x), toucher_x - toucher_vx);
    const i32 mine_px = (position(px + 40) + 1120) / 512, mine_py = (position(py + 5) + 61 + 122 - 512 - 934) / 512;
    EXPECT_EQ(mine_px, px + 42);
    EXPECT_EQ(read_i32(er::at(2) + er::x), (mine_px - 24) * 512);
    EXPECT_EQ(read_i32(er::at(2) + er::y), (mine_py - 24) * 512);
    EXPECT_EQ(read_i32(er::at(2) + er::lift), 5);
    EXPECT_EQ(read_i32(er::at(2) + er::phase), 1);

    // 4, 5. The medium kind: colours first, then debris, effects and crater.
    std::vector<u8> map(landscape_map::size);
    for (u32 i = 0; i < landscape_map::size; ++i) map[i] = static_cast<u8>(mem_read8(landscape_map::first + i));
    std::vector<u32> colours = {65, 66, 67, 68};
    u32 count = 0, last = 0;
    for (i32 k = 0; k < 47 && count < 4; k += 2) {
        const u32 c = map[static_cast<u32>(py + k) * 960 + px + 24];
        if (c != 0x80 && c != colours[last]) colours[last = count++] = c;
    }
    tick();
    const u32 seed_before = mem_read32(random_stream::seed);
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 4);
    tick();
    EXPECT_EQ(seed_after(seed_before, 64 * 3 + 12 * 2), mem_read32(random_stream::seed));
    for (u32 r = 0; r < 4; ++r) EXPECT_EQ(mem_read32(debris_colour_table::slot(0, r)), colours[r]);
    EXPECT_GE(count, 2u);
    for (u32 i = 0; i < 64; ++i) {
        const u32 p = pr::at(i);
        EXPECT_EQ(read_i32(p + pr::x), x + 12288);
        EXPECT_EQ(read_i32(p + pr::y), y + 16384);
        const u32 colour = mem_read8(p + pr::colour);
        EXPECT_TRUE(colour == colours[0] || colour == colours[1] || colour == colours[2] || colour == colours[3]);
    }
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(read_i32(ef::at(i) + ef::x), x + 12288);
    EXPECT_EQ(read_i32(ef::at(12) + ef::x), 0);
    // The crater as an independent rasterisation, saved first for the undo.
    const u32 undo = mem_read32(replay_words::undo_count);
    ASSERT_GE(undo, 1u);
    const u32 entry = undo_entry::at(undo - 1);
    EXPECT_EQ(mem_read32(entry + undo_entry::target), landscape_map::at(px - 2, py + 6));
    EXPECT_EQ(mem_read32(entry + undo_entry::width), 41u);
    EXPECT_EQ(mem_read32(entry + undo_entry::height), 41u);
    for (i32 r = 0; r < 41; ++r)
        for (i32 c = 0; c < 41; ++c)
            if (in_crater_shape(c, r)) map[static_cast<u32>(py + 6 + r) * 960 + static_cast<u32>(px - 2 + c)] = 0x80;
    bool same = true;
    for (u32 i = 0; i < landscape_map::size; ++i) same &= mem_read8(landscape_map::first + i) == map[i];
    EXPECT_TRUE(same);

    // 6 to 12. The three explosions end in turn; their debris keeps the
    // camera held while it moves.
    for (u32 t = 6; t <= 12; ++t) {
        SCOPED_TRACE(t);
        tick();
        EXPECT_EQ(read_i32(er::at(0) + er::x) == 0, t >= 10);
        EXPECT_EQ(read_i32(er::at(1) + er::x) == 0, t >= 11);
        EXPECT_EQ(read_i32(er::at(2) + er::x) == 0, t >= 12);
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
    }

    // The landscape after the scene, the same on every platform.
    std::vector<u8> after(landscape_map::size);
    for (u32 i = 0; i < landscape_map::size; ++i) after[i] = static_cast<u8>(mem_read8(landscape_map::first + i));
    char digest[41];
    sha1_hex(after.data(), after.size(), digest);
    EXPECT_STREQ(digest, "c001ea8fca8fe7b6086b49c5b491a4a3f7eec344");
}

}  // namespace
