// The scatter of a target point by level (two draws, the side and the
// distance, the column clamped, the point put on the ground below or lifted
// out of it) and the test for own creatures near a point.
#include "game/ai/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "tests/game/ai/ai_fixture.h"
#include "tests/game/ai/ai_stream.h"

namespace {

using namespace ai_test;

constexpr u32 target_x_word = 0x500000, target_y_word = 0x500004;

class scatter_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        open_landscape();
        fill_rows(300, 400, 0);
        mem_write16(occupancy_test_mask, 0xffff);
        control(2, 1);
    }
    std::pair<i32, i32> scatter(i32 raw_x, i32 raw_y) {
        write_i32(target_x_word, raw_x);
        write_i32(target_y_word, raw_y);
        regs.eax = target_x_word;
        regs.edx = target_y_word;
        EXPECT_TRUE(call_guest(ai_scatter_target));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return {read_i32(target_x_word), read_i32(target_y_word)};
    }
};

TEST_F(scatter_test, level_0_leaves_the_point_and_the_stream_alone) {
    write_i32(cp::level, 0);
    mem_write32(cp::random_state, 1234);
    EXPECT_EQ(scatter(500 * 512 + 77, 100 * 512 + 5), std::pair(500 * 512 + 77, 100 * 512 + 5));
    EXPECT_EQ(mem_read32(cp::random_state), 1234u);
}

TEST_F(scatter_test, the_column_moves_by_the_two_draws_and_lands_on_the_ground) {
    for (i32 level : {1, 2}) {
        for (u32 state : {0u, 999u, 40000u, 65000u}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " state " << state);
            write_i32(cp::level, level);
            mem_write32(cp::random_state, state);
            mem_write32(cp::random_addend, 3);
            host_stream stream{state, 3};
            const i32 side = stream.draw(0, 1), d = stream.draw(0, level * 32);
            const auto [x, y] = scatter(500 * 512 + 300, 100 * 512 + 300);
            EXPECT_EQ(x, (side == 0 ? 500 + d : 500 - d) * 512);
            EXPECT_EQ(y, 300 * 512);  // the top pixel of the ground
            EXPECT_EQ(mem_read32(cp::random_state), stream.state);
        }
    }
}

TEST_F(scatter_test, clamped_to_columns_4_and_956_lifted_out_of_the_ground_and_dropped_to_row_399) {
    // A state whose draws move the point by 32 px, to either side.
    host_stream probe{0, 0};
    u32 left_state = 0, right_state = 0;
    for (u32 s = 0; s < 65536 && (left_state == 0 || right_state == 0); ++s) {
        probe = {s, 0};
        const i32 side = probe.draw(0, 1), d = probe.draw(0, 32);
        if (d == 32 && side == 1 && left_state == 0) left_state = s;
        if (d == 32 && side == 0 && right_state == 0) right_state = s;
    }
    mem_write32(cp::random_addend, 0);
    mem_write32(cp::random_state, left_state);
    EXPECT_EQ(scatter(2 * 512, 100 * 512).first, 4 * 512);
    mem_write32(cp::random_state, right_state);
    EXPECT_EQ(scatter(940 * 512, 100 * 512).first, 956 * 512);
    // Inside the ground: up to the free pixel, back down onto the surface; a
    // creature counted by the mask is ground too.
    mem_write32(cp::random_state, right_state);
    EXPECT_EQ(scatter(100 * 512, 350 * 512), std::pair(132 * 512, 300 * 512));
    fill_box(132, 280, 1, 20, 0x81);
    mem_write32(cp::random_state, right_state);
    EXPECT_EQ(scatter(100 * 512, 350 * 512).second, 280 * 512);
    mem_write16(occupancy_mask::word_at(500, 250), 0x0100);
    mem_write32(cp::random_state, left_state);
    EXPECT_EQ(scatter(532 * 512, 250 * 512).second, 249 * 512 + 512);
    // A row at or above 0 drops from row 1; a column free to the bottom ends
    // on row 399.
    mem_write32(cp::random_state, right_state);
    EXPECT_EQ(scatter(600 * 512, -5 * 512).second, 300 * 512);
    fill_box(632, 300, 1, 100, 0x80);
    mem_write32(cp::random_state, right_state);
    EXPECT_EQ(scatter(600 * 512, 10 * 512).second, 399 * 512);
}

class team_near_point_test : public ai_fixture {};

TEST_F(team_near_point_test, own_creatures_inside_the_radius_count_the_shooter_too) {
    control(5, 0);
    const i32 px = 400 * 512, py = 200 * 512;
    struct near_case {
        const char* what;
        u32 creature;
        i32 dx;
        u32 answer;
    };
    const near_case cases[] = {{"the shooter", 5, 23, 1},
                               {"a team mate", 6, -23, 1},
                               {"at the radius", 7, 24, 0},
                               {"another team", 9, 1, 0},
                               {"absent", 4, 0, 0}};
    for (const near_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (u32 n = 0; n < 16; ++n) place_raw(n, 0, 0);
        if (c.creature != 4) place_raw(c.creature, px + c.dx * 512, py);
        if (c.creature == 4) place_raw(4, 0, py);
        regs.eax = static_cast<u32>(px);
        regs.edx = static_cast<u32>(py);
        regs.ebx = 576;
        ASSERT_TRUE(call_guest(ai_team_near_point));
        EXPECT_EQ(regs.eax, c.answer);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
