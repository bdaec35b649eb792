// The settlement of the turn's pending damage, with the rising damage numbers,
// and the one remark a creature makes about the turn.
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/physics/speech_globals.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace sw = speech_words;

constexpr i32 settle_ticks = 50;
constexpr u32 damage_number_start = 38400;  // 75 pixels of rise in 1/512
constexpr u32 creatures = 16, creatures_per_team = 4;
constexpr u32 full_volume = 255;

u32 current_creature() { return mem_read32(turn_state_block::current_creature); }
u32 current_record() { return creature_record::at(current_creature()); }

// The part of its pending damage that a creature can still lose.
i32 loss_of(u32 record) {
    const i32 pending = read_i32(record + creature_record::pending_damage);
    const i32 health = read_i32(record + creature_record::health);
    return pending < health ? pending : health;
}

// random_range(0, hi).
u32 draw_random(u32 hi, u32 return_address) {
    regs.eax = 0;
    regs.edx = hi;
    guest_call(random_range, return_address);
    return regs.eax;
}

// The tool states in which the creature keeps quiet about big hits, matched
// parameters and enemy near misses.
bool quiet_tool_state(u32 tool_state) {
    for (u32 s : {36u, 38u, 39u, 47u, 54u, 67u})
        if (tool_state == s) return true;
    return false;
}

enum class speaker { current, remark, near_miss, repeat_victim };

struct speech_choice {
    bool chosen;
    u32 sample;
    speaker voice;
    bool first_hit = false;
};

// The first row of the event table whose test holds; rows 3 and 12 draw
// their sample.
speech_choice choose_speech() {
    const u32 first_hit = mem_read32(sw::first_hit_state);
    if (first_hit == 1) return {true, 60, speaker::current, true};
    if (mem_read32(sw::self_hit) != 0 && mem_read32(sw::others_hurt_more) == 0) return {true, 15, speaker::current};
    if (mem_read32(sw::own_team_hit) != 0 && mem_read32(sw::self_hit) == 0)
        return {true, draw_random(1, play_event_speech_address) == 1 ? 19u : 2u, speaker::current};
    if (mem_read32(sw::big_hit) != 0) return {true, 54, speaker::current};
    if (mem_read32(sw::team_first_lost) != 0) return {true, 38, speaker::current};
    if (mem_read32(sw::parameter_match) != 0) return {true, 9, speaker::current};
    if (mem_read32(sw::revenge) != 0) return {true, 0, speaker::current};
    if (mem_read32(sw::creature_lost) != 0) return {true, 57, speaker::current};
    if (mem_read32(sw::repeat_victim) != 0) return {true, 39, speaker::repeat_victim};
    if (mem_read32(sw::own_team_near_miss) != 0) return {true, 24, speaker::current};
    if (mem_read32(sw::enemy_near_miss) == 1) return {true, 41, speaker::near_miss};
    if (mem_read32(sw::enemy_hit_remark) != 0) {
        constexpr u32 remarks[] = {27, 35, 36};
        const u32 r = draw_random(2, play_event_speech_address);
        return {true, remarks[r < 3 ? r : 2], speaker::remark};
    }
    return {false, 0, speaker::current};
}

u32 speaker_index(speaker voice) {
    switch (voice) {
        case speaker::remark: return mem_read32(sw::remark_speaker);
        case speaker::near_miss: return mem_read32(sw::near_miss_speaker);
        case speaker::repeat_victim: return mem_read32(sw::repeat_victim_speaker);
        case speaker::current: break;
    }
    return current_creature();
}

}  // namespace

// note_hurt_creature (0x40f7e4): records the turn's first hurt creature n
// (first_hurt_creature - 1) in the creature event flags, draws once from the
// random stream when n is of another team than the current one, and makes the
// current creature n's last attacker. Keeps all but EAX.
GUEST_FUNCTION(note_hurt_creature) {
    push_callee_saved();
    const i32 n = read_i32(sw::first_hurt_creature) - 1;
    const i32 team = n / static_cast<i32>(creatures_per_team);
    if (mem_read32(sw::first_hit_state) == 0 && team != read_i32(turn_state_block::current_team))  // 1.
        mem_write32(sw::first_hit_state, 1);
    if (n == read_i32(turn_state_block::current_creature)) mem_write32(sw::self_hit, 1);  // 2.
    if (team == read_i32(turn_state_block::current_team)) {                               // 3.
        mem_write32(sw::own_team_hit, 1);
    } else {
        if (draw_random(1, note_hurt_creature_address) == 0) {
            mem_write32(sw::remark_speaker, static_cast<u32>(n));
            mem_write32(sw::enemy_hit_remark, 1);
        }
        if (mem_read32(sw::first_blast_damage) == mem_read32(current_record() + creature_record::tool_parameter))
            mem_write32(sw::parameter_match, 1);
    }
    if (read_i32(sw::previous_first_hurt) == n) {  // 4.
        mem_write32(sw::repeat_victim_speaker, static_cast<u32>(n));
        mem_write32(sw::repeat_victim, 1);
    }
    mem_write32(sw::previous_first_hurt, static_cast<u32>(n));  // 5.
    mem_write32(creature_record::at(static_cast<u32>(n)) + creature_record::last_attacker,
                mem_read32(turn_state_block::current_creature));  // 6.
    pop_callee_saved();
    guest_return();
}

// compare_turn_damage (0x40f8c7): others_hurt_more := 1 when the present
// creatures other than the current one stand to lose more health in all than
// the current creature, else 0. Keeps all but EAX.
GUEST_FUNCTION(compare_turn_damage) {
    mem_write32(sw::others_hurt_more, 0);  // 1.
    const i32 own = loss_of(current_record());
    u32 others = 0;
    for (u32 n = 0; n < creatures; ++n) {
        const u32 record = creature_record::at(n);
        if (n != current_creature() && mem_read32(record + creature_record::x) != 0)
            others += static_cast<u32>(loss_of(record));
        back_edge();
    }
    if (static_cast<i32>(others) > own) mem_write32(sw::others_hurt_more, 1);
    regs.eax = others;
    guest_return();
}

// play_event_speech (0x40f943): plays the sample of the first creature event
// that holds, at the current creature's stereo position with full volume, in
// the voice of the event's speaker, then resets the events. EAX, EBX, ECX and
// EDX changed.
GUEST_FUNCTION(play_event_speech) {
    if (read_i32(sw::first_hurt_creature) > 0) guest_call(note_hurt_creature, play_event_speech_address);  // 1.
    if (quiet_tool_state(mem_read32(current_record() + creature_record::tool_state))) {                    // 2.
        mem_write32(sw::enemy_near_miss, 0);
        mem_write32(sw::parameter_match, 0);
        mem_write32(sw::big_hit, 0);
    }
    if (mem_read32(turn_state_block::playfield_exit_flag) != 0) {  // 3.
        mem_write32(sw::big_hit, 0);
        mem_write32(sw::enemy_hit_remark, 0);
        mem_write32(sw::repeat_victim, 0);
        mem_write32(sw::parameter_match, 0);
    }
    const speech_choice choice = choose_speech();  // 4.
    if (choice.chosen) {
        regs.ebx = full_volume;
        regs.eax = current_creature();
        guest_call(creature_pan, play_event_speech_address);
        regs.edx = regs.eax;
        regs.eax = choice.sample;
        regs.ecx = speaker_index(choice.voice);
        guest_call(play_sound, play_event_speech_address);
        if (choice.first_hit) mem_write32(sw::first_hit_state, static_cast<u32>(-1));
    }
    guest_call(reset_creature_events, play_event_speech_address);  // 5.
    guest_return();
}

// speech_events (0x40fc4a): settles every creature's pending damage (health
// not below 0, the amount shown as a rising number), then, while damage was
// still collected as pending, lets one creature speak; from then on damage
// applies at once. EAX changed.
GUEST_FUNCTION(speech_events) {
    push_callee_saved();
    guest_call(compare_turn_damage, speech_events_address);  // 1.
    for (u32 n = 0; n < creatures; ++n) {                    // 2.
        const u32 record = creature_record::at(n);
        mem_write32(record + creature_record::damage_mark, 0);
        const i32 pending = read_i32(record + creature_record::pending_damage);
        if (pending != 0) {
            const i32 health = read_i32(record + creature_record::health);
            i32 shown = pending;
            i32 left = health - pending;
            if (pending >= health) {
                left = 0;
                shown = health;
                mem_write32(turn_state_block::playfield_exit_flag, 1);
            }
            mem_write32(record + creature_record::health, static_cast<u32>(left));
            mem_write32(record + creature_record::pending_damage, 0);
            regs.eax = n;
            guest_call(draw_label_health, speech_events_address);
            mem_write32(record + creature_record::damage_countdown, damage_number_start);
            regs.eax = n;
            regs.edx = static_cast<u32>(shown);
            guest_call(draw_label_value, speech_events_address);
            mem_write32(turn_state_block::camera_hold, settle_ticks);
            mem_write32(round_globals_block::team_loss_flags + 4 * (n / creatures_per_team), 1);
        }
        back_edge();
    }
    if (mem_read32(turn_state_block::damage_phase) == 0) guest_call(play_event_speech, speech_events_address);  // 3.
    mem_write32(round_globals_block::replay_marker_phase, 0);                                                   // 4.
    mem_write32(turn_state_block::damage_phase, 1);
    mem_write32(turn_state_block::word_628aec, 0);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
