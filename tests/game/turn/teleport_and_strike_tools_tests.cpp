// The two target tools: the free-spot test on its diagonal of eight points
// (landscape, creatures counted by the mask, the map's edges), the conditions
// of a click, the start of each tool with the real camera, facing, stock,
// count line and recording routines (samples and fragment row as doubles),
// and their timelines: the teleport's sample 63 and departure 75 ticks after
// the click, its arrival 75 ticks after the real creature action code has
// carried the creature, and the strike's fragments one tick after the click.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace fg = frame_globals_block;

// Creature 9 belongs to team 2, as each team has four in a row and 9 / 4 is 2. The stock is kept
// by team and the record by creature, so the two must fit together.
constexpr u32 creature = 9, team = 2;
const u32 record = cr::at(creature);
constexpr u32 teleport_tool = 11, strike_tool = 10;
constexpr i32 cursor_px = 200, cursor_py = 100;

void empty_map() {
    fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
    fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
}

// The cursor is kept in quarter pixels. The added 3 and 1 are fractions the tools have to drop:
// column 200 becomes 803, and 803 / 4 is 200 again.
void aim_cursor(i32 column, i32 row) {
    mem_write32(ts::target_cursor_x, static_cast<u32>(column * 4 + 3));
    mem_write32(ts::target_cursor_y, static_cast<u32>(row * 4 + 1));
}

// The tests run the real tool routines on an empty map, and the doubles for sound, fragments and
// text live as long as the fixture. Their counts therefore add up over all passes of a test, and a
// loop has to compare with the count taken before its call.
class target_tool_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        empty_map();
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        mem_write32(ts::current_creature, creature);
        mem_write32(ts::current_team, team);
        // Recording is switched on so that a click that counts can be seen in replay_state, which
        // goes to 1.
        mem_write32(game_options_block::instant_replay_option, 1);
        aim_cursor(cursor_px, cursor_py);
        mem_write32(record + cr::x, 50 * 512);
        mem_write32(record + cr::y, 300 * 512);
    }
    // The tool in hand, one left of it, a fresh click and nothing else going on.
    static void hold(u32 tool, u32 state, i32 stock = 2) {
        // This sets up everything a click needs to count. It is called anew for each case, as one
        // accepted click changes the stock, the flags and the creature's state.
        mem_write32(ts::current_tool, tool);
        mem_write32(ts::current_tool_line, text_line_table::tool_line(tool));
        mem_write32(column_table::at(tool), 30);
        write_guest_string(text_line_table::tool_line(tool), std::string(40, '-'));
        mem_write32(tool_stock_table::at(team, tool), static_cast<u32>(stock));
        mem_write32(record + cr::tool_state, state);
        // Values other than 0, so that a tool clearing the state or the phase can be told from one
        // leaving it alone.
        mem_write32(record + cr::action_state, 0x31);
        mem_write32(record + cr::animation_phase, 0x77);
        mem_write32(record + cr::facing, 0);
        mem_write32(ts::tool_use_done, 0);
        // A click is the button down now and up before. Held in both, it starts nothing.
        mem_write32(fg::mouse_left_button, 1);
        mem_write32(fg::mouse_left_button_before, 0);
        mem_write32(game_options_block::tool_panel_open, 0);
        mem_write32(ts::target_choice_active, 1);
        // The teleport raises this to 17 and the strike leaves it at 16.
        mem_write32(ts::shot_power, 16);
        mem_write32(ts::controls_enabled, 1);
    }
    // Each call must restore every register but EAX, which is_target_blocked uses for its answer.
    static void tick(recompiled_fn fn) {
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    std::vector<u32> samples() const {
        std::vector<u32> s;
        // play_sound gets the sample's number in EAX, so the recorded registers give the samples
        // in the order they were played.
        for (const recorded_call& c : sound_.calls()) s.push_back(c.registers.eax);
        return s;
    }

    // The double spoils EAX, EBX, ECX and EDX as a real call may. A tool routine that does not
    // save the last three itself then fails the register check in tick.
    recording_double sound_{play_sound, 0, [](const recorded_call& c) {
                                EXPECT_EQ(c.registers.ebx, 255u);
                                EXPECT_EQ(c.registers.ecx, creature);
                                regs.eax = 0x5151;
                                regs.ebx = 0xb2b2b2b2;
                                regs.ecx = 0xc2c2c2c2;
                                regs.edx = 0xd2d2d2d2;
                            }};
    recording_double fragments_{fragment_row, 0, [](const recorded_call&) { regs.eax = 0x6161; }};
    recording_double draw_{draw_text_line, 0, [](const recorded_call&) {
                               regs.eax = 0x4747;
                               regs.edx = 0;
                           }};
};

// The eight points run from the cursor's pixel less 2 to the pixel plus 5, here from (198, 98) to
// (205, 105). The cases take both ends, the points just outside them and one beside the line.
TEST_F(target_tool_test, the_spot_is_blocked_by_anything_on_its_diagonal) {
    enum blocker { ground, creature_bit, own_bit_excluded };
    struct spot_case {
        const char* what;
        i32 dx, dy;  // from the cursor's pixel
        blocker by;
        u32 blocked;
    };
    const spot_case cases[] = {
        {"ground at the first point", -2, -2, ground, 1},
        {"ground at the last point", 5, 5, ground, 1},
        {"ground one point beyond", 6, 6, ground, 0},
        {"ground one point before", -3, -3, ground, 0},
        {"ground beside the diagonal", 0, -1, ground, 0},
        {"a creature on the diagonal", 1, 1, creature_bit, 1},
        {"a creature the mask leaves out", 1, 1, own_bit_excluded, 0},
    };
    for (const spot_case& c : cases) {
        SCOPED_TRACE(c.what);
        empty_map();
        // Set again in each pass, because the last case takes a bit out of the mask.
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        const u32 x = static_cast<u32>(cursor_px + c.dx), y = static_cast<u32>(cursor_py + c.dy);
        if (c.by == ground) mem_write8(landscape_map::at(x, y), 0x12);
        // Bit 3 stands in the map's word for a creature. It blocks as long as the test mask has
        // that bit too; with 0xfff7 it is ignored.
        if (c.by != ground) mem_write16(occupancy_mask::word_at(x, y), 1u << 3);
        if (c.by == own_bit_excluded) mem_write16(occupancy_test_mask, 0xffff ^ (1u << 3));
        tick(is_target_blocked);
        EXPECT_EQ(regs.eax, c.blocked);
    }
}

// Column 1 puts the first point at x = -1, column 957 puts the last three at 960 to 962, and row 1
// puts the first two on rows -1 and 0. Row 0 counts as off the map here, so ground on it does not
// block.
TEST_F(target_tool_test, points_off_the_map_are_free) {
    struct edge_case {
        const char* what;
        i32 column, row;
    };
    const edge_case cases[] = {
        {"left of column 0", 1, 100}, {"right of column 959", 957, 100}, {"rows -1 and 0", 100, 1}};
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ground everywhere (row 0 too) but on the diagonal's points on the
        // map below row 0.
        fill_guest_memory(0x12, landscape_map::first - 2 * landscape_map::width, landscape_map::size + 4 * 960);
        for (i32 k = 0; k < 8; ++k) {
            const i32 x = c.column - 2 + k, y = c.row - 2 + k;
            // Only points on the map below row 0 are cleared. The others keep the ground around
            // them, so a routine that read them instead of skipping them would answer 1.
            if (x >= 0 && x < 960 && y >= 1)
                mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), 0x80);
        }
        aim_cursor(c.column, c.row);
        tick(is_target_blocked);
        EXPECT_EQ(regs.eax, 0u);
    }
}

// The function runs after hold and spoils one condition. It captures nothing, so a plain function
// pointer can hold the lambda.
struct click_case {
    const char* what;
    void (*spoil)();
};

// Each entry breaks a single condition and leaves the others good, so each one is shown to be
// enough by itself. The stock entry looks up the tool in hand, as the same list is run for both
// tools.
const click_case spoiled_clicks[] = {
    {"the turn's tool was used", [] { mem_write32(ts::tool_use_done, 1); }},
    {"none left", [] { mem_write32(tool_stock_table::at(team, mem_read32(ts::current_tool)), 0); }},
    {"the button held from before", [] { mem_write32(fg::mouse_left_button_before, 1); }},
    {"no button", [] { mem_write32(fg::mouse_left_button, 0); }},
    {"the tool panel open", [] { mem_write32(game_options_block::tool_panel_open, 1); }},
    {"another tool in hand", [] { mem_write32(record + cr::tool_state, 6); }},
};

TEST_F(target_tool_test, a_click_that_does_not_count_starts_nothing) {
    for (const click_case& c : spoiled_clicks) {
        for (const bool teleport : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (teleport ? " (teleport)" : " (strike)"));
            // The creature's tool state has to match the routine: 22 for the teleport and 38 for
            // the strike.
            hold(teleport ? teleport_tool : strike_tool, teleport ? 22 : 38);
            c.spoil();
            const u32 sounds = sound_.count();
            guest_memory_snapshot snapshot;
            tick(teleport ? update_teleport_tool : update_strike_tool);
            // Nothing outside the stack may change, which covers stock, flags, creature and text
            // line in one check.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
            EXPECT_EQ(sound_.count(), sounds);
        }
    }
    // The teleport also wants a free spot.
    hold(teleport_tool, 22);
    // Offset 3 lies on the diagonal, at (203, 103). hold has just made all the other conditions
    // good, so the blocked spot alone stops the click.
    mem_write8(landscape_map::at(cursor_px + 3, cursor_py + 3), 0x12);
    guest_memory_snapshot snapshot;
    tick(update_teleport_tool);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(target_tool_test, a_teleport_click_starts_the_departure) {
    // A stock of 2 goes down to 1, while -1 means unlimited and must stay -1.
    for (const i32 stock : {2, -1}) {
        SCOPED_TRACE(stock);
        hold(teleport_tool, 22, stock);
        const u32 sounds = sound_.count(), draws = draw_.count();
        tick(update_teleport_tool);
        EXPECT_EQ(mem_read32(ts::tool_use_done), 1u);
        EXPECT_EQ(mem_read32(ts::teleport_depart_ticks), 75u);
        EXPECT_EQ(mem_read32(ts::idle_action_ticks), 500u);
        EXPECT_EQ(mem_read32(ts::shot_power), 17u);
        EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
        EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
        EXPECT_EQ(mem_read32(record + cr::action_state), 0u);
        EXPECT_EQ(mem_read32(record + cr::animation_phase), 0u);
        EXPECT_EQ(mem_read32(record + cr::marker_release), 1u);
        // The creature had no facing, so it is turned left, although the cursor at 200 lies to the
        // right of its x of 50.
        EXPECT_EQ(static_cast<i32>(mem_read32(record + cr::facing)), -1);
        // The camera goes to where the creature stands and not to the target: 200 - 640 = -440.
        EXPECT_EQ(static_cast<i32>(mem_read32(ts::camera_target_x)), 50 * 4 - 640);
        EXPECT_EQ(mem_read32(round_globals_block::replay_state), 1u);
        EXPECT_EQ(static_cast<i32>(mem_read32(tool_stock_table::at(team, teleport_tool))), stock < 0 ? -1 : stock - 1);
        ASSERT_EQ(sound_.count(), sounds + 1);
        EXPECT_EQ(sound_.calls().back().registers.eax, 49u);
        EXPECT_EQ(draw_.count() - draws, 1u);
        EXPECT_EQ(mem_read32(ts::strike_launched), 0u);
    }
}

TEST_F(target_tool_test, the_teleport_departs_75_ticks_after_the_click_and_arrives_75_after_it_is_carried) {
    hold(teleport_tool, 22);
    tick(update_teleport_tool);  // the click
    // From here on the button counts as held, so the ticks that follow cannot be taken for a
    // second click.
    mem_write32(fg::mouse_left_button_before, 1);
    const u32 after_click = sound_.count();
    std::vector<u32> sample_ticks;
    u32 departure_tick = 0, arrival_tick = 0;
    for (u32 t = 1; t <= 200; ++t) {
        const u32 sounds = sound_.count();
        const u32 action_before = mem_read32(record + cr::action_state);
        tick(update_teleport_tool);
        if (sound_.count() != sounds) sample_ticks.push_back(t);
        const u32 action = mem_read32(record + cr::action_state);
        // Compared with the state before the call, so that the tick of the change is noted and not
        // the later ones in the same state.
        if (action != action_before && action == 23) departure_tick = t;
        if (action != action_before && action == 24) arrival_tick = t;
        // Calling the event by hand at tick 90 fixes when the creature is carried. The arrival is
        // counted from there, not from the departure, so it is due at 90 + 75 = 165.
        if (t == 90) {  // the departure action's event carries the creature
            regs.eax = 22;
            ASSERT_TRUE(call_guest(run_animation_event));
            // The creature lands 4 pixels right of the cursor's pixel: (200 + 4) * 512 = 104448.
            EXPECT_EQ(static_cast<i32>(mem_read32(record + cr::x)), (cursor_px + 4) * 512);
        }
    }
    EXPECT_EQ(departure_tick, 75u);
    EXPECT_EQ(arrival_tick, 90u + 75u);
    // The first sample comes 12 ticks before the departure, the second on the arrival tick itself.
    EXPECT_EQ(sample_ticks, (std::vector<u32>{63, 165}));
    // Counting starts after the click, as the click plays sample 49 and the two later ones are
    // both 18.
    for (u32 i = after_click; i < sound_.count(); ++i) EXPECT_EQ(sound_.calls()[i].registers.eax, 18u);
    EXPECT_EQ(mem_read32(record + cr::speed_y), 768u);
    EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 1600u);
}

TEST_F(target_tool_test, the_strike_drops_its_fragments_one_tick_after_the_click) {
    hold(strike_tool, 38);
    tick(update_strike_tool);
    EXPECT_EQ(samples(), std::vector<u32>{66});
    EXPECT_EQ(mem_read32(ts::tool_use_done), 1u);
    EXPECT_EQ(mem_read32(ts::strike_delay_ticks), 1u);
    EXPECT_EQ(mem_read32(ts::strike_launched), 1u);
    EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 1u);
    EXPECT_EQ(mem_read32(ts::target_choice_active), 0u);
    EXPECT_EQ(mem_read32(ts::shot_power), 16u);
    EXPECT_EQ(mem_read32(ts::idle_action_ticks), 500u);
    EXPECT_EQ(mem_read32(record + cr::animation_phase), 0u);
    // The strike clears the animation phase but leaves the action state alone, where the teleport
    // clears both.
    EXPECT_EQ(mem_read32(record + cr::action_state), 0x31u);
    EXPECT_EQ(static_cast<i32>(mem_read32(record + cr::facing)), -1);
    EXPECT_EQ(mem_read32(tool_stock_table::at(team, strike_tool)), 1u);
    EXPECT_EQ(mem_read32(round_globals_block::replay_state), 1u);
    // The click itself leaves the controls on. They go off in the next tick, together with the
    // fragments.
    EXPECT_EQ(mem_read32(ts::controls_enabled), 1u);
    EXPECT_EQ(fragments_.count(), 0u);
    std::vector<u32> fragment_ticks;
    for (u32 t = 1; t <= 5; ++t) {
        const u32 before = fragments_.count();
        // The button's earlier state is still 0 here, so what stops a second strike is
        // tool_use_done, set by the first.
        tick(update_strike_tool);  // the button is still down: no new click
        if (fragments_.count() != before) fragment_ticks.push_back(t);
        if (t == 1) {
            EXPECT_EQ(mem_read32(ts::controls_enabled), 0u);
        }
    }
    // The delay of 1 runs out in the first tick after the click, and the four ticks after that
    // must not drop the fragments again.
    EXPECT_EQ(fragment_ticks, std::vector<u32>{1});
    EXPECT_EQ(samples(), std::vector<u32>{66});
}

}  // namespace
