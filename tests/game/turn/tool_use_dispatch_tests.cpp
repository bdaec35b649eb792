// The tool use over all its tool states: the use action and phase, the
// objects launched (doubles of the launchers, the mine and the walker), the
// samples (the real creature_pan), the tool taken from the stock (the real
// consume_current_tool, its line shown through a watched draw_text_line), the
// replay recording requested (the real start_replay_recording and
// undo_start) and the turn words each state sets; the guards of busy
// projectile records, the aim choice of the tool move, the repeated tool, the
// team flags of used-up tools, the rope's failure, the head-room test over a
// small map and the recording request's conditions.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/explosions/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/objects/entries.h"
#include "game/physics/animation_table.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace rg = round_globals_block;

// The team has to match the creature: the flag test below counts four creatures to a team (n / 4),
// so creature 6 belongs to team 1. Changing one without the other would make that test look at the
// wrong creatures.
constexpr u32 creature = 6, team = 1;
const u32 record = cr::at(creature);
// Positions are in 1/512 of a pixel. The odd parts (40, 30, 7) put the creature off the pixel
// grid, and box_x_at lies on another pixel than x_at, so a use that passes the wrong one of the
// two words is noticed.
constexpr i32 px = 512;
constexpr i32 x_at = 100 * px + 40, y_at = 200 * px + 30, box_x_at = 99 * px + 7;
// The first frame goes into the animation table in SetUp; the rows with an aimed phase expect the
// frame after it times 16, (12 + 1) * 16 = 208.
constexpr u32 aim_pose = 7, aim_pose_first_frame = 12;
// Power 90 is enough for a mine and divides evenly by 3 (30 steer ticks); a stock of 3 goes down
// to 2 without reaching 0, so the table rows do not touch the team flags.
constexpr u32 start_power = 90, start_stock = 3;
// Marks an action or phase in use_rows that the use leaves alone; it is compared before the check
// and is not expected in memory.
constexpr u32 unchanged = 0xffffffffu;
const u32 space = key_state_snapshot::at(key_state_snapshot::space);
// The first word of a projectile record, its x, tells whether the record is in flight: 0 is free,
// any other value planted here is busy.
const u32 steered_x = round_tables::steered_projectile_records.first;
const u32 bouncing_x = round_tables::bouncing_projectile_record.first;

// The turn words a tool use may write, each given a value of its own before
// the call.
const std::vector<u32>& watched_words() {
    // The position in this list decides the value before() gives a word, so inserting or moving an
    // entry shifts the planted values. That does no harm, as arm and the checks both ask before().
    // A word a use writes but that is missing here is reported by the snapshot check.
    static const std::vector<u32> words = {
        ts::shot_power,         ts::tool_use_done,        ts::tool_locked,
        ts::stock_check_waived, ts::repeat_shot_count,    turn_event_block::after_use_flag,
        ts::shot_charging,      ts::tool_move_ticks,      ts::tool_move_stop_request,
        ts::aim_locked,         ts::idle_action_ticks,    ts::tool_6_flag,
        ts::tool_17_flag,       ts::tool_17_ticks,        ts::steer_ticks,
        ts::rope_state,         ts::rope_near_x,          ts::rope_near_y,
        ts::rope_far_x,         ts::rope_far_y,           ts::camera_hold,
        ts::controls_enabled,   ts::turn_start_delay,     ts::input_blocked,
        ts::turn_timer_stopped, ts::tool_close_countdown,
    };
    return words;
}
// The value arm plants in a word and the value a check expects if the use left it alone. Two words
// need a meaningful start: the power, which decides whether a mine is laid, and
// stock_check_waived, which must be 0 for the repeated tool to take from the stock.
u32 before(u32 word) {
    if (word == ts::shot_power) return start_power;
    if (word == ts::stock_check_waived) return 0;
    // The values differ from word to word, so a store to the wrong word or a copy between two of
    // them shows up. For example repeat_shot_count, at index 4, starts as 0x5a000400 and is
    // 0x5a000401 after one use.
    for (u32 i = 0; i < watched_words().size(); ++i)
        if (watched_words()[i] == word) return 0x5a000000 + 0x100 * i;
    // A word outside the list counts as 0; arm does not plant it.
    return 0;
}

using word_values = std::vector<std::pair<u32, u32>>;

// What one tool state is expected to do. The words member lists just the watched words that
// change; the test expects before() for those a row leaves out, so an empty list claims that none
// of them is written with a new value.
struct use_row {
    u32 state, tool;
    u32 action, phase;  // unchanged: left alone
    std::vector<u32> samples;
    const char* launched;  // "" none
    bool consumed, recorded;
    word_values words;
};

// The rows are built once, at the first call. The launched texts must match letter for letter what
// the launcher doubles push, with the tool state passed in eax at the end of the projectile ones.
const std::vector<use_row>& use_rows() {
    const u32 aimed_phase = (aim_pose_first_frame + 1) * 16;
    // The rope starts 2048 / 512 = 4 pixels above the creature's position; near and far end begin
    // at the same point.
    const u32 rope_y = static_cast<u32>(y_at - 2048);
    static const std::vector<use_row> rows = {
        {0, 0, aim_pose, 0, {43}, "", true, true, {}},
        {4, 2, 5, 0, {}, "", true, true, {}},
        {6,
         4,
         aim_pose,
         0,
         {12},
         "",
         true,
         true,
         {{ts::shot_power, 17},
          {ts::stock_check_waived, 1},
          {ts::tool_locked, 1},
          {ts::repeat_shot_count, before(ts::repeat_shot_count) + 1}}},
        {11,
         8,
         unchanged,
         unchanged,
         {},
         "bouncing 11",
         true,
         true,
         {{ts::shot_power, 16}, {ts::tool_locked, 1}, {ts::tool_use_done, 1}, {turn_event_block::after_use_flag, 1}}},
        {16,
         12,
         17,
         0,
         {},
         "",
         true,
         true,
         {{ts::shot_charging, 1}, {ts::tool_move_ticks, 21}, {ts::tool_move_stop_request, 0}, {ts::shot_power, 17}}},
        {20,
         13,
         21,
         0,
         {},
         "",
         true,
         true,
         {{ts::shot_charging, 1}, {ts::tool_move_ticks, 21}, {ts::tool_move_stop_request, 0}, {ts::shot_power, 17}}},
        {25, 6, 26, 0, {}, "", true, true, {{ts::tool_6_flag, 1}, {ts::shot_power, 17}}},
        {31, 17, 32, 0, {}, "", true, true, {{ts::shot_power, 17}, {ts::tool_17_flag, 0}, {ts::tool_17_ticks, 0}}},
        {34, 7, 35, 0, {22}, "", true, true, {{ts::shot_power, 17}}},
        {36, 3, 37, 0, {}, "", true, true, {}},
        {39,
         5,
         aim_pose,
         aimed_phase,
         {},
         "",
         true,
         true,
         {{ts::shot_power, 16}, {ts::aim_locked, 84}, {ts::idle_action_ticks, 500}}},
        {43, 1, aim_pose, 0, {43}, "", true, true, {{ts::steer_ticks, start_power / 3}}},
        {47,
         18,
         aim_pose,
         aimed_phase,
         {},
         "",
         true,
         true,
         {{ts::shot_power, 16}, {ts::aim_locked, 72}, {ts::idle_action_ticks, 500}}},
        {51,
         9,
         unchanged,
         unchanged,
         {38},
         "mine",
         true,
         true,
         {{ts::tool_close_countdown, 250}, {ts::shot_power, 16}, {ts::tool_locked, 1}, {ts::tool_use_done, 1}}},
        {52, 5, 53, 0, {}, "", false, true, {{ts::shot_power, 17}}},
        {54, 20, 55, 0, {}, "", true, true, {}},
        {56,
         14,
         unchanged,
         unchanged,
         {},
         "steered 56",
         false,
         false,
         {{ts::rope_state, 1},
          {ts::shot_power, 16},
          {ts::camera_hold, 50},
          {ts::rope_near_x, static_cast<u32>(x_at)},
          {ts::rope_far_x, static_cast<u32>(x_at)},
          {ts::rope_near_y, rope_y},
          {ts::rope_far_y, rope_y}}},
        {62,
         19,
         unchanged,
         unchanged,
         {38},
         "walker",
         true,
         true,
         {{ts::controls_enabled, 0},
          {ts::turn_start_delay, 0},
          {ts::input_blocked, 1},
          {ts::shot_power, 16},
          {ts::tool_use_done, 1},
          {ts::turn_timer_stopped, 1}}},
        {67, 21, 68, 0, {}, "", true, true, {}},
    };
    return rows;
}

class use_tool_test : public game_fixture {
protected:
    // Prepares what stays the same over the cases of a test, while arm resets what a use changes.
    // The map is emptied so that the rope finds head room unless a test plants ground.
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        mem_write32(ts::current_creature, creature);
        mem_write32(ts::current_team, team);
        // With the camera at 0 the creature stands at screen column 100, on which the expected
        // sample argument in edx is based.
        mem_write32(ts::camera_x, 0);
        mem_write32(game_options_block::instant_replay_option, 1);
        mem_write32(animation_table::at(aim_pose) + animation_table::first_frame, aim_pose_first_frame);
        // The flags are set for the creatures of all teams, so that clearing too many or too few
        // of them can be seen.
        for (u32 n = 0; n < cr::count; ++n)
            for (u32 flag : {cr::option_slot_3, cr::option_slot_9}) mem_write32(cr::at(n) + flag, 1);
    }

    // The creature with its tool in hand, the stock, and every watched word.
    void arm(u32 state, u32 tool, u32 stock = start_stock) {
        // The tool state selects the use. The action word holds aim_pose, the value that rows with
        // that action expect to find in action_state afterwards.
        mem_write32(record + cr::tool_state, state);
        mem_write32(record + cr::action_word, aim_pose);
        // 0x31 and 0x77 are not the result of any row, so finding them after the call means that
        // the use left the action and the phase alone.
        mem_write32(record + cr::action_state, 0x31);
        mem_write32(record + cr::animation_phase, 0x77);
        mem_write32(record + cr::x, static_cast<u32>(x_at));
        mem_write32(record + cr::y, static_cast<u32>(y_at));
        mem_write32(record + cr::box_x, static_cast<u32>(box_x_at));
        mem_write32(record + cr::facing, 1);
        mem_write32(ts::current_tool, tool);
        mem_write32(ts::current_tool_line, text_line_table::tool_line(tool));
        // The count is written at column 30 of a line of 40 characters, so it stays inside the
        // text planted on the next line.
        mem_write32(column_table::at(tool), 30);
        write_guest_string(text_line_table::tool_line(tool), std::string(40, '-'));
        mem_write32(tool_stock_table::at(team, tool), stock);
        // Aim 0 lies in the middle range, which gives the tool move action 17; the aim test
        // overwrites it after arm.
        mem_write32(ts::aim_angle, 0);
        for (u32 word : watched_words()) mem_write32(word, before(word));
        // A count of 9 makes it visible whether the recording request cleared the old events.
        mem_write32(rg::replay_event_count, 9);
        mem_write32(rg::replay_state, 0);
        mem_write32(rg::replay_recording, 0);
        mem_write32(game_options_block::undo_saving_on, 0);
        // Planted again although SetUp did so, because a use of the rope leaves 0 here and a test
        // may call arm many times.
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        // The projectile records, the quiet flag and the rope's retry delay are not reset by arm;
        // a test that sets one of the records or the delay has to put it back before its next
        // case.
        mem_write8(space, 0);
    }

    // Runs one tick of the tool use. The two lists are emptied first, so they hold the calls of
    // this tick alone, while the doubles' own counts go on growing. Since the doubles overwrite
    // registers, the preserved check also proves that use_tool saves them around its calls.
    bool use() {
        launched.clear();
        samples.clear();
        const bool ok = call_guest(use_tool);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return ok;
    }

    // What a use may write besides the watched words and the creature.
    std::vector<guest_range> use_ranges(u32 tool) const {
        // The last range is the stack below the present esp, so the list has to be built while esp
        // stands where it does around the call. The callees that run for real, for the stock, the
        // line and the recording, account for the other ranges.
        return {{tool_stock_table::at(team, tool), 4},   {text_line_table::tool_line(tool), text_line_table::line_size},
                {frame_globals_block::message_time, 4},  {rg::replay_event_count, 16},
                {replay_words::undo_count, 4},           {replay_words::undo_data_pointer, 4},
                {game_options_block::undo_saving_on, 4}, {regs.esp - 128, 128}};
    }

    // Static because the doubles' lambdas capture nothing and so cannot reach the fixture object.
    // The lists therefore outlive a single test, and use() must clear them before they are read.
    static inline std::vector<std::string> launched;
    static inline std::vector<u32> samples;
    // The sample number arrives in eax. The four registers are filled with junk on return, so a
    // use that still counts on one of them after the sound goes wrong visibly.
    recording_double sound_{play_sound, 0, [](const recorded_call& c) {
                                samples.push_back(c.registers.eax);
                                regs.eax = 0x5151;
                                regs.ebx = 0xb2b2b2b2;
                                regs.ecx = 0xc2c2c2c2;
                                regs.edx = 0xd2d2d2d2;
                            }};
    // Records the tool state handed over in eax, so state 11 gives "bouncing 11", and returns
    // another value in eax.
    recording_double bouncing_{launch_bouncing_projectile, 0, [](const recorded_call& c) {
                                   launched.push_back("bouncing " + std::to_string(c.registers.eax));
                                   regs.eax = 0x4444;
                               }};
    recording_double steered_{launch_steered_projectile, 0, [](const recorded_call& c) {
                                  launched.push_back("steered " + std::to_string(c.registers.eax));
                                  regs.eax = 0x4545;
                              }};
    // A mine is laid at the creature's box x, not its x, and one pixel (512) above its y. The
    // checks sit in the double, so they run at the moment of the launch.
    recording_double mine_{add_mine, 0, [](const recorded_call& c) {
                               EXPECT_EQ(c.registers.eax, static_cast<u32>(box_x_at));
                               EXPECT_EQ(c.registers.edx, static_cast<u32>(y_at - 512));
                               launched.push_back("mine");
                               regs.eax = 1;
                               regs.edx = 2;
                           }};
    recording_double walker_{launch_walker, 0, [](const recorded_call&) {
                                 launched.push_back("walker");
                                 regs.eax = 0x4646;
                             }};
    recording_double draw_{draw_text_line, 0, [](const recorded_call&) {
                               regs.eax = 0x4747;
                               regs.edx = 0;
                           }};
};

TEST_F(use_tool_test, each_tool_state_starts_its_use) {
    for (const use_row& r : use_rows()) {
        SCOPED_TRACE(testing::Message() << "tool state " << r.state);
        arm(r.state, r.tool);
        // The doubles count over the whole test, so each row compares against the counts taken
        // just before its use.
        const u32 draws = draw_.count(), sounds = sound_.count();
        // Taken after arm, or the planted values themselves would be reported as writes.
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(use());
        EXPECT_EQ(mem_read32(record + cr::action_state), r.action == unchanged ? 0x31 : r.action);
        EXPECT_EQ(mem_read32(record + cr::animation_phase), r.phase == unchanged ? 0x77 : r.phase);
        EXPECT_EQ(samples, r.samples);
        EXPECT_EQ(launched, r.launched[0] ? std::vector<std::string>{r.launched} : std::vector<std::string>{});
        for (u32 i = sounds; i < sound_.count(); ++i) {
            const recorded_call& c = sound_.calls()[i];
            EXPECT_EQ(c.return_address, use_tool_address);
            // The creature is 100 pixels from the left of a view whose middle is at 320, so the
            // value is 255 * 220 / 320 = 175 in whole numbers.
            EXPECT_EQ(c.registers.edx, 255u * (320 - 100) / 320);
            EXPECT_EQ(c.registers.ebx, 255u);
            EXPECT_EQ(c.registers.ecx, creature);
        }
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, r.tool)), r.consumed ? start_stock - 1 : start_stock);
        EXPECT_EQ(draw_.count() - draws, r.consumed ? 1u : 0u);
        // The rope, state 56, is the one row that requests no recording: its three words stay 0
        // and its event count stays 9.
        EXPECT_EQ(mem_read32(rg::replay_state), r.recorded ? 1u : 0u);
        EXPECT_EQ(mem_read32(rg::replay_recording), r.recorded ? 1u : 0u);
        EXPECT_EQ(mem_read32(game_options_block::undo_saving_on), r.recorded ? 1u : 0u);
        const bool cleared = r.recorded || r.state == 6;
        EXPECT_EQ(mem_read32(rg::replay_event_count), cleared ? 0u : 9u);
        // The two states of the tool move also set the space key's byte in the key snapshot, which
        // arm had set to 0.
        const bool moves = r.state == 16 || r.state == 20;
        EXPECT_EQ(mem_read8(space), moves ? 1u : 0u);
        for (u32 word : watched_words()) {
            // Starts from the planted value and replaces it if the row names the word, so the
            // words a use must leave alone are checked as strictly as those it sets.
            u32 expected = before(word);
            for (const auto& [w, v] : r.words)
                if (w == word) expected = v;
            EXPECT_EQ(mem_read32(word), expected) << std::hex << word;
        }
        std::vector<guest_range> ranges = use_ranges(r.tool);
        for (u32 word : watched_words()) ranges.push_back({word, 4});
        // Room for the action and the phase; a write to the creature's position, tool state or
        // other words past these 8 bytes would be reported.
        ranges.push_back({record, 8});
        ranges.push_back({space, 1});
        if (r.state == 56) {  // the head-room test counts no creature
            EXPECT_EQ(mem_read16(occupancy_test_mask), 0u);
            ranges.push_back({occupancy_test_mask, 2});
        }
        EXPECT_EQ(snapshot.writes_outside(ranges), "");
    }
}

TEST_F(use_tool_test, a_state_without_a_use_changes_nothing) {
    // The values lie between and beside the handled states, such as 66 and 68 around 67. The last
    // two are negative as signed and huge as unsigned numbers, so a range check done with the
    // wrong sign would let one through.
    for (u32 state : {22u, 38u, 61u, 63u, 1u, 5u, 66u, 68u, 0x80000000u, 0xffffffffu}) {
        SCOPED_TRACE(state);
        arm(state, 10);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(use());
        // The stack is the sole range allowed here, so the stock, the watched words and the
        // creature must all keep their values.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
        EXPECT_TRUE(launched.empty());
        EXPECT_TRUE(samples.empty());
    }
}

TEST_F(use_tool_test, a_busy_projectile_record_holds_the_use_until_it_is_free) {
    // A case with waits false pairs a state with a record that does not concern it: state 0 looks
    // at the steered record and ignores the bouncing one, state 36 does the reverse, and 16, 51
    // and 62 go ahead with the record given.
    struct guard_case {
        u32 state, tool;
        u32 busy;  // the x word of the record in flight
        bool waits;
    };
    const guard_case cases[] = {
        {0, 0, steered_x, true},    {6, 4, steered_x, true},   {39, 5, steered_x, true},   {43, 1, steered_x, true},
        {47, 18, steered_x, true},  {4, 2, bouncing_x, true},  {11, 8, bouncing_x, true},  {36, 3, bouncing_x, true},
        {0, 0, bouncing_x, false},  {36, 3, steered_x, false}, {16, 12, steered_x, false}, {51, 9, bouncing_x, false},
        {62, 19, steered_x, false},
    };
    for (const guard_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool state " << c.state << " busy " << std::hex << c.busy);
        arm(c.state, c.tool);
        mem_write32(c.busy, 0x1000);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(use());
        if (c.waits) {
            // The stock going from 3 to 2 is proof enough that the use went through.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
        } else {
            EXPECT_EQ(mem_read32(tool_stock_table::at(team, c.tool)), start_stock - 1);
        }
        // Must be undone by hand, as arm leaves the records alone and the next case would be held
        // up too.
        mem_write32(c.busy, 0);
        if (c.waits) {
            // Called without a new arm: the held use must have left the tool state and the power
            // intact, or the second tick could not complete it.
            ASSERT_TRUE(use());  // the next tick, with the record free
            EXPECT_EQ(mem_read32(tool_stock_table::at(team, c.tool)), start_stock - 1);
            EXPECT_EQ(mem_read32(rg::replay_state), 1u);
        }
    }
}

TEST_F(use_tool_test, a_mine_needs_a_charge) {
    arm(51, 9);
    // 16 is also what the use leaves in shot_power after laying a mine, so this is the power a
    // further tick would find.
    mem_write32(ts::shot_power, 16);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(use());
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    EXPECT_TRUE(launched.empty());
}

TEST_F(use_tool_test, the_tool_move_travels_by_the_aim) {
    // The middle range includes both of its ends: -16 to 16 gives action 17, from 17 on it is 19
    // and from -17 down it is 18.
    const std::pair<i32, u32> cases[] = {{0, 17}, {16, 17}, {17, 19}, {64, 19}, {-16, 17}, {-17, 18}, {-64, 18}};
    for (const auto& [aim, action] : cases) {
        SCOPED_TRACE(aim);
        arm(16, 12);
        mem_write32(ts::aim_angle, static_cast<u32>(aim));
        ASSERT_TRUE(use());
        EXPECT_EQ(mem_read32(record + cr::action_state), action);
    }
}

TEST_F(use_tool_test, the_steered_tool_steers_a_third_of_the_power) {
    // The division drops the fraction towards zero: 17 / 3 is 5, 20 / 3 is 6, and -7 / 3 is -2,
    // where an arithmetic shift or a rounding down would give -3.
    const std::pair<i32, u32> cases[] = {{150, 50}, {17, 5}, {20, 6}, {18, 6}, {-7, static_cast<u32>(-2)}};
    for (const auto& [power, ticks] : cases) {
        SCOPED_TRACE(power);
        arm(43, 1);
        mem_write32(ts::shot_power, static_cast<u32>(power));
        ASSERT_TRUE(use());
        EXPECT_EQ(mem_read32(ts::steer_ticks), ticks);
    }
}

TEST_F(use_tool_test, the_repeated_tool_takes_one_from_the_stock_at_its_first_use) {
    // Armed once with a stock of 1, so the three uses build on each other. The first takes the
    // last one and sets stock_check_waived; the later two see that word set, leave the stock at 0
    // and still play the sample and count the shot.
    arm(6, 4, 1);
    for (u32 use_count = 1; use_count <= 3; ++use_count) {
        SCOPED_TRACE(use_count);
        ASSERT_TRUE(use());
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 4)), 0u);
        EXPECT_EQ(mem_read32(ts::repeat_shot_count), before(ts::repeat_shot_count) + use_count);
        EXPECT_EQ(mem_read32(ts::stock_check_waived), 1u);
        EXPECT_EQ(mem_read32(rg::replay_state), 1u);
        EXPECT_EQ(samples, std::vector<u32>{12});
    }
    EXPECT_EQ(draw_.count(), 1u) << "the tool's line is shown once";
}

TEST_F(use_tool_test, a_used_up_tool_clears_its_flag_for_the_whole_team) {
    struct flag_case {
        u32 state, tool, flag;
        i32 stock;
        bool cleared;
    };
    // What counts is the stock after the use. 1 goes down to 0 and 0 stays 0, so both clear the
    // flag; 2 leaves 1 and the unlimited -1 stays as it is, so both keep it.
    const flag_case cases[] = {
        {54, 20, cr::option_slot_3, 1, true},   {54, 20, cr::option_slot_3, 2, false},
        {54, 20, cr::option_slot_3, -1, false}, {62, 19, cr::option_slot_9, 1, true},
        {62, 19, cr::option_slot_9, 2, false},  {62, 19, cr::option_slot_9, -1, false},
        {54, 20, cr::option_slot_3, 0, true},
    };
    for (const flag_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool state " << c.state << " stock " << c.stock);
        arm(c.state, c.tool, static_cast<u32>(c.stock));
        // Needed for every case, since a case that clears the flags would otherwise leave them at
        // 0 for the next.
        for (u32 n = 0; n < cr::count; ++n)
            for (u32 flag : {cr::option_slot_3, cr::option_slot_9}) mem_write32(cr::at(n) + flag, 1);
        ASSERT_TRUE(use());
        for (u32 n = 0; n < cr::count; ++n) {
            // For team 1 these are the creatures 4 to 7, not just the one that used the tool.
            const bool of_team = n / 4 == team;
            EXPECT_EQ(mem_read32(cr::at(n) + c.flag), of_team && c.cleared ? 0u : 1u) << n;
            // Tools 20 and 19 have a flag each; using up one must not take the other from the
            // team.
            const u32 other_flag = c.flag == cr::option_slot_3 ? cr::option_slot_9 : cr::option_slot_3;
            EXPECT_EQ(mem_read32(cr::at(n) + other_flag), 1u) << n;
        }
    }
}

TEST_F(use_tool_test, the_rope_is_not_shot_while_it_waits_or_without_head_room) {
    struct rope_case {
        const char* what;
        u32 retry_delay;
        i32 ground_rows_up;  // 0: none
    };
    const rope_case cases[] = {
        {"landscape 10 pixels above", 0, 10},
        {"landscape 5 pixels above", 0, 5},
        {"the rope's retry delay runs", 7, 0},
    };
    for (const rope_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the ground strip of the case before, which would otherwise block the case of the
        // retry delay for the wrong reason.
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        arm(56, 14);
        mem_write32(ts::rope_state, 1);
        mem_write32(turn_event_block::rope_retry_delay, c.retry_delay);
        // With ground_rows_up at 0 the loop does not run at all, so no ground is planted.
        for (u32 x = 90; c.ground_rows_up != 0 && x < 110; ++x)
            mem_write8(landscape_map::at(x, static_cast<u32>(200 - c.ground_rows_up)), 0x33);
        ASSERT_TRUE(use());
        EXPECT_TRUE(launched.empty());
        EXPECT_EQ(mem_read32(ts::rope_state), 1u);
        // The power drops to 16 as it does after a successful shot, so the charge is spent even
        // when the rope is refused. What tells the two apart is the launch, the camera hold left
        // alone and turn_timer_stopped, set to 0 here from its planted value.
        EXPECT_EQ(mem_read32(ts::shot_power), 16u);
        EXPECT_EQ(mem_read32(ts::turn_timer_stopped), 0u);
        EXPECT_EQ(mem_read32(ts::camera_hold), before(ts::camera_hold));
        EXPECT_EQ(mem_read32(tool_stock_table::at(team, 14)), start_stock);
        // Not reset by arm, so it is put back here.
        mem_write32(turn_event_block::rope_retry_delay, 0);
    }
}

class check_head_room_test : public use_tool_test {
protected:
    // Returns the answer from eax, 1 for blocked and 0 for free, which is why eax is missing from
    // the preserved registers. The mask must be 0 afterwards: the test looks for landscape and
    // takes no account of creatures.
    static u32 head_room() {
        EXPECT_TRUE(call_guest(check_head_room));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0u);
        return regs.eax;
    }
};

TEST_F(check_head_room_test, landscape_on_either_diagonal_above_the_head_blocks) {
    struct head_case {
        const char* what;
        i32 column, row, facing;
        i32 dx, dy;  // the one ground pixel, from the creature's pixel
        u32 blocked;
    };
    // Facing right, one diagonal runs from (-2, -13) down to (6, -5) and the other from (7, -13)
    // down to (-1, -5), nine points each. Facing left, both start 5 columns further left, at -7
    // and 2. One ground pixel on either is enough to block, while a pixel between them, such as
    // (2, -12), is not seen.
    const head_case cases[] = {
        {"first diagonal's start, facing right", 100, 200, 1, -2, -13, 1},
        {"first diagonal's end, facing right", 100, 200, 1, 6, -5, 1},
        {"second diagonal's start, facing right", 100, 200, 1, 7, -13, 1},
        {"second diagonal's end, facing right", 100, 200, 1, -1, -5, 1},
        {"middle of the first diagonal", 100, 200, 1, 2, -9, 1},
        {"between the diagonals", 100, 200, 1, 2, -12, 0},
        {"one row too high", 100, 200, 1, -2, -14, 0},
        {"one row too low", 100, 200, 1, 6, -4, 0},
        {"first diagonal's start, facing left", 100, 200, -1, -7, -13, 1},
        {"second diagonal's start, facing left", 100, 200, -1, 2, -13, 1},
        {"facing right's start does not count facing left", 100, 200, -1, 6, -5, 0},
        {"facing 0 starts 4 to the left", 100, 200, 0, -4, -13, 1},
        {"nothing but creatures above", 100, 200, 1, 0, 0, 0},
    };
    for (const head_case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        // 300 is more than half a pixel, so the position must be cut down to its pixel and not
        // rounded: 51500 / 512 is 100, where rounding would give 101 and move the points away from
        // the planted pixel.
        mem_write32(record + cr::x, static_cast<u32>(c.column * px + 300));
        mem_write32(record + cr::y, static_cast<u32>(c.row * px + 300));
        mem_write32(record + cr::facing, static_cast<u32>(c.facing));
        // An offset of 0, 0 stands for no ground at all. That case marks a creature in the
        // occupancy mask instead, at (2, -9), the middle of the first diagonal, where landscape
        // would block.
        if (c.dx != 0 || c.dy != 0)
            mem_write8(landscape_map::at(static_cast<u32>(c.column + c.dx), static_cast<u32>(c.row + c.dy)), 0x44);
        else
            mem_write16(occupancy_mask::word_at(static_cast<u32>(c.column + 2), static_cast<u32>(c.row - 9)), 0xffff);
        EXPECT_EQ(head_room(), c.blocked);
    }
}

TEST_F(check_head_room_test, rows_above_the_map_and_columns_beside_it_are_free) {
    struct edge_case {
        const char* what;
        i32 column, row, facing;
    };
    // From row 10 the points span the rows -3 to 5. From column 3 facing left they begin at column
    // -4, and from column 956 facing right they reach column 963, past the last one, 959.
    const edge_case cases[] = {
        {"the head at the top of the map", 100, 10, 1},
        {"at the left edge", 3, 200, -1},
        {"at the right edge", 956, 200, 1},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ground everywhere (row 0 too) but in the rows and columns the test
        // reaches below row 0 on the map, so that a point read past an edge
        // would find it.
        fill_guest_memory(0x44, landscape_map::first, landscape_map::size);
        // Starting at row 1 keeps row 0 as ground, so the first case also shows that a point in
        // row 0 itself counts as free. The 8 columns to either side cover the widest offset of a
        // diagonal, 7.
        for (i32 y = std::max(1, c.row - 13); y <= c.row - 5; ++y)
            for (i32 x = std::max(0, c.column - 8); x <= std::min(959, c.column + 8); ++x)
                mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), landscape_map::empty);
        mem_write32(record + cr::x, static_cast<u32>(c.column * px));
        mem_write32(record + cr::y, static_cast<u32>(c.row * px));
        mem_write32(record + cr::facing, static_cast<u32>(c.facing));
        EXPECT_EQ(head_room(), 0u);
    }
}

class start_replay_recording_test : public use_tool_test {};

TEST_F(start_replay_recording_test, a_recording_is_requested_only_with_the_option_on_and_the_game_not_quiet) {
    struct record_case {
        u32 option, quiet;
        bool requested;
    };
    // The option 0x100 has a low byte of 0 and must still count as on, so the whole word has to be
    // tested and not just its first byte.
    const record_case cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}, {0, 1, false}, {0x100, 0, true}};
    for (const record_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " quiet " << c.quiet);
        mem_write32(game_options_block::instant_replay_option, c.option);
        mem_write32(menu_driver_words::quiet_flag, c.quiet);
        mem_write32(rg::replay_event_count, 4);
        mem_write32(rg::replay_state, 0);
        mem_write32(rg::replay_recording, 0);
        // The undo words get values that a request must replace, so that a request that does not
        // happen leaves them recognisable.
        mem_write32(replay_words::undo_count, 12);
        mem_write32(replay_words::undo_data_pointer, 0x123456);
        mem_write32(game_options_block::undo_saving_on, 0);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(start_replay_recording));
        // eax is in the list as well: the routine returns nothing, and a caller may keep values in
        // any of these registers across the call.
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        if (c.requested) {
            EXPECT_EQ(mem_read32(rg::replay_event_count), 0u);
            EXPECT_EQ(mem_read32(rg::replay_state), 1u);
            EXPECT_EQ(mem_read32(rg::replay_recording), 1u);
            EXPECT_EQ(mem_read32(replay_words::undo_count), 0u);
            // The new pointer is not pinned to a value; it just has to differ from the planted
            // one.
            EXPECT_NE(mem_read32(replay_words::undo_data_pointer), 0x123456u);
            EXPECT_EQ(mem_read32(game_options_block::undo_saving_on), 1u);
        } else {
            // With the option off or the game quiet nothing but the stack may be written, so an
            // old recording and its undo data stay as they were.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
        }
    }
}

}  // namespace
