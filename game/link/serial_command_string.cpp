// The serial command string: before a serial session the game sends the
// command string of the link settings over the opened port, character by
// character, showing what it sends and what comes back. Escapes stand for
// the backslash, "=", line feed, carriage return, a shown full stop, a
// pause until a key and a pause of some seconds.
#include "game/link/entries.h"
#include "game/link/link_printf.h"
#include "game/link/link_settings.h"
#include "game/link/link_setup_messages.h"
#include "game/link/serial_command_messages.h"
#include "game/link/serial_rings.h"
#include "game/system/timer_state.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace krnx {

namespace {

namespace msg = serial_command_messages;
constexpr u32 caller = send_serial_commands_address;

void print(u32 format) { link_printf(format, {}, caller); }
void print(u32 format, u32 argument) { link_printf(format, {argument}, caller); }
void flush_output() {
    regs.eax = rt_krnx_stdout_stream;
    guest_call(rt_fflush, caller);
}
bool key_waiting() {
    guest_call(rt_kbhit, caller);
    return regs.eax != 0;
}
void drain_keys() {
    while (key_waiting()) {
        guest_call(rt_getch, caller);
        back_edge();
    }
}
void send(u8 c) {
    regs.eax = c;
    guest_call(serial_write, caller);
}
// Until the serial interrupt has handed every queued byte to the port.
void wait_for_transmit_ring() {
    while (mem_read32(uart_state::tx_write_index) != mem_read32(uart_state::tx_read_index)) back_edge();
}
// Whatever came back during a pause, then the keys.
void show_received_and_drain() {
    for (;;) {
        guest_call(serial_read, caller);
        if (static_cast<i32>(regs.eax) < 0) break;
        print(msg::character, regs.eax);
        back_edge();
    }
    drain_keys();
}

u8 next_spinner(u8 c) {
    switch (c) {
        case '/': return '-';
        case '-': return '\\';
        case '\\': return '|';
        case '|': return '/';
        default: return '|';
    }
}

}  // namespace

// 0x42e555. Sends serial_command_string over the open port with its escapes;
// returns at once when it is empty. Keeps every register but EAX.
GUEST_FUNCTION(send_serial_commands) {
    const u32 text = link_settings::serial_command_string;
    // 1.
    if (mem_read8(text) == 0) {
        guest_return();
        return;
    }
    push_callee_saved();
    // 2.
    drain_keys();
    // 3. The string lies in a 256-byte buffer; the walk stays inside it.
    u32 i = 0;
    while (i < 256 && mem_read8(text + i) != 0) {
        const u8 c = mem_read8(text + i++);
        if (c != '\\') {
            send(c);
            print(msg::character, c);
            back_edge();
            continue;
        }
        if (i >= 256 || mem_read8(text + i) == 0) break;
        const u8 e = mem_read8(text + i++);
        switch (e) {
            case '.': print(msg::full_stop); break;
            case '0': {
                wait_for_transmit_ring();
                print(msg::pause);
                u8 spinner = '0';
                while (!key_waiting()) {
                    spinner = next_spinner(spinner);
                    print(msg::spinner, spinner);
                    flush_output();
                    back_edge();
                }
                show_received_and_drain();
                break;
            }
            case '\\':
                send('\\');
                print(msg::backslash);
                break;
            case 'E':
                send('=');
                print(msg::equals);
                break;
            case 'N':
                send(10);
                print(msg::line_feed);
                break;
            case 'R':
                send(13);
                print(msg::carriage_return);
                break;
            default:
                if (e >= '1' && e <= '9') {
                    wait_for_transmit_ring();
                    const u32 ticks = (e - 0x30u) * 50;
                    print(msg::pause);
                    u32 deadline = mem_read32(timer_state::game_clock) + ticks;
                    while (static_cast<i32>(deadline) > static_cast<i32>(mem_read32(timer_state::game_clock))) {
                        if (key_waiting()) deadline = mem_read32(timer_state::game_clock);
                        print(msg::seconds_left,
                              static_cast<u32>(static_cast<i32>(deadline - mem_read32(timer_state::game_clock)) / 50));
                        flush_output();
                        back_edge();
                    }
                    show_received_and_drain();
                }
                break;
        }
        back_edge();
    }
    // 4.
    wait_for_transmit_ring();
    print(link_setup_messages::line_end);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
