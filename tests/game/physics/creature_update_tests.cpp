// The creatures' pass of a tick with recording doubles on every animation
// step, the position step and the occupancy update (each giving back what the
// pass relies on), the real random stream, the real dying tracker and pose
// choice; and those two on their own.
#include <vector>

#include "game/creatures_text/message_queue.h"
#include "game/landscape/entries.h"
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace turn = turn_state_block;

constexpr u32 sheet = sprite_files::sprite_sheet, mirror = sprite_files::sprite_sheet_mirror;
// Three different numbers, so the frame that reaches the position step tells which animation step
// produced it.
constexpr i32 fall_frame = 111, dispatch_frame = 222, standing_frame = 333;
// Copied before a fixture puts its double in place, so that the fall frame test can bring the real
// step back.
const recompiled_fn real_fall_step = step_fall_and_tumble;

i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }

// What the occupancy update saw of the frame addresses when it was called.
struct occupancy_visit {
    u32 creature, ebx, sprite_set, second_sprite_set;
};

// The doubles stand in for the whole life of a test, so their call counts add up over its cases.
// That is why the tests compare a count with the one noted before the run. A double made inside a
// test takes the place of the fixture's one for the same routine.
class creature_update_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Creature 15 is current by default, which keeps the rules for the current creature away
        // from the lower indices used in most tests.
        mem_write32(turn::current_creature, 15);
        // Each record gets health, a facing and sprite addresses of its own, but no position. With
        // x at 0 a creature counts as absent, so a test brings in the ones it needs through visit.
        for (u32 n = 0; n < 16; ++n) {
            set(n, cr::health, 50);
            set(n, cr::facing, 1);
            set(n, cr::sprite_set, 0x0a40a400 + static_cast<i32>(n));
            set(n, cr::second_sprite_set, 0x0a80a800 + static_cast<i32>(n));
        }
    }
    // Creature n in play and visited (its update request set), standing still.
    static void visit(u32 n, i32 update_request = 5) {
        set(n, cr::x, 200 * 512 + 40 * static_cast<i32>(n));
        set(n, cr::y, 100 * 512 + 7);
        set(n, cr::update_request, update_request);
    }
    void run() {
        ASSERT_TRUE(call_guest(creature_update));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The position step runs once for a visited creature, so its recorded calls give both the
    // visits and their order.
    std::vector<u32> visited() const {
        std::vector<u32> creatures;
        for (const recorded_call& call : position_.calls()) creatures.push_back(call.registers.eax);
        return creatures;
    }

    // Read when the double is called, not when it is made, so a test can change the frame between
    // runs.
    i32 dispatch_result = dispatch_frame;
    recording_double events_{reset_creature_events, 0, physics_test::creature_events_reset};
    recording_double pan_{creature_pan, 0, physics_test::pan_of_creature};
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    recording_double message_{post_message, 0, physics_test::message_posted};
    recording_double fall_{step_fall_and_tumble, 0, [](const recorded_call&) { regs.eax = fall_frame; }};
    recording_double dispatch_{
        action_dispatch, 0, [this](const recorded_call&) { regs.eax = regs.edx = static_cast<u32>(dispatch_result); }};
    recording_double standing_{animate_standing_creature, 0,
                               [](const recorded_call&) { regs.eax = regs.edx = standing_frame; }};
    // The odd return value stands for a step that overwrites EAX: the sprite addresses must still
    // come from the frame chosen before it.
    recording_double position_{update_creature_position, 0, [](const recorded_call&) { regs.eax = 0x5a5a5a5a; }};
    std::vector<occupancy_visit> occupancy_visits_;
    // Copies the record's sprite words during the call, because the pass writes one of them before
    // the update and the other after it; reading them after the run could not show that order.
    recording_double occupancy_{
        update_creature_occupancy, 0, [this](const recorded_call& call) {
            const u32 n = call.registers.eax;
            occupancy_visits_.push_back({n, call.registers.ebx, mem_read32(cr::at(n) + cr::sprite_set),
                                         mem_read32(cr::at(n) + cr::second_sprite_set)});
        }};
};

TEST_F(creature_update_test, the_death_cry_sounds_when_its_countdown_runs_out) {
    struct cry_case {
        u32 countdown, countdown_after;
        bool cries;
    };
    // The cry belongs to the step from 1 to 0. A countdown already at 0 stays there and is silent,
    // so the cry is not repeated on later ticks.
    const cry_case cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, false}, {48, 47, false}};
    constexpr u32 dying = 6;
    for (const cry_case& c : cases) {
        SCOPED_TRACE(c.countdown);
        for (u32 seed : {0x0000u, 0x1234u, 0x7777u, 0xfedcu}) {
            mem_write32(turn::death_cry_creature, dying);
            mem_write32(turn::death_cry_countdown, c.countdown);
            mem_write32(random_stream::seed, seed);
            mem_write32(random_stream::addend, 0x31);
            u32 expected_seed = seed;
            // Draws from a copy of the seed by the same rule as the guest, leaving in
            // expected_seed the value that the stream must hold after one draw.
            const i32 draw = physics_test::next_draw(0, 1, expected_seed, 0x31);
            const u32 sounds = sound_.count(), resets = events_.count();
            run();
            EXPECT_EQ(mem_read32(turn::death_cry_countdown), c.countdown_after);
            ASSERT_EQ(sound_.count(), sounds + (c.cries ? 1 : 0));
            ASSERT_EQ(events_.count(), resets + (c.cries ? 1 : 0));
            if (!c.cries) {
                // Without a cry there must be no draw, as one would shift the random numbers that
                // follow.
                EXPECT_EQ(mem_read32(random_stream::seed), seed);
                continue;
            }
            EXPECT_EQ(mem_read32(random_stream::seed), expected_seed);
            EXPECT_EQ(events_.calls().back().registers.ecx, dying);
            EXPECT_EQ(pan_.calls().back().registers.eax, dying);
            const recorded_call& cry = sound_.calls().back();
            // The draw picks between two samples: nonzero gives 47, zero gives 1.
            EXPECT_EQ(cry.registers.eax, draw != 0 ? 47u : 1u);
            EXPECT_EQ(cry.registers.edx, 100 + dying);
            EXPECT_EQ(cry.registers.ebx, 255u);
            EXPECT_EQ(cry.registers.ecx, dying);
            EXPECT_EQ(cry.return_address, creature_update_address);
        }
    }
}

TEST_F(creature_update_test, the_slope_frame_offset_follows_the_walking_current_creature) {
    struct slope_case {
        i32 walking, step, offset_after;
    };
    constexpr i32 before = 7;
    // A creature that does not walk sets the offset to 0 whatever its step. When walking, a step
    // above 0x4000 gives 5 and one below -0x4000 gives 10; from -0x4000 to 0x4000, ends included,
    // the old value stays. The planted 7 is none of these results, so an untouched offset can be
    // recognised.
    const slope_case cases[] = {
        {0, 0x7000, 0},       {0, -0x7000, 0}, {1, 0x4001, 5},     {1, -0x4001, 10},         {1, 0x4000, before},
        {1, -0x4000, before}, {1, 0, before},  {2, 0x7fffffff, 5}, {1, -0x7fffffff - 1, 10},
    };
    constexpr u32 k = 9;
    mem_write32(turn::current_creature, k);
    for (const slope_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.walking << " " << c.step);
        set(k, cr::walking, c.walking);
        set(k, cr::terrain_step, c.step);
        set(k, cr::x, 0);  // not visited: the offset stays as the pass left it
        mem_write32(turn::slope_frame_offset, before);
        run();
        EXPECT_EQ(static_cast<i32>(mem_read32(turn::slope_frame_offset)), c.offset_after);
    }
}

TEST_F(creature_update_test, a_creature_at_rest_is_not_visited_and_any_one_of_nine_fields_visits_it) {
    constexpr u32 n = 4;
    set(n, cr::x, 300 * 512);
    set(n, cr::y, 100 * 512);
    set(n, cr::tool_state, 5);
    // Taken before the pass, so the check covers the whole tick: with one healthy creature at
    // rest, nothing but stack may change. The tool state of 5 planted above is therefore no reason
    // for a visit.
    const guest_memory_snapshot snapshot(0x400000, 0x700000);
    run();
    EXPECT_EQ(position_.count(), 0u);
    EXPECT_EQ(occupancy_.count(), 0u);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");

    const u32 fields[] = {cr::speed_x, cr::action_state,   cr::fall_counter,    cr::moving,          cr::walking,
                          cr::speed_y, cr::update_request, cr::animation_phase, cr::damage_countdown};
    // One field at a time is set and then cleared again, so a visit can be put down to that field
    // alone.
    for (u32 offset : fields) {
        SCOPED_TRACE(offset);
        set(n, offset, offset == cr::damage_countdown ? 10000 : 1);
        const u32 visits = position_.count();
        run();
        EXPECT_EQ(position_.count(), visits + 1);
        EXPECT_EQ(position_.calls().back().registers.eax, n);
        set(n, offset, 0);
        set(n, cr::fall_counter, 0);  // the fall start may have set it
    }
    // An absent creature is never visited, whatever it holds.
    for (u32 offset : fields) set(n, offset, 1);
    set(n, cr::x, 0);
    // Now all nine fields are set at once, and an x of 0 still outweighs them.
    const u32 visits = position_.count();
    run();
    EXPECT_EQ(position_.count(), visits);
}

TEST_F(creature_update_test, the_update_request_counts_down_once_a_visit) {
    constexpr u32 n = 2;
    visit(n, 3);
    // Creature 2 has no other reason to be visited, so the request alone keeps it going for three
    // ticks, and the visit that brings it to 0 is the last.
    for (i32 expected : {2, 1, 0}) {
        run();
        EXPECT_EQ(get(n, cr::update_request), expected);
    }
    const u32 visits = position_.count();
    run();  // at rest now
    EXPECT_EQ(position_.count(), visits);
    set(n, cr::update_request, -1);
    // The test for a visit is on nonzero, not on positive, and the countdown has no floor: -1
    // causes a visit and becomes -2.
    run();
    EXPECT_EQ(get(n, cr::update_request), -2);
}

TEST_F(creature_update_test, the_damage_number_rises_only_while_the_creature_rests) {
    struct number_case {
        const char* name;
        i32 countdown, walk_step, speed_x, moving, hide, action_state;
        i32 countdown_after;
        bool settles;
    };
    // A visit at rest takes 368 off the number and stops at 0: 1000 becomes 632, while 300 would
    // reach -68 and is held at 0. Action state 15 counts as rest, 13 does not. Walking is judged
    // here by the step in motion_word.
    const number_case cases[] = {
        {"at rest", 1000, 0, 0, 0, 0, 0, 632, true},         {"300 ends at 0, not -68", 300, 0, 0, 0, 0, 0, 0, true},
        {"368 ends at 0", 368, 0, 0, 0, 0, 0, 0, true},      {"369 leaves 1", 369, 0, 0, 0, 0, 0, 1, true},
        {"negative ends at 0", -5, 0, 0, 0, 0, 0, 0, true},  {"idle action", 1000, 0, 0, 0, 0, 15, 632, true},
        {"walking", 1000, 176, 0, 0, 0, 0, 1000, false},     {"sliding", 1000, 0, -3, 0, 0, 0, 1000, false},
        {"thrown", 1000, 0, 0, 1, 0, 0, 1000, false},        {"teleport hidden", 1000, 0, 0, 0, 75, 0, 1000, false},
        {"in an action", 1000, 0, 0, 0, 0, 13, 1000, false},
    };
    constexpr u32 n = 11;
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.name);
        visit(n);
        set(n, cr::damage_countdown, c.countdown);
        set(n, cr::damage_mark, 1);
        set(n, cr::motion_word, c.walk_step);
        set(n, cr::speed_x, c.speed_x);
        set(n, cr::moving, c.moving);
        set(n, cr::action_state, c.action_state);
        mem_write32(turn::teleport_arrive_ticks, static_cast<u32>(c.hide));
        // A marker value: settling must raise it to 50, and in the other cases the 3 has to
        // survive.
        mem_write32(turn::camera_hold, 3);
        run();
        EXPECT_EQ(get(n, cr::damage_countdown), c.countdown_after);
        // The mark goes when the number reaches 0, and not before: at 369 one unit is left and the
        // mark stays for another visit.
        EXPECT_EQ(get(n, cr::damage_mark), c.settles && c.countdown_after == 0 ? 0 : 1);
        EXPECT_EQ(mem_read32(turn::camera_hold), c.settles ? 50u : 3u);
    }
}

TEST_F(creature_update_test, a_creature_without_health_starts_dying_once_at_rest_with_its_number_gone) {
    struct dying_case {
        const char* name;
        i32 health, action_state, speed_x, countdown, hold;
        bool dies;
    };
    // After the first row, each one breaks a single condition. The shown number of 700 falls to
    // 332 during the visit, which is still not 0, so the death waits. The hold of 3 is counted
    // down to 2 before the visits and still blocks it.
    const dying_case cases[] = {
        {"at rest", 0, 0, 0, 0, 0, true},
        {"health left", 1, 0, 0, 0, 0, false},
        {"in an action", 0, 13, 0, 0, 0, false},
        {"sliding", 0, 0, 40, 0, 0, false},
        {"number still shown", 0, 0, 0, 700, 0, false},
        {"another death held", 0, 0, 0, 0, 3, false},
    };
    constexpr u32 n = 5;
    for (const dying_case& c : cases) {
        SCOPED_TRACE(c.name);
        visit(n);
        set(n, cr::health, c.health);
        set(n, cr::action_state, c.action_state);
        set(n, cr::speed_x, c.speed_x);
        set(n, cr::damage_countdown, c.countdown);
        set(n, cr::animation_phase, 40);
        set(n, cr::walking, 1);  // keeps the phase as it is for the step
        mem_write32(turn::death_hold, static_cast<u32>(c.hold));
        mem_write32(turn::death_cry_creature, 0);
        mem_write32(turn::death_cry_countdown, 0);
        const u32 messages = message_.count(), dispatches = dispatch_.count();
        run();
        ASSERT_EQ(message_.count(), messages + (c.dies ? 1 : 0));
        if (!c.dies) {
            // A creature that may not die yet keeps its action state and starts no cry.
            EXPECT_EQ(get(n, cr::action_state), c.action_state);
            EXPECT_EQ(mem_read32(turn::death_cry_countdown), 0u);
            continue;
        }
        EXPECT_EQ(get(n, cr::action_state), 10);
        EXPECT_EQ(get(n, cr::animation_phase), 0);
        // The full 128 here and the full 48 below show the order within a tick: both countdowns
        // step before the visits, so values set during a visit lose nothing until the next pass.
        EXPECT_EQ(mem_read32(turn::death_hold), 128u);
        EXPECT_EQ(mem_read32(turn::death_cry_creature), n);
        EXPECT_EQ(mem_read32(turn::death_cry_countdown), 48u);
        const recorded_call& message = message_.calls().back();
        EXPECT_EQ(message.registers.eax, message_templates::suffix_line);
        EXPECT_EQ(message.registers.edx, n);
        EXPECT_EQ(message.registers.ebx, 50u);
        EXPECT_EQ(message.return_address, creature_update_address);
        // The dying animation runs in the same tick.
        ASSERT_EQ(dispatch_.count(), dispatches + 1);
        // The action state is chosen before the animation step, so the new state 10 is dispatched
        // at once instead of a tick later.
        EXPECT_EQ(dispatch_.calls().back().registers.edx, 10u);
    }
}

TEST_F(creature_update_test, of_two_creatures_without_health_the_second_dies_128_ticks_after_the_first_has_gone) {
    constexpr u32 first = 3, second = 7;
    for (u32 n : {first, second}) {
        // No update request is planted: the tracker itself asks for a visit to a present creature
        // without health, as long as it comes before the first dying one.
        visit(n, 0);
        set(n, cr::health, 0);
    }
    // The dying animation: the creature is gone after 30 ticks of it.
    i32 dying_ticks = 0;
    // The count goes up with each dispatch in state 10 and the removal happens at exactly 30.
    // Later counts, from the second creature, pass 30 by and leave it in place.
    recording_double dying(action_dispatch, 0, [&dying_ticks](const recorded_call& call) {
        const u32 n = call.registers.eax;
        if (get(n, cr::action_state) == 10 && ++dying_ticks == 30) {
            set(n, cr::x, 0);
            set(n, cr::action_state, 0);
        }
        regs.eax = regs.edx = 0;
    });
    run();
    EXPECT_EQ(get(first, cr::action_state), 10);
    // Both were ready to die on this tick. Creature 3 is visited first and sets the hold, so
    // creature 7 finds it taken.
    EXPECT_EQ(get(second, cr::action_state), 0);
    EXPECT_EQ(mem_read32(turn::death_hold), 128u);
    i32 gone_tick = -1, second_tick = -1;
    // The limit of 400 ends the loop if the second death does not come; the checks after it then
    // fail on second_tick still being -1.
    for (i32 t = 1; t < 400 && second_tick < 0; ++t) {
        run();
        if (gone_tick < 0 && get(first, cr::x) == 0) gone_tick = t;
        if (get(second, cr::action_state) == 10) second_tick = t;
        // While the first creature is dying, the tracker sets the hold back to 128 on each tick,
        // so the wait for the next death has not begun.
        if (gone_tick < 0) {
            EXPECT_EQ(mem_read32(turn::death_hold), 128u) << t;
        }
    }
    // The first run already counted one dying tick, so the 30th falls on t = 29.
    ASSERT_EQ(gone_tick, 29);
    // The hold was refreshed to 128 on tick 29, before the creature vanished. It reads 127 on tick
    // 30 and 0 on tick 157, and the second death starts in that same pass because the countdown
    // comes before the visits.
    EXPECT_EQ(second_tick, gone_tick + 128);
    EXPECT_EQ(message_.count(), 2u);
    EXPECT_EQ(message_.calls()[1].registers.edx, second);
}

TEST_F(creature_update_test, a_fall_starts_above_768_without_motion_or_action) {
    struct fall_case {
        i32 fall_counter, speed_y, moving, action_state, counter_after;
    };
    // The limit is strict: 769 starts a fall with a counter of 64, 768 does not. A moving flag or
    // an action prevents the start, and a counter already running is not set back to 64, as the 20
    // shows.
    const fall_case cases[] = {
        {0, 769, 0, 0, 64}, {0, 768, 0, 0, 0}, {0, -2000, 0, 0, 0},
        {0, 769, 1, 0, 0},  {0, 769, 0, 4, 0}, {20, 5000, 0, 0, 20},
    };
    constexpr u32 n = 1;
    for (const fall_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fall_counter << " " << c.speed_y << " " << c.moving << " "
                                        << c.action_state);
        visit(n);
        set(n, cr::fall_counter, c.fall_counter);
        set(n, cr::speed_y, c.speed_y);
        set(n, cr::moving, c.moving);
        set(n, cr::action_state, c.action_state);
        // The fall step is a double that leaves the counter alone, so the values compared below
        // are those of the fall start itself.
        const u32 falls = fall_.count();
        run();
        EXPECT_EQ(get(n, cr::fall_counter), c.counter_after);
        // A falling or thrown creature takes the fall and tumble frames.
        EXPECT_EQ(fall_.count(), falls + (c.counter_after != 0 || c.moving != 0 ? 1 : 0));
    }
}

// The choice goes by rank. A fall counter or moving flag comes first, then the action state, then
// a pose for the tool state, and the standing step takes what is left. A pose needs a creature
// that neither slides nor takes a walking step.
TEST_F(creature_update_test, the_animation_step_is_the_fall_the_dispatch_of_the_action_or_pose_or_the_standing_step) {
    struct step_case {
        const char* name;
        i32 fall_counter, moving, action_state, speed_x, walk_step, walking, tool_state;
        i32 aim;
        const recording_double* step;
        u32 dispatched;  // EDX of action_dispatch
        i32 frame;
    };
    // The falling row also holds action 13, to prove that the fall wins. The row for tool 43 has
    // the walking flag set and still gets its pose: what rules a pose out is the step of 176 in
    // motion_word, as in the last row.
    const step_case cases[] = {
        {"falling", 8, 0, 13, 0, 0, 0, 0, 0, &fall_, 0, fall_frame},
        {"thrown", 0, 1, 0, 0, 0, 0, 0, 0, &fall_, 0, fall_frame},
        {"action", 0, 0, 13, 0, 0, 0, 0, 0, &dispatch_, 13, dispatch_frame},
        {"action while sliding", 0, 0, 13, 55, 9, 1, 0, 0, &dispatch_, 13, dispatch_frame},
        {"pose aimed up", 0, 0, 0, 0, 0, 0, 0, 17, &dispatch_, 3, dispatch_frame},
        {"pose of tool 43 aimed down", 0, 0, 0, 0, 0, 1, 43, -17, &dispatch_, 45, dispatch_frame},
        {"tool 5 has no pose", 0, 0, 0, 0, 0, 0, 5, 17, &standing_, 0, standing_frame},
        {"sliding has no pose", 0, 0, 0, -20, 0, 0, 0, 17, &standing_, 0, standing_frame},
        {"walking has no pose", 0, 0, 0, 0, 176, 1, 0, 17, &standing_, 0, standing_frame},
    };
    constexpr u32 n = 8;
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        visit(n);
        set(n, cr::fall_counter, c.fall_counter);
        set(n, cr::moving, c.moving);
        set(n, cr::action_state, c.action_state);
        set(n, cr::speed_x, c.speed_x);
        set(n, cr::motion_word, c.walk_step);
        set(n, cr::walking, c.walking);
        set(n, cr::tool_state, c.tool_state);
        set(n, cr::action_word, 99);
        mem_write32(turn::aim_angle, static_cast<u32>(c.aim));
        const u32 counts[] = {fall_.count(), dispatch_.count(), standing_.count()};
        run();
        const recording_double* steps[] = {&fall_, &dispatch_, &standing_};
        // Checks all three counters, so a second animation step run in the same visit would fail
        // as surely as the wrong one.
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(steps[i]->count(), counts[i] + (steps[i] == c.step ? 1 : 0)) << i;
        const recorded_call& call = c.step->calls().back();
        EXPECT_EQ(call.registers.eax, n);
        EXPECT_EQ(call.return_address, creature_update_address);
        if (c.step != &fall_) {
            // The standing step is expected to find 0 in EDX, which is also the answer of the pose
            // choice when there is no pose.
            EXPECT_EQ(call.registers.edx, c.dispatched);
        }
        // The pose choice stores the pose it finds in action_word. The planted 99 must survive an
        // ordinary action, a fall and a standing step.
        EXPECT_EQ(get(n, cr::action_word), c.step == &dispatch_ && c.action_state == 0 ? c.dispatched : 99);
        EXPECT_EQ(static_cast<i32>(position_.calls().back().registers.ebx), c.frame);
    }
}

TEST_F(creature_update_test, a_still_creature_without_an_action_takes_its_box_and_phase_0) {
    constexpr u32 n = 10;
    struct still_case {
        i32 action_state, walking;
        bool resets;
    };
    // Both conditions are needed: no action and no walking flag. Breaking either one leaves the
    // box and the phase of 77 as they were.
    for (const still_case& c : {still_case{0, 0, true}, still_case{0, 1, false}, still_case{13, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.action_state << " " << c.walking);
        visit(n);
        set(n, cr::action_state, c.action_state);
        set(n, cr::walking, c.walking);
        set(n, cr::animation_phase, 77);
        set(n, cr::box_x, 0x1111);
        set(n, cr::box_y, 0x2222);
        run();
        EXPECT_EQ(get(n, cr::animation_phase), c.resets ? 0 : 77);
        // The box takes the position in its full 1/512 pixel units, fraction included.
        EXPECT_EQ(get(n, cr::box_x), c.resets ? get(n, cr::x) : 0x1111);
        EXPECT_EQ(get(n, cr::box_y), c.resets ? get(n, cr::y) : 0x2222);
    }
}

TEST_F(creature_update_test, the_current_creature_shows_its_hurt_and_space_poses) {
    struct pose_case {
        const char* name;
        bool current;
        u32 hurt;
        u8 space;
        i32 countdown, controls, action_state, tool_state, moving;
        i32 frame, box_x, box_y;
    };
    // Unlike any offsets an override writes, so finding 6 and 7 afterwards means that no override
    // took place.
    constexpr i32 bx = 6, by = 7;  // what the step left
    // The hurt pose gives frame 0 and clears the box offsets; it applies to the current creature
    // when neither an action, a pose nor a throw supplies the frame. The space pose gives frame
    // 500 with offsets 0 and -3, and needs tool 4 or 36, time left and controls enabled. In the
    // last row both apply and space wins.
    const pose_case cases[] = {
        {"no override", true, 0, 0, 100, 1, 0, 4, 0, standing_frame, bx, by},
        {"hurt", true, 1, 0, 100, 1, 0, 5, 0, 0, 0, 0},
        {"hurt holding tool 6 (a pose)", true, 1, 0, 100, 1, 0, 6, 0, dispatch_frame, bx, by},
        {"hurt in an action", true, 1, 0, 100, 1, 13, 5, 0, dispatch_frame, bx, by},
        {"hurt but not current", false, 1, 0, 100, 1, 0, 5, 0, standing_frame, bx, by},
        {"hurt while thrown", true, 1, 1, 100, 1, 0, 4, 1, fall_frame, bx, by},
        {"space with tool 4", true, 0, 1, 100, 1, 0, 4, 0, 500, 0, -3},
        {"space with tool 36", true, 0, 1, 100, 1, 0, 36, 0, 500, 0, -3},
        {"space with tool 5", true, 0, 1, 100, 1, 0, 5, 0, standing_frame, bx, by},
        {"space after the turn time", true, 0, 1, 0, 1, 0, 4, 0, standing_frame, bx, by},
        {"space with no shot left", true, 0, 1, 100, 0, 0, 4, 0, standing_frame, bx, by},
        {"space in an action", true, 0, 1, 100, 1, 13, 4, 0, dispatch_frame, bx, by},
        {"space not current", false, 0, 1, 100, 1, 0, 4, 0, standing_frame, bx, by},
        {"hurt and space", true, 1, 1, 100, 1, 0, 4, 0, 500, 0, -3},
    };
    constexpr u32 n = 12;
    // This double and the two after it differ from the fixture's in writing the box offsets, as
    // the test must tell an override from what the animation step left.
    const recording_double boxes_left(animate_standing_creature, 0, [](const recorded_call& call) {
        set(call.registers.eax, cr::box_offset_x, bx);
        set(call.registers.eax, cr::box_offset_y, by);
        regs.eax = regs.edx = standing_frame;
    });
    const recording_double boxes_left_by_dispatch(action_dispatch, 0, [](const recorded_call& call) {
        set(call.registers.eax, cr::box_offset_x, bx);
        set(call.registers.eax, cr::box_offset_y, by);
        regs.eax = regs.edx = dispatch_frame;
    });
    const recording_double boxes_left_by_fall(step_fall_and_tumble, 0, [](const recorded_call& call) {
        set(call.registers.eax, cr::box_offset_x, bx);
        set(call.registers.eax, cr::box_offset_y, by);
        regs.eax = fall_frame;
    });
    for (const pose_case& c : cases) {
        SCOPED_TRACE(c.name);
        visit(n);
        // When the tested creature is not current, creature 0 is. It has no position, so it is not
        // visited and adds no position call.
        mem_write32(turn::current_creature, c.current ? n : 0);
        mem_write32(turn::current_creature_hurt, c.hurt);
        mem_write8(key_state_snapshot::at(key_state_snapshot::space), c.space);
        mem_write32(turn::turn_countdown, static_cast<u32>(c.countdown));
        mem_write32(turn::controls_enabled, static_cast<u32>(c.controls));
        set(n, cr::action_state, c.action_state);
        set(n, cr::tool_state, c.tool_state);
        set(n, cr::moving, c.moving);
        run();
        EXPECT_EQ(static_cast<i32>(position_.calls().back().registers.ebx), c.frame);
        EXPECT_EQ(get(n, cr::box_offset_x), c.box_x);
        EXPECT_EQ(get(n, cr::box_offset_y), c.box_y);
    }
}

TEST_F(creature_update_test, the_frame_becomes_both_sprite_addresses_around_the_occupancy_update) {
    struct frame_case {
        i32 frame, facing;
        u32 offset;
    };
    // A sheet row holds 20 frames, 16 bytes apart, and rows lie 5120 bytes apart: frame 21 is 5120
    // + 16 = 5136. Negative frames divide toward zero, so -21 gives -5136. A facing of 0 takes the
    // mirrored sheet, as a negative one does.
    const frame_case cases[] = {
        {0, 1, 0},      {19, 1, 304},     {20, 1, 5120},       {500, 1, 25 * 5120}, {500, 0, 25 * 5120},
        {21, -1, 5136}, {-1, 1, 0u - 16}, {-21, 2, 0u - 5136}, {0, -1, 0},
    };
    constexpr u32 n = 13;
    for (const frame_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " facing " << c.facing);
        visit(n);
        set(n, cr::action_state, 13);
        set(n, cr::facing, c.facing);
        set(n, cr::second_sprite_set, 0x0a80a800);
        // Action 13 goes through the dispatch double, which hands this frame to the pass as if an
        // animation had chosen it.
        dispatch_result = c.frame;
        occupancy_visits_.clear();
        run();
        // The offset is unsigned, so a negative frame wraps around and still lands below the start
        // of the sheet.
        const u32 shown = (c.facing > 0 ? sheet : mirror) + c.offset;
        ASSERT_EQ(occupancy_visits_.size(), 1u);
        const occupancy_visit& seen = occupancy_visits_[0];
        EXPECT_EQ(seen.creature, n);
        // EBX holds the address in the unmirrored sheet even when the creature faces the other
        // way.
        EXPECT_EQ(seen.ebx, sheet + c.offset);
        EXPECT_EQ(seen.sprite_set, shown);               // in place before the update
        EXPECT_EQ(seen.second_sprite_set, 0x0a80a800u);  // written after it
        EXPECT_EQ(mem_read32(cr::at(n) + cr::sprite_set), shown);
        EXPECT_EQ(mem_read32(cr::at(n) + cr::second_sprite_set), sheet + c.offset);
        // The mirrored sheet starts 0x6d040 bytes after the plain one, so the difference between
        // the two addresses tells which way the shown frame faces.
        EXPECT_EQ(mem_read32(cr::at(n) + cr::second_sprite_set) - mem_read32(cr::at(n) + cr::sprite_set),
                  c.facing > 0 ? 0u : 0u - 0x6d040u);
        const recorded_call& step = position_.calls().back();
        EXPECT_EQ(step.registers.eax, n);
        EXPECT_EQ(static_cast<i32>(step.registers.ebx), c.frame);
        EXPECT_EQ(step.registers.edi, 20u);
        EXPECT_EQ(step.return_address, creature_update_address);
        EXPECT_EQ(occupancy_.calls().back().return_address, creature_update_address);
    }
}

TEST_F(creature_update_test, a_falling_creature_shows_the_fall_frames_of_its_counter) {
    struct fall_case {
        const char* name;
        i32 counter, speed_y, facing;
        i32 counter_after, frame;
    };
    // A visit takes 4 off the counter: 64 gives 60. From 5 the result is 65 rather than 1, so the
    // fall does not run out in the air. A fall that starts in this visit is stepped in it too,
    // going from 0 to 64 and on to 60.
    const fall_case cases[] = {
        {"from 64", 64, 0, 1, 60, 0x218},
        {"from 146 (a jump)", 146, 0, -1, 142, 0x213},
        {"from 5", 5, 0, 1, 65, 0x217},
        {"a fall starting", 0, 769, 1, 60, 0x218},
    };
    // Puts the real step over the fixture's double for this test, so the frames and counters come
    // from the game's own code.
    const function_double real(step_fall_and_tumble, real_fall_step);
    constexpr u32 n = 3;
    for (const fall_case& c : cases) {
        SCOPED_TRACE(c.name);
        visit(n);
        set(n, cr::fall_counter, c.counter);
        set(n, cr::speed_y, c.speed_y);
        set(n, cr::facing, c.facing);
        run();
        EXPECT_EQ(get(n, cr::fall_counter), c.counter_after);
        EXPECT_EQ(static_cast<i32>(position_.calls().back().registers.ebx), c.frame);
        // Frame 0x218 is 536, which is row 26, place 16: 26 * 5120 + 16 * 16 = 133376.
        const u32 offset = static_cast<u32>(c.frame / 20 * 5120 + c.frame % 20 * 16);
        EXPECT_EQ(mem_read32(cr::at(n) + cr::second_sprite_set), sheet + offset);
        EXPECT_EQ(mem_read32(cr::at(n) + cr::sprite_set), (c.facing > 0 ? sheet : mirror) + offset);
        EXPECT_EQ(get(n, cr::box_offset_x), -3);
        EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    }
    // No case may fall through to an action or standing step, as that would replace the fall
    // frame.
    EXPECT_EQ(dispatch_.count() + standing_.count(), 0u);
}

TEST_F(creature_update_test, creatures_are_visited_in_index_order_each_once) {
    // Planted out of order, so the order of the visits can only come from the pass itself.
    for (u32 n : {14u, 0u, 9u, 3u}) visit(n);
    run();
    EXPECT_EQ(visited(), (std::vector<u32>{0, 3, 9, 14}));
    ASSERT_EQ(occupancy_.count(), 4u);
    EXPECT_EQ(occupancy_.calls()[3].registers.eax, 14u);
}

// Runs the tracker without the pass around it, so its requests for visits can be read before a
// visit counts them down.
class track_dying_creatures_test : public game_fixture {
protected:
    void run() {
        ASSERT_TRUE(call_guest(track_dying_creatures));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    recording_double events_{reset_creature_events, 0, physics_test::creature_events_reset};
};

TEST_F(track_dying_creatures_test, the_death_hold_counts_down_and_the_first_dying_creature_holds_it) {
    struct hold_case {
        u32 hold, hold_after;
        i32 settle_after;
    };
    // With nobody dying, the hold steps down by one and stops at 0. The camera hold is raised to
    // 50 when the hold was nonzero on entry, so the step from 1 to 0 still raises it.
    for (const hold_case& c : {hold_case{0, 0, 9}, hold_case{1, 0, 50}, hold_case{128, 127, 50}}) {
        SCOPED_TRACE(c.hold);
        mem_write32(turn::death_hold, c.hold);
        mem_write32(turn::camera_hold, 9);
        run();
        EXPECT_EQ(mem_read32(turn::death_hold), c.hold_after);
        EXPECT_EQ(static_cast<i32>(mem_read32(turn::camera_hold)), c.settle_after);
    }
    EXPECT_EQ(events_.count(), 0u);

    // Creatures 2 and 9 without health, 5 and 12 dying, 4 absent in the dying
    // state: only the creatures before the first dying one are asked to be
    // visited.
    for (u32 n : {2u, 5u, 9u, 12u}) set(n, cr::x, 1000);
    // Creatures with health in front of, between and behind the others, to show that being present
    // is not enough to be asked for a visit.
    for (u32 n : {1u, 3u, 6u}) {
        set(n, cr::x, 1000);
        set(n, cr::health, 20);
    }
    set(4, cr::action_state, 10);
    set(5, cr::action_state, 10);
    set(12, cr::action_state, 10);
    // Both words start at 0, so the 128 and 50 found later come from the dying creature and not
    // from a hold already running.
    mem_write32(turn::death_hold, 0);
    mem_write32(turn::camera_hold, 0);
    const guest_memory_snapshot snapshot(0x400000, 0x700000);
    run();
    ASSERT_EQ(events_.count(), 1u);
    EXPECT_EQ(events_.calls()[0].registers.ecx, 50u);
    // Creature 5 is taken although 4 has a lower index and the same state: 4 has no position.
    // Creature 12 is dying too, but comes after the first and causes no second reset.
    EXPECT_EQ(events_.calls()[0].registers.edx, 5u);
    EXPECT_EQ(events_.calls()[0].return_address, track_dying_creatures_address);
    EXPECT_EQ(mem_read32(turn::death_hold), 128u);
    EXPECT_EQ(mem_read32(turn::camera_hold), 50u);
    // The search ends at creature 5, so 9 is not asked for although it has no health. Creature 2
    // comes before it and is.
    for (u32 n = 0; n < 16; ++n) EXPECT_EQ(get(n, cr::update_request), n == 2 ? 1 : 0) << n;
    // The event reset's own words aside.
    EXPECT_EQ(snapshot.writes_outside({{cr::at(2) + cr::update_request, 4},
                                       {turn::death_hold, 4},
                                       {turn::camera_hold, 4},
                                       {turn::creature_event_flags, 0x38},
                                       {speech_words::first_hurt_creature, 12},
                                       {regs.esp - 64, 64}}),
              "");
}

class choose_pose_animation_test : public game_fixture {};

TEST_F(choose_pose_animation_test, the_pose_of_a_tool_state_follows_the_aim) {
    struct pose_case {
        u32 tool;
        i32 aim;
        u32 step_x, pose;
    };
    // The tools with poses have three in a row: level, then down, then up. Tool 6 gives 7, 8 and
    // 9. Level reaches from -16 to 16 with both ends included. Tool 16 follows the aim only while
    // tool_move_step_x is nonzero, and otherwise stays at 17. The last rows are tool states
    // without a pose, two of them negative when read as signed.
    const pose_case cases[] = {
        {0, 17, 0, 3},           {0, 16, 0, 1},          {0, -16, 0, 1},     {0, -17, 0, 2},  {0, 0, 0, 1},
        {6, 64, 0, 9},           {6, -64, 0, 8},         {6, 3, 0, 7},       {16, 40, 0, 17}, {16, -40, 0, 17},
        {16, 40, 0x600, 19},     {16, -40, 0x600, 18},   {16, 0, 0x600, 17}, {39, 17, 0, 42}, {39, -17, 0, 41},
        {39, 16, 0, 40},         {43, 100, 0, 46},       {43, -100, 0, 45},  {43, 0, 0, 44},  {47, 17, 0, 50},
        {47, -17, 0, 49},        {47, -16, 0, 48},       {5, 17, 0, 0},      {1, 17, 0, 0},   {17, 0, 0, 0},
        {0xffffffffu, 17, 0, 0}, {0x80000000u, 0, 0, 0}, {48, 17, 0, 0},
    };
    constexpr u32 n = 14;
    for (const pose_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << " aim " << c.aim << " step " << c.step_x);
        set(n, cr::tool_state, static_cast<i32>(c.tool));
        set(n, cr::action_word, 0x77);
        mem_write32(turn::aim_angle, static_cast<u32>(c.aim));
        mem_write32(turn::tool_move_step_x, c.step_x);
        // Taken after the aim and step are planted, so the choice has to leave those inputs as
        // they are.
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        regs.eax = n;
        ASSERT_TRUE(call_guest(choose_pose_animation));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, c.pose);
        // Without a pose the old word stays: a result of 0 is returned but not stored.
        EXPECT_EQ(mem_read32(cr::at(n) + cr::action_word), c.pose != 0 ? c.pose : 0x77u);
        EXPECT_EQ(snapshot.writes_outside({{cr::at(n) + cr::action_word, 4}, {regs.esp - 16, 16}}), "");
    }
}

}  // namespace
