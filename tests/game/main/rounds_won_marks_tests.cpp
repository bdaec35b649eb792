// The rounds-won marks at the two ends of the status strip, one large mark a
// side with two teams, two small ones a side with three or four.
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/picture_files.h"
#include "tests/support/work_buffer_pictures.h"

namespace {

using namespace krnx;

// Draws the rounds-won marks by calling draw_round_wins in the emulated game, with the team count
// and the rounds of the teams written to guest memory first. One test swaps draw_sprite_clipped
// for a recording double and compares the list of sprite calls, in order, with a table of layouts.
// The other lets the real drawing write to the work buffer and compares the pixels. Both pass the
// row of the strip in EAX and check that the registers come back unchanged.
constexpr u32 large_marks = 0x52ddb0, small_marks = 0x4fd780;
// Return address expected for the mark of the last team when there are two or four teams. The
// other marks, including those of a three-team game, return into draw_round_wins itself.
constexpr u32 team_name_tail = 0x4016e8;

// Fills the totals from team 0 upwards and leaves teams beyond the list as they were, so the
// callers give four counts even when fewer teams play.
void set_rounds(std::initializer_list<u32> counts) {
    u32 team = 0;
    for (u32 c : counts) mem_write32(team_totals_record::at(team++) + team_totals_record::rounds_won, c);
}

// The return address takes part in the comparison, so a mark with the right picture and place
// still fails when another call site drew it.
struct mark {
    u32 picture;
    i32 x, y;
    u32 width, height, return_address;
    bool operator==(const mark&) const = default;
};
std::ostream& operator<<(std::ostream& os, const mark& m) {
    return os << std::hex << m.picture << std::dec << " at " << m.x << "," << m.y << " " << m.width << "x" << m.height
              << " ret " << std::hex << m.return_address;
}

using rounds_won_test = game_fixture;

TEST_F(rounds_won_test, the_layout_follows_the_number_of_teams) {
    // draw_sprite_clipped may change EAX to EDX; this one does.
    std::vector<mark> drawn;
    recording_double sprite(draw_sprite_clipped, 16, [&](const recorded_call& call) {
        const guest_registers& r = call.registers;
        EXPECT_EQ(r.edx, work_buffer::first);
        EXPECT_EQ(call.arguments[2], 320u);
        EXPECT_EQ(call.arguments[3], 320u);
        drawn.push_back({r.eax, static_cast<i32>(r.ebx), static_cast<i32>(r.ecx), call.arguments[0], call.arguments[1],
                         call.return_address});
        // Wrecking these registers forces draw_round_wins to set up its arguments afresh for the
        // next mark and to restore the caller's values itself.
        regs.ebx = regs.ecx = regs.edx = 0xdeadbeef;
    });
    const i32 y = 6;
    // The picture for w wins lies w - 1 steps after the first, 16 bytes a step for large marks and
    // 12 for small ones, although those are 9 wide: three wins give 0x52ddb0 + 32 = 0x52ddd0.
    auto large = [&](u32 w, i32 x, u32 ret) { return mark{large_marks + 16 * (w - 1), x, y, 12, 16, ret}; };
    auto small = [&](u32 w, i32 x, i32 row, u32 ret) { return mark{small_marks + 12 * (w - 1), x, row, 9, 9, ret}; };
    const u32 own = draw_round_wins_address;
    struct layout {
        const char* name;
        i32 teams;
        std::initializer_list<u32> rounds;
        std::vector<mark> marks;
    };
    // Marks are listed in drawing order, left side before right and upper before lower. Teams 0
    // and 2 stand on the left, 1 and 3 on the right, so {1, 2, 3} with three teams gives 1, 3, 2.
    // A team without wins gets no mark.
    const layout cases[] = {
        {"two teams, 0 and 3", 2, {0, 3, 7, 7}, {large(3, 305, team_name_tail)}},
        {"two teams, 2 and 1", 2, {2, 1, 0, 0}, {large(2, 2, own), large(1, 305, team_name_tail)}},
        {"three teams: team 3 never",
         3,
         {1, 2, 3, 4},
         {small(1, 7, y - 1, own), small(3, 7, y + 7, own), small(2, 305, y - 1, own)}},
        {"four teams, all 1",
         4,
         {1, 1, 1, 1},
         {small(1, 7, y - 1, own), small(1, 7, y + 7, own), small(1, 305, y - 1, own),
          small(1, 305, y + 7, team_name_tail)}},
        {"four teams, team 3 alone", 4, {0, 0, 0, 5}, {small(5, 305, y + 7, team_name_tail)}},
        {"four teams, none", 4, {0, 0, 0, 0}, {}},
        {"five teams as three",
         5,
         {1, 1, 1, 1},
         {small(1, 7, y - 1, own), small(1, 7, y + 7, own), small(1, 305, y - 1, own)}},
        {"one team", 1, {4, 4, 4, 4}, {}},
        {"no teams", 0, {4, 4, 4, 4}, {}},
        {"negative count", -2, {4, 4, 4, 4}, {}},
    };
    for (const layout& c : cases) {
        SCOPED_TRACE(c.name);
        drawn.clear();
        mem_write32(game_options_block::team_count, static_cast<u32>(c.teams));
        set_rounds(c.rounds);
        regs.eax = static_cast<u32>(y);
        regs.ebx = register_marker(reg_ebx);
        regs.ecx = register_marker(reg_ecx);
        regs.edx = register_marker(reg_edx);
        ASSERT_TRUE(call_guest(draw_round_wins));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(drawn, c.marks);
    }
}

// Four teams on a strip slid up to row -3: the real clipped drawing cuts the
// upper marks at the top of the view, and the lower marks, drawn after them,
// cover their last row.
TEST_F(rounds_won_test, marks_of_a_strip_slid_up_are_cut_at_the_top_of_the_view) {
    // Each test mark is a solid 9 x 9 square of value 20 + w, cut from rows 320 bytes apart. Its
    // bottom right pixel is 0x80, which the expected picture shows as the cleared background.
    for (u32 w = 1; w <= 4; ++w)
        for (u32 row = 0; row < 9; ++row)
            for (u32 col = 0; col < 9; ++col)
                mem_write8(small_marks + 12 * (w - 1) + 320 * row + col, row == 8 && col == 8 ? 0x80 : 20 + w);
    fill_guest_memory(0, work_buffer::first, work_buffer::size);
    mem_write32(game_options_block::team_count, 4);
    set_rounds({1, 2, 3, 4});
    regs.eax = static_cast<u32>(-3);
    ASSERT_TRUE(call_guest(draw_round_wins));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    auto grey = [](u8 v) { return rgb{v, v, v}; };
    // With the strip at -3 the upper marks start at row -4, leaving rows 0 to 4 visible, and the
    // lower ones fill rows 4 to 12. Corners are inclusive, and the order matters because row 4
    // belongs to both.
    const std::string draw = rectangle(grey(21), 7, 0, 15, 4) + rectangle(grey(23), 7, 4, 15, 12) +
                             rectangle(grey(0), 15, 12, 15, 12) + rectangle(grey(22), 305, 0, 313, 4) +
                             rectangle(grey(24), 305, 4, 313, 12) + rectangle(grey(0), 313, 12, 313, 12);
    EXPECT_EQ(work_buffer_differs_from("round_wins", draw), 0);
}

}  // namespace
