// Link set-up and shutdown: once per run the game decides from the link
// variable whether several machines play and over which medium, opens it,
// runs the session start and restarts the clocks for play; at the end the
// medium is closed and the link statistics printed.
#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_printf.h"
#include "game/link/link_settings.h"
#include "game/link/link_setup_messages.h"
#include "game/link/serial_rings.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "host/core/dpmi.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

namespace msg = link_setup_messages;

void set_text_mode(u32 caller) {
    regs.eax = (regs.eax & 0xFFFFFF00u) | 3;
    guest_call(set_screen_mode, caller);
}

// The address bytes as 4-bit digits, high digit first.
void print_digits(u32 first, u32 count, u32 caller) {
    for (u32 i = 0; i < count; ++i) {
        const u8 b = mem_read8(first + i);
        link_printf(msg::address_digit, {static_cast<u32>(b >> 4)}, caller);
        link_printf(msg::address_digit, {static_cast<u32>(b & 0x0F)}, caller);
        back_edge();
    }
}

// count x 100 / exchanges, 32-bit and signed.
u32 percent(u32 count, u32 exchanges) {
    return static_cast<u32>(guest_idiv(static_cast<i32>(count * 100), static_cast<i32>(exchanges)));
}

}  // namespace

// 0x42ea65. No arguments, no result. Reads the link settings; with them
// opens IPX (after the installation check) or the serial port, runs the
// session start, restarts the game clock, the tick count and record 0's
// frame, and installs the link settings file when another machine joined.
// Keeps EBX, ECX, EDX, ESI, EDI and EBP.
GUEST_FUNCTION(link_setup) {
    // 1.
    push_callee_saved();
    regs.esp -= 52;
    const u32 structure = regs.esp;
    // 2.-3.
    mem_write32(link_play::link_play_on, 0);
    mem_write32(link_play::link_serial, 0);
    regs.eax = msg::settings_variable;
    guest_call(rt_getenv, link_setup_address);
    mem_write32(settings_file::settings_file_name, regs.eax);
    // 4.
    guest_call(read_link_settings, link_setup_address);
    bool session = false;
    if (regs.eax == 0) {
        link_printf(msg::no_link, {}, link_setup_address);
    } else {
        // 5.
        mem_write32(link_play::leader_flag, 0);
        mem_write32(link_play::link_play_on, 1);
        if (mem_read32(link_play::link_serial) == 0) {
            // 6.1.-6.2.
            set_text_mode(link_setup_address);
            link_printf(msg::banner, {}, link_setup_address);
            regs.eax = structure;
            regs.edx = 0;
            regs.ebx = rm_block_size;
            guest_call(rt_memset, link_setup_address);
            mem_write32(structure + rm_block_eax, 0x7A00);
            regs.eax = 0x2F;
            regs.edx = structure;
            guest_call(call_real_mode_interrupt, link_setup_address);
            if (mem_read8(structure + rm_block_eax) != 0xFF) {
                // 6.3.
                link_printf(msg::no_ipx, {}, link_setup_address);
                mem_write32(link_play::link_play_on, 0);
            } else {
                // 6.4.-6.5.
                const u32 es = static_cast<u32>(mem_read16(structure + rm_block_es)) * 16;
                link_printf(msg::ipx_found, {}, link_setup_address);
                link_printf(msg::ipx_entry_point, {es + mem_read32(structure + rm_block_edi)}, link_setup_address);
                const u32 a = es + mem_read32(structure + rm_block_ebx);
                link_printf(msg::ipx_bytes, {mem_read8(a), mem_read8(a + 1)}, link_setup_address);
                // 6.6.-6.7.
                guest_call(ipx_open_socket, link_setup_address);
                guest_call(ipx_get_address, link_setup_address);
                link_printf(msg::socket_line, {mem_read32(link_settings::ipx_socket_number)}, link_setup_address);
                link_printf(msg::network_label, {}, link_setup_address);
                print_digits(player_address_table::at(0) + player_address_table::network, 4, link_setup_address);
                link_printf(msg::node_label, {}, link_setup_address);
                print_digits(player_address_table::at(0) + player_address_table::node, 6, link_setup_address);
                link_printf(msg::line_end, {}, link_setup_address);
                // 6.8.
                guest_call(ipx_alloc_buffers, link_setup_address);
                guest_call(start_ipx_session, link_setup_address);
                session = true;
            }
        } else {
            // 7.1.
            push32(mem_read32(link_settings::link_fifo_trigger));
            push32(mem_read32(link_settings::link_irq));
            push32(1843200);
            push32(mem_read32(link_settings::link_baud_rate));
            regs.eax = mem_read32(link_settings::link_port_base);
            regs.edx = 8;
            regs.ebx = 1;
            regs.ecx = 0x4E4F4E45;  // "ENON": parity none
            guest_call(serial_open, link_setup_address);
            if (regs.eax != 0) {
                // 7.2.
                link_printf(msg::serial_not_opened, {}, link_setup_address);
                mem_write32(link_play::link_serial, 0);
                mem_write32(link_play::link_play_on, 0);
            } else {
                // 7.3.
                set_text_mode(link_setup_address);
                link_printf(msg::serial_opened, {}, link_setup_address);
                link_printf(msg::banner, {}, link_setup_address);
                guest_call(send_serial_commands, link_setup_address);
                guest_call(start_serial_session, link_setup_address);
                session = true;
            }
        }
    }
    if (session) {
        // 8.
        mem_write32(timer_state::game_clock, 0);
        const u32 clock = mem_read32(timer_state::game_clock);
        mem_write32(turn_state_block::game_tick_count, clock);
        mem_write32(link_player_record::at(0) + link_player_record::frame, clock);
        // 9.-10.
        if (static_cast<i32>(mem_read32(link_play::link_player_count)) > 1) {
            mem_write32(settings_file::settings_file_name, mem_read32(link_settings::link_settings_file_name));
        } else {
            link_printf(msg::alone, {}, link_setup_address);
            guest_call(link_shutdown, link_setup_address);
        }
    }
    // 11.
    regs.esp += 52;
    pop_callee_saved();
    guest_return();
}

// 0x42ed16. Closes the serial port or the IPX socket and buffers, prints
// the statistics (after at least one exchange) and the closing line, and
// switches link play off. Keeps every register but EAX.
GUEST_FUNCTION(link_shutdown) {
    push_registers({ebx, ecx, edx, ebp});
    if (mem_read32(link_play::link_play_on) != 0) {
        const u32 exchanges = mem_read32(link_exchange_state::link_exchange_count);
        const u32 clamps = mem_read32(link_exchange_state::link_clock_clamp_count);
        const u32 resends = mem_read32(link_exchange_state::link_resend_count);
        if (mem_read32(link_play::link_serial) != 0) {
            // 3.
            guest_call(serial_close, link_shutdown_address);
            if (exchanges != 0) {
                const u32 bad = mem_read32(uart_state::bad_packet_count);
                link_printf(msg::serial_statistics,
                            {clamps, resends, exchanges, percent(resends, exchanges), bad, percent(bad, exchanges)},
                            link_shutdown_address);
            }
            link_printf(msg::serial_closed, {}, link_shutdown_address);
        } else {
            // 4.
            guest_call(ipx_close_socket, link_shutdown_address);
            guest_call(ipx_free_buffers, link_shutdown_address);
            if (exchanges != 0)
                link_printf(msg::ipx_statistics, {clamps, resends, exchanges, percent(resends, exchanges)},
                            link_shutdown_address);
            link_printf(msg::ipx_closed, {}, link_shutdown_address);
        }
    }
    // 5.
    mem_write32(link_play::link_play_on, 0);
    pop_registers({ebx, ecx, edx, ebp});
    guest_return();
}

}  // namespace krnx
