// speech_events, compare_turn_damage, play_event_speech and
// note_hurt_creature: the settlement of pending damage, the priority of the
// creature events, the speakers, and the random draws where they happen.
#include <deque>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/physics/speech_globals.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace sw = speech_words;

// Creature 6 belongs to team 1 because teams are blocks of four: 4 to 7 are its own side, while 9
// is in team 2. The value of pan is just a marker that pan_double returns, so a test can see it
// arrive in EDX at play_sound.
constexpr u32 current = 6, current_team = 1, pan = 0x77;

// The event words of the speech, all in one list for resets and checks.
const u32 event_words[] = {sw::big_hit,         sw::parameter_match,  sw::team_first_lost,
                           sw::self_hit,        sw::own_team_hit,     sw::first_hit_state,
                           sw::creature_lost,   sw::enemy_hit_remark, sw::own_team_near_miss,
                           sw::enemy_near_miss, sw::revenge,          sw::repeat_victim};

// Base of all the tests here. It puts doubles in place of the random draws, the pan, the sound and
// the event reset, so a test scripts the draws and reads which sample, speaker and position were
// asked for from the recorded registers.
class speech_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_i32(ts::current_creature, current);
        write_i32(ts::current_team, current_team);
        // Creature indices run from 0 to 15, so 16 matches no victim. Without it a hurt creature
        // could count as the same victim as last turn and raise repeat_victim in tests that don't
        // want it.
        write_i32(sw::previous_first_hurt, 16);
    }

    // random_range with scripted results (0 once the script runs out); the
    // double keeps EBX, ECX and the callee-saved registers as the real one.
    std::deque<u32> draws;
    // The upper bound (EDX) of each draw in call order. Comparing the whole list proves both how
    // many draws were made and which ones, and an unwanted extra draw would shift the random
    // sequence for everything after it.
    std::vector<u32> draw_limits;
    recording_double random{random_range, 0, [this](const recorded_call& call) {
                                EXPECT_EQ(call.registers.eax, 0u) << "lo";
                                draw_limits.push_back(call.registers.edx);
                                regs.eax = draws.empty() ? 0 : draws.front();
                                if (!draws.empty()) draws.pop_front();
                                // EDX comes back as junk, so code that expects its upper bound to
                                // survive a draw shows up as a wrong result.
                                regs.edx = 0x5eed;
                            }};
    recording_double pan_double{creature_pan, 0, [](const recorded_call&) { regs.eax = pan; }};
    // The four scratch registers are overwritten on return. A caller that keeps a value in one of
    // them across play_sound then goes wrong visibly.
    recording_double sound{play_sound, 0,
                           [](const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0xdead; }};
    recording_double reset_events{reset_creature_events};
};

// ---- speech_events ----------------------------------------------------------

class speech_events_test : public speech_test {
protected:
    // Both label doubles return junk in EAX, so speech_events can't take the creature index or the
    // damage from EAX after a label call without failing the tests.
    recording_double health_label{draw_label_health, 0, [](const recorded_call&) { regs.eax = 0xdead; }};
    recording_double value_label{draw_label_value, 0, [](const recorded_call&) { regs.eax = 0xdead; }};
};

// The settlement takes min(health, pending) from the health, and that capped figure is also what
// the value label receives. With health 20 and pending 150, the label shows 20, health ends at 0
// and the exit flag is set.
TEST_F(speech_events_test, pending_damage_comes_off_health_never_below_zero) {
    struct settle_case {
        const char* name;
        i32 health, pending;
        i32 health_after, shown;
        bool died;
    };
    // The cases sit on both sides of the cap: 99 of 100 leaves 1 and no death, 64 of 64 leaves 0
    // and a death. A creature already at 0 shows a damage of 0 but still sets the exit flag.
    const settle_case cases[] = {
        {"less than the health", 100, 37, 63, 37, false},
        {"one short of the health", 100, 99, 1, 99, false},
        {"equal to the health", 64, 64, 0, 64, true},
        {"above the health", 20, 150, 0, 20, true},
        {"on a creature with no health left", 0, 5, 0, 0, true},
    };
    for (const settle_case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp once per test, not once per case, so the loop repeats it by hand
        // to set the fixture's words afresh.
        SetUp();
        const u32 victim = 9;  // team 2
        const u32 record = cr::at(victim);
        write_i32(record + cr::x, 300 * 512);
        write_i32(record + cr::health, c.health);
        write_i32(record + cr::pending_damage, c.pending);
        // With the phase at 1 the speech is over for this turn, so damage is settled without a
        // remark. This is the value speech_events itself leaves behind after speaking.
        write_i32(ts::damage_phase, 1);  // silent: only the settlement
        write_i32(ts::playfield_exit_flag, 0);
        recording_double compare(compare_turn_damage);
        // These local doubles hide the fixture's members of the same name. Being rebuilt for each
        // case, they count from zero, and the checks for exactly one call hold in every pass of
        // the loop.
        recording_double health_label(draw_label_health, 0, [](const recorded_call&) { regs.eax = 0xdead; });
        recording_double value_label(draw_label_value, 0, [](const recorded_call&) { regs.eax = 0xdead; });
        // Taken after all the preparation and just before the call, so that the writes of the test
        // itself don't count as writes of speech_events.
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(speech_events));
        // EAX is absent from the list: it is the one general register besides ESP that
        // speech_events is free to change.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(compare.count(), 1u);
        EXPECT_EQ(read_i32(record + cr::health), c.health_after);
        EXPECT_EQ(read_i32(record + cr::pending_damage), 0);
        EXPECT_EQ(read_i32(record + cr::damage_countdown), 38400);
        ASSERT_EQ(health_label.count(), 1u);
        EXPECT_EQ(health_label.calls()[0].registers.eax, victim);
        ASSERT_EQ(value_label.count(), 1u);
        EXPECT_EQ(value_label.calls()[0].registers.eax, victim);
        EXPECT_EQ(static_cast<i32>(value_label.calls()[0].registers.edx), c.shown);
        EXPECT_EQ(read_i32(ts::playfield_exit_flag), c.died ? 1 : 0);
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        // The loss flags are one 4-byte word per team, so offset 8 is team 2, the team of creature
        // 9.
        EXPECT_EQ(read_i32(round_globals_block::team_loss_flags + 8), 1) << "team 2 hurt";
        EXPECT_EQ(reset_events.count(), 0u) << "no speech once damage applies at once";
        EXPECT_EQ(sound.count(), 0u);
        // The range of 8 bytes at health also takes in pending_damage, the word after it. The last
        // range is the stack below the caller's ESP, which the call uses for its own pushes.
        std::vector<guest_range> expected{{record + cr::health, 8},
                                          {record + cr::damage_countdown, 4},
                                          {ts::playfield_exit_flag, 4},
                                          {ts::camera_hold, 4},
                                          {round_globals_block::team_loss_flags + 8, 4},
                                          {round_globals_block::replay_marker_phase, 4},
                                          {ts::damage_phase, 4},
                                          {ts::word_628aec, 4},
                                          {regs.esp - 64, 64}};
        EXPECT_EQ(snapshot.writes_outside(expected), "");
    }
}

// All sixteen records are walked in index order. Creatures 1, 5, 9 and 13 have nothing pending and
// must get no label and no countdown, yet their damage marks are cleared like the rest.
TEST_F(speech_events_test, every_creature_is_settled_and_every_damage_mark_cleared) {
    for (u32 n = 0; n < 16; ++n) {
        const u32 record = cr::at(n);
        // An x of 0 marks an absent creature. Settlement ignores that and still processes 14,
        // unlike compare_turn_damage, which leaves absent creatures other than the current one out
        // of its total.
        write_i32(record + cr::x, n == 14 ? 0 : static_cast<i32>(100 + n) * 512);  // 14 is absent
        write_i32(record + cr::health, 100);
        // Creature n has n + 1 pending, so each one loses a different amount and a mix-up between
        // records shows. From 100 health, creature 15 loses 16 and ends at 84, which is the 99 - n
        // checked below.
        write_i32(record + cr::pending_damage, n % 4 == 1 ? 0 : static_cast<i32>(n) + 1);
        write_i32(record + cr::damage_mark, 1);
    }
    write_i32(round_globals_block::replay_marker_phase, 7);
    write_i32(ts::word_628aec, 1);
    recording_double compare(compare_turn_damage);
    recording_double speech(play_event_speech);
    ASSERT_TRUE(call_guest(speech_events));
    EXPECT_EQ(speech.count(), 1u) << "damage was still pending: one remark";
    std::vector<u32> settled;
    for (const recorded_call& call : value_label.calls()) settled.push_back(call.registers.eax);
    // The value label is drawn once per settled creature, so its calls give the order of
    // settlement as well as the set.
    EXPECT_EQ(settled, (std::vector<u32>{0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15}));
    for (u32 n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const u32 record = cr::at(n);
        EXPECT_EQ(read_i32(record + cr::damage_mark), 0);
        EXPECT_EQ(read_i32(record + cr::health), n % 4 == 1 ? 100 : 99 - static_cast<i32>(n));
        EXPECT_EQ(read_i32(record + cr::damage_countdown), n % 4 == 1 ? 0 : 38400);
    }
    // Each block of four holds creatures with damage, so every team's flag must be raised.
    for (u32 team = 0; team < 4; ++team) EXPECT_EQ(read_i32(round_globals_block::team_loss_flags + 4 * team), 1);
    // The lowest health left is 84, so no one died and the exit flag stays 0.
    EXPECT_EQ(read_i32(ts::playfield_exit_flag), 0);
    EXPECT_EQ(read_i32(round_globals_block::replay_marker_phase), 0);
    EXPECT_EQ(read_i32(ts::damage_phase), 1);
    EXPECT_EQ(read_i32(ts::word_628aec), 0);
}

// The remark depends on the damage phase, not on damage being found: near misses, for example,
// need a remark though nobody lost health. The phase then moves to 1, which keeps later
// settlements in the turn silent.
TEST_F(speech_events_test, a_settlement_without_damage_still_speaks_once_and_ends_the_pending_phase) {
    for (u32 n = 0; n < 16; ++n) write_i32(cr::at(n) + cr::damage_mark, 5);
    recording_double compare(compare_turn_damage);
    recording_double speech(play_event_speech);
    const guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(speech_events));
    EXPECT_EQ(speech.count(), 1u);
    EXPECT_EQ(value_label.count(), 0u);
    for (u32 n = 0; n < 16; ++n) EXPECT_EQ(read_i32(cr::at(n) + cr::damage_mark), 0);
    EXPECT_EQ(read_i32(ts::damage_phase), 1);
    EXPECT_EQ(read_i32(ts::camera_hold), 0) << "nothing settled, nothing to wait for";
    std::vector<guest_range> expected{{round_globals_block::replay_marker_phase, 4},
                                      {ts::damage_phase, 4},
                                      {ts::word_628aec, 4},
                                      {regs.esp - 64, 64}};
    // The damage marks are the only creature words allowed to change here. A write to health,
    // pending_damage or damage_countdown of an unhurt creature would be reported.
    for (u32 n = 0; n < 16; ++n) expected.push_back({cr::at(n) + cr::damage_mark, 4});
    EXPECT_EQ(snapshot.writes_outside(expected), "");

    // A second settlement in the same turn stays silent.
    ASSERT_TRUE(call_guest(speech_events));
    // The count is still 1 from the first call, as the phase was left at 1.
    EXPECT_EQ(speech.count(), 1u);
}

// ---- compare_turn_damage -------------------------------------------------

TEST_F(speech_test, others_hurt_more_only_when_their_losses_exceed_the_current_creatures) {
    // One creature's state before the comparison. An x of 0 makes it absent; what counts as its
    // loss is the smaller of health and pending.
    struct loss {
        u32 creature;
        i32 x, health, pending;
    };
    struct compare_case {
        const char* name;
        std::vector<loss> losses;
        u32 flag;
    };
    // Each loss is capped before adding, and a tie doesn't raise the flag: 10 + 20 against 30
    // gives 0, 16 + 15 against 30 gives 1. In the case with 90 pending on 20 health, just 20
    // counts against 30, where the uncapped 90 would have raised it.
    const compare_case cases[] = {
        {"nobody hurt", {}, 0},
        {"only the current creature", {{current, 512, 100, 30}}, 0},
        {"one other more", {{current, 512, 100, 30}, {2, 512, 100, 31}}, 1},
        {"equal totals", {{current, 512, 100, 30}, {2, 512, 100, 10}, {12, 512, 100, 20}}, 0},
        {"others add up to more", {{current, 512, 100, 30}, {2, 512, 100, 16}, {12, 512, 100, 15}}, 1},
        {"an absent creature does not count", {{current, 512, 100, 30}, {2, 0, 100, 90}}, 0},
        {"losses are capped at the health", {{current, 512, 100, 30}, {2, 512, 20, 90}}, 0},
        {"the current creature's loss is capped too", {{current, 512, 10, 90}, {2, 512, 100, 11}}, 1},
        {"an absent current creature still counts", {{current, 0, 100, 30}, {2, 512, 100, 29}}, 0},
    };
    for (const compare_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // All creatures start present and unhurt, so the totals come from the losses of the case
        // alone.
        for (u32 n = 0; n < 16; ++n) {
            write_i32(cr::at(n) + cr::x, 512 * 7);
            write_i32(cr::at(n) + cr::health, 100);
            write_i32(cr::at(n) + cr::pending_damage, 0);
        }
        for (const loss& l : c.losses) {
            write_i32(cr::at(l.creature) + cr::x, l.x);
            write_i32(cr::at(l.creature) + cr::health, l.health);
            write_i32(cr::at(l.creature) + cr::pending_damage, l.pending);
        }
        // The word starts at the opposite of the expected result. An expected 0 thus proves that
        // the function clears the flag, not merely that it left it alone.
        write_i32(sw::others_hurt_more, 1 - static_cast<i32>(c.flag));
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(compare_turn_damage));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(sw::others_hurt_more), c.flag);
        EXPECT_EQ(snapshot.writes_outside({{sw::others_hurt_more, 4}, {regs.esp - 64, 64}}), "");
    }
}

// ---- play_event_speech -----------------------------------------------------

struct speech_row {
    const char* name;
    // Address of the event word to raise, not a truth value; the word is set to the value below.
    u32 flag;
    i32 value;
    std::vector<u32> draws;  // scripted random results
    u32 sample;
    // Index of the creature whose voice is used, passed in ECX. It need not be the current
    // creature.
    u32 speaker;
    std::vector<u32> draw_limits;  // the hi of each draw made
};

// Adds known event words and speakers to the base fixture, and a speak() helper that makes the
// call and checks what must hold for every event.
class play_event_speech_test : public speech_test {
protected:
    void SetUp() override {
        speech_test::SetUp();
        for (u32 w : event_words) write_i32(w, 0);
        // The three speakers differ from each other and from the current creature 6, so a sample
        // played in the wrong voice can't pass by chance.
        write_i32(sw::remark_speaker, 13);
        write_i32(sw::near_miss_speaker, 2);
        write_i32(sw::repeat_victim_speaker, 10);
    }
    // Runs play_event_speech; returns whether one sample played, checking it
    // was the current creature's stereo position at full volume.
    bool speak() {
        draw_limits.clear();
        // The doubles keep counting through the whole test, so the helper compares against the
        // counts before the call instead of fixed numbers.
        const u32 sounds = sound.count(), pans = pan_double.count(), resets = reset_events.count();
        EXPECT_TRUE(call_guest(play_event_speech));
        // EBX, ECX and EDX are not required to survive here, unlike in the other three functions.
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        // The events are reset exactly once per call, even when nothing is said; this is checked
        // before the early return for that reason.
        EXPECT_EQ(reset_events.count(), resets + 1);
        if (sound.count() == sounds) return false;
        EXPECT_EQ(sound.count(), sounds + 1);
        EXPECT_EQ(pan_double.count(), pans + 1);
        // The stereo position is that of the current creature even when another one speaks: a
        // repeat victim remark uses the voice of 10 but the position of 6.
        EXPECT_EQ(pan_double.calls().back().registers.eax, current);
        EXPECT_EQ(sound.calls().back().registers.edx, pan);
        EXPECT_EQ(sound.calls().back().registers.ebx, 255u);
        return true;
    }
    // Valid only once a sound has been recorded, so call it after speak() has returned true.
    u32 sample() const { return sound.calls().back().registers.eax; }
    u32 speaker() const { return sound.calls().back().registers.ecx; }
};

// With a single event raised there is no competition, so each row ties one event word to its
// sample, its voice and its draws.
TEST_F(play_event_speech_test, each_event_alone_plays_its_sample_in_its_speakers_voice) {
    // The upper bound of a draw is itself a possible result: a draw with bound 2 gives 0, 1 or 2
    // and picks sample 27, 35 or 36. Sample 0, used for revenge, is a real sample and not a sign
    // of silence.
    const speech_row rows[] = {
        {"first hit of the round", sw::first_hit_state, 1, {}, 60, current, {}},
        {"self hit", sw::self_hit, 1, {}, 15, current, {}},
        {"own team hit, draw 1", sw::own_team_hit, 1, {1}, 19, current, {1}},
        {"own team hit, draw 0", sw::own_team_hit, 1, {0}, 2, current, {1}},
        {"big hit", sw::big_hit, 1, {}, 54, current, {}},
        {"first of a team lost", sw::team_first_lost, 1, {}, 38, current, {}},
        {"parameter match", sw::parameter_match, 1, {}, 9, current, {}},
        {"revenge", sw::revenge, 1, {}, 0, current, {}},
        {"creature lost", sw::creature_lost, 1, {}, 57, current, {}},
        {"repeat victim", sw::repeat_victim, 1, {}, 39, 10, {}},
        {"own team near miss", sw::own_team_near_miss, 1, {}, 24, current, {}},
        {"enemy near miss", sw::enemy_near_miss, 1, {}, 41, 2, {}},
        {"enemy hit remark, draw 0", sw::enemy_hit_remark, 1, {0}, 27, 13, {2}},
        {"enemy hit remark, draw 1", sw::enemy_hit_remark, 1, {1}, 35, 13, {2}},
        {"enemy hit remark, draw 2", sw::enemy_hit_remark, 1, {2}, 36, 13, {2}},
        {"a non-zero flag counts, not only 1", sw::creature_lost, -7, {}, 57, current, {}},
    };
    for (const speech_row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        write_i32(r.flag, r.value);
        draws.assign(r.draws.begin(), r.draws.end());
        ASSERT_TRUE(speak());
        EXPECT_EQ(sample(), r.sample);
        EXPECT_EQ(speaker(), r.speaker);
        EXPECT_EQ(draw_limits, r.draw_limits) << "draws only for the rows that choose among samples";
    }
}

// First_hit_state and enemy_near_miss must be exactly 1 to speak, whereas creature_lost accepts
// other non-zero values.
TEST_F(play_event_speech_test, events_whose_test_fails_play_nothing) {
    const speech_row rows[] = {
        {"nothing raised", sw::big_hit, 0, {}, 0, 0, {}},
        {"first hit already spoken", sw::first_hit_state, -1, {}, 0, 0, {}},
        {"first hit state 2", sw::first_hit_state, 2, {}, 0, 0, {}},
        {"enemy near miss other than 1", sw::enemy_near_miss, 2, {}, 0, 0, {}},
    };
    for (const speech_row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        write_i32(r.flag, r.value);
        EXPECT_FALSE(speak());
        EXPECT_TRUE(draw_limits.empty());
        // An unspoken first hit state is left as it was: 2 stays 2 and -1 stays -1.
        EXPECT_EQ(read_i32(sw::first_hit_state), r.flag == sw::first_hit_state ? r.value : 0);
    }
}

TEST_F(play_event_speech_test, the_earliest_row_wins_and_the_first_hit_is_spoken_once_a_round) {
    struct priority_case {
        const char* name;
        std::vector<std::pair<u32, i32>> flags;
        // The value of died goes into the playfield exit flag, and tool_state into the current
        // creature's record.
        i32 died, tool_state;
        u32 sample;  // 0xffff: nothing
        std::vector<u32> draw_limits;
    };
    // Each case raises several events and names the one that must win. If self_hit is set and
    // others_hurt_more is too, both the self and own team rows are skipped and revenge plays
    // sample 0. Without self_hit, own_team_hit still wins with others_hurt_more set.
    const priority_case cases[] = {
        {"first hit over everything",
         {{sw::first_hit_state, 1}, {sw::self_hit, 1}, {sw::enemy_hit_remark, 1}},
         0,
         0,
         60,
         {}},
        {"a death does not silence the first hit", {{sw::first_hit_state, 1}}, 1, 0, 60, {}},
        {"self hit over the own team", {{sw::self_hit, 1}, {sw::own_team_hit, 1}}, 0, 0, 15, {}},
        {"self hit but others hurt more falls through, past the own team",
         {{sw::self_hit, 1}, {sw::others_hurt_more, 1}, {sw::own_team_hit, 1}, {sw::revenge, 1}},
         0,
         0,
         0,
         {}},
        {"the own team after others hurt more, without a self hit",
         {{sw::others_hurt_more, 1}, {sw::own_team_hit, 1}, {sw::big_hit, 1}},
         0,
         0,
         2,
         {1}},
        {"big hit over the lost creature", {{sw::big_hit, 1}, {sw::creature_lost, 1}}, 0, 0, 54, {}},
        {"a death silences the big hit", {{sw::big_hit, 1}, {sw::creature_lost, 1}}, 1, 0, 57, {}},
        {"a death silences the parameter match and the repeat victim",
         {{sw::parameter_match, 1}, {sw::repeat_victim, 1}, {sw::enemy_near_miss, 1}},
         1,
         0,
         41,
         {}},
        {"a death silences the remark", {{sw::enemy_hit_remark, 1}}, 1, 0, 0xffff, {}},
        {"tool state 36 silences big hit, parameter and enemy near miss",
         {{sw::big_hit, 1}, {sw::parameter_match, 1}, {sw::enemy_near_miss, 1}, {sw::enemy_hit_remark, 1}},
         0,
         36,
         27,
         {2}},
        {"tool state 67 too", {{sw::big_hit, 1}, {sw::revenge, 1}}, 0, 67, 0, {}},
        {"tool state 54 too", {{sw::enemy_near_miss, 1}}, 0, 54, 0xffff, {}},
        {"tool state 37 is not one of them", {{sw::big_hit, 1}}, 0, 37, 54, {}},
    };
    for (const priority_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const auto& [flag, value] : c.flags) write_i32(flag, value);
        write_i32(ts::playfield_exit_flag, c.died);
        write_i32(cr::at(current) + cr::tool_state, c.tool_state);
        // One draw of 0 is on offer in every case; draw_limits then tells whether the chosen event
        // really used it.
        draws = {0};
        const bool played = speak();
        EXPECT_EQ(played, c.sample != 0xffff);
        if (played) {
            EXPECT_EQ(sample(), c.sample);
        }
        EXPECT_EQ(draw_limits, c.draw_limits);
        // Playing sample 60 turns the state to -1, which blocks it for the rest of the round. The
        // other cases start at 0 and must stay there.
        EXPECT_EQ(read_i32(sw::first_hit_state), c.sample == 60 ? -1 : 0);
    }
}

// Play_event_speech runs the noting step first when a creature was hurt, so events raised by it
// can win in the same call. The word holds the index plus one: 10 means creature 9, and 0 is left
// for nobody.
TEST_F(play_event_speech_test, a_recorded_first_hurt_creature_is_noted_before_the_choice) {
    // Creature 9 (team 2) was hurt first by the current creature's shot.
    write_i32(sw::first_hurt_creature, 10);
    write_i32(sw::first_blast_damage, 40);
    // The parameter 41 differs from the blast damage 40, so parameter_match isn't raised and can't
    // take the place of the expected sample.
    write_i32(cr::at(current) + cr::tool_parameter, 41);
    draws = {1};  // no remark
    ASSERT_TRUE(speak());
    EXPECT_EQ(sample(), 60u) << "the first hit of the round on another team";
    EXPECT_EQ(read_i32(sw::first_hit_state), -1);
    EXPECT_EQ(draw_limits, (std::vector<u32>{1})) << "the one draw of the note";
    EXPECT_EQ(read_i32(cr::at(9) + cr::last_attacker), static_cast<i32>(current));

    // The next turn hurts another team first again: the first hit stays
    // spoken, so the remark (drawn now) follows.
    SetUp();
    write_i32(sw::first_hit_state, -1);
    write_i32(sw::first_hurt_creature, 15);
    write_i32(sw::first_blast_damage, 40);
    write_i32(cr::at(current) + cr::tool_parameter, 41);
    // Two draws in a fixed order: the 0 (bound 1) raises the remark while noting, then the 1
    // (bound 2) picks sample 35 while speaking. The stored 15 makes creature 14 the speaker.
    draws = {0, 1};
    ASSERT_TRUE(speak());
    EXPECT_EQ(sample(), 35u);
    EXPECT_EQ(speaker(), 14u);
    EXPECT_EQ(draw_limits, (std::vector<u32>{1, 2}));

    // -1 (a near miss only) is not a hurt creature.
    SetUp();
    write_i32(sw::first_hurt_creature, -1);
    write_i32(sw::own_team_near_miss, 1);
    ASSERT_TRUE(speak());
    EXPECT_EQ(sample(), 24u);
    EXPECT_TRUE(draw_limits.empty());
    // Had the creature been noted, this would have changed from 16, so the value proves that the
    // noting step was skipped.
    EXPECT_EQ(read_i32(sw::previous_first_hurt), 16);
}

// ---- note_hurt_creature ----------------------------------------------------

TEST_F(speech_test, the_first_hurt_creature_raises_its_events) {
    struct note_case {
        const char* name;
        i32 hurt;          // creature index
        i32 first_hit;     // before
        i32 previous;      // previous first hurt creature
        i32 blast_damage;  // largest damage of the first blast
        std::vector<u32> draws;
        // after
        i32 first_hit_after, self, own_team, remark, remark_speaker, parameter, repeat, repeat_speaker;
        std::vector<u32> draw_limits;
    };
    // Hitting oneself raises both self_hit and own_team_hit. The draw is made only for a victim of
    // another team, and 0 raises the remark. The first hit goes from 0 to 1 for such a victim, but
    // a spoken -1 is never raised again. The repeat check works for team mates too.
    const note_case cases[] = {
        {"the current creature itself", current, 0, 16, 40, {}, 0, 1, 1, 0, -3, 0, 0, -3, {}},
        {"a team mate", 4, 0, 16, 40, {}, 0, 0, 1, 0, -3, 0, 0, -3, {}},
        {"another team, remark drawn", 9, 0, 16, 40, {0}, 1, 0, 0, 1, 9, 0, 0, -3, {1}},
        {"another team, no remark", 9, 0, 16, 40, {1}, 1, 0, 0, 0, -3, 0, 0, -3, {1}},
        {"another team, the tool parameter matched", 0, 0, 16, 33, {1}, 1, 0, 0, 0, -3, 1, 0, -3, {1}},
        {"first hit already spoken", 9, -1, 16, 40, {1}, -1, 0, 0, 0, -3, 0, 0, -3, {1}},
        {"the same victim as last turn", 9, 1, 9, 40, {1}, 1, 0, 0, 0, -3, 0, 1, 9, {1}},
        {"a team mate again", 5, 0, 5, 40, {}, 0, 0, 1, 0, -3, 0, 1, 5, {}},
    };
    for (const note_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Stored as index plus one, so that creature 0, which is one of the cases, differs from
        // nobody hurt.
        write_i32(sw::first_hurt_creature, c.hurt + 1);
        write_i32(sw::first_hit_state, c.first_hit);
        write_i32(sw::previous_first_hurt, c.previous);
        write_i32(sw::first_blast_damage, c.blast_damage);
        // Only the case with a blast damage of 33 equals this and raises parameter_match.
        write_i32(cr::at(current) + cr::tool_parameter, 33);
        write_i32(cr::at(static_cast<u32>(c.hurt)) + cr::last_attacker, -1);
        // -3 is no creature index, so finding it afterwards proves that the speaker word wasn't
        // written when its event wasn't raised.
        write_i32(sw::remark_speaker, -3);
        write_i32(sw::repeat_victim_speaker, -3);
        for (u32 w : {sw::self_hit, sw::own_team_hit, sw::enemy_hit_remark, sw::parameter_match, sw::repeat_victim})
            write_i32(w, 0);
        draws.assign(c.draws.begin(), c.draws.end());
        draw_limits.clear();
        // The 8 bytes at self_hit also cover own_team_hit, the next word.
        std::vector<guest_range> expected{{sw::first_hit_state, 4},
                                          {sw::self_hit, 8},
                                          {sw::enemy_hit_remark, 4},
                                          {sw::parameter_match, 4},
                                          {sw::repeat_victim, 4},
                                          {sw::previous_first_hurt, 4},
                                          {sw::remark_speaker, 4},
                                          {sw::repeat_victim_speaker, 4},
                                          {cr::at(static_cast<u32>(c.hurt)) + cr::last_attacker, 4},
                                          {regs.esp - 64, 64}};
        const guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(note_hurt_creature));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside(expected), "");
        EXPECT_EQ(read_i32(sw::first_hit_state), c.first_hit_after);
        EXPECT_EQ(read_i32(sw::self_hit), c.self);
        EXPECT_EQ(read_i32(sw::own_team_hit), c.own_team);
        EXPECT_EQ(read_i32(sw::enemy_hit_remark), c.remark);
        EXPECT_EQ(read_i32(sw::remark_speaker), c.remark_speaker);
        EXPECT_EQ(read_i32(sw::parameter_match), c.parameter);
        EXPECT_EQ(read_i32(sw::repeat_victim), c.repeat);
        EXPECT_EQ(read_i32(sw::repeat_victim_speaker), c.repeat_speaker);
        // The victim is stored after the repeat check has used the old value; stored earlier,
        // every victim would look like a repeat.
        EXPECT_EQ(read_i32(sw::previous_first_hurt), c.hurt);
        EXPECT_EQ(read_i32(cr::at(static_cast<u32>(c.hurt)) + cr::last_attacker), static_cast<i32>(current));
        EXPECT_EQ(draw_limits, c.draw_limits);
    }
}

// ---- the scene: settlement with the real label writers -----------------

TEST_F(speech_test, the_settlement_writes_the_damage_into_the_label_and_starts_its_countdown) {
    // Creature 3 takes 25 of its 80, creature 6 (current) 120 of its 45.
    write_i32(cr::at(3) + cr::x, 200 * 512);
    // This test uses the plain base fixture, which has no label doubles, so the label functions
    // really run and their results can be read from the record.
    write_i32(cr::at(3) + cr::health, 80);
    write_i32(cr::at(3) + cr::pending_damage, 25);
    write_i32(cr::at(current) + cr::x, 400 * 512);
    write_i32(cr::at(current) + cr::health, 45);
    write_i32(cr::at(current) + cr::pending_damage, 120);
    // Raised by hand, because no first hurt creature is recorded here and so nothing else would
    // raise it.
    write_i32(sw::self_hit, 1);
    ASSERT_TRUE(call_guest(speech_events));
    EXPECT_EQ(read_i32(cr::at(3) + cr::health), 55);
    EXPECT_EQ(read_i32(cr::at(3) + cr::label_health), 2) << "55 has two digits";
    EXPECT_EQ(read_i32(cr::at(3) + cr::label_value), 2) << "25 has two digits";
    EXPECT_EQ(read_i32(cr::at(3) + cr::damage_countdown), 38400);
    EXPECT_EQ(read_i32(cr::at(current) + cr::health), 0);
    EXPECT_EQ(read_i32(cr::at(current) + cr::label_health), 1) << "0 shows as one digit";
    EXPECT_EQ(read_i32(cr::at(current) + cr::label_value), 2) << "the 45 it still had";
    EXPECT_EQ(read_i32(cr::at(current) + cr::damage_countdown), 38400);
    // The capped losses are compared, 45 against 25. The flag stays 0, so the self hit isn't
    // skipped and sample 15 plays.
    EXPECT_EQ(read_i32(sw::others_hurt_more), 0) << "45 lost against 25";
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.calls().back().registers.eax, 15u) << "the self hit";
    EXPECT_EQ(reset_events.count(), 1u);
    // The current creature lost all its 45 health. The self hit still speaks, as a death doesn't
    // silence that event.
    EXPECT_EQ(read_i32(ts::playfield_exit_flag), 1);
}

}  // namespace
