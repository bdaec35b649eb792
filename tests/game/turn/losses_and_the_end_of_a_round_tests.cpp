// A creature taken off the playfield (its sample by where it left and the
// scenery set, the creature-lost event only with a sound, the record and turn
// words it clears, the controls of the current creature), the teams announced
// once when their health is gone, the test of a team still in play, and the
// team count that asks for the end-of-round replay and ends the round.
#include <memory>
#include <string>
#include <vector>

#include "game/creatures_text/message_queue.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace cr = creature_record;
namespace rg = round_globals_block;

// A non-zero fill, so that a field found to be 0 after the call must have been cleared by it.
constexpr u8 poison = 0xa5;
constexpr u32 poison32 = 0xa5a5a5a5;
// What the creature_pan double returns. Finding it in EDX at play_sound shows that the pan was
// passed on.
constexpr u32 pan_marker = 0x3c;

// ---- creature_leaves_playfield ---------------------------------------------

class creature_leaves_playfield_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(poison, cr::first, cr::size * cr::count);
        fill_guest_memory(poison, ts::first, ts::size);
        // 16 bytes hold the four teams' loss flags, 4 bytes each.
        fill_guest_memory(poison, rg::team_loss_flags, 16);
        // The two speech words start at 0 instead of the fill, because the tests look for a change
        // to 1 or for none.
        mem_write32(speech_words::creature_lost, 0);
        mem_write32(speech_words::team_first_lost, 0);
        // Creature 0 has the turn by default. A test that lets another creature leave does not
        // touch the controls unless it changes this.
        mem_write32(ts::current_creature, 0);
        mem_write32(ts::controls_enabled, 1);
    }

    // Runs the function for creature n with doubles on its callees, each
    // call's name, registers and return address kept in order.
    void leave(u32 n) {
        // Each run starts an empty list, so the tests can address calls by position: pan, sound,
        // message.
        calls.clear();
        // The doubles are local and last for this one call. All three append to the same list,
        // which keeps the order between different callees as well as their arguments.
        recording_double pan(creature_pan, 0, [this](const recorded_call& c) {
            calls.push_back({"creature_pan", c});
            regs.eax = pan_marker;  // EBX and ECX kept
        });
        recording_double sound(play_sound, 0, [this](const recorded_call& c) {
            calls.push_back({"play_sound", c});
            // All four registers are spoiled, so nothing the function needs after the sound, such
            // as the creature's number for the message, may be left in them.
            regs.eax = regs.ebx = regs.ecx = regs.edx = 0x6b6b6b6b;
        });
        recording_double message(post_message, 0, [this](const recorded_call& c) {
            calls.push_back({"post_message", c});
            // Checked inside the callee, because after the return the order of the writes and the
            // post can no longer be told.
            EXPECT_EQ(mem_read32(ts::camera_hold), 50u) << "the record and the words are written first";
            // EDX carries the creature's number, which leads back to its record. An x of 0 there
            // means that it was already marked absent when the message was posted.
            EXPECT_EQ(mem_read32(cr::at(c.registers.edx) + cr::x), 0u);
            regs.eax = 1;
            regs.ebx = 4;
            regs.edx = 2;
        });
        regs.eax = n;
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(creature_leaves_playfield));
        // Kept in a member, since the function is void: ASSERT_TRUE returns early on failure and
        // cannot be used in a function with a result.
        budget_used = 1000 - cycle_budget;
    }

    struct callee_call {
        std::string name;
        recorded_call call;
    };
    std::vector<callee_call> calls;
    i32 budget_used = 0;
};

TEST_F(creature_leaves_playfield_test, the_sample_follows_the_side_the_bottom_and_the_scenery_set) {
    struct sample_case {
        const char* what;
        u32 x, y, scenery;
        u32 sample;  // 0: no sound
    };
    // The limits are strict and in units of 1/512 pixel: 0x78000 is 960 * 512 and 0x2fc00 is 382 *
    // 512, and both still count as inside. The side is tested first, so x 0x78200 with y 0x30000
    // gives 42 and not the sample for falling below. There, scenery set 2 gives 65, set 3 gives 64
    // and the other sets tried give 14. Both coordinates are signed: 0xfffffe00 is one pixel left
    // of the edge, and 0x80000000 is far above the top.
    const sample_case cases[] = {
        {"x 960 pixels is not off the side; y 382 pixels is not below", 0x78000, 0x2fc00, 2, 0},
        {"one unit beyond 960 pixels", 0x78001, 0x2fc00, 2, 42},
        {"a negative x is off the side", 0xfffffe00, 0x1000, 3, 42},
        {"off the side and below: the side decides", 0x78200, 0x30000, 2, 42},
        {"one unit below 382 pixels, scenery set 2", 0x78000, 0x2fc01, 2, 65},
        {"below, scenery set 3", 0x50000, 0x2fc01, 3, 64},
        {"below, scenery set 0", 0x50000, 0x30000, 0, 14},
        {"below, scenery set 13", 0x50000, 0x30000, 13, 14},
        {"below, no scenery set", 0x50000, 0x30000, 0xffffffff, 14},
        {"above the top: y is signed", 0x50000, 0x80000000, 2, 0},
        {"on the playfield, taken out by the rope", 0x20000, 0x10000, 3, 0},
    };
    // Creature 6 is neither the current creature, 0, nor the first of its team, so neither of
    // those effects mixes into this test.
    constexpr u32 n = 6;
    for (const sample_case& c : cases) {
        SCOPED_TRACE(c.what);
        // x must be set again for every case, because leaving the playfield clears it to 0.
        mem_write32(cr::at(n) + cr::x, c.x);
        mem_write32(cr::at(n) + cr::y, c.y);
        mem_write32(frame_globals_block::scenery_set, c.scenery);
        // Reset each time, or the 1 from an earlier case with a sound would hide a wrong event in
        // a silent one.
        mem_write32(speech_words::creature_lost, 0);
        leave(n);
        std::vector<std::string> names;
        for (const callee_call& k : calls) names.push_back(k.name);
        if (c.sample == 0) {
            // The message is posted even when no sample fits; only the pan and the sound are
            // skipped.
            EXPECT_EQ(names, (std::vector<std::string>{"post_message"}));
            EXPECT_EQ(mem_read32(speech_words::creature_lost), 0u) << "no sound, no creature-lost event";
            continue;
        }
        // A fatal check, as the lines below index into the list. The pan has to come before the
        // sound, which takes it as an argument.
        ASSERT_EQ(names, (std::vector<std::string>{"creature_pan", "play_sound", "post_message"}));
        const guest_registers& pan = calls[0].call.registers;
        EXPECT_EQ(pan.eax, n);
        EXPECT_EQ(calls[0].call.return_address, creature_leaves_playfield_address);
        const guest_registers& sound = calls[1].call.registers;
        EXPECT_EQ(sound.eax, c.sample);
        EXPECT_EQ(sound.edx, pan_marker);
        EXPECT_EQ(sound.ebx, 255u);
        EXPECT_EQ(sound.ecx, n) << "the creature's team's sample bank";
        EXPECT_EQ(calls[1].call.return_address, creature_leaves_playfield_address);
        EXPECT_EQ(mem_read32(speech_words::creature_lost), 1u);
    }
}

TEST_F(creature_leaves_playfield_test, the_record_is_cleared_to_absent_and_the_message_names_the_creature) {
    constexpr u32 n = 9;
    // Creature 3 has the turn, so the controls must stay at 1 when creature 9 leaves.
    mem_write32(ts::current_creature, 3);
    // 0x78800 is 964 pixels, off the side. That brings in the sound, so this run makes all three
    // calls.
    mem_write32(cr::at(n) + cr::x, 0x78800);
    mem_write32(cr::at(n) + cr::y, 0x10000);
    guest_memory_snapshot snapshot;
    leave(n);
    EXPECT_EQ(budget_used, 1);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(calls.size(), 3u);
    const recorded_call& message = calls[2].call;
    EXPECT_EQ(message.registers.eax, message_templates::suffix_line);
    EXPECT_EQ(message.registers.edx, n);
    EXPECT_EQ(message.registers.ebx, 50u);
    EXPECT_EQ(message.return_address, creature_leaves_playfield_address);

    const u32 record = cr::at(n);
    // These fields held the fill before the call, apart from x, which was set above, so each 0 is
    // a real write.
    for (u32 field : {cr::animation_phase, cr::action_state, cr::speed_x, cr::speed_y, cr::x, cr::motion_word,
                      cr::moving, cr::health, cr::pending_damage, cr::damage_countdown})
        EXPECT_EQ(mem_read32(record + field), 0u) << std::hex << field;
    // The one field of the record that ends up with a value other than 0.
    EXPECT_EQ(mem_read32(record + cr::tool_state), 4u);
    EXPECT_EQ(mem_read32(record + cr::y), 0x10000u) << "y stays";
    EXPECT_EQ(mem_read32(ts::playfield_exit_flag), 1u);
    EXPECT_EQ(mem_read32(ts::shot_power), 16u);
    EXPECT_EQ(mem_read32(ts::tool_motion_flag), 0u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
    EXPECT_EQ(mem_read32(ts::controls_enabled), 1u) << "not the current creature";
    // The flags are indexed by team: creature 9 belongs to team 9 / 4 = 2, whose flag lies 8 bytes
    // in.
    EXPECT_EQ(mem_read32(rg::team_loss_flags + 8), 1u);
    EXPECT_EQ(mem_read32(speech_words::team_first_lost), 0u) << "creature 9 is not its team's first";

    // The complete list of permitted writes. A function that gains a new side effect fails here
    // until its range is added.
    std::vector<guest_range> written = {{ts::playfield_exit_flag, 4}, {ts::shot_power, 4},
                                        {ts::tool_motion_flag, 4},    {ts::camera_hold, 4},
                                        {rg::team_loss_flags + 8, 4}, {speech_words::creature_lost, 4},
                                        {regs.esp - 36, 36}};
    // The cleared fields again, with tool_state added. y is left out, so writing it would be
    // reported.
    for (u32 field : {cr::animation_phase, cr::action_state, cr::speed_x, cr::speed_y, cr::x, cr::motion_word,
                      cr::moving, cr::tool_state, cr::health, cr::pending_damage, cr::damage_countdown})
        written.push_back({record + field, 4});
    EXPECT_EQ(snapshot.writes_outside(written), "");
}

TEST_F(creature_leaves_playfield_test, the_first_of_each_team_raises_its_event) {
    // Every creature of every team takes a turn. Those with n % 4 == 0, that is 0, 4, 8 and 12,
    // raise the event; the team's loss flag is set for all of them.
    for (u32 n = 0; n < cr::count; ++n) {
        SCOPED_TRACE(n);
        mem_write32(speech_words::team_first_lost, 0);
        mem_write32(rg::team_loss_flags + 4 * (n / 4), 0);
        // x 256 and y 128 pixels lie on the playfield, so no sound is played. The first-of-team
        // event therefore does not hang on the sound, unlike the creature-lost event.
        mem_write32(cr::at(n) + cr::x, 0x20000);
        mem_write32(cr::at(n) + cr::y, 0x10000);
        leave(n);
        EXPECT_EQ(mem_read32(speech_words::team_first_lost), n % 4 == 0 ? 1u : 0u);
        EXPECT_EQ(mem_read32(rg::team_loss_flags + 4 * (n / 4)), 1u);
    }
}

TEST_F(creature_leaves_playfield_test, the_current_creature_loses_one_control_but_never_below_none) {
    struct control_case {
        u32 current;
        i32 before, after;
    };
    // For the current creature the result is the value less one, held at 0 or above: 3 gives 2,
    // while 0 and -4 both give 0. When creature 4 has the turn nothing is adjusted, so even -4
    // stays as it is.
    const control_case cases[] = {{5, 1, 0}, {5, 0, 0}, {5, 3, 2}, {5, -4, 0}, {4, 1, 1}, {4, 0, 0}, {4, -4, -4}};
    for (const control_case& c : cases) {
        mem_write32(ts::current_creature, c.current);
        mem_write32(ts::controls_enabled, static_cast<u32>(c.before));
        // The run before cleared x, so the creature is put back on the playfield each time.
        mem_write32(cr::at(5) + cr::x, 0x20000);
        mem_write32(cr::at(5) + cr::y, 0x10000);
        leave(5);
        // Read as signed, because the table holds negative values.
        EXPECT_EQ(read_i32(ts::controls_enabled), c.after) << "current " << c.current << ", before " << c.before;
    }
}

// ---- announce_eliminated_teams ---------------------------------------------

class announce_eliminated_teams_test : public game_fixture {
protected:
    void set_health(const std::vector<i32>& health) {
        // Even creatures get x 0, which means absent, and odd ones stand on the playfield. The
        // expected sums are the same for both, so presence must not enter into them.
        for (u32 n = 0; n < health.size(); ++n) {
            mem_write32(cr::at(n) + cr::health, static_cast<u32>(health[n]));
            mem_write32(cr::at(n) + cr::x, n % 2 == 0 ? 0 : 0x20000);  // on the playfield or not, alike
        }
    }
    // Returns the creature number of each message in the order posted. Calling it twice without
    // resetting the flags shows whether a team is repeated.
    std::vector<u32> announce() {
        std::vector<u32> posted;
        recording_double message(post_message, 0, [&](const recorded_call& c) {
            EXPECT_EQ(c.registers.eax, message_templates::team_line);
            EXPECT_EQ(c.registers.ebx, 50u);
            EXPECT_EQ(c.return_address, announce_eliminated_teams_address);
            // EDX is the number of the team's first creature, 4 times the team, which is also the
            // byte offset of the team's 4-byte flag. Creature 8, for example, leads to the flag of
            // team 2.
            EXPECT_EQ(mem_read32(ts::team_out_announced + c.registers.edx), 1u) << "marked before the post";
            posted.push_back(c.registers.edx);
            // The double changes EAX, EBX and EDX, so the loop over the teams cannot keep its
            // place in them across a post.
            regs.eax = 1;
            regs.ebx = 4;
            regs.edx = 2;
        });
        cycle_budget = 1000;
        EXPECT_TRUE(call_guest(announce_eliminated_teams));
        budget_used = 1000 - cycle_budget;
        // Checked on every call, including the runs that post nothing.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return posted;
    }
    i32 budget_used = 0;
};

TEST_F(announce_eliminated_teams_test, teams_without_health_are_announced_once_within_the_number_of_teams) {
    struct team_case {
        const char* what;
        u32 teams;
        std::vector<i32> health;  // creatures 0..15
        std::vector<u32> announced_before;
        std::vector<u32> posted;  // first creature of each announced team, in order
    };
    // With 3 teams, the first case sums to 0, 5 and 1, so just creature 0 is named; team 3 is also
    // at 0 but lies outside the count. In the fourth case teams 0 and 3 are already marked and
    // team 2 has 3 health, which leaves team 1 and its creature 4.
    const team_case cases[] = {
        {"one team gone", 3, {0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}, {0}},
        {"an absent creature's health counts", 2, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}, {4}},
        {"the sum decides: 5 and -5 make no health",
         2,
         {5, -5, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0},
         {0}},
        {"an announced team is not announced again",
         4,
         {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
         {1, 0, 0, 1},
         {4}},
        {"every team gone", 4, std::vector<i32>(16, 0), {0, 0, 0, 0}, {0, 4, 8, 12}},
        {"teams at or above the number of teams are not looked at", 2, std::vector<i32>(16, 0), {0, 1, 0, 0}, {0}},
        {"no teams", 0, std::vector<i32>(16, 0), {0, 0, 0, 0}, {}},
    };
    for (const team_case& c : cases) {
        SCOPED_TRACE(c.what);
        mem_write32(game_options_block::team_count, c.teams);
        set_health(c.health);
        // Set for all four teams, also those beyond the count, so marks left by the previous case
        // do not carry over.
        for (u32 t = 0; t < 4; ++t) mem_write32(ts::team_out_announced + 4 * t, c.announced_before[t]);
        // 7 is a value the function does not write: it survives when nothing is posted and becomes
        // 50 with the first post.
        mem_write32(ts::camera_hold, 7);
        guest_memory_snapshot snapshot;
        EXPECT_EQ(announce(), c.posted);
        // One for the team and four for its creatures, so 3 teams cost 15. The cost is the same
        // for teams announced earlier: their records are still summed.
        EXPECT_EQ(budget_used, static_cast<i32>(5 * c.teams)) << "a pass per team and one per record";
        EXPECT_EQ(mem_read32(ts::camera_hold), c.posted.empty() ? 7u : 50u);
        std::vector<guest_range> written = {{ts::camera_hold, 4}, {regs.esp - 36, 36}};
        // Permits the flags of the teams just announced. A mark on a team that was not posted
        // would show up as a write outside the list.
        for (u32 first : c.posted) {
            EXPECT_EQ(mem_read32(ts::team_out_announced + first), 1u);
            written.push_back({ts::team_out_announced + first, 4});
        }
        EXPECT_EQ(snapshot.writes_outside(written), "");

        // The same round goes on: nothing is posted again.
        EXPECT_EQ(announce(), std::vector<u32>{});
    }
}

// ---- is_team_alive -----------------------------------------------------------

struct member {
    // An x of 0 means absent and a non-zero out_of_play rules the creature out. Health is then
    // weighed against the pending damage, and both are signed.
    u32 x, out_of_play;
    i32 health, pending_damage;
};
// Health is 50 with nothing pending, so such a member fails by its x alone. A test that looked
// just at health would count it as alive.
constexpr member gone = {0, 0, 50, 0};

// Writes four fields of each record and leaves the rest alone. The members of a team are
// consecutive: team 2 has creatures 8 to 11.
void lay_out_team(u32 team, const member (&members)[4]) {
    for (u32 k = 0; k < 4; ++k) {
        const u32 record = cr::at(4 * team + k);
        mem_write32(record + cr::x, members[k].x);
        mem_write32(record + cr::out_of_play, members[k].out_of_play);
        mem_write32(record + cr::health, static_cast<u32>(members[k].health));
        mem_write32(record + cr::pending_damage, static_cast<u32>(members[k].pending_damage));
    }
}

constexpr member alive = {0x20000, 0, 40, 0};
constexpr member alive_members[4] = {alive, alive, alive, alive};

class is_team_alive_test : public game_fixture {};

TEST_F(is_team_alive_test, a_team_is_alive_with_one_creature_on_the_playfield_in_play_and_health_to_spare) {
    struct alive_case {
        const char* what;
        member members[4];
        u32 alive;
        i32 records_looked_at;
    };
    // The search stops at the first member in play, so the last column is that member's position,
    // or 4 when there is none. Health must be strictly above the pending damage: 30 against 30 is
    // dead, 31 against 30 alive. The extreme values call for a signed comparison and not the sign
    // of a difference: 0 less 0x80000000 overflows and comes out negative, though that member is
    // alive.
    const alive_case cases[] = {
        {"all gone", {gone, gone, gone, gone}, 0, 4},
        {"the first member in play", {alive, gone, gone, gone}, 1, 1},
        {"the last member in play", {gone, gone, gone, alive}, 1, 4},
        {"the second member in play", {gone, alive, alive, gone}, 1, 2},
        {"out of play, with health", {{0x20000, 1, 40, 0}, gone, gone, gone}, 0, 4},
        {"health equal to its pending damage", {{0x20000, 0, 30, 30}, gone, gone, gone}, 0, 4},
        {"health one above its pending damage", {{0x20000, 0, 31, 30}, gone, gone, gone}, 1, 1},
        {"signed: -1 is above -2", {{0x20000, 0, -1, -2}, gone, gone, gone}, 1, 1},
        {"signed: a negative health is below 0",
         {{0x20000, 0, static_cast<i32>(0x80000000), 0}, gone, gone, gone},
         0,
         4},
        {"signed: any health is above a negative pending damage",
         {{0x20000, 0, 0, static_cast<i32>(0x80000000)}, gone, gone, gone},
         1,
         1},
        {"a negative x is on the playfield", {{0xfffff000, 0, 40, 0}, gone, gone, gone}, 1, 1},
    };
    constexpr u32 team = 2;
    // With both neighbours alive, a look at a record outside team 2 would turn an expected 0 into
    // 1.
    lay_out_team(1, alive_members);  // the neighbouring teams are alive
    lay_out_team(3, alive_members);
    for (const alive_case& c : cases) {
        SCOPED_TRACE(c.what);
        lay_out_team(team, c.members);
        guest_memory_snapshot snapshot;
        regs.eax = team;
        cycle_budget = 1000;
        ASSERT_TRUE(call_guest(is_team_alive));
        EXPECT_EQ(regs.eax, c.alive);
        // One is charged for each record examined, which makes the early stop visible.
        EXPECT_EQ(1000 - cycle_budget, c.records_looked_at);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The function is a pure test: it may use 16 bytes of stack but change nothing else.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
    }
}

// ---- check_round_end_replay and check_round_over -----------------------------

class team_count_test : public game_fixture {
protected:
    // Teams whose bit is set in `mask` have creatures in play; the others
    // have only creatures that are gone, out of play or without health.
    static void lay_out_teams(u32 mask) {
        // The members fail for different reasons: absent, out of play, and health equal to the
        // pending damage. A team is dead only if all these rules are applied.
        const member dead[4] = {gone, {0x20000, 1, 40, 0}, {0x20000, 0, 10, 10}, gone};
        // One survivor in the third place with health just above its pending damage, 11 against
        // 10. The team must count once, and the search has to pass two dead members to find it.
        const member one_left[4] = {gone, gone, {0x30000, 0, 11, 10}, gone};
        // The shift binds tighter than the &, so a mask of 0x9 gives 1 for teams 0 and 3.
        for (u32 t = 0; t < 4; ++t) lay_out_team(t, (mask >> t & 1) != 0 ? one_left : dead);
    }
};

struct count_case {
    const char* what;
    u32 mask;  // teams in play
    i32 teams_in_play;
    u32 last_team;  // 7: kept from before
};
// Each team found alive overwrites the last-team word, so it ends as the highest living team: 0x9
// gives 3 and 0x6 gives 2. With no team alive nothing is written and the preset 7 remains.
const count_case count_cases[] = {
    {"no team in play", 0x0, 0, 7}, {"only team 2", 0x4, 1, 2},   {"only team 0", 0x1, 1, 0},
    {"teams 0 and 3", 0x9, 2, 3},   {"teams 1 and 2", 0x6, 2, 2}, {"all four", 0xf, 4, 3},
};

TEST_F(team_count_test, the_round_end_replay_is_requested_when_at_most_one_team_is_left) {
    for (const bool recording : {false, true}) {
        for (const count_case& c : count_cases) {
            SCOPED_TRACE(std::string(c.what) + (recording ? ", recording" : ""));
            lay_out_teams(c.mask);
            // 9 is more than the four teams there are, so an old value cannot pass for a fresh
            // count.
            mem_write32(ts::teams_in_play, 9);
            mem_write32(rg::last_team_in_play, 7);
            mem_write32(rg::round_end_replay_requested, 0);
            mem_write32(rg::replay_recording, recording ? 1 : 0);
            mem_write32(rg::replay_state, 0);
            // The number of events recorded so far. When playback starts, it must turn up as the
            // replay's target below.
            mem_write32(rg::replay_event_count, 3);
            mem_write32(ts::camera_hold, 0);
            guest_memory_snapshot snapshot;
            ASSERT_TRUE(call_guest(check_round_end_replay));
            EXPECT_EQ(read_i32(ts::teams_in_play), c.teams_in_play);
            EXPECT_EQ(mem_read32(rg::last_team_in_play), c.last_team);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            std::vector<guest_range> written = {
                {ts::teams_in_play, 4}, {rg::last_team_in_play, 4}, {regs.esp - 32, 32}};
            // No team left counts as well as one, so a round in which everybody is lost also asks
            // for its replay.
            const bool requested = c.teams_in_play <= 1;
            EXPECT_EQ(mem_read32(rg::round_end_replay_requested), requested ? 1u : 0u);
            // Allowed just when it is expected; otherwise a write to the request word is itself a
            // failure.
            if (requested) written.push_back({rg::round_end_replay_requested, 4});
            // The playback starts only while the replay records.
            EXPECT_EQ(mem_read32(rg::replay_state), requested && recording ? 2u : 0u);
            if (requested && recording) {
                EXPECT_EQ(mem_read32(rg::replay_event_target), 3u);
                // 16 bytes from the event count, since the replay state and the target have no
                // range of their own here. Without a recording these words and the camera hold
                // must stay untouched.
                written.push_back({rg::replay_event_count, 16});
                written.push_back({ts::camera_hold, 4});
            }
            EXPECT_EQ(snapshot.writes_outside(written), "");
        }
    }
}

TEST_F(team_count_test, the_round_ends_when_at_most_one_team_is_left) {
    constexpr u32 current = 13;
    for (const count_case& c : count_cases) {
        SCOPED_TRACE(c.what);
        lay_out_teams(c.mask);
        mem_write32(ts::teams_in_play, 9);
        mem_write32(rg::last_team_in_play, 7);
        mem_write32(ts::current_creature, current);
        mem_write32(cr::at(current) + cr::fall_counter, 66);
        // The neighbouring creature 12 has the same counter, but its record is not among the
        // permitted writes, so clearing the whole team's counters would be caught.
        mem_write32(cr::at(current - 1) + cr::fall_counter, 66);
        mem_write32(ts::round_in_play, 1);
        mem_write32(ts::input_blocked, 0);
        mem_write32(ts::turn_start_delay, 40);
        mem_write32(ts::camera_hold, 0);
        // -1 stands for no countdown, and it must still be there unless exactly one team is left.
        mem_write32(rg::round_end_countdown, 0xffffffff);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(check_round_over));
        EXPECT_EQ(read_i32(ts::teams_in_play), c.teams_in_play);
        EXPECT_EQ(mem_read32(rg::last_team_in_play), c.last_team);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        std::vector<guest_range> written = {{ts::teams_in_play, 4}, {rg::last_team_in_play, 4}, {regs.esp - 32, 32}};
        // Everything that stops the play happens for no team as well as for one: input is blocked,
        // and the current creature's counter and the turn's start delay drop to 0. With two or
        // more teams none of these words may be written.
        if (c.teams_in_play <= 1) {
            EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
            EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
            EXPECT_EQ(mem_read32(cr::at(current) + cr::fall_counter), 0u);
            EXPECT_EQ(mem_read32(ts::turn_start_delay), 0u);
            EXPECT_EQ(mem_read32(ts::camera_hold), 50u);
            written.insert(written.end(), {{ts::round_in_play, 4},
                                           {ts::input_blocked, 4},
                                           {cr::at(current) + cr::fall_counter, 4},
                                           {ts::turn_start_delay, 4},
                                           {ts::camera_hold, 4}});
        }
        // The countdown is the one effect that needs a team left over; with none in play it is not
        // started.
        if (c.teams_in_play == 1) {
            EXPECT_EQ(read_i32(rg::round_end_countdown), 75);
            written.push_back({rg::round_end_countdown, 4});
        } else {
            EXPECT_EQ(read_i32(rg::round_end_countdown), -1) << "no countdown without a team left";
        }
        EXPECT_EQ(snapshot.writes_outside(written), "");
    }
}

TEST_F(team_count_test, both_ask_each_team_in_turn) {
    // By these records teams 0 and 2 are alive, but the double below says yes to team 0 alone. The
    // expected count of 1 can thus come from its answers and not from a separate look at the
    // records.
    lay_out_teams(0x5);
    for (recompiled_fn* counter : {&check_round_end_replay, &check_round_over}) {
        // Both functions face the same checks, so the expected return address has to follow the
        // one being run.
        const u32 from = counter == &check_round_end_replay ? check_round_end_replay_address : check_round_over_address;
        std::vector<u32> asked;
        recording_double alive(is_team_alive, 0, [&](const recorded_call& c) {
            asked.push_back(c.registers.eax);
            EXPECT_EQ(c.return_address, from);
            // The answer goes back in EAX, which also brought the team's number, so the caller
            // must keep its own loop count elsewhere.
            regs.eax = c.registers.eax == 0 ? 1 : 0;
        });
        ASSERT_TRUE(call_guest(*counter));
        // All four teams are asked in ascending order, even after one is found alive, since the
        // result is a count.
        EXPECT_EQ(asked, (std::vector<u32>{0, 1, 2, 3}));
        EXPECT_EQ(read_i32(ts::teams_in_play), 1);
        // The refusals for teams 1 to 3 come later and must leave the word at team 0.
        EXPECT_EQ(mem_read32(rg::last_team_in_play), 0u);
    }
}

}  // namespace
