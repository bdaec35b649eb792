// The computer player's entry of every game tick: it takes over the current
// creature of a computer-played team, releases the game keys and mouse
// buttons on each tick it plays, and steps the plan until the turn has run
// too long.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace ai;
namespace ts = turn_state_block;

constexpr i32 turn_tick_limit = 3000;
constexpr u32 give_up_tool = 61, give_up_parameter = 50, give_up_mode = 1;

u32 control_word_of_current_team() {
    const i32 team = read_i32(ts::current_creature) / 4;
    return mem_read32(cp::team_control(static_cast<u32>(team)));
}

}  // namespace

// ai_release_keys (0x42555c): no arguments. EDX := 0, clear_game_keys, both
// mouse buttons := EDX. Keeps EDX and every register but AH (0).
GUEST_FUNCTION(ai_release_keys) {
    push_registers({edx});
    regs.edx = 0;
    guest_call(clear_game_keys, ai_release_keys_address);
    mem_write32(frame_globals_block::mouse_right, regs.edx);
    mem_write32(frame_globals_block::mouse_left_button, regs.edx);
    pop_registers({edx});
    guest_return();
}

// ai_turn_timeout (0x4295eb): no arguments. Counts ai_turn_ticks; EAX = 1
// below 3000, else 0 after steering to tool state 61 (ai_drive_tool 61, 50,
// 1) and pressing Space once it is held. Keeps EBX, EDX.
GUEST_FUNCTION(ai_turn_timeout) {
    push_registers({ebx, edx});
    // 1.
    const i32 ticks = read_i32(cp::turn_ticks) + 1;
    write_i32(cp::turn_ticks, ticks);
    if (ticks < turn_tick_limit) {
        regs.eax = 1;
    } else {
        // 2.
        regs.eax = give_up_tool;
        regs.edx = give_up_parameter;
        regs.ebx = give_up_mode;
        guest_call(ai_drive_tool, ai_turn_timeout_address);
        if (regs.eax != 0) mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
        regs.eax = 0;
    }
    pop_registers({ebx, edx});
    guest_return();
}

// is_computer_turn (0x42962e): no arguments. EAX = 1 when the control word of
// the current creature's team is below 3 (signed), else 0. Keeps EDX.
GUEST_FUNCTION(is_computer_turn) {
    regs.eax = static_cast<i32>(control_word_of_current_team()) < cp::human ? 1 : 0;
    guest_return();
}

// ai_tick (0x429653): no arguments, no result; called by game_tick every
// tick. While play runs (no replay playback, no menu, no input hold, the
// turn's tool flag set): an active computer player whose creature still has
// the turn counts the tick, releases the keys and steps the plan
// (ai_release_keys, ai_turn_timeout, ai_state_machine); otherwise a team
// whose control word is below 3 is taken over (ai_release_keys,
// ai_rate_targets, state 1). Keeps ECX, EDX, ESI.
GUEST_FUNCTION(ai_tick) {
    push_registers({ecx, edx, esi});
    // 1.
    if (mem_read32(replay_words::playing) != 0 || mem_read32(game_options_block::menu_open_flag) != 0 ||
        mem_read32(ts::input_blocked) != 0 || mem_read32(ts::controls_enabled) == 0) {
        pop_registers({ecx, edx, esi});
        guest_return();
        return;
    }
    // 2.
    if (mem_read32(cp::active) != 0) {
        if (mem_read32(ts::current_creature) != mem_read32(cp::creature)) {
            guest_call(ai_release_keys, ai_tick_address);
            mem_write32(cp::active, 0);
        }
        if (mem_read32(cp::active) != 0) {
            write_i32(cp::control_ticks, read_i32(cp::control_ticks) + 1);
            guest_call(ai_release_keys, ai_tick_address);
            guest_call(ai_turn_timeout, ai_tick_address);
            if (regs.eax != 0) guest_call(ai_state_machine, ai_tick_address);
            pop_registers({ecx, edx, esi});
            guest_return();
            return;
        }
    }
    // 3.
    const u32 control = control_word_of_current_team();
    if (static_cast<i32>(control) < cp::human) {
        // 4.
        guest_call(ai_release_keys, ai_tick_address);
        mem_write32(cp::active, 1);
        mem_write32(cp::level, control);
        mem_write32(cp::plan_ticks, 0);
        mem_write32(cp::creature, mem_read32(ts::current_creature));
        guest_call(ai_rate_targets, ai_tick_address);
        mem_write32(cp::state, 1);
        mem_write32(cp::turn_ticks, 0);
        mem_write32(cp::control_ticks, 0);
    }
    pop_registers({ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
