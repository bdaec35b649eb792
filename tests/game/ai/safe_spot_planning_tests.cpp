// The safe-spot plan over synthetic landscapes: the lock and stock, the
// nearness of mode 1 at 181 and 182 px, mode 2, the spot farthest from every
// creature with ties to the smaller column, the mine limit, the ground rows
// searched, see-through bytes, and the diagonal test.
#include "game/ai/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "tests/game/ai/ai_fixture.h"

namespace {

using namespace ai_test;
namespace ts = turn_state_block;

constexpr u32 walker = 4;  // team 1

class safe_spot_test : public ai_fixture {
protected:
    void SetUp() override {
        ai_fixture::SetUp();
        stand_on_ground(walker, 100);
        place_creature(9, 120, 300);
        set_stock(1, 0);
        set_stock(1, 11, -1);
        write_i32(settings_image::tool_11_delay, 2);
        write_i32(game_options_block::team_count, 3);
        write_i32(ts::turn_counter, 6);
        mem_write16(occupancy_test_mask, 0xffff);
        for (u32 a : {cp::target_x, cp::target_y, cp::click_delay, cp::plan_tool}) write_i32(a, 99);
    }
    u32 plan(u32 mode) {
        regs.eax = mode;
        EXPECT_TRUE(call_guest(ai_plan_safe_spot));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    static void expect_untouched() {
        for (u32 a : {cp::target_x, cp::target_y, cp::click_delay, cp::plan_tool}) EXPECT_EQ(read_i32(a), 99);
    }
};

TEST_F(safe_spot_test, the_spot_farthest_from_every_creature_is_clicked_34_px_above_the_ground) {
    ASSERT_EQ(plan(1), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 890);
    EXPECT_EQ(read_i32(cp::target_y), 301 - 34);
    EXPECT_EQ(read_i32(cp::click_delay), 50);
    EXPECT_EQ(read_i32(cp::plan_tool), 22);
    // A mine near the far end: columns within 64 px of it are passed over.
    write_i32(mine_record::at(0) + mine_record::x, 892 * 512);
    write_i32(mine_record::at(0) + mine_record::y, 269 * 512);
    ASSERT_EQ(plan(1), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 824 - 2);
    // Equal spacing both ways: the smaller column.
    write_i32(mine_record::at(0) + mine_record::x, 0);
    place_creature(walker, 478, 300);
    place_creature(9, 478, 290);
    ASSERT_EQ(plan(1), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 62);
}

TEST_F(safe_spot_test, the_lock_the_stock_and_the_nearness_of_mode_1) {
    write_i32(ts::turn_counter, 5);
    EXPECT_EQ(plan(1), 0u);
    write_i32(ts::turn_counter, 6);
    set_stock(1, 11, 0);
    EXPECT_EQ(plan(2), 0u);
    expect_untouched();
    set_stock(1, 11, 1);
    for (const auto& [distance, planned] : {std::pair{181, 1u}, std::pair{182, 0u}}) {
        SCOPED_TRACE(distance);
        place_creature(9, 100 + distance, 300);
        for (u32 a : {cp::target_x, cp::target_y, cp::click_delay, cp::plan_tool}) write_i32(a, 99);
        recording_double diagonal(ai_diagonal_blocked, 0, [](const recorded_call&) { regs.eax = 0; });
        EXPECT_EQ(plan(1), planned);
        EXPECT_EQ(diagonal.count() != 0, planned == 1);
    }
    expect_untouched();  // after the refusal at 182 px
    // Mode 2 scans with nobody near; the spot must lie more than 32768 away.
    place_creature(9, 700, 300);
    EXPECT_EQ(plan(2), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 398);
}

TEST_F(safe_spot_test, the_ground_rows_searched_and_the_row_32_above) {
    // Only columns 200 .. 207 have ground: from row 48 down (t = 16), and
    // see-through bytes at 204 .. 207 are neither ground nor sky.
    fill_rows(49, 400, 0x80);
    fill_box(200, 40, 8, 360, 0);
    fill_box(204, 10, 4, 60, 0x81);
    place_creature(9, 900, 100);
    ASSERT_EQ(plan(2), 1u);
    EXPECT_EQ(read_i32(cp::target_x), 198);
    EXPECT_EQ(read_i32(cp::target_y), 14);
    // Nothing solid from row 48 to 365: no spot.
    fill_box(200, 0, 4, 400, 0x80);
    EXPECT_EQ(plan(2), 0u);
}

TEST_F(safe_spot_test, the_diagonal_through_a_spot) {
    open_landscape();
    mem_write16(occupancy_test_mask, 0xffff);
    auto diagonal = [](i32 x, i32 y) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        EXPECT_TRUE(call_guest(ai_diagonal_blocked));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi}));
        return regs.eax;
    };
    EXPECT_EQ(diagonal(100, 100), 0u);
    fill_box(105, 105, 1, 1, 0);
    EXPECT_EQ(diagonal(100, 100), 1u);
    EXPECT_EQ(diagonal(101, 100), 0u);
    fill_box(105, 105, 1, 1, 0x80);
    mem_write16(occupancy_mask::word_at(98, 98), 1);
    EXPECT_EQ(diagonal(101, 101), 1u);
    mem_write16(occupancy_test_mask, 0xfffe);
    EXPECT_EQ(diagonal(101, 101), 0u);
    // Row 0 and the columns beside the map are free.
    fill_rows(0, 1, 0);
    EXPECT_EQ(diagonal(2, 2), 0u);
    EXPECT_EQ(diagonal(962, 100), 0u);
}

}  // namespace
