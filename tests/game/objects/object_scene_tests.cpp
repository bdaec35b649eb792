// The object kinds through the real game_tick on a landscape made by the real
// generator, each to its end state: every routine of the round runs for real,
// the menu driver, the round timer and the computer player (every team a
// person's) too. A walker walks, hops a wall and goes off; a due crate waits,
// floats, falls, bounces, lands and is taken, the map coming back; after a
// crate of the tool in hand the message bar brings the tool's line back with
// the new count once the crate's message is over; a boring fragment bores and
// goes off; a dying creature's piece and marker come to rest, and a piece
// down a shaft splashes. Shots of the turn, each tick followed by its frame: a
// kind-0 shot drifts and explodes where it strikes; a rope shot attaches,
// swings and is let go. The cord starts over a drop, falls to its limit and
// is let go. The placement tool steps its shape a click, warns over the
// ground and places onto free air. The instant replay of the recorded shot
// gives back its game state and landscape tick by tick.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/explosions/effect_record.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_state_region.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "game/main/tool_stock_table.h"
#include "game/main/text_line_table.h"
#include "game/objects/chunk_record.h"
#include "game/objects/crate_record.h"
#include "game/objects/entries.h"
#include "game/objects/fragment_record.h"
#include "game/objects/line_tool_state.h"
#include "game/objects/placement_tool_state.h"
#include "game/system/random_stream.h"
#include "game/turn/tool_line_texts.h"
#include "game/turn/turn_event_block.h"
#include "game/objects/walker_record.h"
#include "game/projectiles/steered_projectile_record.h"
#include "tests/game/explosions/seeded_round_scene.h"

namespace {

using namespace krnx;
using namespace round_scene;
namespace er = explosion_record;
namespace wr = walker_record;
namespace cr8 = crate_record;
namespace fr = fragment_record;
namespace ch = chunk_record;
namespace sp = steered_projectile_record;
namespace cct = crate_content_tables;

i32 walker(u32 offset) { return read_i32(wr::first + offset); }

constexpr u32 key_up = 0x48;

class objects_scene_test : public seeded_round_scene {
protected:
    // A tick and the frame after it, as the main loop runs them (the frame
    // draws the cross-hair, which sets the aim offsets a shot takes).
    void play(std::initializer_list<u32> held = {}) {
        tick(held);
        ASSERT_TRUE(call_guest(draw_frame)) << ticks;
    }
    // The kind-0 shot of the turn: the firing pose runs to its event (the
    // launch), the aim raised for 12 ticks, Space held for 20 and let go.
    void fire_kind_0_shot() {
        for (u32 pose = 1; pose <= 3; ++pose) {
            row(pose, 40, 48, 4);
            mem_write32(animation_table::at(pose) + animation_table::event_frame, 44);
        }
        for (int i = 0; i < 12; ++i) play({key_up});
        for (int i = 0; i < 20; ++i) play({keys::space});
    }
    // The samples play_sound was asked for, from its call `from` on.
    std::vector<u32> samples_since(std::size_t from = 0) const {
        std::vector<u32> samples;
        for (std::size_t i = from; i < sound_.count(); ++i) samples.push_back(sound_.calls()[i].registers.eax);
        return samples;
    }
    static bool holds(const std::vector<u32>& samples, u32 sample) {
        return std::find(samples.begin(), samples.end(), sample) != samples.end();
    }
    pass_through explosions_{start_explosion};
};

TEST_F(objects_scene_test, a_walker_walks_hops_a_wall_and_goes_off_in_its_500th_tick) {
    // A wall 8 rows high 70 pixels right of the current creature, facing it.
    const i32 wall = cx + 70;
    for (i32 c = wall; c < wall + 4; ++c)
        for (i32 r = ground_row - 8; r < ground_row; ++r)
            mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), 0x21);
    ASSERT_TRUE(call_guest(launch_walker));
    ASSERT_EQ(walker(wr::x), (cx + 1) * 512);
    ASSERT_EQ(walker(wr::direction), 1);

    // One pixel a tick on the level ground up to the wall.
    i32 walked = 0;
    while (walker(wr::airborne) == 0 && ticks < 100) {
        const i32 x = walker(wr::x);
        tick();
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        if (walker(wr::airborne) == 0) {
            EXPECT_EQ(walker(wr::x), x + 512) << ticks;
            EXPECT_EQ(walker(wr::y), (ground_row - 1) * 512) << ticks;
            ++walked;
        }
    }
    ASSERT_EQ(walker(wr::airborne), wr::hopping);
    EXPECT_EQ(walker(wr::speed_x), 593);
    EXPECT_EQ(walker(wr::speed_y), -1280);
    EXPECT_GT(walked, 20);
    EXPECT_LT(walker(wr::x) / 512, wall);

    // On until its fuse runs out: the 500th tick frees it and starts its
    // size-75 explosion 12 pixels left of and 24 above where it stood.
    i32 last_x = 0, last_y = 0, furthest = 0;
    while (walker(wr::x) != 0 && ticks < 600) {
        last_x = walker(wr::x);
        last_y = walker(wr::y);
        furthest = std::max(furthest, last_x / 512);
        tick();
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        if (ticks < 500) {
            ASSERT_NE(walker(wr::x), 0) << ticks;
        }
    }
    EXPECT_GT(furthest, wall + 4);  // over the wall
    ASSERT_EQ(ticks, 500);
    ASSERT_EQ(explosions_.count(), 1u);
    const guest_registers& blast = explosions_.calls()[0].registers;
    EXPECT_EQ(blast.ebx, 75u);
    EXPECT_EQ(static_cast<i32>(blast.eax), last_x + walker(wr::speed_x) - 12 * 512);
    EXPECT_EQ(static_cast<i32>(blast.edx), last_y + walker(wr::speed_y) - read_i32(ts::gravity) - 24 * 512);
    EXPECT_EQ(explosions_.calls()[0].arguments[0], 0u);  // no lift
    u32 found = 0;
    for (u32 g = 0; g < er::count; ++g)
        if (read_i32(er::at(g) + er::x) == static_cast<i32>(blast.eax) &&
            read_i32(er::at(g) + er::y) == static_cast<i32>(blast.edx) && read_i32(er::at(g) + er::blast_size) == 75 &&
            read_i32(er::at(g) + er::lift) == 0)
            ++found;
    EXPECT_EQ(found, 1u);
}

TEST_F(objects_scene_test, a_due_crate_waits_floats_falls_bounces_lands_and_the_current_creature_takes_it) {
    // Drops on, the drop due; contents 0 of every table small health.
    mem_write32(settings_image::crate_drop_option, 1);
    mem_write32(round_tables::next_crate_turn, 0);
    mem_write32(random_stream::seed, 4321);
    for (u32 table : {cct::linked_texts, cct::linked_option_texts, cct::texts, cct::option_texts}) {
        mem_write32(table, text_line_table::tool_line(0));
        mem_write32(table + cct::codes, cct::small_health);
    }
    regs.eax = mem_read32(ts::turn_counter);
    ASSERT_TRUE(call_guest(drop_crate));
    const u32 record = cr8::at(0);
    ASSERT_NE(read_i32(record + cr8::x), 0);
    EXPECT_EQ(read_i32(record + cr8::appearance_delay), 100);
    EXPECT_EQ(read_i32(record + cr8::parachute_time), 175);
    EXPECT_EQ(read_i32(record + cr8::speed_y), 341);
    EXPECT_EQ(sound_.calls().back().registers.eax, 66u);
    // Moved over the level ground 30 pixels right of the current creature,
    // 128 rows above it.
    const i32 crate_x = cx + 30;
    write_i32(record + cr8::x, crate_x * 512);
    write_i32(record + cr8::y, (ground_row - 128) * 512);
    write_i32(record + cr8::content, 0);
    const std::vector<u8> before = map_bytes();

    // 1. 100 ticks in place, then 75 of parachute at 341 a tick.
    const i32 top = (ground_row - 128) * 512;
    for (int t = 1; t <= 175; ++t) {
        tick();
        ASSERT_EQ(read_i32(record + cr8::y), top + (t <= 100 ? 0 : 341 * (t - 100))) << t;
        ASSERT_EQ(read_i32(record + cr8::speed_y), 341) << t;
        EXPECT_EQ(read_i32(ts::turn_countdown), read_i32(ts::turn_length));
    }
    // 2. Falling with gravity until it strikes the ground, and back up at a
    // quarter of its speed.
    i32 speed = 341, bounces = 0;
    while (read_i32(record + cr8::landed_count) == 0 && ticks < 400) {
        const i32 y = read_i32(record + cr8::y);
        speed = read_i32(record + cr8::speed_y);
        tick();
        const i32 after = read_i32(record + cr8::speed_y);
        const i32 hit = speed + read_i32(ts::gravity);
        if (speed > 0 && after < 0) {
            ++bounces;
            EXPECT_GE(hit, 1024);
            EXPECT_EQ(after, -(hit / 4));
        } else if (after != 0) {
            EXPECT_EQ(after, hit);
            EXPECT_EQ(read_i32(record + cr8::y), y + speed);
        } else {
            EXPECT_LT(hit, 1024);  // too slow to bounce: landed
        }
    }
    ASSERT_NE(read_i32(record + cr8::landed_count), 0);
    EXPECT_EQ(bounces, 1);
    EXPECT_EQ(read_i32(record + cr8::speed_y), 0);
    EXPECT_EQ(read_i32(record + cr8::y), (ground_row - 1) * 512);
    // 3. Landed: the block under it kept, the crate stamped over it.
    const i32 offset = read_i32(record + cr8::saved_offset);
    ASSERT_GT(offset, 0);
    std::vector<u8> landed = map_bytes();
    u32 changed = 0;
    for (u32 r = 0; r < cr8::block_height; ++r)
        for (u32 c = 0; c < cr8::block_width; ++c) {
            const u32 at = static_cast<u32>(offset) + landscape_map::width * r + c;
            EXPECT_EQ(mem_read8(crate_save_area::at(0) + cr8::block_width * r + c), before[at]);
            changed += landed[at] != before[at];
            landed[at] = before[at];
        }
    EXPECT_GT(changed, 0u);
    EXPECT_TRUE(landed == before);  // nothing else drawn

    // 4. The current creature steps up to it and takes it: health +25, the
    // pickup sample, the map back byte for byte.
    stand(current, crate_x - 10);
    settle_boxes();
    const size_t sounds = sound_.count();
    for (int t = 0; t < 5 && read_i32(record + cr8::x) != 0; ++t) tick();
    ASSERT_EQ(read_i32(record + cr8::x), 0);
    EXPECT_EQ(read_i32(cr::at(current) + cr::health), 125);
    EXPECT_TRUE(holds(samples_since(sounds), 68));
    EXPECT_TRUE(map_bytes() == before);
}

// The message bar, the game not quiet: the tool in hand (tool 4, line 2)
// chosen with 2, 0 or 9 left, and a crate of it taken by the current
// creature: the crate's message shows from the next tick until the tool-name
// countdown runs out 75 ticks after the take, then the tool's line comes back
// with the count the stock has now and stays. After a crate of another tool
// the line comes back as it was.
TEST_F(objects_scene_test, the_tool_line_that_comes_back_after_a_crate_of_the_tool_in_hand_shows_the_new_count) {
    constexpr u32 in_hand = 4, count_column = 30;
    const std::string crate_text = "A CRATE FOR YOU";
    struct bar_case {
        const char* what;
        i32 stock;  // of the tool in hand, as it is chosen
        i32 code;   // the crate's
        char before, after;
    };
    const bar_case cases[] = {
        {"two left", 2, 4, '2', '3'},
        {"none left", 0, 4, '0', '1'},
        {"nine left", 9, 4, '9', '+'},
        {"a crate of another tool", 2, 5, '2', '2'},
    };
    const auto tool_line = [](char count) {
        std::string line = "TOOL 12";
        line.resize(text_line_table::columns, ' ');
        return line.replace(count_column, 3, std::string("(") + count + ")");
    };
    for (u32 t = 0; t < column_table::count; ++t) mem_write32(column_table::at(t), count_column);
    ASSERT_TRUE(call_guest(refresh_tool_names));
    write_text(text_line_table::quip_line, crate_text);
    std::string crate_line = crate_text;
    crate_line.resize(text_line_table::columns, ' ');
    mem_write32(menu_driver_words::quiet_flag, 0);
    // No sound driver is started here: out of the quiet game play_sound would
    // start a voice, so it only records the samples.
    recording_double sound(play_sound, 0, objects_test::sound_played);
    const u32 record = cr8::at(0);
    for (const bar_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (u32 table : {cct::linked_texts, cct::linked_option_texts, cct::texts, cct::option_texts}) {
            mem_write32(table, text_line_table::quip_line);
            write_i32(table + cct::codes, c.code);
        }
        write_i32(ts::turn_countdown, read_i32(ts::turn_length));
        write_i32(tool_stock_table::at(1, in_hand), c.stock);
        write_i32(tool_stock_table::at(1, 5), 3);
        ASSERT_TRUE(call_guest(select_tool_4));
        ASSERT_EQ(mem_read32(ts::current_tool), in_hand);
        EXPECT_EQ(shown_text(), tool_line(c.before));
        // A landed crate where the current creature stands.
        write_i32(record + cr8::x, cx * 512);
        write_i32(record + cr8::y, (ground_row - 1) * 512);
        write_i32(record + cr8::speed_y, 0);
        write_i32(record + cr8::landed_count, 256);
        write_i32(record + cr8::content, 0);
        write_i32(record + cr8::saved_offset, 0);
        for (int t = 0; t < 5 && read_i32(record + cr8::x) != 0; ++t) tick();
        ASSERT_EQ(read_i32(record + cr8::x), 0);
        EXPECT_EQ(read_i32(tool_stock_table::at(1, static_cast<u32>(c.code))), (c.code == 4 ? c.stock : 3) + 1);
        EXPECT_EQ(shown_text(), tool_line(c.before));
        for (int t = 1; t < 75; ++t) {
            tick();
            ASSERT_EQ(shown_text(), crate_line) << t;
        }
        for (int t = 75; t < 100; ++t) {
            tick();
            ASSERT_EQ(shown_text(), tool_line(c.after)) << t;
        }
    }
}

TEST_F(objects_scene_test, a_boring_fragment_bores_and_goes_off_in_the_12th_tick_counting_its_contact) {
    // Dropped 30 rows above the level ground 40 pixels right of the creature.
    const u32 f = fr::at(0);
    write_i32(f + fr::x, (cx + 40) * 512);
    write_i32(f + fr::y, (ground_row - 30) * 512);
    write_i32(f + fr::speed_x, 0);
    write_i32(f + fr::speed_y, 0);
    mem_write32(f + fr::fragment_kind, fr::boring);
    mem_write32(f + fr::fuse_count, 0);
    while (read_i32(f + fr::fuse_count) == 0 && ticks < 100) tick();
    ASSERT_NE(read_i32(f + fr::fuse_count), 0);
    const int contact = ticks;
    const i32 contact_y = read_i32(f + fr::y);
    i32 deepest = contact_y;
    while (read_i32(f + fr::x) != 0 && ticks < contact + 30) {
        deepest = read_i32(f + fr::y);
        tick();
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
    }
    EXPECT_EQ(ticks - contact + 1, 12);
    EXPECT_GT(deepest, contact_y);  // it bored into the ground
    ASSERT_EQ(explosions_.count(), 1u);
    EXPECT_EQ(explosions_.calls()[0].registers.ebx, 55u);
    // Its blast lifts by 10 pixels, and the explosion record holds that.
    EXPECT_EQ(explosions_.calls()[0].arguments[0], 10u);
    u32 lifted = 0;
    for (u32 g = 0; g < er::count; ++g)
        lifted += read_i32(er::at(g) + er::blast_size) == 55 && read_i32(er::at(g) + er::lift) == 10;
    EXPECT_EQ(lifted, 1u);
}

TEST_F(objects_scene_test, a_dying_creature_s_piece_and_marker_come_to_rest_quietly_or_splash_down_a_shaft) {
    pass_through splash{play_splash_at_x};
    // A shaft 5 pixels wide through the ground 60 pixels left of the creature.
    const i32 shaft = cx - 60;
    for (i32 c = shaft - 2; c <= shaft + 2; ++c)
        for (i32 r = ground_row; r < 400; ++r)
            mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), landscape_map::empty);
    // A piece and a marker 3 rows above the level ground, and a piece over
    // the shaft.
    const auto drop = [](u32 n, i32 column, i32 row, u32 variant) {
        const u32 r = ch::at(n);
        write_i32(r + ch::x, column * 512 + 256);
        write_i32(r + ch::y, row * 512);
        write_i32(r + ch::previous_x, column * 512 + 256);
        write_i32(r + ch::previous_y, row * 512);
        write_i32(r + ch::speed_x, 0);
        write_i32(r + ch::speed_y, 0);
        write_i32(r + ch::image, 0);
        write_i32(r + ch::variant, static_cast<i32>(variant));
    };
    drop(0, cx + 40, ground_row - 3, ch::piece);
    drop(1, cx + 50, ground_row - 3, ch::marker);
    drop(2, shaft, ground_row - 3, ch::piece);
    std::vector<i32> rows[2];
    while (ticks < 80) {
        tick();
        for (u32 n = 0; n < 2; ++n) rows[n].push_back(read_i32(ch::at(n) + ch::y));
    }
    for (u32 n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NE(read_i32(ch::at(n) + ch::x), 0);
        // On the ground row from the 20th tick on.
        for (size_t k = 20; k < rows[n].size(); ++k) ASSERT_EQ(rows[n][k] / 512, ground_row - 1) << k;
    }
    EXPECT_FALSE(holds(samples_since(), 30));  // no bounce sound
    EXPECT_EQ(read_i32(ch::at(2) + ch::x), 0);
    ASSERT_EQ(splash.count(), 1u);
    EXPECT_EQ(splash.calls()[0].registers.eax, static_cast<u32>(shaft * 512));
    EXPECT_EQ(splash.calls()[0].registers.edx, 128u);
}

// The kind-0 shot of the turn: aimed up with the Up key, Space held for 20
// ticks and let go; the firing pose launches it at its event frame. It
// moves by its speed, then gravity and the wind's share are added, and where
// it strikes the ground a size-45 explosion starts 16 pixels left of and 24
// above the hit pixel, less the last speed's share, and digs the crater.
TEST_F(objects_scene_test, a_kind_0_shot_of_the_turn_drifts_and_explodes_where_it_strikes) {
    fire_kind_0_shot();
    const u32 r = sp::at(0);
    while (read_i32(r + sp::x) == 0 && ticks < 100) play();
    ASSERT_NE(read_i32(r + sp::x), 0);
    EXPECT_EQ(read_i32(r + sp::launch_code), 0);
    EXPECT_LT(read_i32(r + sp::speed_y), 0);  // upward
    EXPECT_GT(read_i32(r + sp::speed_x), 0);  // the way the creature faces
    const i32 gravity = read_i32(ts::gravity), wind = read_i32(ts::wind);
    const i32 drift = wind * 10 / 16 * 512 / 75;
    ASSERT_NE(drift, 0);
    i32 x = 0, y = 0, speed_x = 0, speed_y = 0;
    std::vector<u8> map;
    int flown = 0;
    while (read_i32(r + sp::x) != 0 && ticks < 400) {
        x = read_i32(r + sp::x);
        y = read_i32(r + sp::y);
        speed_x = read_i32(r + sp::speed_x);
        speed_y = read_i32(r + sp::speed_y);
        map = map_bytes();
        play();
        ++flown;
        if (read_i32(r + sp::x) == 0) break;
        ASSERT_EQ(read_i32(r + sp::x), x + speed_x) << ticks;
        ASSERT_EQ(read_i32(r + sp::y), y + speed_y) << ticks;
        ASSERT_EQ(read_i32(r + sp::speed_x), speed_x + drift) << ticks;
        ASSERT_EQ(read_i32(r + sp::speed_y), speed_y + gravity) << ticks;
    }
    EXPECT_GT(flown, 10);
    ASSERT_EQ(explosions_.count(), 1u);
    const guest_registers& blast = explosions_.calls()[0].registers;
    EXPECT_EQ(blast.ebx, 45u);
    // The hit pixel: ground before the blast, on this tick's path.
    const i32 hx = static_cast<i32>(blast.eax) / 512 + 16 + speed_x / 1024;
    const i32 hy = static_cast<i32>(blast.edx) / 512 + 24 + speed_y / 1024;
    EXPECT_NE(map[landscape_map::width * static_cast<u32>(hy) + static_cast<u32>(hx)], landscape_map::empty);
    EXPECT_GE(hx, x / 512);
    EXPECT_LE(hx, (x + speed_x) / 512);
    EXPECT_GE(hy, std::min(y, y + speed_y) / 512 - 1);
    EXPECT_LE(hy, std::max(y, y + speed_y) / 512 + 1);
    // The explosion runs and digs its crater there.
    for (int i = 0; i < 10; ++i) play();
    EXPECT_EQ(mem_read8(landscape_map::at(static_cast<u32>(hx), static_cast<u32>(hy))), landscape_map::empty);
}

// The rope of the turn fired up at a ceiling: its shot flies straight and
// attaches where it strikes, within 150 pixels; the 25th swinging tick takes
// a rope from the stock; Space then lets go with 17/16 of the swing's last
// step as the creature's speed, 250 ticks off the turn, and the rope armed
// again in hand.
TEST_F(objects_scene_test, a_rope_shot_attaches_swings_is_used_up_after_25_ticks_and_space_lets_go) {
    namespace lt = line_tool_state;
    for (i32 c = cx - 100; c <= cx + 100; ++c)
        for (i32 r = ground_row - 70; r < ground_row - 60; ++r)
            mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), 0x21);
    ASSERT_TRUE(call_guest(select_rope_tool));
    EXPECT_EQ(read_i32(lt::rope_state), 1);
    for (int i = 0; i < 40; ++i) play({key_up});
    const u32 rope_tool = 14, team = mem_read32(ts::current_team);
    ASSERT_EQ(read_i32(tool_stock_table::at(team, rope_tool)), 3);
    // 1. The shot flies straight until it strikes.
    play({keys::space});
    const u32 r = sp::at(0);
    ASSERT_NE(read_i32(r + sp::x), 0);
    EXPECT_EQ(read_i32(r + sp::launch_code), 56);
    const i32 speed_x = read_i32(r + sp::speed_x), speed_y = read_i32(r + sp::speed_y);
    while (read_i32(lt::rope_state) != 2 && ticks < 200) {
        ASSERT_EQ(read_i32(r + sp::speed_x), speed_x);
        ASSERT_EQ(read_i32(r + sp::speed_y), speed_y);
        EXPECT_EQ(read_i32(lt::line_far_x), read_i32(r + sp::x));
        play();
    }
    ASSERT_EQ(read_i32(lt::rope_state), 2);
    EXPECT_EQ(read_i32(r + sp::x), 0);
    const int attached = ticks;
    const i32 ax = read_i32(lt::line_far_x) / 512, ay = read_i32(lt::line_far_y) / 512;
    EXPECT_EQ(ay, ground_row - 61);  // the ceiling's lowest row
    const i32 dx = ax - read_i32(cr::at(current) + cr::x) / 512, dy = ay - read_i32(cr::at(current) + cr::y) / 512;
    EXPECT_LE(dx * dx + dy * dy, 150 * 150);
    EXPECT_EQ(read_i32(lt::rope_hold), 24);
    // 2. The rope is used up in the 25th swinging tick, the attachment's the
    // first.
    while (read_i32(lt::rope_hold) != 0) {
        EXPECT_EQ(read_i32(tool_stock_table::at(team, rope_tool)), 3);
        play();
    }
    EXPECT_EQ(ticks - attached + 1, 25);
    EXPECT_EQ(read_i32(tool_stock_table::at(team, rope_tool)), 2);
    // 3. It swings on; Space lets go in free air.
    std::vector<std::pair<i32, i32>> at;
    for (int i = 0; i < 4; ++i) {
        play();
        ASSERT_EQ(read_i32(lt::rope_state), 2);
        at.emplace_back(read_i32(cr::at(current) + cr::x), read_i32(cr::at(current) + cr::y));
    }
    const i32 countdown = read_i32(ts::turn_countdown);
    const i32 step_x = at.back().first - at[at.size() - 2].first, step_y = at.back().second - at[at.size() - 2].second;
    ASSERT_TRUE(step_x != 0 || step_y != 0);
    play({keys::space});
    EXPECT_EQ(read_i32(lt::rope_state), 1);
    EXPECT_EQ(read_i32(cr::at(current) + cr::tool_state), 56);
    EXPECT_EQ(read_i32(cr::at(current) + cr::speed_x), step_x * 272 / 256);
    EXPECT_EQ(read_i32(cr::at(current) + cr::speed_y), step_y * 272 / 256);
    EXPECT_EQ(read_i32(lt::line_end_x), 0);
    EXPECT_EQ(mem_read8(keys::at(keys::space)), 0);
    EXPECT_EQ(read_i32(ts::turn_countdown), countdown - 250);
}

// The cord of the turn over a drop of 41 free rows below the creature: it
// starts by itself as the creature stands there, its fall limit 17 pixels and
// 250 ticks off the turn, one cord from the stock; the cord falls faster by
// the gravity each tick to its limit, the creature hanging from it (its
// second pose puts the cord in hand), and Space lets go with 17/16 of the last
// step, the cord armed again.
TEST_F(objects_scene_test, over_a_41_row_drop_the_cord_starts_falls_to_its_limit_and_space_lets_go) {
    namespace lt = line_tool_state;
    for (i32 c = cx; c <= cx + 40; ++c)
        for (i32 r = ground_row; r < ground_row + 40; ++r)
            mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), landscape_map::empty);
    // The cord's two poses run to their events.
    for (u32 pose : {64u, 65u}) mem_write32(animation_table::at(pose) + animation_table::event_frame, 62);
    ASSERT_TRUE(call_guest(select_cord_tool));
    const u32 cord_tool = 15, team = mem_read32(ts::current_team);
    const i32 countdown = read_i32(ts::turn_countdown);
    tick();
    ASSERT_EQ(read_i32(lt::cord_state), 2);
    EXPECT_EQ(read_i32(lt::cord_limit), 17 * 512);
    EXPECT_EQ(read_i32(ts::turn_countdown), countdown - 250);
    EXPECT_EQ(read_i32(tool_stock_table::at(team, cord_tool)), 2);
    EXPECT_EQ(read_i32(ts::input_blocked), 1);
    // The fall: the length grows by a speed that gains the gravity a tick.
    const i32 gravity = read_i32(ts::gravity);
    i32 length = read_i32(lt::line_length), speed = read_i32(lt::cord_fall_speed);
    while (read_i32(lt::cord_fall_done) == 0 && ticks < 100) {
        tick();
        const i32 grown = std::min(length + speed, 17 * 512);
        ASSERT_EQ(read_i32(lt::line_length), grown) << ticks;
        ASSERT_EQ(read_i32(cr::at(current) + cr::x), read_i32(lt::line_end_x)) << ticks;
        ASSERT_EQ(read_i32(cr::at(current) + cr::y), read_i32(lt::line_end_y)) << ticks;
        length = grown;
        speed += gravity;
    }
    ASSERT_EQ(read_i32(lt::cord_fall_done), 1);
    EXPECT_EQ(read_i32(lt::line_length), 17 * 512);
    EXPECT_EQ(read_i32(ts::turn_countdown), countdown - 250);  // stands still on the cord
    // Hanging on: in hand once its two poses have run, the sample of the
    // second's start played.
    EXPECT_TRUE(holds(samples_since(), 46));
    for (int t = 0; t < 40 && read_i32(lt::cord_state) != 3; ++t) tick();
    ASSERT_EQ(read_i32(lt::cord_state), 3);
    // Space in a tick after the end moved.
    i32 step_x = 0, step_y = 0;
    for (int t = 0; t < 40 && step_x == 0 && step_y == 0; ++t) {
        const i32 x = read_i32(lt::line_end_x), y = read_i32(lt::line_end_y);
        tick();
        step_x = read_i32(lt::line_end_x) - x;
        step_y = read_i32(lt::line_end_y) - y;
    }
    ASSERT_TRUE(step_x != 0 || step_y != 0);
    tick({keys::space});
    EXPECT_EQ(read_i32(lt::cord_state), 1);
    EXPECT_EQ(read_i32(cr::at(current) + cr::tool_state), 63);
    EXPECT_EQ(read_i32(cr::at(current) + cr::speed_x), step_x * 272 / 256);
    EXPECT_EQ(read_i32(cr::at(current) + cr::speed_y), step_y * 272 / 256);
    EXPECT_EQ(read_i32(cr::at(current) + cr::moving), 1);
    EXPECT_EQ(read_i32(ts::input_blocked), 0);
    EXPECT_EQ(read_i32(lt::line_end_x), 0);
    // The creature falls free and the turn runs on.
    tick();
    EXPECT_EQ(read_i32(cr::at(current) + cr::speed_y), step_y * 272 / 256 + gravity);
    EXPECT_EQ(read_i32(ts::turn_countdown), countdown - 251);
}

// The placement tool of the turn, the mouse polled once a frame of three
// ticks: each click steps the shape once, however many ticks see it; Space
// held over the ground warns once (sample 30 twice, in the first tick), and
// the cursor moved onto free air with Space still held places the shape there
// (sample 53), one from the stock of 3, the turn's action done.
TEST_F(objects_scene_test, the_placement_tool_steps_once_a_click_warns_once_and_places_onto_free_ground) {
    namespace pst = placement_shape_table;
    // Entry k: a 12 x 8 image at column 16 k of the shape sheet (its top-left
    // pixel see-through), the second copy 16 pixels right, the single copy
    // 6 left of and 4 above the cursor pixel.
    const i32 width = 12, height = 8, left = -6, up = -4;
    for (u32 k = 0; k < pst::count; ++k) {
        const i32 values[10] = {16 * static_cast<i32>(k), 0, width, height, 16, 0, left, up, left - 8, up};
        for (u32 f = 0; f < 10; ++f) write_i32(pst::at(k) + 4 * f, values[f]);
        for (i32 r = 0; r < height; ++r)
            for (i32 c = 0; c < width; ++c)
                mem_write8(placement_shapes::sheet + 320 * static_cast<u32>(r) + 16 * k + static_cast<u32>(c),
                           c == 0 && r == 0 ? landscape_map::empty : static_cast<u8>(0x30 + k));
    }
    const u32 placement_tool = 16, team = mem_read32(ts::current_team);
    ASSERT_TRUE(call_guest(select_placement_tool));
    ASSERT_EQ(mem_read32(ts::placement_tool_active), 1u);
    ASSERT_EQ(mem_read32(ts::placement_shape), 4u);
    // A frame: the button as polled, then three ticks with the keys held.
    const auto frame = [this](u32 button, std::initializer_list<u32> held) {
        mem_write32(frame_globals_block::mouse_left_button_before, mem_read32(frame_globals_block::mouse_left_button));
        mem_write32(frame_globals_block::mouse_left_button, button);
        for (int t = 0; t < 3; ++t) tick(held);
    };
    for (u32 shape : {5u, 6u, 7u, 0u}) {
        frame(1, {});
        frame(1, {});  // held down: no further step
        EXPECT_EQ(mem_read32(ts::placement_shape), shape);
        frame(0, {});
    }
    // 1. Space over the ground: blocked, the warning in its first tick only.
    const auto cursor_at = [](i32 x, i32 y) {
        write_i32(ts::target_cursor_x, 4 * x);
        write_i32(ts::target_cursor_y, 4 * y);
    };
    const i32 px = cx + 40;
    cursor_at(px, ground_row + 10);
    const std::vector<u8> before = map_bytes();
    const size_t sounds = sound_.count();
    frame(0, {keys::space});
    EXPECT_EQ(samples_since(sounds), (std::vector<u32>{30, 30}));
    EXPECT_TRUE(map_bytes() == before);
    EXPECT_EQ(mem_read32(ts::placement_tool_active), 1u);
    EXPECT_EQ(read_i32(tool_stock_table::at(team, placement_tool)), 3);
    // 2. Moved onto free air, Space still held: placed in that tick.
    const i32 py = ground_row - 30;
    cursor_at(px, py);
    const size_t warned = sound_.count();
    tick({keys::space});
    EXPECT_EQ(samples_since(warned), (std::vector<u32>{53}));
    EXPECT_EQ(mem_read32(ts::placement_tool_active), 0u);
    EXPECT_EQ(read_i32(tool_stock_table::at(team, placement_tool)), 2);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    std::vector<u8> placed = map_bytes();
    for (i32 r = 0; r < height; ++r)
        for (i32 c = 0; c < width; ++c) {
            const u32 at = landscape_map::width * static_cast<u32>(py + up + r) + static_cast<u32>(px + left + c);
            EXPECT_EQ(placed[at], c == 0 && r == 0 ? before[at] : 0x30) << c << "," << r;
            placed[at] = before[at];
        }
    EXPECT_TRUE(placed == before);  // nothing else drawn
    // 3. The next tick, Space still down, does nothing.
    tick({keys::space});
    EXPECT_EQ(read_i32(tool_stock_table::at(team, placement_tool)), 2);
}

// The state the instant replay keeps outside game_state_region and does not
// put back: the particles and secondary effects with their group flags; the
// turn's event words (the after-use flag, the crate countdown, the line
// tools' swing words, the first-hit words of the creature events, the camera
// hold, the box-test flag, the effects' variant word; not the replay's own
// words among them); the crate schedule (next drop, drop index) and the
// swing's further words.
struct guest_span {
    u32 address, size;
};
const guest_span outside_the_region[] = {
    {particle_record::first, particle_record::size* particle_record::count},
    {particle_group_flags::first, 4 * particle_group_flags::count},
    {effect_record::first, effect_record::size* effect_record::count},
    {effect_group_flags::first, 4 * effect_group_flags::count},
    {turn_event_block::first, replay_words::undo_count - turn_event_block::first},
    {turn_event_block::camera_focus_hold,
     turn_event_block::first + turn_event_block::size + 4 - turn_event_block::camera_focus_hold},
    {round_tables::next_crate_turn, 4},
    {round_tables::crates_dropped, 4},
    {line_tool_state::swing_sound_cooldown, 8},
    {line_tool_state::previous_swing_angle, 4},
};
std::vector<u8> state_outside_the_region() {
    std::vector<u8> out;
    for (const guest_span& s : outside_the_region) {
        const std::vector<u8> bytes = read_guest_bytes(s.address, s.size);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}
void put_state_outside_the_region(const std::vector<u8>& bytes) {
    size_t at = 0;
    for (const guest_span& s : outside_the_region) {
        write_guest_bytes(s.address, bytes.data() + at, s.size);
        at += s.size;
    }
}

// Fingerprints of guest bytes outside the VGA window, read in place: a fast
// hash to compare tick by tick.
size_t fingerprint(u32 address, u32 size) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(guest_memory_base + address), size));
}
size_t region_fingerprint() { return fingerprint(game_state_region::first, game_state_region::size); }
size_t map_fingerprint() { return fingerprint(landscape_map::first, landscape_map::size); }

// The instant replay of the recorded kind-0 shot: the recording starts in the
// tick after the release, copying the game state aside and the landscape's
// undo begun; once the blast's debris has gone, the playback puts the state
// and the landscape back (the state outside the region pinned as it was when
// the recording began) and plays the recorded keys, every tick giving back
// the game state and the landscape of the same tick of the shot.
TEST_F(objects_scene_test, the_instant_replay_of_a_recorded_shot_gives_back_the_same_state_and_landscape) {
    // The replay records only a game that is not quiet; the sound driver is
    // not started here.
    recording_double sound{play_sound};
    mem_write32(menu_driver_words::quiet_flag, 0);
    mem_write32(game_options_block::instant_replay_option, 1);
    fire_kind_0_shot();
    play();  // the release
    ASSERT_EQ(read_i32(round_globals_block::replay_state), 1);
    // 1. The recording's first tick.
    const std::vector<u8> outside = state_outside_the_region(), landscape = map_bytes();
    play();
    ASSERT_NE(mem_read32(replay_words::recording), 0u);
    const u32 first_tick = mem_read32(ts::game_tick_count) - 1;
    std::vector<size_t> regions{region_fingerprint()}, maps{map_fingerprint()};
    // 2. On to the end of the shot's debris and effects.
    const auto live = [] {
        u32 n = 0;
        for (u32 k = 0; k < particle_record::count; ++k) n += mem_read32(particle_record::at(k)) != 0;
        for (u32 k = 0; k < effect_record::count; ++k) n += mem_read32(effect_record::at(k)) != 0;
        for (u32 g = 0; g < explosion_record::count; ++g) n += mem_read32(explosion_record::at(g)) != 0;
        return n + mem_read32(sp::at(0));
    };
    bool blasted = false;
    while ((!blasted || live() != 0) && ticks < 400) {
        play();
        blasted |= explosions_.count() != 0;
        regions.push_back(region_fingerprint());
        maps.push_back(map_fingerprint());
    }
    ASSERT_TRUE(blasted);
    ASSERT_EQ(live(), 0u);
    ASSERT_EQ(mem_read32(ts::current_team), 1u);  // still the shot's turn
    EXPECT_FALSE(map_bytes() == landscape);       // the crater
    const std::string end_state = guest_sha1(game_state_region::first, game_state_region::size);
    const std::vector<u8> outside_at_end = state_outside_the_region();
    // 3. The playback: the state and the landscape of the recording's first
    // tick again, then every tick as the shot's.
    put_state_outside_the_region(outside);
    write_i32(round_globals_block::replay_state, 2);
    for (size_t k = 0; k < regions.size(); ++k) {
        play();
        if (k == 0) {
            ASSERT_EQ(mem_read32(replay_words::playing), 1u);
            EXPECT_EQ(mem_read32(ts::game_tick_count) - 1, first_tick);
        }
        ASSERT_EQ(region_fingerprint(), regions[k]) << k;
        ASSERT_EQ(map_fingerprint(), maps[k]) << k;
    }
    // What lies outside the region follows from the pinned start too.
    EXPECT_TRUE(state_outside_the_region() == outside_at_end);
    EXPECT_EQ(guest_sha1(game_state_region::first, game_state_region::size), end_state);
    // The same game state natively and on Windows.
    EXPECT_EQ(end_state, "133f82d4d6ed2a71538652c81db099d5cfb19468");
}

}  // namespace
