// The fragment launchers: each burst's five records from ten draws of the
// real random stream in their order, fixed records overwritten whatever they
// held, a burst at x 0; the fragment row laid out by the target cursor's half
// of the landscape, truncating its quarter pixels, and the flag it sets.
#include <vector>

#include "game/main/turn_state.h"
#include "game/objects/fragment_record.h"
#include "game/projectiles/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace fr = fragment_record;

// Runs the launchers as guest code and checks what they leave in guest memory and registers. The
// burst tests step random_model, a host copy of the random stream, in parallel with the guest, so
// a draw that is missing, extra or out of order shows up in the speeds or in the final seed. The
// row test needs no random numbers: its expected columns are plain numbers worked out from the
// cursor. Snapshots limit the writes to the records, the named globals and a little stack. Bursts
// and rows both start at record 0, which the last test relies on.
constexpr u32 marker = 0x6b6b6b6b;

// Both ends of a range can be drawn, because random_model::draw scales by hi - lo + 1. For -768 to
// 768 the width is 1537: a seed of 0 gives -768 and 0xffff gives -768 + 1536 = 768.
struct burst_case {
    const char* what;
    recompiled_fn* launcher;
    u32 kind;
    i32 vx_low, vx_high, vy_low, vy_high;
};
const burst_case bursts[] = {
    {"fragment_burst", &fragment_burst, 0, -768, 768, -2048, -1024},
    {"heavy_fragment_burst", &heavy_fragment_burst, 54, -512, 512, -3072, -2048},
    {"fused_fragment_burst", &fused_fragment_burst, 67, -256, 256, -2560, -1536},
};

class fragment_burst_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The fill leaves a nonzero x in the records, so they look occupied, and a field the
        // launcher skips reads back as marker.
        fill_guest_memory(0x6b, fr::first, fr::size * fr::count);
    }
};

TEST_F(fragment_burst_test, five_fragments_start_upward_from_the_point_with_ten_draws_in_order) {
    for (const burst_case& b : bursts) {
        SCOPED_TRACE(b.what);
        // The seed has to be planted before the model is built, since the model copies seed and
        // addend from guest memory in its constructor.
        seed_random(0x3c5a, 0x12);
        random_model model;
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 32;
        // The odd 5 shows that x is stored to the position unit, not rounded to a pixel; y is
        // stored 8 units above the value passed.
        regs.eax = 600 * px + 5;
        regs.edx = 310 * px;
        ASSERT_TRUE(call_guest(*b.launcher));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.edx, 0u);
        i32 last = 0;
        for (u32 k = 0; k < 5; ++k) {
            const u32 f = fr::at(k);
            // The two draws are sequenced left to right, so vx takes the first number of a
            // fragment and vy the second, as the launcher does.
            const i32 vx = model.draw(b.vx_low, b.vx_high), vy = model.draw(b.vy_low, b.vy_high);
            last = vy;
            EXPECT_EQ(read_i32(f + fr::speed_x), vx) << k;
            EXPECT_EQ(read_i32(f + fr::speed_y), vy) << k;
            EXPECT_LT(vy, 0);
            EXPECT_EQ(read_i32(f + fr::x), 600 * px + 5);
            EXPECT_EQ(read_i32(f + fr::y), 310 * px - 8);
            EXPECT_EQ(mem_read32(f + fr::fragment_kind), b.kind);
            EXPECT_EQ(mem_read32(f + fr::fuse_count), 0u);
            EXPECT_EQ(mem_read32(f + fr::spin_angle), 0u);
        }
        EXPECT_EQ(static_cast<i32>(regs.eax), last);
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
        EXPECT_EQ(snapshot.writes_outside({{fr::first, 5 * fr::size}, {random_stream::seed, 4}, {stack, 32}}), "");
        EXPECT_EQ(mem_read32(fr::at(5) + fr::x), marker);
    }
}

TEST_F(fragment_burst_test, a_burst_at_x_0_fills_the_records_but_leaves_them_free) {
    regs.eax = 0;
    regs.edx = 100 * px;
    ASSERT_TRUE(call_guest(fragment_burst));
    for (u32 k = 0; k < 5; ++k) {
        EXPECT_EQ(mem_read32(fr::at(k) + fr::x), 0u);
        EXPECT_EQ(read_i32(fr::at(k) + fr::y), 100 * px - 8);
        // An x of 0 marks a record as free, so the speed is what shows that the launcher still
        // wrote it.
        EXPECT_NE(mem_read32(fr::at(k) + fr::speed_y), marker);
    }
}

class fragment_row_test : public game_fixture {};

TEST_F(fragment_row_test, eight_fragments_fall_from_above_toward_the_cursor_column_drifting_to_the_nearer_side) {
    struct row_case {
        i32 cursor;  // quarter pixels
        i32 first_column, step, drift;
    };
    // The cursor is divided by 4 toward zero, then the row starts seven steps of 16 pixels away:
    // 1923 / 4 = 480 and 480 - 112 = 368, while 1919 / 4 = 479 and 479 + 112 = 591. The side
    // changes at 1920. For -5 the column is -1, giving 111; rounding down would give 110.
    const row_case cases[] = {
        {1920, 368, 16, 256}, {1923, 368, 16, 256}, {1919, 591, -16, -256},
        {3836, 847, 16, 256}, {-5, 111, -16, -256}, {0, 112, -16, -256},
    };
    for (const row_case& c : cases) {
        fill_guest_memory(0x6b, fr::first, fr::size * fr::count);
        write_i32(turn_state_block::target_cursor_x, c.cursor);
        mem_write32(turn_event_block::small_fragment_flag, 0);
        seed_random(0x4444, 3);
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 4;
        ASSERT_TRUE(call_guest(fragment_row));
        EXPECT_EQ(regs.eax, 224u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        for (u32 k = 0; k < 8; ++k) {
            const u32 f = fr::at(k);
            const i32 i = static_cast<i32>(k);
            EXPECT_EQ(read_i32(f + fr::x), (c.first_column + c.step * i) * px) << c.cursor << " " << k;
            // Fragment 0 starts at the top edge and the later ones are stacked 10 pixels higher
            // apiece, up to 70 pixels above it.
            EXPECT_EQ(read_i32(f + fr::y), -10 * i * px);
            EXPECT_EQ(read_i32(f + fr::speed_x), c.drift);
            EXPECT_EQ(read_i32(f + fr::speed_y), 1);
            EXPECT_EQ(mem_read32(f + fr::fragment_kind), 0u);
            EXPECT_EQ(mem_read32(f + fr::fuse_count), 0u);
            EXPECT_EQ(mem_read32(f + fr::spin_angle), 0u);
        }
        // The last fragment stands over the cursor column.
        EXPECT_EQ(read_i32(fr::at(7) + fr::x) / px, c.cursor / 4);
        EXPECT_EQ(mem_read32(turn_event_block::small_fragment_flag), 1u);
        EXPECT_EQ(snapshot.writes_outside(
                      {{fr::first, 8 * fr::size}, {turn_event_block::small_fragment_flag, 4}, {stack, 4}}),
                  "");
    }
}

TEST_F(fragment_row_test, a_burst_after_a_row_replaces_its_first_five_and_leaves_the_last_three_flying) {
    write_i32(turn_state_block::target_cursor_x, 2400);
    ASSERT_TRUE(call_guest(fragment_row));
    const i32 sixth = read_i32(fr::at(5) + fr::x), eighth = read_i32(fr::at(7) + fr::x);
    regs.eax = 50 * px;
    regs.edx = 60 * px;
    ASSERT_TRUE(call_guest(heavy_fragment_burst));
    // The row wrote kind 0, so 54 proves the overwrite, and the 0 still in record 7 proves the
    // burst stopped before it.
    for (u32 k = 0; k < 5; ++k) EXPECT_EQ(mem_read32(fr::at(k) + fr::fragment_kind), 54u);
    EXPECT_EQ(read_i32(fr::at(5) + fr::x), sixth);
    EXPECT_EQ(read_i32(fr::at(7) + fr::x), eighth);
    EXPECT_EQ(mem_read32(fr::at(7) + fr::fragment_kind), 0u);
}

}  // namespace
