// The chunks: their records and speeds at a spawn (the real random stream
// against a model of it), the team marker from the settings (also with an
// out-of-range picture number or slot, drawn through the real sprite queue),
// the tick with the real line trace over small maps (bounce_move a double),
// the bounce sound, the splash and the edges, and their sprites.
#include <vector>

#include "game/landscape/entries.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/objects/chunk_record.h"
#include "game/objects/entries.h"
#include "game/projectiles/entries.h"
#include "game/renderer/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace ch = chunk_record;
namespace ts = turn_state_block;

// Runs the guest routines that spawn, move and draw chunks, and compares what they leave in guest
// memory with values worked out here. A spawn fills two records of one table, a piece (variant 0)
// and a team marker (variant 1); the tick moves such records and the drawing turns them into
// sprite queue entries. A record is live while its x is not 0, so the tests free one by writing 0
// there. Positions and speeds count 1/512 pixel. Creature 9 is in team 9 / 4 = 2, whose slot 7
// holds picture 13.
constexpr u32 creature = 9, team = 2, slot = 7, picture = 13;

class spawn_chunks_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(random_stream::seed, 0x1234);
        mem_write32(random_stream::addend, 3);
        mem_write32(menu_state_block::slot_team_table + 4 * team, slot);
        mem_write32(team_picture_number::at(slot), picture);
    }
    void live(u32 n) { write_i32(ch::at(n) + ch::x, 5); }
    // The fractions 7 and 9 show that the whole fixed-point position reaches the records, not just
    // its pixel.
    u32 spawn() {
        regs.eax = 300 * 512 + 7;
        regs.edx = 120 * 512 + 9;
        regs.ebx = creature;
        return call_guest(spawn_chunks) ? 1 : 0;
    }
};

TEST_F(spawn_chunks_test, the_piece_and_the_marker_take_their_records_and_four_draws) {
    struct record_case {
        std::vector<u32> live;
        u32 piece, marker;
    };
    // The piece takes the first free record and the marker the next: 2 and 4 while 0, 1 and 3 are
    // live. When none is free the piece overwrites record 0 and the marker record 1, so with 0 to
    // 30 live the piece gets 31 and the marker 1.
    const record_case cases[] = {
        {{}, 0, 1},
        {{0, 1, 3}, 2, 4},
        {[] {
             std::vector<u32> all;
             for (u32 n = 0; n < 31; ++n) all.push_back(n);
             return all;
         }(),
         31, 1},
        {[] {
             std::vector<u32> all;
             for (u32 n = 0; n < 32; ++n) all.push_back(n);
             return all;
         }(),
         0, 1},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.piece);
        for (u32 n = 0; n < ch::count; ++n) write_i32(ch::at(n) + ch::x, 0);
        for (u32 n : c.live) live(n);
        mem_write32(random_stream::seed, 0x1234);
        // The model advances with each draw, so the expectations below must keep the guest's
        // order: the piece's x and y speed, then the marker's. Equal seeds at the end show that
        // there was no fifth draw.
        random_model model{0x1234, 3};
        ASSERT_TRUE(spawn());
        const u32 p = ch::at(c.piece), m = ch::at(c.marker);
        EXPECT_EQ(read_i32(p + ch::x), 300 * 512 + 7);
        EXPECT_EQ(read_i32(p + ch::y), 120 * 512 + 9);
        EXPECT_EQ(read_i32(p + ch::variant), 0);
        EXPECT_EQ(read_i32(p + ch::speed_x), model.next(-256, 256));
        EXPECT_EQ(read_i32(p + ch::speed_y), model.next(-768, -512));
        EXPECT_EQ(read_i32(p + ch::image), 0);
        EXPECT_EQ(read_i32(m + ch::x), 300 * 512 + 7);
        EXPECT_EQ(read_i32(m + ch::variant), 1);
        EXPECT_EQ(read_i32(m + ch::speed_x), model.next(-256, 256));
        EXPECT_EQ(read_i32(m + ch::speed_y), model.next(-512, -256));
        EXPECT_EQ(read_i32(m + ch::image), 16 * static_cast<i32>(picture));
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

// A settings file may hold any picture number or slot: the marker's image
// address wraps and every read of it stays inside guest memory.
TEST_F(spawn_chunks_test, an_out_of_range_team_picture_draws_from_masked_guest_memory) {
    // In 32 bits 16 x 0x7fffffff wraps to 0xfffffff0, which puts the marker's image 16 bytes
    // before the sprites. The slot 0x7ffffff0 does the same to the lookup: 14 x slot wraps to
    // 0xffffff20, so the picture number is read 224 bytes before the table.
    for (const auto& [s, n] : {std::pair<u32, u32>{slot, 0x7fffffff}, {0x7ffffff0, 5}, {slot, 0xfffffff0}}) {
        SCOPED_TRACE(n);
        mem_write32(menu_state_block::slot_team_table + 4 * team, s);
        mem_write32(team_picture_number::at(slot), n);
        for (u32 k = 0; k < ch::count; ++k) write_i32(ch::at(k) + ch::x, 0);
        ASSERT_TRUE(spawn());
        write_i32(ts::zoom, 0x10000);
        write_i32(ts::view_origin_x, 250);
        write_i32(ts::view_origin_y, 60);
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        ASSERT_TRUE(call_guest(draw_chunks));
        ASSERT_EQ(queued_sprites().size(), 2u);
        // The number is read back through the same wrapped address, since for the slot 0x7ffffff0
        // the 5 written above lies elsewhere, at slot 7.
        EXPECT_EQ(queued_sprites()[1].image,
                  sprite_files::chunk_sprites + 16 * mem_read32(team_picture_number::first + 14 * s));
        ASSERT_TRUE(call_guest(draw_sprite_queue));
    }
}

class chunk_tick_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        write_i32(ts::gravity, 61);
        mem_write32(ts::current_creature, 3);
    }
    void place(u32 n, i32 variant, i32 x, i32 y, i32 speed_x, i32 speed_y, i32 image = 0) {
        const u32 r = ch::at(n);
        write_i32(r + ch::x, x);
        write_i32(r + ch::y, y);
        write_i32(r + ch::speed_x, speed_x);
        write_i32(r + ch::speed_y, speed_y);
        write_i32(r + ch::variant, variant);
        write_i32(r + ch::image, image);
    }
    recording_double sound{play_sound, 0, sound_played};
};

TEST_F(chunk_tick_test, a_free_flight_moves_keeps_the_old_point_and_spins_the_piece) {
    struct flight_case {
        i32 variant, speed_x, image, image_after, speed_x_after;
    };
    // A piece's image moves on by speed_x / 16 and wraps at 128: at speed 1000 it goes 100 + 62 =
    // 162, less 128 = 34, and at -64 it goes 50 - 4 = 46. Below 64 in either direction it is set
    // to 0, so 63 gives 0 and not 53. The marker keeps its image and loses its sideways speed
    // after one move.
    const flight_case cases[] = {
        {0, 63, 50, 0, 63},
        {0, -64, 50, 46, -64},
        {0, 1000, 100, 34, 1000},
        {1, 300, 160, 160, 0},
    };
    recording_double bounce(bounce_move, 4);
    for (const flight_case& c : cases) {
        SCOPED_TRACE(c.speed_x);
        place(5, c.variant, 200 * 512 + 3, 100 * 512 + 5, c.speed_x, -700, c.image);
        mem_write16(occupancy_test_mask, 0x1234);
        ASSERT_TRUE(call_guest(chunk_tick));
        const u32 r = ch::at(5);
        EXPECT_EQ(read_i32(r + ch::previous_x), 200 * 512 + 3);
        EXPECT_EQ(read_i32(r + ch::previous_y), 100 * 512 + 5);
        EXPECT_EQ(read_i32(r + ch::x), 200 * 512 + 3 + c.speed_x);
        EXPECT_EQ(read_i32(r + ch::y), 100 * 512 + 5 - 700);
        // The move uses the speed from before the tick and gravity is added after it: y goes by
        // -700, then the speed becomes -639.
        EXPECT_EQ(read_i32(r + ch::speed_y), -700 + 61);
        EXPECT_EQ(read_i32(r + ch::speed_x), c.speed_x_after);
        EXPECT_EQ(read_i32(r + ch::image), c.image_after);
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffff);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    EXPECT_EQ(bounce.count(), 0u);
    EXPECT_EQ(sound.count(), 0u);
}

TEST_F(chunk_tick_test, ground_on_the_path_puts_it_back_and_bounce_move_gives_its_speeds) {
    struct bounce_case {
        i32 new_x, new_y;
        u32 sounds;
    };
    // A sample plays when either new speed is beyond 256 in size: 257 and -257 are heard, -256 is
    // not.
    const bounce_case cases[] = {{0, -256, 0}, {257, 0, 1}, {0, -257, 1}, {-300, 0, 1}};
    fill_ground(0, 110, 959, 399);
    // A creature on the path is no obstacle.
    mem_write16(occupancy_mask::word_at(400, 106), 0xffff);
    for (const bounce_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.new_x << "," << c.new_y);
        recording_double sample(play_sound, 0, sound_played);
        u16 mask_seen = 1;
        recording_double bounce(bounce_move, 4, [&](const recorded_call& call) {
            mask_seen = mem_read16(occupancy_test_mask);
            EXPECT_EQ(read_i32(call.registers.ebx), 0);  // the marker's speed: 0 after its first tick
            EXPECT_EQ(read_i32(call.registers.ecx), 6 * 512 + 61);
            write_i32(call.registers.ebx, c.new_x);
            write_i32(call.registers.ecx, c.new_y);
        });
        // The flight would end at x 400 x 512 + 1000 and y 110 x 512 + 300, inside the ground that
        // begins at row 110. The trace gives back the last free pixel, (400, 109).
        place(0, 1, 400 * 512 + 100, 104 * 512 + 300, 900, 6 * 512, 32);
        ASSERT_TRUE(call_guest(chunk_tick));
        ASSERT_EQ(bounce.count(), 1u);
        EXPECT_EQ(bounce.calls()[0].registers.eax, 400u);
        EXPECT_EQ(bounce.calls()[0].registers.edx, 109u);
        EXPECT_EQ(bounce.calls()[0].arguments[0], 0u);
        EXPECT_EQ(mask_seen, 0);
        const u32 r = ch::at(0);
        // The pixel comes from the trace, the fraction from the point the flight would have
        // reached: 1000 & 511 = 488 in x and 300 in y.
        EXPECT_EQ(read_i32(r + ch::x), 400 * 512 + ((400 * 512 + 100 + 900) & 511));
        EXPECT_EQ(read_i32(r + ch::y), 109 * 512 + ((104 * 512 + 300 + 6 * 512) & 511));
        EXPECT_EQ(read_i32(r + ch::speed_x), c.new_x);
        EXPECT_EQ(read_i32(r + ch::speed_y), c.new_y);
        ASSERT_EQ(sample.count(), c.sounds);
        if (c.sounds != 0) {
            EXPECT_EQ(samples_of(sample)[0], (sample_call{30, pan_of_x(400 * 512), 255, 3}));
        }
    }
}

TEST_F(chunk_tick_test, a_resting_piece_stops_spinning_when_its_speed_is_gone) {
    fill_ground(0, 110, 959, 399);
    // The double takes away the sideways speed the piece came in with. An image of 0, not 77 + 200
    // / 16 = 89, shows that the spin goes by the speed after the bounce.
    recording_double bounce(bounce_move, 4, [](const recorded_call& call) { write_i32(call.registers.ebx, 0); });
    place(1, 0, 300 * 512, 109 * 512, 200, 600, 77);
    ASSERT_TRUE(call_guest(chunk_tick));
    EXPECT_EQ(read_i32(ch::at(1) + ch::image), 0);
}

TEST_F(chunk_tick_test, the_edges_and_the_rows_below_the_map) {
    struct edge_case {
        i32 x, y, speed_y;
        bool live;
        u32 splash_volume;
        i32 splash_x;
    };
    // The speeds lose 61 before the tick, so the moves fall just short of whole rows: 380 + 4 ends
    // in row 383, far enough down to remove the chunk with a splash. 380 + 30 ends in row 409, and
    // the old row 380 keeps it alive; the old row 390 does not. At the sides 960 is still inside,
    // while 961 and -2 remove the chunk without a sound.
    const edge_case cases[] = {
        // A new row above 400 is not traced: the old point decides, one more tick.
        {200 * 512, 380 * 512, 30 * 512, true, 0, 0},
        {200 * 512, 390 * 512, 30 * 512, false, 128, 200},
        {200 * 512, 380 * 512, 4 * 512, false, 128, 200},
        {200 * 512, 20 * 512, -16 * 512, true, 0, 0},
        {960 * 512, 100 * 512, 0, true, 0, 0},
        {961 * 512, 100 * 512, 0, false, 0, 0},
        {-2 * 512, 100 * 512, 0, false, 0, 0},
    };
    recording_double bounce(bounce_move, 4);
    for (const edge_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x / 512 << "," << c.y / 512);
        recording_double splash(play_sound, 0, sound_played);
        place(2, 0, c.x, c.y, 0, c.speed_y - 61);
        ASSERT_TRUE(call_guest(chunk_tick));
        EXPECT_EQ(read_i32(ch::at(2) + ch::x) != 0, c.live);
        ASSERT_EQ(splash.count(), c.splash_volume != 0 ? 1u : 0u);
        if (c.splash_volume != 0) {
            EXPECT_EQ(splash.calls()[0].registers.ebx, c.splash_volume);
            EXPECT_EQ(splash.calls()[0].registers.edx, pan_of_x(c.splash_x * 512));
        }
    }
}

class draw_chunks_test : public game_fixture {};

TEST_F(draw_chunks_test, pieces_and_markers_queue_their_images) {
    write_i32(ch::at(3) + ch::x, 100 * 512 + 40);
    write_i32(ch::at(3) + ch::y, 60 * 512);
    write_i32(ch::at(3) + ch::image, 127);
    write_i32(ch::at(7) + ch::x, 200 * 512);
    write_i32(ch::at(7) + ch::y, 70 * 512 + 511);
    write_i32(ch::at(7) + ch::variant, 1);
    write_i32(ch::at(7) + ch::image, 16 * 5);
    ASSERT_TRUE(call_guest(draw_chunks));
    // A piece shows picture image / 16, so 127 gives 7, while the marker's image is a byte offset
    // used as it is, 16 x 5 = 80. Fractions are dropped, not rounded: y 70 x 512 + 511 counts as
    // row 70. The image starts one pixel up and left of a piece, and 5 left and 8 up of a marker.
    EXPECT_EQ(queued_sprites(), (std::vector<queued_sprite>{{chunk_images::piece + 16 * 7, 99, 59, 2, 2},
                                                            {sprite_files::chunk_sprites + 80, 195, 62, 10, 11}}));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
