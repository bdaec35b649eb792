// Creatures and teams dropping out of a round: a creature taken off the
// playfield with its sound and message, teams whose health is gone announced
// once, and the count of the teams still in play that asks for the replay of
// the last shot and ends the round when at most one team is left.
#include "game/creatures_text/message_queue.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ts = turn_state_block;
namespace cr = creature_record;
namespace rg = round_globals_block;

constexpr u32 watch_ticks = 50, message_second_value = 50, full_volume = 255;
constexpr u32 resting_power = 16, tool_state_when_lost = 4, round_end_ticks = 75;
constexpr u32 team_records = 4 * cr::size;  // 688
constexpr u32 teams = 4;

// Beyond the right edge (960 pixels; a negative x counts too) and below the
// lowest row a creature stands on (382 pixels).
constexpr u32 right_edge = 0x78000;
constexpr i32 lowest_row = 0x2fc00;

// The samples of a creature leaving: off the side, and falling out of the
// bottom into the water of scenery sets 2 and 3 or any other.
constexpr u32 side_sample = 42, set_2_splash = 65, set_3_splash = 64, splash = 14;

// The sample of a creature leaving at its position, 0 for none.
u32 leaving_sample(u32 record) {
    if (mem_read32(record + cr::x) > right_edge) return side_sample;
    if (static_cast<i32>(mem_read32(record + cr::y)) <= lowest_row) return 0;
    switch (mem_read32(frame_globals_block::scenery_set)) {
        case 2: return set_2_splash;
        case 3: return set_3_splash;
        default: return splash;
    }
}

// The count of both counting functions: is_team_alive for teams 0..3, the
// first result stored into teams_in_play and the others added, the last team
// found alive kept. EDX holds the team across the calls; the game makes the
// four calls one after the other, with no loop between them.
void count_teams_in_play(u32 from) {
    for (regs.edx = 0; regs.edx < teams; ++regs.edx) {
        regs.eax = regs.edx;
        guest_call(is_team_alive, from);
        if (regs.edx == 0)
            mem_write32(ts::teams_in_play, regs.eax);
        else
            mem_write32(ts::teams_in_play, mem_read32(ts::teams_in_play) + regs.eax);
        if (regs.eax != 0) mem_write32(rg::last_team_in_play, regs.edx);
    }
}

bool at_most_one_team() { return static_cast<i32>(mem_read32(ts::teams_in_play)) <= 1; }

}  // namespace

// creature_leaves_playfield (0x40849f): EAX = creature n. Takes it off the
// playfield: its leaving sound at its position (off the side, or out of the
// bottom by the scenery set; then the creature-lost event), the team's first
// member's event, its team's loss flag, its record cleared to absent (x 0)
// with health 0 and tool state 4, the shot power back at rest, one control of
// the turn taken away when it is the current creature, the camera held 50
// ticks, and the message naming it. Calls creature_pan and play_sound (with a
// sound), post_message. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX changed.
GUEST_FUNCTION(creature_leaves_playfield) {
    // 1. The pushed EAX is the local copy of n.
    push_callee_saved();
    push32(regs.eax);
    const u32 n = mem_read32(regs.esp);
    const u32 record = cr::at(n);
    mem_write32(ts::playfield_exit_flag, 1);  // 2.
    // 3.-4.
    const u32 sample = leaving_sample(record);
    if (sample != 0) {
        regs.eax = n;
        regs.ecx = n;
        regs.ebx = full_volume;
        guest_call(creature_pan, creature_leaves_playfield_address);
        regs.edx = regs.eax;
        regs.eax = sample;
        guest_call(play_sound, creature_leaves_playfield_address);
        mem_write32(speech_words::creature_lost, 1);
    }
    if ((n & 3) == 0) mem_write32(speech_words::team_first_lost, 1);  // 5.
    mem_write32(rg::team_loss_flags + 4 * (n / 4), 1);                // 6.
    // 7.
    for (u32 field : {cr::motion_word, cr::speed_x, cr::speed_y, cr::x, cr::health, cr::pending_damage,
                      cr::damage_countdown, cr::moving})
        mem_write32(record + field, 0);
    mem_write32(ts::shot_power, resting_power);  // 8.
    // 9.
    if (n == mem_read32(ts::current_creature)) {
        const i32 controls = static_cast<i32>(mem_read32(ts::controls_enabled)) - 1;
        mem_write32(ts::controls_enabled, static_cast<u32>(controls < 0 ? 0 : controls));
    }
    // 10.
    mem_write32(record + cr::tool_state, tool_state_when_lost);
    mem_write32(record + cr::action_state, 0);
    mem_write32(record + cr::animation_phase, 0);
    mem_write32(ts::tool_motion_flag, 0);
    mem_write32(ts::camera_hold, watch_ticks);
    // 11.
    regs.eax = message_templates::suffix_line;
    regs.edx = n;
    regs.ebx = message_second_value;
    guest_call(post_message, creature_leaves_playfield_address);
    // 12.
    back_edge();
    regs.esp += 4;
    pop_callee_saved();
    guest_return();
}

// announce_eliminated_teams (0x408413): no arguments, no result. For each team
// below the number of teams whose four creatures' health adds up to 0 (on the
// playfield or not) and that was not announced yet: marks it announced, posts
// the team message with its first creature, holds the camera 50 ticks. Calls
// post_message. EBX, ECX, EDX, ESI, EDI, EBP kept; EAX changed.
GUEST_FUNCTION(announce_eliminated_teams) {
    // 1. The local at ESP is the offset of the team's first record.
    push_callee_saved();
    push32(0);
    regs.esi = 0;
    regs.edi = team_records;
    // 2.
    while (static_cast<i32>(regs.esi) < static_cast<i32>(mem_read32(game_options_block::team_count))) {
        back_edge();
        // 2.1
        regs.edx = 0;
        for (regs.ecx = mem_read32(regs.esp); regs.ecx < regs.edi; regs.ecx += cr::size) {
            back_edge();
            regs.edx += mem_read32(cr::first + regs.ecx + cr::health);
        }
        // 2.2
        const u32 announced = ts::team_out_announced + 4 * regs.esi;
        if (regs.edx == 0 && mem_read32(announced) == 0) {
            mem_write32(announced, 1);
            regs.eax = message_templates::team_line;
            regs.edx = regs.esi * 4;
            regs.ebx = message_second_value;
            guest_call(post_message, announce_eliminated_teams_address);
            mem_write32(ts::camera_hold, watch_ticks);
        }
        // 2.3
        mem_write32(regs.esp, mem_read32(regs.esp) + team_records);
        regs.edi += team_records;
        ++regs.esi;
    }
    // 3.
    regs.esp += 4;
    pop_callee_saved();
    guest_return();
}

// is_team_alive (0x408897): EAX = team t. EAX = 1 when one of its creatures is
// on the playfield, in play, and has more health than damage pending (signed),
// else 0. EBX, ECX, EDX kept.
GUEST_FUNCTION(is_team_alive) {
    push_registers({ebx, ecx, edx});  // 1.
    regs.ebx = regs.eax * team_records;
    regs.ecx = regs.ebx + team_records;
    regs.edx = 0;
    // 2.
    do {
        if (regs.edx == 1) break;
        back_edge();
        const u32 record = cr::first + regs.ebx;
        if (mem_read32(record + cr::x) != 0 && mem_read32(record + cr::out_of_play) == 0 &&
            static_cast<i32>(mem_read32(record + cr::health)) >
                static_cast<i32>(mem_read32(record + cr::pending_damage)))
            regs.edx = 1;
        regs.ebx += cr::size;
    } while (static_cast<i32>(regs.ebx) < static_cast<i32>(regs.ecx));
    regs.eax = regs.edx;  // 3.
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// check_round_end_replay (0x4088e8): no arguments, no result. Counts the teams
// in play; with at most one left, marks the end-of-round replay requested and
// asks for the playback of the recorded shot. Calls is_team_alive four times,
// then request_replay_playback. EDX kept (the others as the callees keep
// them); EAX changed.
GUEST_FUNCTION(check_round_end_replay) {
    push32(regs.edx);
    count_teams_in_play(check_round_end_replay_address);  // 1.
    // 2.
    if (at_most_one_team()) {
        mem_write32(rg::round_end_replay_requested, 1);
        guest_call(request_replay_playback, check_round_end_replay_address);
    }
    regs.edx = pop32();  // 3.
    guest_return();
}

// check_round_over (0x408975): no arguments, no result. Counts the teams in
// play; with at most one left, ends the round: no round in progress, input
// blocked, the current creature's jump counter and the turn start delay
// cleared, the camera held 50 ticks, and with exactly one team left the
// round-end countdown started at 75. Calls is_team_alive four times. EBX, ECX,
// EDX kept; EAX changed.
GUEST_FUNCTION(check_round_over) {
    push_registers({ebx, ecx, edx});
    count_teams_in_play(check_round_over_address);  // 1.
    // 2.
    if (at_most_one_team()) {
        mem_write32(ts::round_in_play, 0);
        mem_write32(ts::input_blocked, 1);
        mem_write32(cr::at(mem_read32(ts::current_creature)) + cr::fall_counter, 0);
        mem_write32(ts::turn_start_delay, 0);
        mem_write32(ts::camera_hold, watch_ticks);
        if (mem_read32(ts::teams_in_play) == 1) mem_write32(rg::round_end_countdown, round_end_ticks);
    }
    pop_registers({ebx, ecx, edx});  // 3.
    guest_return();
}

}  // namespace krnx
