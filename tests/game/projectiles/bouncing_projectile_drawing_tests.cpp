// The bouncing projectile queued through the real sprite queue: nothing
// without a projectile, launch code 11's frames by the timer on either sheet,
// the small image with its squash offsets and at a negative x, and the queue
// call returning into draw_target_cursor's close.
#include "game/main/turn_state.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/renderer/entries.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace bp = bouncing_projectile_record;
namespace ts = turn_state_block;

// A test places the first record, draws once and then reads the sprite queue, so the state set by
// place() has to be complete before draw() runs.
class draw_bouncing_projectiles_test : public game_fixture {
protected:
    // An x of 0 means that no projectile exists, so a test that expects a sprite must pass a
    // nonzero x. Positions carry a fraction below the pixel, with px units to one pixel.
    void place(i32 code, i32 x, i32 y, u32 sprite, i32 timer) {
        write_i32(bp::first + bp::launch_code, code);
        write_i32(bp::first + bp::x, x);
        write_i32(bp::first + bp::y, y);
        mem_write32(bp::first + bp::sprite, sprite);
        write_i32(bp::first + bp::timer, timer);
    }
    void draw() {
        ASSERT_TRUE(call_guest(draw_bouncing_projectiles));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(draw_bouncing_projectiles_test, no_projectile_queues_nothing) {
    // The record is complete except for its zero x. Starting the count at 3 lets the snapshot,
    // taken after this setup, catch both an added sprite and a cleared queue as a write outside
    // the stack bytes.
    mem_write32(frame_globals_block::sprite_queue_count, 3);
    place(4, 0, 100 * px, projectile_sprites::small, 50);
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 16;
    draw();
    EXPECT_EQ(snapshot.writes_outside({{stack, 16}}), "");
}

TEST_F(draw_bouncing_projectiles_test, code_11_shows_two_frames_for_each_fifty_ticks_of_its_timer) {
    // The timer divided by 50 picks a pair of frames and bit 2 of the timer picks one of the pair;
    // 250 still belongs to the first pair. For 199, 199 / 50 = 3 gives frames 2 and 3, and 199 / 4
    // = 49 is odd, so frame 3 is shown.
    const std::pair<i32, i32> frames[] = {{250, 0}, {249, 0}, {248, 0}, {247, 1}, {244, 1}, {243, 0},
                                          {200, 0}, {199, 3}, {150, 3}, {149, 5}, {100, 5}, {99, 6},
                                          {50, 6},  {49, 8},  {4, 9},   {3, 8},   {0, 8}};
    for (const auto& [timer, f] : frames) {
        for (const u32 sheet : {projectile_sprites::sheet_right, projectile_sprites::sheet_left}) {
            mem_write32(frame_globals_block::sprite_queue_count, 0);
            // The fractions 511 and 3 must drop out, leaving pixel 300, 150.
            place(11, 300 * px + 511, 150 * px + 3, sheet, timer);
            draw();
            ASSERT_EQ(queue_count(), 1u);
            // The left sheet is drawn 14 pixels further left than the right one, from the same
            // position.
            const i32 left = sheet == projectile_sprites::sheet_left ? 300 - 14 : 300;
            EXPECT_EQ(queued(0), (queued_sprite{sheet + 16 * static_cast<u32>(f), left, 150 - 11, 16, 13}))
                << "timer " << timer;
        }
    }
}

TEST_F(draw_bouncing_projectiles_test, the_small_image_sits_at_the_pixel_shifted_by_the_squash_offsets) {
    struct small_case {
        i32 x, y, offset_x, offset_y;
        i32 left, top;
    };
    // Without offsets the image starts 3 pixels above the position. In the last case x is -3
    // pixels and a fraction, and the result -3 shows truncation toward zero; rounding down would
    // give -4.
    const small_case cases[] = {
        {300 * px + 100, 150 * px, 0, 0, 300, 147},
        {300 * px, 150 * px, -1, 1, 299, 148},
        {300 * px, 150 * px, 0, -1, 300, 146},
        {-(3 * px + 100), 2 * px, 0, 0, -3, -1},
    };
    for (const small_case& c : cases) {
        // Two entries count as queued already, so the new sprite must be appended at index 2 and
        // leave a count of 3.
        mem_write32(frame_globals_block::sprite_queue_count, 2);
        write_i32(ts::squash_offset_x, c.offset_x);
        write_i32(ts::squash_offset_y, c.offset_y);
        place(4, c.x, c.y, projectile_sprites::squashed_side, 50);
        draw();
        ASSERT_EQ(queue_count(), 3u);
        EXPECT_EQ(queued(2), (queued_sprite{projectile_sprites::squashed_side, c.left, c.top, 6, 6}));
    }
}

TEST_F(draw_bouncing_projectiles_test, the_queue_call_returns_into_draw_target_cursor) {
    // The double takes the place of the real queue call, so the evidence is its recorded call and
    // not the queue's contents.
    recording_double queue(queue_sprite, 4);
    place(67, 300 * px, 150 * px, projectile_sprites::small, 50);
    draw();
    ASSERT_EQ(queue.count(), 1u);
    EXPECT_EQ(queue.calls()[0].return_address, 0x41b766u);
    // These two bounds tie the literal address to the layout: it lies after the start of
    // draw_target_cursor and before draw_crosshair.
    EXPECT_GT(queue.calls()[0].return_address, draw_target_cursor_address);
    EXPECT_LT(queue.calls()[0].return_address, draw_crosshair_address);
    EXPECT_EQ(queue.calls()[0].arguments[0], 6u);
}

}  // namespace
