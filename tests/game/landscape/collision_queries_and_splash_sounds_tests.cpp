// The collision queries on a planted landscape and mask, with the line trace
// and the terrain step probe as doubles that test pixels the way their
// callers rely on; the splash samples and pans; and the push of resting
// creatures.
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

// Checks the collision queries, the splash sounds and the push of resting creatures by planting
// bytes in guest memory, calling the guest routine through its registers and reading back what it
// left. The collision and push tests share the test mask word: a query narrows it while it runs
// and has to leave 0xffff behind. The doubles read that word in the middle of a call and the
// helpers read it afterwards, so both halves are covered. The push tests add creature records and
// their occupancy bits to the same fixture.
constexpr u32 test_mask = occupancy_test_mask;

class collision_queries_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // 0x80 is the empty value, so there is ground only where a test plants it.
        fill_guest_memory(0x80, landscape_map::first, landscape_map::size);
        mem_write16(test_mask, 0x1234);  // whatever a query finds, it leaves 0xffff
    }
    static void set_pixel(u32 x, u32 y, u8 value) { mem_write8(landscape_map::first + 960 * y + x, value); }
    // A cell spans 2 by 2 pixels, so (600, 100) and (601, 101) share one word. The write replaces
    // the whole word, in which bit n belongs to creature n.
    static void set_cell(u32 x, u32 y, u16 bits) { mem_write16(occupancy_mask::word_at(x, y), bits); }

    static u32 point_blocked_at(u32 n, i32 x, i32 y) {
        regs.eax = n;
        regs.edx = static_cast<u32>(x);
        regs.ebx = static_cast<u32>(y);
        EXPECT_TRUE(call_guest(point_blocked));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // EBX carries an argument, so it is compared with y itself instead of being listed in
        // preserved().
        EXPECT_EQ(regs.ebx, static_cast<u32>(y));
        EXPECT_EQ(mem_read16(test_mask), 0xffffu);
        return regs.eax;
    }
};

TEST_F(collision_queries_test, point_blocked_tests_ground_and_the_other_creatures) {
    for (u32 x = 0; x < 960; ++x) set_pixel(x, 0, 0x10);  // row 0 solid
    set_pixel(0, 5, 0x10);
    set_pixel(959, 5, 0x81);  // see-through for drawing, but ground for collisions
    set_pixel(400, 399, 0x10);
    set_cell(600, 100, 1 << 3);
    set_cell(602, 100, 1 << 3 | 1 << 5);
    set_cell(604, 100, 1 << 15);
    struct point_case {
        u32 n;
        i32 x, y;
        u32 blocked;
    };
    // Row 0 is solid, yet (10, 0) is open: ground in the top row does not count. Creatures 16 and
    // 31 have no bit in the 16-bit word and so ignore nobody; if 31 wrapped round to 15, (604,
    // 100) would come out open.
    const point_case cases[] = {
        {0, 10, 0, 0},     {0, -1, 5, 0},    {0, 960, 5, 0},      {0, 0, 5, 1},      {0, 959, 5, 1},
        {0, 400, 399, 1},  {0, 400, 400, 0}, {0, 1, 5, 0},        {3, 600, 100, 0},  {3, 601, 101, 0},
        {4, 600, 100, 1},  {3, 602, 100, 1}, {5, 602, 101, 1},    {15, 604, 100, 0}, {16, 600, 100, 1},
        {31, 604, 100, 1}, {3, 603, -1, 0},  {0, 400, 100000, 0},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "creature " << c.n << " at " << c.x << ", " << c.y);
        // Wipes the 0xffff of the previous case, so the one the helper expects must come from this
        // call.
        mem_write16(test_mask, 0);
        EXPECT_EQ(point_blocked_at(c.n, c.x, c.y), c.blocked);
    }
}

// trace_line as its callers rely on it, reduced to what shows the mask in
// effect: the to-point solid or not.
void trace_to_point(const recorded_call& call) {
    // EAX and EDX hold the addresses of the coordinates, not their values. The pixel is tested
    // inside the call because the narrowed mask is in force only until line_blocked returns.
    const u32 x = mem_read32(call.registers.eax), y = mem_read32(call.registers.edx);
    regs.eax = solid_pixel(x, y) ? 1 : 0;
}

TEST_F(collision_queries_test, line_blocked_hands_its_points_to_the_trace_with_the_creature_ignored) {
    constexpr u32 to_x = 0x700000, to_y = 0x700004, hit_x = 0x700008, hit_y = 0x70000c;
    set_cell(300, 200, 1 << 9);
    std::vector<u16> masks;
    recording_double trace(trace_line, 8, [&masks](const recorded_call& call) {
        masks.push_back(mem_read16(test_mask));
        trace_to_point(call);
    });
    // The point lies in creature 9's cell: asked for 9 the bit is left out and the line is open,
    // asked for 2 it stays and blocks.
    for (u32 n : {9u, 2u}) {
        mem_write32(to_x, 300);
        mem_write32(to_y, 200);
        push_arguments({hit_y, hit_x, 77});
        regs.eax = n;
        regs.edx = to_x;
        regs.ebx = to_y;
        regs.ecx = 55;
        ASSERT_TRUE(call_guest(line_blocked, 12));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, n == 9 ? 0u : 1u) << n;
        EXPECT_EQ(mem_read16(test_mask), 0xffffu);
    }
    ASSERT_EQ(trace.count(), 2u);
    // The query uses up the creature number, so the other arguments move up one place: EDX to EAX,
    // EBX to EDX, ECX to EBX and the first stack word, 77, to ECX.
    const recorded_call& call = trace.calls()[0];
    EXPECT_EQ(call.registers.eax, to_x);
    EXPECT_EQ(call.registers.edx, to_y);
    EXPECT_EQ(call.registers.ebx, 55u);
    EXPECT_EQ(call.registers.ecx, 77u);
    EXPECT_EQ(call.arguments[0], hit_x);
    EXPECT_EQ(call.arguments[1], hit_y);
    EXPECT_EQ(call.return_address, line_blocked_address);
    // One bit is cleared for each call: 0xfdff for creature 9, 0xfffb for creature 2.
    EXPECT_EQ(masks, (std::vector<u16>{0xffff ^ (1 << 9), 0xffff ^ (1 << 2)}));
}

TEST_F(collision_queries_test, the_terrain_step_ignores_every_creature) {
    constexpr u32 end_x = 0x700000, end_y = 0x700004;
    // Neither 0 nor 0xffff, so the 0 expected below can only come from the read inside the probe.
    u16 mask_seen = 0x5555;
    recording_double probe(probe_terrain_step, 4, [&mask_seen](const recorded_call&) {
        mask_seen = mem_read16(test_mask);
        regs.eax = static_cast<u32>(-0x10000);
    });
    push_arguments({static_cast<u32>(-1), end_y});
    // EAX is left alone, since the arguments that reach the probe start at EDX. They arrive one
    // register earlier, and end_y comes off the stack into ECX.
    regs.edx = 123;
    regs.ebx = 45;
    regs.ecx = end_x;
    ASSERT_TRUE(call_guest(terrain_step_ignoring_creatures, 8));
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, static_cast<u32>(-0x10000));
    EXPECT_EQ(mask_seen, 0u);
    EXPECT_EQ(mem_read16(test_mask), 0xffffu);
    ASSERT_EQ(probe.count(), 1u);
    const recorded_call& call = probe.calls()[0];
    EXPECT_EQ(call.registers.eax, 123u);
    EXPECT_EQ(call.registers.edx, 45u);
    EXPECT_EQ(call.registers.ebx, end_x);
    EXPECT_EQ(call.registers.ecx, end_y);
    EXPECT_EQ(call.arguments[0], static_cast<u32>(-1));
    EXPECT_EQ(call.return_address, terrain_step_ignoring_creatures_address);
}

TEST_F(collision_queries_test, splashes_play_the_scenery_sets_sample_at_the_pan) {
    // The two pans cannot be mixed up: creature 6 gives 200 + 6 = 206, and x 51200 gives 51200 /
    // 512 = 100.
    recording_double pan_of_creature(creature_pan, 0,
                                     [](const recorded_call& call) { regs.eax = 200 + call.registers.eax; });
    recording_double pan_of_x(x_pan, 0, [](const recorded_call& call) { regs.eax = call.registers.eax / 512; });
    recording_double sound(play_sound, 0, [](const recorded_call&) { regs.eax = 0x5a; });
    mem_write32(turn_state_block::current_creature, 11);
    struct splash_case {
        i32 set;
        u32 sample;
    };
    const splash_case cases[] = {{2, 65}, {3, 64}, {0, 14}, {-1, 14}, {13, 14}};
    for (const splash_case& c : cases) {
        SCOPED_TRACE(c.set);
        mem_write32(frame_globals_block::scenery_set, static_cast<u32>(c.set));
        regs.eax = 6;
        regs.edx = 128;
        ASSERT_TRUE(call_guest(play_splash_at_creature));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
        EXPECT_EQ(regs.eax, 0x5au);
        regs.eax = 100 * 512;
        regs.edx = 255;
        ASSERT_TRUE(call_guest(play_splash_at_x));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
        ASSERT_EQ(sound.count() % 2, 0u);
        // A pass adds two sounds, the creature's and then the x's, so the last two records belong
        // to this case.
        const recorded_call& at_creature = sound.calls()[sound.count() - 2];
        const recorded_call& at_x = sound.calls()[sound.count() - 1];
        EXPECT_EQ(at_creature.registers.eax, c.sample);
        EXPECT_EQ(at_creature.registers.edx, 206u);
        EXPECT_EQ(at_creature.registers.ebx, 128u);
        EXPECT_EQ(at_creature.registers.ecx, 6u);
        EXPECT_EQ(at_creature.return_address, play_splash_at_creature_address);
        EXPECT_EQ(at_x.registers.eax, c.sample);
        EXPECT_EQ(at_x.registers.edx, 100u);
        EXPECT_EQ(at_x.registers.ebx, 255u);
        // A bare x names no creature, so the current one, 11, is handed on.
        EXPECT_EQ(at_x.registers.ecx, 11u);
    }
    EXPECT_EQ(pan_of_creature.calls()[0].registers.eax, 6u);
    EXPECT_EQ(pan_of_x.calls()[0].registers.eax, 100u * 512);
}

class push_resting_creatures_test : public collision_queries_test {
protected:
    // A creature at pixel (x, y), with its bit in its own cell when `marked`.
    static void put(u32 n, i32 x, i32 y, i32 speed_x = 0, i32 speed_y = 0, u32 moving = 0, u32 action = 0,
                    bool marked = true) {
        const u32 c = cr::at(n);
        // Positions count 1/512 pixel. The extra 300 is more than half a pixel, so rounding to the
        // nearest would land one pixel on; at pixel -3 the value is -1236, which floors to -3 but
        // cuts towards zero to -2.
        mem_write32(c + cr::x, static_cast<u32>(x * 512 + 300));
        mem_write32(c + cr::y, static_cast<u32>(y * 512 + 300));
        mem_write32(c + cr::speed_x, static_cast<u32>(speed_x));
        mem_write32(c + cr::speed_y, static_cast<u32>(speed_y));
        mem_write32(c + cr::moving, moving);
        mem_write32(c + cr::action_state, action);
        // The bit is added to the word already there, so creatures in one cell keep theirs; a
        // position off the map gets no bit.
        if (marked && x >= 0 && x < 960 && y >= 0 && y < 400)
            set_cell(static_cast<u32>(x), static_cast<u32>(y),
                     static_cast<u16>(mem_read16(occupancy_mask::word_at(static_cast<u32>(x), static_cast<u32>(y))) |
                                      1u << n));
    }
    // A push copies both speeds of the pusher and sets moving to 1. Testing the three together
    // tells it from a creature that was moving before.
    static bool pushed(u32 n, i32 speed_x, i32 speed_y) {
        const u32 c = cr::at(n);
        return mem_read32(c + cr::moving) == 1 && mem_read32(c + cr::speed_x) == static_cast<u32>(speed_x) &&
               mem_read32(c + cr::speed_y) == static_cast<u32>(speed_y);
    }
    static void run() {
        ASSERT_TRUE(call_guest(push_resting_creatures));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(push_resting_creatures_test, a_moving_creature_pushes_the_lowest_resting_neighbour) {
    // The cell columns are 50 for the pusher, 48 for creature 2, 52 for 9 and 53 for 1. Creature 1
    // has the lowest index, so it would be the one pushed if the reach were a cell wider.
    put(4, 100, 50, 700, -300, 1);
    put(9, 104, 50);  // two cells to the right
    put(2, 96, 51);   // two cells to the left, same cell row: the lower index
    put(1, 106, 50);  // three cells away: out of reach
    run();
    EXPECT_TRUE(pushed(2, 700, -300));
    EXPECT_FALSE(pushed(9, 700, -300));
    EXPECT_EQ(mem_read32(cr::at(1) + cr::moving), 0u);
    EXPECT_EQ(mem_read16(test_mask), 0xffffu);
}

TEST_F(push_resting_creatures_test, only_a_resting_creature_is_pushed_and_only_by_one_with_x_speed) {
    struct push_case {
        i32 pusher_speed_x;
        u32 pusher_moving;
        i32 rest_speed_y;
        u32 rest_action;
        u32 rest_moving;
        bool expected;
    };
    // The first case is a push and the others each change one condition. In the second the pusher
    // still has its y speed of 40, which does not do without x speed.
    const push_case cases[] = {
        {500, 1, 0, 0, 0, true},  {0, 1, 0, 0, 0, false},   {500, 0, 0, 0, 0, false},
        {500, 1, 8, 0, 0, false}, {500, 1, 0, 3, 0, false}, {500, 1, 0, 0, 1, false},
    };
    for (const push_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pusher_speed_x << " " << c.rest_speed_y << " " << c.rest_action);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        put(0, 300, 300, c.pusher_speed_x, 40, c.pusher_moving);
        put(5, 300, 300, 0, c.rest_speed_y, c.rest_moving, c.rest_action);
        run();
        EXPECT_EQ(pushed(5, c.pusher_speed_x, 40), c.expected);
    }
}

// The pusher's own box lies elsewhere here, so each pushed creature finds
// only the next one in its reach.
TEST_F(push_resting_creatures_test, a_push_passes_along_a_row_in_index_order_and_stops_at_the_edges) {
    // This is cell column 1 of row 5, so the reach runs from column -1 to 3. As a flat index
    // column -1 would be 480 * 5 - 1 = 480 * 4 + 479, which is creature 2's cell.
    put(5, 2, 10, -900, 0, 1, 0, false);  // at the left edge: its left cell lies outside the row
    put(2, 958, 8);                       // the end of the cell row above, where the cell left of 5's would lie
    put(6, 6, 10);
    // Column 5 is out of reach from column 1 but two cells from creature 6 in column 3, so the
    // push can only arrive through 6.
    put(7, 10, 10);
    run();
    EXPECT_TRUE(pushed(6, -900, 0));
    EXPECT_TRUE(pushed(7, -900, 0));  // pushed by 6 later in the same call
    EXPECT_EQ(mem_read32(cr::at(2) + cr::moving), 0u);
    // Outside the mask's rows nothing is found.
    put(8, 500, -3, 300, 0, 1);
    put(9, 500, 420, 300, 0, 1);
    run();
    EXPECT_EQ(mem_read32(cr::at(2) + cr::moving), 0u);
    EXPECT_EQ(mem_read16(test_mask), 0xffffu);
}

TEST_F(push_resting_creatures_test, nothing_happens_while_word_628964_is_set) {
    put(0, 100, 100, 500, 0, 1);
    put(1, 100, 100);
    mem_write32(turn_state_block::tool_motion_flag, 1);
    run();
    EXPECT_EQ(mem_read32(cr::at(1) + cr::moving), 0u);
    // The pair shares a cell and would push with the flag clear. The untouched 0x1234 shows that
    // the call ends before it sets the mask for a search.
    EXPECT_EQ(mem_read16(test_mask), 0x1234u);
}

}  // namespace
