// The link session start: every machine announces itself again and again
// while a start delay counts down, adopts the lowest countdown it hears and
// starts on a key; then the machines are put in one agreed order, the
// first leads, the session seed is fixed and the settings files compared.
#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_printf.h"
#include "game/link/link_settings.h"
#include "game/link/link_setup_messages.h"
#include "game/link/session_messages.h"
#include "game/system/timer_state.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace krnx {

namespace {

constexpr u32 seed_factor = 0xB731137B;
constexpr u32 local_countdown = 0, local_count = 4;  // the last printed values

u32 game_clock() { return mem_read32(timer_state::game_clock); }
u32 record(u32 n, u32 field) { return link_player_record::at(n) + field; }
u32 player_count() { return mem_read32(link_play::link_player_count); }

void drain_keys(u32 caller) {
    for (;;) {
        guest_call(rt_kbhit, caller);
        if (regs.eax == 0) break;
        guest_call(rt_getch, caller);
        back_edge();
    }
}

// A serial session id from the time of day: (hundredths x 123) mod 256.
u32 draw_session_id(u32 caller) {
    guest_call(time_of_day_hundredths, caller);
    const u32 id = (regs.eax * 123) & 0xFF;
    mem_write32(link_play::serial_session_ids, id);
    mem_write32(record(0, link_player_record::frame), id);
    return id;
}

// Preparation, the countdown loop and the ordering's common start. The
// caller has saved the registers and reserved the two locals.
void run_countdown(bool serial, u32 caller) {
    const u32 locals = regs.esp;
    mem_write32(locals + local_countdown, 0xFFFFFFFFu);
    mem_write32(locals + local_count, 0xFFFFFFFFu);
    // 2.
    if (serial) drain_keys(caller);
    // 3.-4.
    guest_call(reset_link_players, caller);
    mem_write32(record(0, link_player_record::input_mask), link_player_record::announce_marker);
    guest_call(checksum_settings_file, caller);
    mem_write8(record(0, link_player_record::mouse_dy), static_cast<u8>(regs.eax));
    // 5.
    if (serial) {
        draw_session_id(caller);
    } else {
        guest_call(time_of_day_hundredths, caller);
        mem_write32(record(0, link_player_record::frame), regs.eax * seed_factor);
    }
    // 6.
    mem_write32(timer_state::game_clock, 0);
    u32 boundary = 0;
    i32 countdown = static_cast<i32>(mem_read32(link_settings::link_start_delay));
    mem_write32(link_play::link_player_count, 1);
    u32 next_announcement = game_clock() + 10;
    // 7. and the loop.
    while (countdown > 0) {
        // 1.
        if (static_cast<i32>(next_announcement) <= static_cast<i32>(game_clock())) {
            mem_write8(record(0, link_player_record::mouse_dx), static_cast<u8>(countdown));
            if (serial) {
                regs.eax = link_player_record::at(0);
                guest_call(serial_send_packet, caller);
            } else {
                for (u32 i = 4; i > 0; --i) push32(mem_read32(link_player_record::at(0) + 4 * (i - 1)));
                regs.eax = 0xFFFFFFFFu;
                guest_call(ipx_send_packet, caller);
            }
            next_announcement = game_clock() + (serial ? 5 : 10);
        }
        // 2.
        while (boundary <= game_clock()) {
            --countdown;
            boundary += 50;
            back_edge();
        }
        // 3.
        if (serial) {
            guest_call(serial_receive_announcements, caller);
            if (regs.eax != 0) {
                const u32 other = mem_read32(record(1, link_player_record::frame));
                if (other == mem_read32(link_play::serial_session_ids)) {
                    draw_session_id(caller);
                } else {
                    mem_write32(link_play::link_player_count, 2);
                    mem_write32(link_play::serial_session_ids + 4, other & 0xFF);
                }
            }
        } else {
            guest_call(ipx_receive_announcements, caller);
        }
        // 4.
        for (u32 i = 1; i < player_count(); ++i) {
            const i32 theirs = static_cast<i8>(mem_read8(record(i, link_player_record::mouse_dx)));
            if (theirs < countdown) {
                countdown = theirs;
                boundary = game_clock() + 50;
            }
            back_edge();
        }
        // 5.
        if (countdown > 1) {
            guest_call(rt_kbhit, caller);
            if (regs.eax != 0) {
                drain_keys(caller);
                countdown = 1;
                boundary = game_clock() + 50;
            }
        }
        // 6.-7.
        if (countdown < 0) countdown = 0;
        if (static_cast<u32>(countdown) != mem_read32(locals + local_countdown) ||
            player_count() != mem_read32(locals + local_count)) {
            link_printf(session_messages::status_line, {player_count(), static_cast<u32>(countdown)}, caller);
            mem_write32(locals + local_countdown, static_cast<u32>(countdown));
            mem_write32(locals + local_count, player_count());
        }
        // 8.
        regs.eax = rt_krnx_stdout_stream;
        guest_call(rt_fflush, caller);
        back_edge();
    }
}

void push_all() {
    push_callee_saved();
    regs.esp -= 8;
}
void pop_all() {
    regs.esp += 8;
    pop_callee_saved();
}

void print_player(u32 index, u32 caller) {
    regs.eax = index;
    guest_call(print_link_player, caller);
}

}  // namespace

// 0x42e372. The session start over IPX (up to 16 machines); leaves the
// player count, the order by address, the leader, the seed (the leader's
// random number) and cleared records. Keeps every register but EAX.
GUEST_FUNCTION(start_ipx_session) {
    push_all();
    run_countdown(false, start_ipx_session_address);
    // 1.-2.
    guest_call(order_players_by_address, start_ipx_session_address);
    link_printf(link_setup_messages::line_end, {}, start_ipx_session_address);
    for (u32 i = 0; i < player_count(); ++i) {
        print_player(i, start_ipx_session_address);
        back_edge();
    }
    link_printf(session_messages::leader_label, {}, start_ipx_session_address);
    print_player(mem_read32(link_play::leader_index), start_ipx_session_address);
    // 3.
    const u32 seed = mem_read32(record(mem_read32(link_play::leader_index), link_player_record::frame));
    mem_write32(link_play::link_session_seed, seed);
    link_printf(session_messages::seed_line, {seed}, start_ipx_session_address);
    // 4.-5.
    guest_call(compare_settings_checksums, start_ipx_session_address);
    guest_call(reset_link_players, start_ipx_session_address);
    pop_all();
    guest_return();
}

// 0x42e7b1. The session start over the serial line (two machines): the
// higher session id leads, the seed is id A x id B x B731137Bh; equal ids
// leave this machine alone. Keeps every register but EAX.
GUEST_FUNCTION(start_serial_session) {
    push_all();
    run_countdown(true, start_serial_session_address);
    // 1.
    const u32 ids = link_play::serial_session_ids;
    const bool leads = mem_read32(ids) > mem_read32(ids + 4);
    for (u32 k = 0; k < 2; ++k) {
        const u32 v = leads ? k : 1 - k;
        mem_write32(link_play::order_at(k), v);
        mem_write32(link_play::position_at(k), v);
    }
    const u32 leader = mem_read32(link_play::order_at(0));
    mem_write32(link_play::leader_index, leader);
    mem_write32(link_play::leader_flag, leader == 0 ? 1 : 0);
    // 2.
    link_printf(link_setup_messages::line_end, {}, start_serial_session_address);
    for (u32 i = 0; i < player_count(); ++i) {
        link_printf(session_messages::serial_player, {i, mem_read32(ids + 4 * (i & 1))}, start_serial_session_address);
        back_edge();
    }
    link_printf(session_messages::leader_label, {}, start_serial_session_address);
    link_printf(session_messages::serial_leader, {leader, mem_read32(ids + 4 * (leader & 1))},
                start_serial_session_address);
    // 3.
    const u32 seed = mem_read32(record(0, link_player_record::frame)) *
                     mem_read32(record(1, link_player_record::frame)) * seed_factor;
    mem_write32(link_play::link_session_seed, seed);
    link_printf(session_messages::seed_line, {seed}, start_serial_session_address);
    // 4.-5.
    guest_call(compare_settings_checksums, start_serial_session_address);
    if (mem_read32(ids) == mem_read32(ids + 4)) {
        link_printf(session_messages::ids_equal, {}, start_serial_session_address);
        mem_write32(link_play::link_player_count, 1);
    }
    // 6.
    guest_call(reset_link_players, start_serial_session_address);
    pop_all();
    guest_return();
}

}  // namespace krnx
