// The mines: add_mine's record, and mine_tick's move, animation, path test
// through the real line_blocked with its rebound (bounce_move a double), the
// contact rules (creature_in_box a double) with the fuse and its beeps, the
// explosion through the real start_explosion, and the exits below row 382
// (the real splash) and beside the map; draw_mines through the real queue.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/landscape/mine_record.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace mr = mine_record;
namespace cr = creature_record;
namespace er = explosion_record;
namespace ts = turn_state_block;

// The turn's creature and the creature the box double reports are kept different, so a check can
// tell which of the two records or numbers mine_tick used.
constexpr u32 current = 1, toucher = 9;

// The doubles record their calls and act on guest memory, so a test sets up a record with mine(),
// chooses found_, runs tick() and then reads both the record and the recorded calls. found_ is
// read at call time, so a test may change it between ticks.
class mine_tick_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        write_i32(ts::gravity, 61);
        mem_write32(ts::current_creature, current);
        mem_write32(frame_globals_block::scenery_set, 5);
    }
    // Only these five fields are written. The animation counter, motion hold and fuse timer keep
    // what an earlier case left in the record, so tests that reuse a record must set or clear
    // them. An x of 0 marks the record free.
    static u32 mine(u32 n, i32 x, i32 y, i32 vx = 0, i32 vy = 0, u32 trigger = 0) {
        const u32 r = mr::at(n);
        write_i32(r + mr::x, x);
        write_i32(r + mr::y, y);
        write_i32(r + mr::speed_x, vx);
        write_i32(r + mr::speed_y, vy);
        mem_write32(r + mr::trigger_mode, trigger);
        return r;
    }
    static ::testing::AssertionResult tick() {
        const ::testing::AssertionResult ran = call_guest(mine_tick);
        // EAX is left out of the list, so mine_tick may change it.
        if (ran && !preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}))
            return ::testing::AssertionFailure() << "registers not kept";
        return ran;
    }
    std::vector<sound_call> sounds() const {
        std::vector<sound_call> out;
        for (const recorded_call& call : sound_.calls()) out.push_back(sound_of(call));
        return out;
    }
    // bounce_move: the vertical speed reversed at half, the horizontal halved.
    recording_double bounce_{bounce_move, 4, [](const recorded_call& call) {
                                 // EBX and ECX carry the addresses of the two speeds, not their
                                 // values, so the double changes the mine's record in place.
                                 const u32 sx = call.registers.ebx, sy = call.registers.ecx;
                                 mem_write32(sx, static_cast<u32>(static_cast<i32>(mem_read32(sx)) / 2));
                                 mem_write32(sy, static_cast<u32>(-(static_cast<i32>(mem_read32(sy)) / 2)));
                                 registers_changed(call);
                             }};
    // creature_in_box: the creature in found_, if any.
    i32 found_ = -1;
    recording_double box_{creature_in_box, 0, [this](const recorded_call&) {
                              regs.eax = 0;
                              if (found_ >= 0) {
                                  // The word is written only on a hit. After a miss it keeps the
                                  // number of an earlier query, which the fuse test depends on.
                                  mem_write32(ts::box_test_creature, static_cast<u32>(found_));
                                  regs.eax = 2;
                              }
                              regs.ebx = regs.eax;
                              // Junk in ECX and EDX makes a caller that expects them to survive
                              // the query go wrong visibly.
                              regs.ecx = regs.edx = 0x7a7a7a7a;
                          }};
    recording_double sound_{play_sound, 0, sound_played};
};

TEST_F(mine_tick_test, add_mine_takes_the_lowest_free_record_or_record_0) {
    // With every byte 0x33 each x is nonzero, so all records count as taken until mine() zeroes
    // the x of 4 and 9. The pattern also shows which fields add_mine leaves alone, as previous_x
    // does below.
    fill_guest_memory(0x33, mr::first, mr::size * mr::count);
    mine(4, 0, 0);
    mine(9, 0, 0);
    guest_memory_snapshot snapshot;
    regs.eax = 12345;
    regs.edx = 67890;
    ASSERT_TRUE(call_guest(add_mine));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.edx, 4u);
    const u32 r = mr::at(4);
    EXPECT_EQ(mem_read32(r + mr::x), 12345u);
    EXPECT_EQ(mem_read32(r + mr::y), 67890u);
    for (u32 f : {mr::speed_x, mr::speed_y, mr::animation_counter, mr::fuse_timer, mr::motion_hold})
        EXPECT_EQ(mem_read32(r + f), 0u);
    EXPECT_EQ(mem_read32(r + mr::trigger_mode), 1536u);
    EXPECT_EQ(mem_read32(r + mr::previous_x), 0x33333333u);
    // Apart from the new record, only the 4 bytes just below ESP may change.
    EXPECT_EQ(snapshot.writes_outside({{mr::at(4), mr::size}, {regs.esp - 4, 4}}), "");
    // A mine added at (x, y): EDX the record it took.
    const auto add_at = [](u32 x, u32 y) {
        regs.eax = x;
        regs.edx = y;
        EXPECT_TRUE(call_guest(add_mine));
        return regs.edx;
    };
    // A nonzero x takes both records again, so the table is full and the next mine overwrites
    // record 0 instead of being refused.
    for (u32 n : {4u, 9u}) write_i32(mr::at(n) + mr::x, 7);
    EXPECT_EQ(add_at(1, 2), 0u);
    EXPECT_EQ(mem_read32(mr::at(0) + mr::x), 1u);
    // Record 0 free as well as a later one: the search starts at record 0.
    for (u32 n : {0u, 2u}) write_i32(mr::at(n) + mr::x, 0);
    EXPECT_EQ(add_at(3, 4), 0u);
    EXPECT_EQ(mem_read32(mr::at(0) + mr::x), 3u);
    EXPECT_EQ(mem_read32(mr::at(2) + mr::x), 0u);
}

// The counter moves by the x speed divided by 64, rounded down, and wraps at 128: 120 + 10 gives
// 2, 5 - 10 gives 123, and -63 counts as -1, so 0 becomes 127. The row with speed 0 still steps by
// 1.
TEST_F(mine_tick_test, a_mine_in_the_air_falls_moves_and_steps_its_animation) {
    struct air_case {
        i32 vx, animation_before, animation_after, hold_before, hold_after;
        bool camera;
    };
    const air_case cases[] = {
        {640, 120, 2, 5, 4, true},
        {-63, 0, 127, -3, 0, true},
        {0, 9, 10, 0, 0, false},
        {-640, 5, 123, 1, 0, true},
    };
    for (const air_case& c : cases) {
        SCOPED_TRACE(c.vx);
        // Positions are in 1/512 pixel. Gravity is added before the move, so -200 + 61 = -139 is
        // both the new speed and the distance moved in y.
        const u32 r = mine(2, 512 * 300 + 100, 512 * 100 + 100, c.vx, -200);
        write_i32(r + mr::animation_counter, c.animation_before);
        write_i32(r + mr::motion_hold, c.hold_before);
        // Set again for each case, because a tick that holds the camera leaves 50 behind. A
        // negative motion hold is raised to 0 rather than counted further down.
        write_i32(ts::camera_hold, 3);
        ASSERT_TRUE(tick());
        EXPECT_EQ(read_i32(r + mr::previous_x), 512 * 300 + 100);
        EXPECT_EQ(read_i32(r + mr::previous_y), 512 * 100 + 100);
        EXPECT_EQ(read_i32(r + mr::speed_y), -139);
        EXPECT_EQ(read_i32(r + mr::x), 512 * 300 + 100 + c.vx);
        EXPECT_EQ(read_i32(r + mr::y), 512 * 100 + 100 - 139);
        EXPECT_EQ(read_i32(r + mr::animation_counter), c.animation_after);
        EXPECT_EQ(read_i32(r + mr::motion_hold), c.hold_after);
        EXPECT_EQ(read_i32(ts::camera_hold), c.camera ? 50 : 3);
    }
    EXPECT_EQ(bounce_.count(), 0u);
    EXPECT_TRUE(sound_.calls().empty());
}

TEST_F(mine_tick_test, a_blocked_path_puts_the_mine_on_the_near_side_and_rebounds_it) {
    // A one-pixel wall at column 305 across the path from column 300 to 310.
    for (u32 y = 90; y < 110; ++y) ground(305, y);
    // The -61 cancels this tick's gravity, so the mine moves by exactly 1200 in y, from row 100 to
    // row 102, within the wall's rows.
    const u32 r = mine(3, 512 * 300 + 40, 512 * 100 + 30, 512 * 10, -61 + 1200);
    ASSERT_TRUE(tick());
    ASSERT_EQ(bounce_.count(), 1u);
    const recorded_call& b = bounce_.calls()[0];
    const i32 new_x = 512 * 310 + 40, new_y = 512 * 100 + 30 + 1200;
    // 304 is the last free column before the wall at 305.
    EXPECT_EQ(b.registers.eax, 304u);
    // The row where line_blocked stopped is taken from the call, so the check ties the stored y to
    // that row without fixing its number.
    const i32 py = static_cast<i32>(b.registers.edx);
    EXPECT_EQ(b.arguments[0], 0u);
    // The mine gets the near pixel with the low 9 bits of the position it would have reached. In x
    // that is 304 * 512 + 40; in y the fraction is (30 + 1200) & 511 = 206.
    EXPECT_EQ(read_i32(r + mr::x), 304 * 512 + (new_x & 511));
    EXPECT_EQ(read_i32(r + mr::y), py * 512 + (new_y & 511));
    EXPECT_EQ(read_i32(r + mr::speed_x), 512 * 5);
    EXPECT_EQ(read_i32(r + mr::speed_y), -600);
    EXPECT_EQ(sounds(), (std::vector<sound_call>{{40, pan_of(304 * 512, 0), 255, current}}));
}

TEST_F(mine_tick_test, a_mine_at_rest_bounces_quietly_with_its_animation_reset) {
    for (u32 x = 290; x < 310; ++x) ground(x, 201);
    // A fraction of 500 leaves 12 units to the next row, so gravity alone, 61, carries the mine
    // into the ground.
    const u32 r = mine(0, 512 * 300 + 10, 512 * 200 + 500, 0, 0);
    write_i32(r + mr::animation_counter, 50);
    write_i32(ts::camera_hold, 0);
    ASSERT_TRUE(tick());  // 61 into the next pixel: row 201 is ground
    EXPECT_EQ(bounce_.count(), 1u);
    EXPECT_EQ(read_i32(r + mr::animation_counter), 0);
    // 500 + 61 = 561 and 561 & 511 = 49, so the mine stays in row 200 but its fraction drops from
    // 500 to 49.
    EXPECT_EQ(read_i32(r + mr::y), 512 * 200 + ((512 * 200 + 561) & 511));
    EXPECT_EQ(read_i32(ts::camera_hold), 0);
    EXPECT_TRUE(sound_.calls().empty());
}

// A touch either sets the mine off at once, lights its fuse or does nothing. With trigger 0 the
// fuse option counts and a closing turn does not; with 1536 it is the other way round. A fixed
// fuse starts at 50 times the option and loses 2 in the tick that lights it: option 2 gives 98,
// option 7 gives 348.
TEST_F(mine_tick_test, a_creature_sets_a_mine_off_by_its_trigger_and_the_turn_words) {
    struct contact_case {
        const char* name;
        u32 trigger, option, hidden, action_state, end_countdown;
        bool explodes;
        u32 fuse;
    };
    const contact_case cases[] = {
        {"placed, no fuse option", 0, 0, 0, 0, 0, true, 0},
        {"placed while the turn closes", 0, 0, 0, 0, 250, true, 0},
        {"dropped, turn closing", 1536, 0, 0, 0, 250, false, 0},
        {"dropped", 1536, 2, 0, 0, 0, true, 0},
        {"dud", mr::dud, 0, 0, 0, 0, false, 0},
        {"hidden creature", 0, 0, 5, 0, 0, false, 0},
        {"action state 24", 1536, 0, 0, 24, 0, false, 0},
        {"fuse option 2", 0, 2, 0, 0, 0, false, 98},
        {"fuse option 7", 0, 7, 0, 0, 0, false, 348},
    };
    for (const contact_case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the explosion records cleared, a new explosion lands in record 0, and a case
        // without one finds an x of 0 there.
        fill_guest_memory(0, er::first, er::size * er::count);
        // A y speed of -61 is cancelled by gravity, so the mine is still at column 400, row 100
        // when the contact is tested.
        const u32 r = mine(5, 512 * 400 + 7, 512 * 100 + 9, 0, -61, c.trigger);
        mem_write32(settings_image::mine_fuse_option, c.option);
        mem_write32(ts::teleport_arrive_ticks, c.hidden);
        // The action state is set on the current creature, not on the one that touches the mine.
        mem_write32(cr::at(current) + cr::action_state, c.action_state);
        mem_write32(ts::tool_close_countdown, c.end_countdown);
        const u32 t = cr::at(toucher);
        write_i32(t + cr::x, 512 * 395);
        write_i32(t + cr::y, 512 * 95);
        write_i32(t + cr::speed_x, 300);
        write_i32(t + cr::speed_y, -40);
        found_ = toucher;
        ASSERT_TRUE(tick());
        const guest_registers& q = box_.calls().back().registers;
        // The box starts one column left of the mine and two rows above it, in whole pixels, so
        // the fractions 7 and 9 are dropped.
        EXPECT_EQ(static_cast<i32>(q.eax), 399 * 512);
        EXPECT_EQ(static_cast<i32>(q.edx), 98 * 512);
        EXPECT_EQ(q.ebx, 9216u);
        EXPECT_EQ(q.ecx, 11264u);
        EXPECT_EQ(read_i32(r + mr::x), c.explodes ? 0 : 512 * 400 + 7);
        // When the mine goes off, the creature is moved back by one step of its own speed: x - 300
        // and y + 40.
        EXPECT_EQ(read_i32(t + cr::x), c.explodes ? 512 * 395 - 300 : 512 * 395);
        EXPECT_EQ(read_i32(t + cr::y), c.explodes ? 512 * 95 + 40 : 512 * 95);
        // The explosion is placed 24 pixels left of the mine and 24 above it: 400 - 24 = 376 and
        // 100 - 24 = 76.
        EXPECT_EQ(read_i32(er::at(0) + er::x), c.explodes ? 376 * 512 : 0);
        if (c.explodes) {
            EXPECT_EQ(read_i32(er::at(0) + er::y), 76 * 512);
            EXPECT_EQ(read_i32(er::at(0) + er::blast_size), 45);
            EXPECT_EQ(read_i32(er::at(0) + er::strength), 50);
            EXPECT_EQ(read_i32(er::at(0) + er::lift), 5);
        }
        EXPECT_EQ(mem_read32(r + mr::fuse_timer), c.fuse);
        // The record is used again by the next case, and mine() would leave a lit fuse running in
        // it.
        write_i32(r + mr::x, 0);
        write_i32(r + mr::fuse_timer, 0);
    }
}

// Option 2 starts the fuse at 100 and each tick takes 2, the lighting tick included, so it reaches
// 0 in tick 50. A beep sounds in a tick that begins with a multiple of 16, which is every eighth
// tick.
TEST_F(mine_tick_test, a_lit_fuse_beeps_every_16_and_goes_off_in_its_50th_tick) {
    mem_write32(settings_image::mine_fuse_option, 2);
    // Ground below the mine keeps it from falling away during the 50 ticks. Its bounces may play
    // sounds too, so only sample 30 is counted as a beep.
    for (u32 x = 390; x < 410; ++x) ground(x, 101);
    const u32 r = mine(6, 512 * 400 + 7, 512 * 100 + 400, 0, 0);
    found_ = toucher;
    const u32 t = cr::at(toucher);
    write_i32(t + cr::x, 512 * 395);
    write_i32(t + cr::speed_x, 10);
    std::vector<u32> beeps;
    u32 ticks = 0;
    // The limit of 60 ends the loop if the mine never goes off.
    while (read_i32(r + mr::x) != 0 && ticks < 60) {
        ++ticks;
        if (ticks == 2) {
            found_ = -1;  // the creature walks off; another query found creature 12
            mem_write32(ts::box_test_creature, 12);
            write_i32(cr::at(12) + cr::x, 512 * 100);
            write_i32(cr::at(12) + cr::speed_x, -20);
        }
        const u32 before = sound_.count();
        const u32 fuse = mem_read32(r + mr::fuse_timer);
        ASSERT_TRUE(tick());
        // In tick 1 the fuse read beforehand is still 0, so a beep there would be noted as 100 and
        // fail the comparison.
        for (u32 n = before; n < sound_.count(); ++n)
            if (sound_of(sound_.calls()[n]).sample == 30) beeps.push_back(ticks == 1 ? 100 : fuse);
    }
    EXPECT_EQ(ticks, 50u);
    EXPECT_EQ(beeps, (std::vector<u32>{96, 80, 64, 48, 32, 16}));
    // The creature moved back is the one in box_test_creature when the fuse ends, not the one that
    // lit it: creature 12 goes from 512 * 100 by +20, and the toucher stays.
    EXPECT_EQ(read_i32(t + cr::x), 512 * 395);
    EXPECT_EQ(read_i32(cr::at(12) + cr::x), 512 * 100 + 20);
    EXPECT_NE(read_i32(er::at(0) + er::x), 0);
}

TEST_F(mine_tick_test, the_random_fuse_is_an_even_draw_from_2_to_150) {
    mem_write32(settings_image::mine_fuse_option, 4);
    found_ = toucher;
    write_i32(cr::at(toucher) + cr::x, 512 * 395);
    for (u32 seed : {0u, 7u, 0x8000u, 0xffffu}) {
        SCOPED_TRACE(seed);
        const u32 r = mine(8, 512 * 400 + 7, 512 * 100 + 9, 0, -61, 0);
        // The same record serves every seed, so the fuse lit for the previous one must be cleared
        // first.
        mem_write32(r + mr::fuse_timer, 0);
        mem_write32(random_stream::seed, seed);
        ASSERT_TRUE(tick());
        u32 model = seed;
        // Bit 0 of the draw is cleared because the fuse runs in steps of 2: a draw of 37 becomes
        // 36, and 34 is left after the lighting tick.
        const u32 fuse = static_cast<u32>(draw(2, 150, model)) & ~1u;
        // The seeds match only if the tick made exactly one draw.
        EXPECT_EQ(mem_read32(random_stream::seed), model);
        EXPECT_EQ(mem_read32(r + mr::fuse_timer), fuse - 2);
    }
}

TEST_F(mine_tick_test, mines_leave_below_row_382_with_a_splash_and_beside_the_map_silently) {
    struct exit_case {
        i32 column, row, vx;
        bool kept, splash;
    };
    // The rows and columns after the move (free air, so line_blocked keeps them).
    const exit_case cases[] = {
        {500, 382, 0, true, false},  {500, 383, 0, false, true}, {960, 300, 0, true, false},
        {961, 300, 0, false, false}, {-1, 300, 0, false, false},
    };
    for (const exit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        const u32 before = sound_.count();
        // For column -1 the x is -612, beyond a whole pixel left of 0, so it does not become
        // column 0 even if rounded towards zero.
        const i32 x = c.column < 0 ? -512 - 100 : c.column * 512 + 100;
        // Gravity turns -512 into -451, and 100 - 61 + 512 - 451 = 100, so the mine ends the tick
        // in the row named by the case.
        const u32 r = mine(11, x, c.row * 512 + 100 - 61 + 512, 0, -512);
        ASSERT_TRUE(tick());
        EXPECT_EQ(read_i32(r + mr::x) != 0, c.kept);
        ASSERT_EQ(sound_.count() - before, c.splash ? 1u : 0u);
        if (c.splash) {
            EXPECT_EQ(sound_of(sound_.calls().back()), (sound_call{14, pan_of(500 * 512, 0), 128, current}));
        }
        write_i32(r + mr::x, 0);
    }
}

// The counter divided by 16 chooses one of eight frames, stored 16 bytes apart: 127 gives frame 7
// and 16 gives frame 1. The sprite is placed 4 pixels left of and above the mine's pixel.
TEST_F(mine_tick_test, draw_mines_queues_each_live_mine_by_its_animation) {
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    write_i32(mr::at(0) + mr::x, 512 * 100 + 5);
    write_i32(mr::at(0) + mr::y, 512 * 200 + 5);
    write_i32(mr::at(0) + mr::animation_counter, 127);
    // An x of -1 is nonzero, so the mine is live. Rounded towards zero it is column 0, hence the
    // sprite's x of -4.
    write_i32(mr::at(23) + mr::x, -1);
    write_i32(mr::at(23) + mr::y, 512 * 3);
    write_i32(mr::at(23) + mr::animation_counter, 16);
    ASSERT_TRUE(call_guest(draw_mines));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(queued_sprites(), (std::vector<queued_sprite>{{explosion_data::mine_sprites + 7 * 16, 96, 196, 16, 7},
                                                            {explosion_data::mine_sprites + 16, -4, -1, 16, 7}}));
}

}  // namespace
