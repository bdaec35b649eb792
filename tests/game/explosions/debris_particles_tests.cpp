// The debris particles: the spawn's three draws per particle from the real
// random stream and its colours, the update's range test, move, rebound and
// sixth-rebound end with the camera hold it returns, and the drawing into the
// work buffer by the view origin and the zoom.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/particle_record.h"
#include "game/renderer/work_buffer.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace pr = particle_record;
namespace ts = turn_state_block;

class particles_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        // The expected speeds below are worked out with this gravity: -600 becomes -539 after one
        // update.
        write_i32(ts::gravity, 61);
    }
    // Positions and speeds are in 1/512 pixel. An x of 0 marks a free record, so a live particle
    // needs a nonzero x.
    static void particle(u32 i, i32 x, i32 y, i32 vx, i32 vy, u8 bounces = 0, u8 colour = 9) {
        const u32 r = pr::at(i);
        write_i32(r + pr::x, x);
        write_i32(r + pr::y, y);
        write_i32(r + pr::speed_x, vx);
        write_i32(r + pr::speed_y, vy);
        mem_write8(r + pr::colour, colour);
        mem_write8(r + pr::bounces, bounces);
    }
};

TEST_F(particles_test, a_spawn_fills_count_records_with_three_draws_each) {
    constexpr u32 g = 3, count = 64;
    for (u32 r = 0; r < 4; ++r) mem_write32(debris_colour_table::slot(g, r), 0x40 + r);
    // Record 3 * 128 + 64 = 448 is the first one after the spawned 64; a spawn that runs one too
    // far would overwrite it and fail the write check at the end.
    particle(128 * g + count, 1000, 2000, 3, 4, 2, 7);  // a live record behind the spawn
    mem_write32(random_stream::seed, 0x2468);
    guest_memory_snapshot snapshot;
    regs.eax = 123456;
    regs.edx = 54321;
    regs.ebx = g;
    regs.ecx = count;
    ASSERT_TRUE(call_guest(spawn_particles));
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(particle_group_flags::at(g)), 1u);
    // draw advances this copy of the seed, so the checks must keep the spawn's order: x speed, y
    // speed, colour. One draw too many or out of turn upsets the values that follow.
    u32 seed = 0x2468;
    for (u32 i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const u32 r = pr::at(128 * g + i);
        EXPECT_EQ(read_i32(r + pr::x), 123456);
        EXPECT_EQ(read_i32(r + pr::y), 54321);
        EXPECT_EQ(read_i32(r + pr::speed_x), draw(-1024, 1024, seed));
        EXPECT_EQ(read_i32(r + pr::speed_y), draw(-1536, -512, seed));
        EXPECT_EQ(mem_read8(r + pr::colour), 0x40u + static_cast<u32>(draw(0, 3, seed)));
        EXPECT_EQ(mem_read8(r + pr::bounces), 0u);
    }
    EXPECT_EQ(mem_read32(random_stream::seed), seed);
    // 64 particles with three draws each make 192 steps of the stream.
    EXPECT_EQ(seed, seed_after(0x2468, 3 * count));
    EXPECT_EQ(snapshot.writes_outside({{pr::at(128 * g), pr::size * count},
                                       {particle_group_flags::at(g), 4},
                                       {random_stream::seed, 4},
                                       {regs.esp - 64, 64}}),
              "");
}

TEST_F(particles_test, an_update_moves_rebounds_and_frees_the_particles) {
    struct update_case {
        const char* name;
        i32 x, y, vx, vy;
        u8 bounces;
        bool solid_after;  // ground at the new pixel
        bool freed;
        i32 x_after, y_after, vx_after, vy_after;
        u8 bounces_after;
    };
    // The range test comes first, on the old position, then the move by the old speed, then
    // gravity, then the obstacle test. In "rebound", y moves by 939, the speed becomes 939 + 61 =
    // 1000, and both speeds turn into -1000 / 3 = -333, cut toward zero. "thrown above the top"
    // ends at y -88 and still lives, since the range test is not repeated after the move.
    const update_case cases[] = {
        {"flying", 512 * 100 + 7, 512 * 100, 300, -600, 0, false, false, 512 * 100 + 307, 512 * 100 - 600, 300, -539,
         0},
        {"rebound", 512 * 100, 512 * 100, 1000, 1000 - 61, 2, true, false, 512 * 100 + 1000, 512 * 100 + 939, -333,
         -333, 3},
        {"rebound back", 512 * 100, 512 * 100, -700, 2, 0, true, false, 512 * 100 - 700, 512 * 100 + 2, 233, -21, 1},
        {"slow rebound", 512 * 100, 512 * 100, 2, -63, 0, true, false, 512 * 100 + 2, 512 * 100 - 63, 0, 0, 1},
        {"sixth rebound", 512 * 100, 512 * 100, 0, 0, 5, true, true, 512 * 100, 512 * 100, 0, -20, 6},
        {"column 0", 511, 512 * 100, 5, 5, 0, false, true, 511, 512 * 100, 5, 5, 0},
        {"column 960", 512 * 960, 512 * 100, -5, 5, 0, false, true, 512 * 960, 512 * 100, -5, 5, 0},
        {"row 0", 512 * 100, 100, 5, 5, 0, false, true, 512 * 100, 100, 5, 5, 0},
        {"row 400", 512 * 100, 512 * 400, 5, -5, 0, false, true, 512 * 100, 512 * 400, 5, -5, 0},
        {"thrown above the top", 512 * 100, 512 * 1, 0, -600, 0, false, false, 512 * 100, 512 - 600, 0, -539, 0},
        {"falls to row 400", 512 * 100, 512 * 399 + 500, 0, 100, 0, false, false, 512 * 100, 512 * 399 + 600, 0, 161,
         0},
        {"x becomes 0", 512 * 1, 512 * 100, -512, 0, 0, false, false, 0, 512 * 100, -512, 61, 0},
    };
    for (const update_case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        particle(130, c.x, c.y, c.vx, c.vy, c.bounces);
        // The division cuts toward zero, so this names the right pixel for positions that are not
        // negative; it is used just for the cases with ground.
        const i32 nx = (c.x + c.vx) / 512, ny = (c.y + c.vy) / 512;
        if (c.solid_after) ground(static_cast<u32>(nx), static_cast<u32>(ny));
        write_i32(ts::camera_hold, 37);
        // The update takes the index of the group's first record, not the group number: 128 is
        // group 1, which holds record 130.
        regs.eax = 128;
        ASSERT_TRUE(call_guest(update_particles));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const u32 r = pr::at(130);
        // A particle freed by the range test changes nothing but its x and leaves the hold at 37.
        // The sixth rebound stays in place, but its y speed goes from 0 to -20, so it counts as
        // moved and raises the hold to 50.
        const bool moved = c.x_after != c.x || c.y_after != c.y || c.vy_after != c.vy;
        EXPECT_EQ(regs.eax, moved ? 50u : 37u);
        EXPECT_EQ(read_i32(ts::camera_hold), moved ? 50 : 37);
        EXPECT_EQ(read_i32(r + pr::x), c.freed ? 0 : c.x_after);
        EXPECT_EQ(read_i32(r + pr::y), c.y_after);
        EXPECT_EQ(read_i32(r + pr::speed_x), c.vx_after);
        EXPECT_EQ(read_i32(r + pr::speed_y), c.vy_after);
        EXPECT_EQ(mem_read8(r + pr::bounces), c.bounces_after);
        write_i32(r + pr::x, 0);
    }
}

TEST_F(particles_test, a_creature_is_an_obstacle_as_the_test_mask_counts_it) {
    particle(200, 512 * 300, 512 * 200, 0, 0);
    mem_write16(occupancy_mask::word_at(300, 200), 1u << 4);
    // The creature's mark is bit 4; 0xffff includes it and 0xffef leaves it out.
    for (u16 mask : {u16{0xffff}, u16{0xffef}}) {
        SCOPED_TRACE(mask);
        mem_write16(occupancy_test_mask, mask);
        // The first pass ends with speed -(61 / 3) = -20. Kept, it would carry the particle to row
        // 199, off the marked pixel, and the second mask would pass for the wrong reason.
        write_i32(pr::at(200) + pr::speed_y, 0);
        write_i32(pr::at(200) + pr::y, 512 * 200);
        mem_write8(pr::at(200) + pr::bounces, 0);
        regs.eax = 128;
        ASSERT_TRUE(call_guest(update_particles));
        EXPECT_EQ(mem_read8(pr::at(200) + pr::bounces), mask == 0xffff ? 1u : 0u);
    }
}

// With no live particle in group 0, the hold is returned as it stands, 0 included, and is not
// raised to 50.
TEST_F(particles_test, a_group_without_moving_particles_follows_the_camera_hold_down) {
    for (i32 hold : {37, 36, 1, 0}) {
        write_i32(ts::camera_hold, hold);
        regs.eax = 0;
        ASSERT_TRUE(call_guest(update_particles));
        EXPECT_EQ(read_i32(ts::camera_hold), hold);
        EXPECT_EQ(regs.eax, static_cast<u32>(hold));
    }
}

TEST_F(particles_test, particles_are_drawn_by_the_view_origin_and_the_zoom) {
    struct draw_case {
        i32 zoom, column, row;
        bool drawn;
        i32 sx, sy;
    };
    constexpr i32 ox = 200, oy = 50;
    // The screen position is the distance from the origin times 0x10000 / zoom: 100 columns give
    // 50 at 0x20000 and 200 at 0x8000. Screen column 0 and row 0 are not drawn, while 319 and 167
    // are the last that are; at 0x20000, 639 / 2 still gives 319.
    const draw_case cases[] = {
        {0x10000, ox + 100, oy + 10, true, 100, 10}, {0x20000, ox + 100, oy + 10, true, 50, 5},
        {0x8000, ox + 100, oy + 10, true, 200, 20},  {0x10000, ox, oy + 10, false, 0, 0},
        {0x10000, ox + 5, oy, false, 0, 0},          {0x10000, ox + 319, oy + 167, true, 319, 167},
        {0x10000, ox + 320, oy + 5, false, 0, 0},    {0x10000, ox + 5, oy + 168, false, 0, 0},
        {0x10000, ox - 3, oy + 5, false, 0, 0},      {0x20000, ox + 639, oy + 335, true, 319, 167},
    };
    write_i32(ts::view_origin_x, ox);
    write_i32(ts::view_origin_y, oy);
    for (const draw_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.column << ", " << c.row);
        // Refilling removes the pixel of the case before, which could otherwise hide a missing
        // write from the snapshot.
        fill_guest_memory(0x11, work_buffer::first, work_buffer::size);
        write_i32(ts::zoom, c.zoom);
        mem_write32(particle_group_flags::at(6), 50);
        // The added 200 and 100 are parts of a pixel below 512 and must drop out of the screen
        // position.
        particle(6 * 128 + 3, c.column * 512 + 200, c.row * 512 + 100, 0, 0, 0, 0xa5);
        // At zoom 0x10000 this particle would appear at (20, 20), so drawing a free group shows up
        // as a write outside the allowed ranges.
        particle(2 * 128, (ox + 20) * 512, (oy + 20) * 512, 0, 0, 0, 0xa6);  // group 2 is free
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(draw_particles));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        if (c.drawn) {
            EXPECT_EQ(mem_read8(work_buffer::at(static_cast<u32>(c.sx), static_cast<u32>(c.sy))), 0xa5u);
            EXPECT_EQ(snapshot.writes_outside(
                          {{work_buffer::at(static_cast<u32>(c.sx), static_cast<u32>(c.sy)), 1}, {regs.esp - 4, 4}}),
                      "");
        } else {
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
        }
    }
}

}  // namespace
