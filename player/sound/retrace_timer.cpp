// The retrace timer: the sound system's own IRQ 0 handler with PIT channel 0
// at 200 Hz and up to 16 clients, each run whenever its countdown of PIT
// clocks has fallen below 0 and credited with the period it returns. Entry
// 0 is the timer's own chain client, which calls the handler found in
// vector 8 once per 65536 clocks and leaves that interrupt's end to it. The
// handler can also re-phase the PIT to the vertical retrace every N-th
// interrupt; nothing in the program sets N, so that step stays off.
// Opened and closed with a reference count.
#include "host/core/descriptors.h"
#include "host/core/interrupt_frame.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "player/sound/entries.h"
#include "player/sound/retrace_timer_state.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
using namespace retrace_timer_state;
namespace client = retrace_timer_client;

constexpr u16 data_selector = 0x178;
constexpr u32 timer_vector = 8;
constexpr u32 chain_period = 0x10000;  // PIT clocks between two calls of the chained handler
constexpr u16 pic_command_port = 0x20, input_status_port = 0x3da;
constexpr u8 end_of_irq_0 = 0x60;
constexpr u8 vertical_retrace = 8;

// PIT channel 0 programmed with the low 16 bits of EAX.
void program_pit(u32 count, u32 caller) {
    regs.eax = count & 0xFFFF;
    guest_call(player_program_pit0, caller);
}

// DAC entry 0 as the retrace wait colours it.
void raster_colour(u8 red, u8 green, u8 blue) {
    regs.eax = 0;
    regs.edx = red;
    regs.ebx = green;
    regs.ecx = blue;
    guest_call(set_raster_colour, retrace_timer_wait_retrace_address);
}

// Client i run with the registers it is given, its return added to its
// countdown.
void run_client(u32 i) {
    guest_call_indirect(mem_read32(client::at(i) + client::routine), retrace_timer_interrupt_address);
    mem_write32(client::at(i) + client::countdown, mem_read32(client::at(i) + client::countdown) + regs.eax);
}
}  // namespace

// retrace_timer_isr (0x40ad44), vector 8 while installed: interrupts off,
// the registers and DS, ES, FS, GS saved, DS and ES the data selector, DF
// clear; retrace_timer_interrupt; everything back, then iret.
GUEST_FUNCTION(retrace_timer_isr) {
    // 1.-2.
    cli();
    push_all_and_segments();
    // 3.
    set_lo16(regs.eax, data_selector);
    load_seg(seg_ds, data_selector);
    load_seg(seg_es, data_selector);
    regs.df = 0;
    // 4.
    guest_call(retrace_timer_interrupt, retrace_timer_isr_address);
    // 5.
    pop_segments_and_all();
    iret();
}

// retrace_timer_chain_client (0x40ad62): the saved handler entered as an
// interrupt (flags, CS and the return address pushed, a far call of the
// saved vector); its iret takes them off. EAX = 0x10000.
GUEST_FUNCTION(retrace_timer_chain_client) {
    // 1.
    push32(pushf_value());
    push32(regs.cs);
    push32(retrace_timer_chain_client_address);
    call_indirect_int(mem_read32(saved_retrace_vector::offset));
    // 2.
    regs.eax = chain_period;
    guest_return();
}

// retrace_timer_wait_retrace (0x40ada0): port 3DAh read until the vertical
// retrace bit is clear, then until it is set; DAC entry 0 magenta meanwhile
// while raster_colour_flag is set. EAX = the last status byte. Keeps EBX,
// ECX, EDX. Calls set_raster_colour.
GUEST_FUNCTION(retrace_timer_wait_retrace) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 2.
    if (mem_read32(raster_colour_flag) != 0) raster_colour(63, 0, 63);
    // 3.
    regs.edx = input_status_port;
    u8 status;
    while (((status = port_in8(input_status_port)) & vertical_retrace) != 0) back_edge();
    while (((status = port_in8(input_status_port)) & vertical_retrace) == 0) back_edge();
    // 4.
    if (mem_read32(raster_colour_flag) != 0) raster_colour(0, 0, 0);
    regs.eax = status;
    // 5.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// retrace_timer_interrupt (0x40adf0), interrupts off: the re-phase step
// when an interval is set; clients 1 and up, in table order, each as often
// as its countdown needs; then entry 0, which when due ends the interrupt
// itself, else 60h to port 20h. EAX, EDI, EBP as the clients leave them;
// keeps EBX, ECX, EDX, ESI. Calls player_program_pit0, the callbacks or
// retrace_timer_wait_retrace, the clients.
GUEST_FUNCTION(retrace_timer_interrupt) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    // 2.
    if (mem_read32(resync_interval) != 0) {
        mem_write32(resync_counter, mem_read32(resync_counter) + 1);
        if (read_i32(resync_counter) >= read_i32(resync_interval)) {
            mem_write32(resync_counter, 0);
            program_pit(0, retrace_timer_interrupt_address);
            if (mem_read32(before_callback) != 0)
                guest_call_indirect(mem_read32(before_callback), retrace_timer_interrupt_address);
            else
                guest_call(retrace_timer_wait_retrace, retrace_timer_interrupt_address);
            program_pit(mem_read32(divisor), retrace_timer_interrupt_address);
            if (mem_read32(after_callback) != 0)
                guest_call_indirect(mem_read32(after_callback), retrace_timer_interrupt_address);
        }
    }
    const auto leave = []() {
        regs.esi = pop32();
        regs.edx = pop32();
        regs.ecx = pop32();
        regs.ebx = pop32();
        guest_return();
    };
    // 3.
    for (u32 i = 1; static_cast<i32>(i) < read_i32(client_count); ++i) {
        const u32 countdown = client::at(i) + client::countdown;
        mem_write32(countdown, mem_read32(countdown) - mem_read32(period));
        while (read_i32(countdown) < 0) {
            regs.eax = regs.ebx = regs.edx = client::size * i;
            regs.ecx = i;
            run_client(i);
            back_edge();
        }
        back_edge();
    }
    // 4.
    if (mem_read32(client_count) != 0) {
        const u32 countdown = client::at(0) + client::countdown;
        regs.edx = mem_read32(countdown) - mem_read32(period);
        mem_write32(countdown, regs.edx);
        if (static_cast<i32>(regs.edx) < 0) {
            regs.eax = mem_read32(period);
            run_client(0);
            return leave();
        }
    }
    // 5.
    regs.eax = end_of_irq_0;
    port_out8(pic_command_port, end_of_irq_0);
    leave();
}

// retrace_timer_set_inhibit (0x40aee0): EAX = value, negative taken as 0;
// stored and returned in EAX. Keeps the rest.
GUEST_FUNCTION(retrace_timer_set_inhibit) {
    if (static_cast<i32>(regs.eax) < 0) regs.eax = 0;
    mem_write32(inhibit, regs.eax);
    guest_return();
}

// retrace_timer_add_client (0x40af50): EAX = client routine; appended with
// countdown 0, the entry complete before the count shows it. EAX = 1, or 0
// with 16 entries in use. Keeps the rest.
GUEST_FUNCTION(retrace_timer_add_client) {
    // 1.
    const u32 count = mem_read32(client_count);
    if (static_cast<i32>(count) >= static_cast<i32>(client::capacity)) {
        regs.eax = 0;
        guest_return();
        return;
    }
    // 2.
    mem_write32(client::at(count) + client::countdown, 0);
    mem_write32(client::at(count) + client::routine, regs.eax);
    mem_write32(client_count, count + 1);
    // 3.
    regs.eax = 1;
    guest_return();
}

// retrace_timer_remove_client (0x40af90): EAX = client routine; its first
// entry taken out with interrupts off, the last entry moved into its place.
// EAX = 1, or 0 when it is not in the table. The caller's flags come back.
// Keeps the rest.
GUEST_FUNCTION(retrace_timer_remove_client) {
    // 1.
    push32(pushf_value());
    cli();
    // 2.
    const u32 routine = regs.eax;
    regs.eax = 0;
    const u32 count = mem_read32(client_count);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(count); ++i) {
        if (mem_read32(client::at(i) + client::routine) != routine) {
            back_edge();
            continue;
        }
        // 3.
        const u32 last = count - 1;
        mem_write32(client_count, last);
        if (last != 0) {
            mem_write32(client::at(i) + client::countdown, mem_read32(client::at(last) + client::countdown));
            mem_write32(client::at(i) + client::routine, mem_read32(client::at(last) + client::routine));
        }
        regs.eax = 1;
        break;
    }
    // 3.-4.
    popf_value(pop32());
    guest_return();
}

// retrace_timer_install (0x40aff0): the table emptied, divisor and period
// 5965 (200 Hz), the chain client as entry 0, vector 8 saved and pointed at
// retrace_timer_isr, PIT channel 0 programmed. Keeps all but EAX. Calls
// player_pit_divisor_for_rate, retrace_timer_add_client,
// player_sound_get_vector, player_sound_set_vector, player_program_pit0.
GUEST_FUNCTION(retrace_timer_install) {
    push32(regs.ebx);
    push32(regs.edx);
    // 1.
    mem_write32(client_count, 0);
    // 2.
    regs.eax = rate;
    guest_call(player_pit_divisor_for_rate, retrace_timer_install_address);
    regs.eax &= 0xFFFF;
    mem_write32(divisor, regs.eax);
    mem_write32(period, regs.eax);
    mem_write32(restore_count, 0x10000);
    // 3.
    regs.eax = retrace_timer_chain_client_address;
    guest_call(retrace_timer_add_client, retrace_timer_install_address);
    // 4.
    regs.eax = timer_vector;
    regs.edx = saved_retrace_vector::offset;
    regs.ebx = saved_retrace_vector::selector;
    guest_call(player_sound_get_vector, retrace_timer_install_address);
    // 5.
    regs.eax = timer_vector;
    regs.edx = retrace_timer_isr_address;
    regs.ebx = regs.cs;
    guest_call(player_sound_set_vector, retrace_timer_install_address);
    // 6.
    program_pit(mem_read32(divisor), retrace_timer_install_address);
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// retrace_timer_remove (0x40b070), interrupts off throughout: PIT channel 0
// back at 65536 clocks and vector 8 back to the saved handler; the table
// stays. The caller's flags come back. Keeps all but EAX. Calls
// player_program_pit0, player_sound_set_vector.
GUEST_FUNCTION(retrace_timer_remove) {
    push32(regs.ebx);
    push32(regs.edx);
    // 1.
    push32(pushf_value());
    cli();
    // 2.
    program_pit(mem_read32(restore_count), retrace_timer_remove_address);
    // 3.
    regs.eax = timer_vector;
    regs.edx = mem_read32(saved_retrace_vector::offset);
    regs.ebx = mem_read16(saved_retrace_vector::selector);
    guest_call(player_sound_set_vector, retrace_timer_remove_address);
    // 4.
    popf_value(pop32());
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// retrace_timer_open (0x40b0a0): counts; the first open installs unless
// inhibited. Keeps all but EAX. Calls retrace_timer_install.
GUEST_FUNCTION(retrace_timer_open) {
    const u32 count = mem_read32(open_count) + 1;
    mem_write32(open_count, count);
    if (count == 1 && mem_read32(inhibit) == 0) guest_call(retrace_timer_install, retrace_timer_open_address);
    guest_return();
}

// retrace_timer_close (0x40b0d0): counts down; the close to 0 removes
// unless inhibited; below 0 the message is printed and the program ends
// with -1. Keeps all but EAX. Calls retrace_timer_remove, or rt_printf and
// rt_exit.
GUEST_FUNCTION(retrace_timer_close) {
    // 1.
    const u32 count = mem_read32(open_count) - 1;
    mem_write32(open_count, count);
    if (count == 0 && mem_read32(inhibit) == 0) guest_call(retrace_timer_remove, retrace_timer_close_address);
    // 2.
    if (read_i32(open_count) < 0) {
        push32(retrace_timer_close_message);
        guest_call(rt_printf, retrace_timer_close_address);
        regs.esp += 4;
        regs.eax = static_cast<u32>(-1);
        guest_call(rt_exit, retrace_timer_close_address);
    }
    guest_return();
}

// retrace_timer_set_rate (0x40b110): EAX = rate in Hz (0 is a divide
// error); unless inhibited, divisor and period for the rate and PIT channel
// 0 programmed, interrupts off meanwhile; the countdowns stay. Keeps all
// but EAX. Calls player_pit_divisor_for_rate, player_program_pit0.
GUEST_FUNCTION(retrace_timer_set_rate) {
    if (mem_read32(inhibit) != 0) {
        guest_return();
        return;
    }
    push32(pushf_value());
    cli();
    guest_call(player_pit_divisor_for_rate, retrace_timer_set_rate_address);
    regs.eax &= 0xFFFF;
    mem_write32(divisor, regs.eax);
    mem_write32(period, regs.eax);
    guest_call(player_program_pit0, retrace_timer_set_rate_address);
    popf_value(pop32());
    guest_return();
}

}  // namespace zuzi
