// The rounds each team has won in the match, as marks at the two ends of the
// status strip: one large mark a side with two teams, two small marks a side,
// one above the other, with three or four.
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/play_screen_picture.h"
#include "game/main/startup_files.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

// The mark for w rounds is picture w - 1 of its row.
struct mark_row {
    u32 first, step, width, height;
};
constexpr mark_row large_marks{sprite_files::sprite_at(0, 768), 16, 12, 16};
constexpr mark_row small_marks{sprite_files::sprite_at(208, 148), 12, 9, 9};
constexpr i32 left_x_large = 2, left_x_small = 7, right_x = 305;

// The draw of the right-hand marks of team 1 (two teams) and team 3 (four)
// goes through the end of the team-name routine, whose return address it
// pushes.
constexpr u32 team_name_tail_return = 0x4016e8;

void draw_mark(const mark_row& row, u32 team, i32 x, i32 y, u32 return_address) {
    const u32 won = mem_read32(team_totals_record::at(team) + team_totals_record::rounds_won);
    if (won != 0)
        draw_play_screen_picture(row.first + row.step * (won - 1), x, y, row.width, row.height, return_address);
}

}  // namespace

// draw_round_wins (0x404f76): EAX = the status strip's top row (may be
// negative). Marks by the number of teams: with 2 a large mark each at x 2
// and 305; with 3 or 4 small marks at x 7 (teams 0 and 2) and 305 (teams 1
// and 3, team 3 only with four teams), the second of a side 8 rows below the
// first. Calls draw_sprite_clipped. EBX, ECX, EDX, ESI, EDI and EBP kept; EAX
// changed.
GUEST_FUNCTION(draw_round_wins) {
    push_callee_saved();
    const i32 y = static_cast<i32>(regs.eax);
    const i32 teams = static_cast<i32>(mem_read32(game_options_block::team_count));
    if (teams == 2) {
        // 1.
        draw_mark(large_marks, 0, left_x_large, y, draw_round_wins_address);
        draw_mark(large_marks, 1, right_x, y, team_name_tail_return);
    } else if (teams >= 3) {
        // 2.
        draw_mark(small_marks, 0, left_x_small, y - 1, draw_round_wins_address);
        draw_mark(small_marks, 2, left_x_small, y + 7, draw_round_wins_address);
        draw_mark(small_marks, 1, right_x, y - 1, draw_round_wins_address);
        if (teams == 4) draw_mark(small_marks, 3, right_x, y + 7, team_name_tail_return);
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
