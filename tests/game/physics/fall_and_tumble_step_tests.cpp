// step_fall_and_tumble: the fall frames as the fall counter runs down and
// cycles, and the tumbling and sliding frames of a thrown creature.
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

constexpr u32 creature = 6;
const u32 record = cr::at(creature);

// Read as signed because some expected offsets are negative, such as the -3 and -4 of
// box_offset_x.
i32 field(u32 offset) { return static_cast<i32>(mem_read32(record + offset)); }

// The tests plant fields of the creature record, call tick and read the record back through field.
// Nothing is reset between ticks, so a run of calls animates on from the counter and phase that
// the call before left behind.
class fall_and_tumble_test : public game_fixture {
protected:
    // One tick: the frame returned, with the contract checked on the way.
    static i32 tick() {
        // A value other than 50 goes in first, so the 50 found afterwards must come from this call
        // and not from an earlier tick.
        mem_write32(turn_state_block::camera_hold, 3);
        // Taken after the write above, which would otherwise count as one made by the step.
        const guest_memory_snapshot snapshot(0x600000, 0x700000);
        regs.eax = creature;
        EXPECT_TRUE(call_guest(step_fall_and_tumble));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(turn_state_block::camera_hold)), 50);
        // The 8 bytes at box_offset_x take in both box offsets, and the 64 bytes below esp are
        // room for the stack of the call. A step that writes a further field needs it listed here.
        EXPECT_EQ(snapshot.writes_outside({{record + cr::animation_phase, 4},
                                           {record + cr::fall_counter, 4},
                                           {record + cr::box_offset_x, 8},
                                           {turn_state_block::camera_hold, 4},
                                           {regs.esp - 64, 64}}),
                  "");
        return static_cast<i32>(regs.eax);
    }
};

// The counter and frame after `tick` calls (the first call is tick 1).
struct fall_checkpoint {
    int tick;
    i32 counter, frame;
};

TEST_F(fall_and_tumble_test, a_fall_counter_runs_down_by_four_and_cycles_through_64) {
    struct fall_case {
        const char* name;
        i32 start;
        // Must be in ascending tick order: the loop waits for one checkpoint at a time, so a tick
        // already passed would never match and the loop would not end.
        std::vector<fall_checkpoint> checkpoints;
    };
    // The counter loses 4 a tick and gains 64 when that leaves less than 2: 4 goes to 64, 2 to 62
    // and 5 to 65, while 2 itself stands. The frame is 0x21b - (counter - 1) / 16, so 64 still
    // shows 0x218 but 65 shows 0x217.
    const fall_case cases[] = {
        {"from 64 (a creature that starts to fall)",
         64,
         {{1, 60, 0x218},
          {2, 56, 0x218},
          {3, 52, 0x218},
          {4, 48, 0x219},
          {7, 36, 0x219},
          {8, 32, 0x21a},
          {11, 20, 0x21a},
          {12, 16, 0x21b},
          {15, 4, 0x21b},
          {16, 64, 0x218},
          {17, 60, 0x218},
          {31, 4, 0x21b},
          {32, 64, 0x218}}},
        {"from 146 (a jump)",
         146,
         {{1, 142, 0x213},
          {4, 130, 0x213},
          {5, 126, 0x214},
          {9, 110, 0x215},
          {13, 94, 0x216},
          {17, 78, 0x217},
          {21, 62, 0x218},
          {25, 46, 0x219},
          {29, 30, 0x21a},
          {33, 14, 0x21b},
          {36, 2, 0x21b},
          {37, 62, 0x218},
          {38, 58, 0x218},
          {52, 2, 0x21b},
          {53, 62, 0x218}}},
        {"from 5", 5, {{1, 65, 0x217}, {2, 61, 0x218}}},
    };
    for (const fall_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(record + cr::moving, 0);
        mem_write32(record + cr::fall_counter, static_cast<u32>(c.start));
        // An arbitrary phase that has to survive, as only the thrown branch advances it.
        mem_write32(record + cr::animation_phase, 0x55);
        i32 previous = c.start;
        std::size_t next = 0;
        for (int t = 1; next < c.checkpoints.size(); ++t) {
            const i32 frame = tick();
            const i32 counter = field(cr::fall_counter);
            // Checked on every tick, so the ticks between two checkpoints are covered as well; +60
            // is the step of -4 together with the wrap of 64.
            EXPECT_TRUE(counter == previous - 4 || counter == previous + 60) << "tick " << t << ": " << counter;
            EXPECT_TRUE(frame >= 0x213 && frame <= 0x21b) << "tick " << t << ": " << frame;
            previous = counter;
            EXPECT_EQ(field(cr::box_offset_x), -3);
            EXPECT_EQ(field(cr::box_offset_y), 0);
            EXPECT_EQ(field(cr::animation_phase), 0x55) << "a fall leaves the phase alone";
            if (t == c.checkpoints[next].tick) {
                EXPECT_EQ(counter, c.checkpoints[next].counter) << "tick " << t;
                EXPECT_EQ(frame, c.checkpoints[next].frame) << "tick " << t;
                ++next;
            }
        }
    }
}

TEST_F(fall_and_tumble_test, a_thrown_creature_tumbles_or_slides_and_forgets_its_fall) {
    struct thrown_case {
        const char* name;
        i32 sliding;
        u32 phase_before;
        u32 phase_after;
        i32 frame;
    };
    // The phase advances first and the frame follows from the new phase / 16. A tumble adds 4
    // modulo 128, so 200 becomes 204 and then 76, frame 0x12f + 4. A slide adds 2 modulo 64, so
    // 100 becomes 38, frame 0x137 + 2. The 7 shows that slippery need not be exactly 1.
    const thrown_case cases[] = {
        {"tumble from 0", 0, 0, 4, 0x12f},
        {"tumble into its second frame", 0, 12, 16, 0x130},
        {"tumble to its last frame", 0, 120, 124, 0x136},
        {"tumble wraps at 128", 0, 124, 0, 0x12f},
        {"tumble from a larger phase", 0, 200, 76, 0x133},
        {"slide from 0", 1, 0, 2, 0x137},
        {"slide to its last frame", 1, 60, 62, 0x13a},
        {"slide wraps at 64", 1, 62, 0, 0x137},
        {"slide from a larger phase", 1, 100, 38, 0x139},
        {"slide from a tumble phase", 7, 0x7e, 0, 0x137},
    };
    for (const thrown_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(record + cr::moving, 1);
        mem_write32(record + cr::slippery, static_cast<u32>(c.sliding));
        // A fall in progress is planted so that its clearing to 0 can be seen.
        mem_write32(record + cr::fall_counter, 64);
        mem_write32(record + cr::animation_phase, c.phase_before);
        EXPECT_EQ(tick(), c.frame);
        EXPECT_EQ(mem_read32(record + cr::animation_phase), c.phase_after);
        EXPECT_EQ(field(cr::fall_counter), 0) << "no fall frames while thrown";
        EXPECT_EQ(field(cr::box_offset_x), -4);
        EXPECT_EQ(field(cr::box_offset_y), -2);
    }
}

TEST_F(fall_and_tumble_test, a_tumble_takes_four_ticks_a_frame_and_a_slide_eight) {
    for (const i32 sliding : {0, 1}) {
        SCOPED_TRACE(sliding ? "slide" : "tumble");
        mem_write32(record + cr::moving, 1);
        mem_write32(record + cr::slippery, static_cast<u32>(sliding));
        mem_write32(record + cr::animation_phase, 0);
        std::vector<i32> frames;
        for (int t = 0; t < 40; ++t) frames.push_back(tick());
        // A frame lasts 16 phase units, which is 4 ticks at 4 a tick or 8 ticks at 2. Either cycle
        // takes 32 ticks, so 40 ticks run past the wrap.
        const i32 first = sliding ? 0x137 : 0x12f, count = sliding ? 4 : 8, ticks_a_frame = sliding ? 8 : 4;
        for (int t = 0; t < 40; ++t) {
            // Tick t leaves the phase at (t + 1) steps.
            EXPECT_EQ(frames[t], first + ((t + 1) / ticks_a_frame) % count) << "tick " << t;
        }
    }
}

}  // namespace
