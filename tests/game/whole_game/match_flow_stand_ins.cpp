/*
 * Three host functions do the work of new_game, start_game_from_settings and setup_teams directly
 * on guest memory, and match_flow_stand_in picks one by name. Nothing passes between them as
 * arguments: new_game writes the team count and slot_team_table, then starts the round with a
 * guest call, and setup_teams reads both to decide which of the 16 creatures play. That order
 * matters, since setup_teams would otherwise work from old slots.
 */
#include "tests/game/whole_game/match_flow_stand_ins.h"

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/movie_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/entries.h"
#include "host/core/guest.h"
#include "host/core/recompiled.h"

namespace {

using namespace krnx;
namespace go = game_options_block;
namespace ms = menu_state_block;

// Guest words of the match flow the stand-ins keep.
constexpr u32 match_round_count = 0x4620ef, new_match_flag = 0x45dce7, new_round_flag = 0x45dce3;
// Both addresses belong to creature 0; creature c lies 48 * c bytes further, so the state of
// creature 5 is at 0x6336b4 + 240 = 0x6337a4.
constexpr u32 creature_stats_state = 0x6336b4, creature_stats_last_health = 0x63369c, creature_stats_size = 48;

// Signed, so that an empty slot's 0xffffffff reads as -1 and fails the slot >= 0 test.
i32 word(u32 address) { return static_cast<i32>(mem_read32(address)); }

// A call of a guest routine from the stand-in, which keeps every register
// but EAX for its caller.
u32 call(recompiled_fn fn, u32 eax = 0, u32 edx = 0) {
    regs.eax = eax;
    regs.edx = edx;
    guest_call(fn, new_game_address);
    return regs.eax;
}

// The destructor puts back the registers copied at construction but leaves EAX as the last guest
// call set it. Declare it before the first call, or the copy already holds changed registers.
struct kept_registers {
    guest_registers saved = regs;
    ~kept_registers() {
        const u32 eax = regs.eax;
        regs = saved;
        regs.eax = eax;
    }
};

// A turn_time_option of 10 gives a turn_length of 500 ticks. The seed loop draws its bound again
// before every pass, so moving that call out of the condition would change the number of random
// calls.
void start_game_from_settings_stand_in() {
    kept_registers kept;
    // 2.-4. (no scenario; the tool stock from the settings)
    mem_write32(new_round_flag, 1);
    mem_write32(turn_state_block::turn_counter, 0);
    call(set_team_tool_counts);
    call(copy_teams);
    // 5.
    mem_write32(turn_state_block::turn_length, mem_read32(settings_image::turn_time_option) * 50);
    // 6.
    for (i32 n = 0; n < static_cast<i32>(call(ai_random_range, 5, 10)); ++n)
        mem_write32(go::landscape_seed, mem_read32(go::landscape_seed) + call(ai_random_range, 0, 32767));
    // 7. and 9.
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(computer_player::creature, static_cast<u32>(-1));
    mem_write32(go::round_start_request, 1);
    call(round_timer_set);
    // new_game zeroes this count before it calls here, so a match's first round leaves it at 1.
    mem_write32(match_round_count, mem_read32(match_round_count) + 1);
}

void new_game_stand_in() {
    kept_registers kept;
    call(clear_team_tool_counts);
    mem_write32(new_match_flag, 1);
    mem_write32(match_round_count, 0);
    const bool demo = word(menu_driver_words::quiet_flag) != 0;
    if (demo) mem_write32(chosen_teams::chosen_team_count, call(random_range, 2, 4));
    const u32 teams = mem_read32(chosen_teams::chosen_team_count);
    mem_write32(go::team_count, teams);
    call(reset_creature_stats);
    for (u32 t = 0; t < 4; ++t) {
        mem_write32(team_totals_record::at(t) + team_totals_record::rounds_won, 0);
        // Slots from the team count up keep this -1, which setup_teams takes as no team.
        mem_write32(ms::slot_team_table + 4 * t, static_cast<u32>(-1));
    }
    // 9. The demonstration's teams from records 16 to 19, else those of the
    // mask, lowest first.
    const u32 first = demo ? call(random_range, 0, 3) : 0;
    const u32 mask = mem_read32(chosen_teams::chosen_team_mask);
    // b carries over from slot to slot, and b++ steps past the bit just used: mask 0b1010 with two
    // teams gives slot 0 record 1 and slot 1 record 3.
    u32 b = 0;
    for (u32 t = 0; t < teams && t < 4; ++t) {
        if (demo) {
            // The & 3 wraps within the four records: first = 3 with three teams gives 19, 16, 17.
            mem_write32(ms::slot_team_table + 4 * t, 16 + ((first + t) & 3));
            continue;
        }
        while (b < 32 && (mask & (1u << b)) == 0) ++b;
        mem_write32(ms::slot_team_table + 4 * t, b++);
    }
    call(reset_match_time);
    call(start_game_from_settings);
    mem_write32(movie_table::movie_request, 1);
}

void setup_teams_stand_in() {
    kept_registers kept;
    call(mark_creatures_from_option);
    for (u32 t = 0; t < 4; ++t) {
        const u32 health = mem_read32(ms::slot_health_table + 4 * t);
        mem_write32(go::start_health + 4 * t, health);
        for (u32 k = 0; k < 4; ++k) {
            // Set for all 16 creatures before the next loop, which copies it into the last health
            // of those that play.
            mem_write32(creature_record::at(4 * t + k) + creature_record::health, health);
            call(draw_label_health, 4 * t + k);
        }
    }
    const i32 teams = word(go::team_count);
    for (u32 t = 0; t < 4; ++t) {
        const i32 slot = word(ms::slot_team_table + 4 * t);
        for (u32 k = 0; k < 4; ++k) {
            const u32 c = 4 * t + k, creature = creature_record::at(c);
            // The slot's range is tested first, so team_record::at never gets -1. The creatures'
            // words follow in_use, one each: k = 2 reads in_use + 12.
            const bool plays = static_cast<i32>(t) < teams && slot >= 0 && slot < static_cast<i32>(team_record::count) &&
                               mem_read32(team_record::at(static_cast<u32>(slot)) + team_record::in_use + 4 + 4 * k) != 0;
            if (plays) {
                mem_write32(creature_stats_state + creature_stats_size * c, 1);
                mem_write32(creature_stats_last_health + creature_stats_size * c,
                            mem_read32(creature + creature_record::health));
                continue;
            }
            // An x of 0 marks a creature as out of play.
            mem_write32(creature + creature_record::x, 0);
            mem_write32(creature_stats_state + creature_stats_size * c, 0);
            if (static_cast<i32>(t) < teams) {
                mem_write32(creature + creature_record::speed_x, 0);
                mem_write32(creature + creature_record::speed_y, 0);
            }
        }
    }
}

}  // namespace

stand_in_behaviour match_flow_stand_in(const std::string& name) {
    if (name == "new_game") return new_game_stand_in;
    if (name == "start_game_from_settings") return start_game_from_settings_stand_in;
    if (name == "setup_teams") return setup_teams_stand_in;
    return {};
}
