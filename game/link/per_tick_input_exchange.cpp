// The per-tick input exchange: once per frame the leader waits until every
// follower has acknowledged its last target, merges the input that counts
// and sends a new target with it; a follower waits for that record, runs
// its game clock to the target and answers with its own input. With link
// play off only the typed characters move on to key_queue.
#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/link/link_overlay_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/link/team_control.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

u32 game_clock() { return mem_read32(timer_state::game_clock); }
u32 tick_count() { return mem_read32(turn_state_block::game_tick_count); }
u32 own_record() { return link_player_record::at(0); }
u32 leader_record() { return link_player_record::at(mem_read32(link_play::leader_index)); }
bool serial() { return mem_read32(link_play::link_serial) != 0; }
void count_up(u32 counter) { mem_write32(counter, mem_read32(counter) + 1); }

void receive_step(u32 caller) {
    if (serial())
        guest_call(serial_receive_records, caller);
    else
        guest_call(ipx_receive_records, caller);
}

// Record 0 to one player index (the leader) or, with -1, to every other.
void send_own_record(u32 destination, u32 caller) {
    if (serial()) {
        regs.eax = own_record();
        guest_call(serial_send_packet, caller);
        return;
    }
    for (u32 i = 4; i > 0; --i) push32(mem_read32(own_record() + 4 * (i - 1)));
    regs.eax = destination;
    guest_call(ipx_send_packet, caller);
}

i32 clamp_to_byte(i32 v) { return v > 127 ? 127 : v < -128 ? -128 : v; }

// The next character of key_input_queue for the record; none while the
// overlay edits its line.
u8 record_character(u32 caller) {
    if (mem_read32(link_overlay_state::state) == link_overlay_state::state_typing) return 0;
    guest_call(get_input_key, caller);
    return static_cast<u8>(regs.eax);
}

void fill_own_record(u32 mask, i32 dx, i32 dy, u8 character) {
    mem_write32(own_record() + link_player_record::input_mask, mask);
    mem_write8(own_record() + link_player_record::mouse_dx, static_cast<u8>(dx));
    mem_write8(own_record() + link_player_record::mouse_dy, static_cast<u8>(dy));
    mem_write8(own_record() + link_player_record::character, character);
}

// The three locals below the saved registers: mask, dy, dx.
constexpr u32 local_mask = 0, local_dy = 4, local_dx = 8;

// The abort of an exchange out of step: its message into the abort text,
// then link_abort (does not come back).
void abort_out_of_step() {
    push32(link_exchange_state::out_of_step_message);
    push32(link_abort_message::first);
    guest_call(rt_sprintf, link_exchange_tick_address);
    regs.esp += 8;
    guest_call(link_abort, link_exchange_tick_address);
}

}  // namespace

// 0x42ee11. One receive step; EAX = the lowest frame of records 1 to
// link_player_count - 1 (unsigned), 0xFFFFFFFF below two players. Keeps
// EBX, ECX, EDX and ESI.
GUEST_FUNCTION(poll_acknowledged_frame) {
    push_registers({ebx, ecx, edx, esi});
    receive_step(poll_acknowledged_frame_address);
    u32 lowest = 0xFFFFFFFFu;
    for (u32 i = 1; i < mem_read32(link_play::link_player_count); ++i) {
        const u32 frame = mem_read32(link_player_record::at(i) + link_player_record::frame);
        if (frame < lowest) lowest = frame;
        back_edge();
    }
    regs.eax = lowest;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42eeca. On the leader: waits until every follower has acknowledged
// record 0's frame, sending record 0 again every link_resend_interval ticks
// and polling the abort keys; a wait of more than 50 ticks is not caught up.
// Keeps every register but EAX.
GUEST_FUNCTION(wait_for_acknowledgements) {
    if (mem_read32(link_play::leader_flag) == 0) {
        guest_return();
        return;
    }
    push_callee_saved();
    // 1.
    u32 deadline = game_clock() + mem_read32(link_settings::link_resend_interval);
    const u32 started = game_clock();
    // 2.
    for (;;) {
        guest_call(poll_acknowledged_frame, wait_for_acknowledgements_address);
        if (regs.eax >= mem_read32(own_record() + link_player_record::frame)) break;
        guest_call(link_timeout_poll, wait_for_acknowledgements_address);
        if (game_clock() >= deadline) {
            send_own_record(0xFFFFFFFFu, wait_for_acknowledgements_address);
            count_up(link_exchange_state::link_resend_count);
            deadline = game_clock() + mem_read32(link_settings::link_resend_interval);
        }
        guest_call(poll_abort_keys, wait_for_acknowledgements_address);
        back_edge();
    }
    // 3.
    guest_call(reset_link_timeout, wait_for_acknowledgements_address);
    if (started + 50 < game_clock()) mem_write32(timer_state::game_clock, started);
    // 4.
    count_up(link_exchange_state::link_exchange_count);
    pop_callee_saved();
    guest_return();
}

// 0x42f8b9. Once per frame from the main loop. Link play off: every typed
// character moves from key_input_queue to key_queue. On: the out-of-step
// test, team control and the overlay, one receive step, then the leader's
// or the follower's half of the exchange. Keeps every register but EAX.
GUEST_FUNCTION(link_exchange_tick) {
    // 1.
    push_callee_saved();
    regs.esp -= 12;
    const u32 locals = regs.esp;
    // 2.
    mem_write32(locals + local_dx,
                mem_read32(frame_globals_block::mouse_x) - mem_read32(frame_globals_block::mouse_prev_x));
    mem_write32(locals + local_dy,
                mem_read32(frame_globals_block::mouse_y) - mem_read32(frame_globals_block::mouse_prev_y));
    // 3.
    if (mem_read32(link_play::link_play_on) == 0) {
        for (;;) {
            guest_call(get_input_key, link_exchange_tick_address);
            if ((regs.eax & 0xFF) == 0) break;
            guest_call(put_key, link_exchange_tick_address);
            back_edge();
        }
    } else {
        // 4.
        if (mem_read32(leader_record() + link_player_record::frame) < tick_count()) {
            abort_out_of_step();
            return;  // not reached
        }
        // 5.-7.
        guest_call(update_team_control, link_exchange_tick_address);
        guest_call(run_link_overlay, link_exchange_tick_address);
        receive_step(link_exchange_tick_address);
        guest_call(input_mask_from_keys, link_exchange_tick_address);
        mem_write32(locals + local_mask, regs.eax);
        // 8.
        if (mem_read32(link_play::leader_flag) != 0) {
            // L1.-L2.
            guest_call(wait_for_acknowledgements, link_exchange_tick_address);
            while (tick_count() == game_clock()) {
                receive_step(link_exchange_tick_address);
                back_edge();
            }
            const u32 control = mem_read32(team_control::link_control_mask);
            u32 mask = mem_read32(locals + local_mask);
            i32 dx = static_cast<i32>(mem_read32(locals + local_dx));
            i32 dy = static_cast<i32>(mem_read32(locals + local_dy));
            // L3.-L4.
            if ((control & 1) == 0) mask = 0, dx = 0, dy = 0;
            mem_write32(team_control::link_click_player, (mask & 0x60000000u) != 0 ? 1 : 0);
            // L5.
            for (u32 i = 1; i < mem_read32(link_play::link_player_count); ++i) {
                const u32 r = link_player_record::at(i);
                regs.eax = mem_read8(r + link_player_record::character);
                guest_call(put_input_key, link_exchange_tick_address);
                const u32 their_mask = mem_read32(r + link_player_record::input_mask);
                if (i < 32 && (control >> i & 1) != 0) {
                    mask |= their_mask;
                    dx += static_cast<i8>(mem_read8(r + link_player_record::mouse_dx));
                    dy += static_cast<i8>(mem_read8(r + link_player_record::mouse_dy));
                }
                mem_write8(r + link_player_record::mouse_dx, 0);
                mem_write8(r + link_player_record::mouse_dy, 0);
                mem_write8(r + link_player_record::character, 0);
                if ((their_mask & 0x60000000u) != 0) mem_write32(team_control::link_click_player, i + 1);
                back_edge();
            }
            // L6.-L7.
            const u8 character = record_character(link_exchange_tick_address);
            dx = clamp_to_byte(dx);
            dy = clamp_to_byte(dy);
            // L8.
            u32 target = game_clock();
            const u32 last = mem_read32(own_record() + link_player_record::frame);
            if (target > last + link_exchange_state::step_limit) {
                target = last + link_exchange_state::step_limit;
                mem_write32(timer_state::game_clock, target);
                count_up(link_exchange_state::link_clock_clamp_count);
            }
            mem_write32(own_record() + link_player_record::frame, target);
            // L9.-L10.
            fill_own_record(mask, dx, dy, character);
            send_own_record(0xFFFFFFFFu, link_exchange_tick_address);
        } else {
            // F1.-F2.
            u32 deadline = game_clock() + mem_read32(link_settings::link_resend_interval);
            while (mem_read32(leader_record() + link_player_record::frame) == tick_count()) {
                guest_call(link_timeout_poll, link_exchange_tick_address);
                if (game_clock() >= deadline) {
                    send_own_record(mem_read32(link_play::leader_index), link_exchange_tick_address);
                    count_up(link_exchange_state::link_resend_count);
                    deadline = game_clock() + mem_read32(link_settings::link_resend_interval);
                }
                guest_call(poll_abort_keys, link_exchange_tick_address);
                receive_step(link_exchange_tick_address);
                back_edge();
            }
            // F3.
            guest_call(reset_link_timeout, link_exchange_tick_address);
            count_up(link_exchange_state::link_exchange_count);
            // F4.-F5.
            const i32 dx = clamp_to_byte(static_cast<i32>(mem_read32(locals + local_dx)));
            const i32 dy = clamp_to_byte(static_cast<i32>(mem_read32(locals + local_dy)));
            const u32 target = mem_read32(leader_record() + link_player_record::frame);
            // A leader steps at most step_limit ticks at a time: a frame
            // further ahead is a damaged or foreign record, which would
            // have the main loop run ticks up to it.
            if (target - tick_count() > link_exchange_state::step_limit) {
                abort_out_of_step();
                return;  // not reached
            }
            mem_write32(own_record() + link_player_record::frame, target);
            mem_write32(timer_state::game_clock, target);
            // F6.-F8.
            const u8 character = record_character(link_exchange_tick_address);
            fill_own_record(mem_read32(locals + local_mask), dx, dy, character);
            send_own_record(mem_read32(link_play::leader_index), link_exchange_tick_address);
        }
    }
    regs.esp += 12;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
