// The game's own interrupt-driven driver for one PC serial port: an
// 8250/16450/16550A UART programmed through its registers, one line of the
// 8259 pair, and a 1024-byte ring for each direction. Outside the handler
// the rings and the movers are reached with interrupts disabled.
#include "game/link/entries.h"
#include "game/link/serial_rings.h"
#include "game/link/uart_state.h"
#include "game/system/handler_frame.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
namespace us = uart_state;
namespace ur = uart_register;

constexpr u16 master_pic = 0x20, slave_pic = 0xA0;
constexpr u8 end_of_interrupt = 0x20;
constexpr u32 highest_irq = 15;

void out(u32 reg, u8 value) { port_out8(uart_port(reg), value); }
u8 in(u32 reg) { return port_in8(uart_port(reg)); }

void print(u32 message, u32 caller_address) {
    push32(message);
    guest_call(rt_printf, caller_address);
    regs.esp += 4;
}

// The line settings of LCR: word length, stop bits and parity.
u8 line_settings(u32 data_bits, u32 stop_bits, u32 parity) {
    u8 value = data_bits - 5 <= 3 ? static_cast<u8>(data_bits - 5) : 3;
    if (stop_bits == 2) value |= 0x04;
    if (parity == uart_parity::odd) value |= 0x08;
    if (parity == uart_parity::even) value |= 0x18;
    return value;
}

// FCR for a trigger level; -1 for a level the driver does not know.
int fifo_control(u32 trigger) {
    switch (trigger) {
        case 0: return 0x00;
        case 1: return 0x07;
        case 4: return 0x47;
        case 8: return 0x87;
        case 14: return 0xC7;
        default: return -1;
    }
}

// The mask register of the line's controller, rewritten with the line's bit
// replaced by `bit` (0 or uart_irq_mask).
void set_line_mask_bit(u32 bit) {
    const u16 port = static_cast<u16>(mem_read32(us::uart_pic_port) + 1);
    const u32 mask = mem_read32(us::uart_irq_mask);
    port_out8(port, static_cast<u8>((port_in8(port) & ~mask) | bit));
}
}  // namespace

// 0x42cd7d. EAX = base port, EDX = data bits, EBX = stop bits, ECX = parity;
// on the stack baud rate, UART clock, IRQ and FIFO trigger (removed here).
// EAX = 0 when the port is open, -1 when not (a message printed). A baud
// rate giving no divisor and an IRQ above 15 are refused like a missing
// one. ESI, EDI, EBP kept. Callees: rt_printf, serial_install_irq.
GUEST_FUNCTION(serial_open) {
    const u32 arguments = regs.esp + 4;
    const u32 baud = mem_read32(arguments), clock = mem_read32(arguments + 4);
    const u32 irq = mem_read32(arguments + 8), trigger = mem_read32(arguments + 12);
    const u32 data_bits = regs.edx, stop_bits = regs.ebx, parity = regs.ecx;
    const auto refuse = [](u32 message) {
        print(message, serial_open_address);
        regs.eax = 0xFFFFFFFFu;
        guest_return(16);
    };
    // 1.
    if (regs.eax == 0) return refuse(us::no_port_message);
    // 2.
    mem_write32(us::uart_base_port, regs.eax);
    out(ur::ier, 0);
    for (u8 value : {u8{0x00}, u8{0x1F}, u8{0x00}, ur::mcr_loopback}) out(ur::mcr, value);
    // 3.
    const u8 first = in(ur::msr);
    out(ur::mcr, 0x1F);
    const u8 second = in(ur::msr);
    out(ur::mcr, 0x00);
    if ((first & 0xF0) != 0 || (second & 0xF0) != 0xF0) return refuse(us::no_uart_message);
    // 4.
    if (irq == 0 || irq > highest_irq) return refuse(us::no_irq_message);
    // 6. (computed here: no divisor refuses the port before it is programmed)
    const u32 sixteenths = baud << 4;
    const u32 divisor = sixteenths != 0 ? clock / sixteenths : 0;
    if (divisor == 0) return refuse(us::no_port_message);
    // 5.
    const u8 lcr = line_settings(data_bits, stop_bits, parity);
    out(ur::lcr, lcr);
    out(ur::ier, 0);
    // 7.
    out(ur::lcr, ur::lcr_divisor_latch);
    out(ur::divisor_low, static_cast<u8>(divisor));
    out(ur::divisor_high, static_cast<u8>(divisor >> 8));
    out(ur::lcr, lcr);
    // 8.
    const int fcr = fifo_control(trigger);
    if (fcr >= 0) out(ur::fcr, static_cast<u8>(fcr));
    // 9.
    const bool fifos = (in(ur::iir)&ur::iir_fifos) == ur::iir_fifos && trigger != 0;
    if (!fifos) out(ur::fcr, 0);
    mem_write32(us::uart_fifo_present, fifos ? 1 : 0);
    mem_write32(us::uart_tx_burst, fifos ? 16 : 1);
    mem_write32(us::uart_tx_budget, 0);
    // 10.
    print(fifos ? us::fifo_message : us::no_fifo_message, serial_open_address);
    // 11.
    in(ur::msr);
    out(ur::mcr, 0x0B);
    in(ur::lsr);
    // 12.
    regs.eax = irq;
    guest_call(serial_install_irq, serial_open_address);
    // 13.
    push32(mem_read32(us::uart_irq));
    push32(mem_read32(us::uart_vector));
    push32(mem_read32(us::uart_base_port));
    push32(us::opened_format);
    guest_call(rt_printf, serial_open_address);
    regs.esp += 16;
    // 14.
    out(ur::ier, ur::ier_received);
    regs.eax = 0;
    guest_return(16);
}

// 0x42d03c. Interrupts off at the UART, FIFOs off, DTR, RTS and OUT2
// dropped, the line and vector put back. The rings stay as they are. EDX
// kept. Callee: serial_remove_irq.
GUEST_FUNCTION(serial_close) {
    out(ur::ier, 0);
    out(ur::fcr, 0);
    out(ur::mcr, 0);
    guest_call(serial_remove_irq, serial_close_address);
    guest_return();
}

// 0x42c7c4. EAX = IRQ: serial_isr on its vector (0x08 + IRQ on the master,
// 0x70 + IRQ - 8 on the slave), the old handler kept, the line's mask bit
// kept and cleared. The cascade line is not touched. EBX, ECX, EDX kept.
// Callees: rt_get_interrupt_vector, rt_set_interrupt_vector.
GUEST_FUNCTION(serial_install_irq) {
    push_registers({ebx, ecx, edx});
    // 1.
    mem_write32(us::uart_irq, regs.eax);
    const bool slave = static_cast<i32>(regs.eax) > 7;
    mem_write32(us::uart_vector, slave ? 0x70 + (regs.eax - 8) : regs.eax + 8);
    mem_write32(us::uart_pic_port, slave ? slave_pic : master_pic);
    // 2.
    mem_write32(us::uart_new_handler, serial_isr_address);
    mem_write16(us::uart_new_handler + us::handler_selector, regs.cs);
    // 3.
    regs.eax = mem_read32(us::uart_vector);
    guest_call(rt_get_interrupt_vector, serial_install_irq_address);
    mem_write32(us::uart_old_handler, regs.eax);
    mem_write16(us::uart_old_handler + us::handler_selector, lo16(regs.edx));
    // 4.
    regs.eax = mem_read32(us::uart_vector);
    regs.ebx = mem_read32(us::uart_new_handler);
    set_lo16(regs.ecx, mem_read16(us::uart_new_handler + us::handler_selector));
    guest_call(rt_set_interrupt_vector, serial_install_irq_address);
    // 5.
    const u32 bit = 1u << (mem_read32(us::uart_irq) & 7);
    mem_write32(us::uart_irq_mask, bit);
    const u16 mask_port = static_cast<u16>(mem_read32(us::uart_pic_port) + 1);
    mem_write32(us::uart_saved_irq_mask, port_in8(mask_port) & bit);
    set_line_mask_bit(0);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x42c883. The line masked, the old handler back on the vector, then the
// line's mask bit as serial_install_irq found it. EBX, ECX, EDX kept.
// Callee: rt_set_interrupt_vector.
GUEST_FUNCTION(serial_remove_irq) {
    push_registers({ebx, ecx, edx});
    // 1.
    set_line_mask_bit(mem_read32(us::uart_irq_mask));
    // 2.
    regs.eax = mem_read32(us::uart_vector);
    regs.ebx = mem_read32(us::uart_old_handler);
    set_lo16(regs.ecx, mem_read16(us::uart_old_handler + us::handler_selector));
    guest_call(rt_set_interrupt_vector, serial_remove_irq_address);
    // 3.
    set_line_mask_bit(mem_read32(us::uart_saved_irq_mask));
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x42c770. The UART's interrupt handler: its sources off, IIR read until
// nothing is pending, received bytes taken and queued bytes handed on (which
// enable the sources again as needed), end of interrupt to the line's
// controllers. Never passes the interrupt on. Callees: rt_load_data_segment,
// serial_receive, serial_kick_transmit.
GUEST_FUNCTION(serial_isr) {
    // 1.
    handler_prologue(serial_isr_address);
    // 2.
    out(ur::ier, 0);
    // 3.
    while ((in(ur::iir)&ur::iir_none_pending) == 0) back_edge();
    // 4.
    guest_call(serial_receive, serial_isr_address);
    guest_call(serial_kick_transmit, serial_isr_address);
    // 5.
    if (mem_read32(us::uart_pic_port) == slave_pic) port_out8(slave_pic, end_of_interrupt);
    port_out8(master_pic, end_of_interrupt);
    // 6.
    handler_epilogue();
}

// 0x42c675. Every byte the UART holds into serial_rx_ring (the oldest
// dropped when full), then the received-data interrupt enabled. EDX kept.
GUEST_FUNCTION(serial_receive) {
    while (in(ur::lsr)&ur::lsr_data_ready) {
        ring_store(us::serial_rx_ring, us::rx_write_index, us::rx_read_index, in(ur::data));
        back_edge();
    }
    regs.eax = in(ur::ier);
    out(ur::ier, lo8(regs.eax) | ur::ier_received);
    guest_return();
}

// 0x42c6e0. Queued bytes to the transmitter while it may take them: an
// empty report refills the budget with the burst (16 with FIFOs, else 1);
// while bytes remain the transmit interrupt is enabled. EDX, EBP kept.
GUEST_FUNCTION(serial_kick_transmit) {
    for (;;) {
        if (in(ur::lsr)&ur::lsr_transmit_empty) mem_write32(us::uart_tx_budget, mem_read32(us::uart_tx_burst));
        const u32 budget = mem_read32(us::uart_tx_budget);
        const u32 at = mem_read32(us::tx_read_index);
        if (budget == 0 || at == mem_read32(us::tx_write_index)) break;
        out(ur::data, mem_read8(us::serial_tx_ring + at));
        mem_write32(us::tx_read_index, (at + 1) & us::ring_mask);
        mem_write32(us::uart_tx_budget, budget - 1);
        back_edge();
    }
    if (mem_read32(us::tx_read_index) != mem_read32(us::tx_write_index)) {
        regs.eax = in(ur::ier);
        out(ur::ier, lo8(regs.eax) | ur::ier_transmit);
    }
    guest_return();
}

// 0x42c8d3. AL = byte: queued on serial_tx_ring and the transmitter kicked,
// with interrupts disabled. EAX = 0, or -1 when the ring was full and its
// oldest byte was dropped. EBX, EDX kept. Callee: serial_kick_transmit.
GUEST_FUNCTION(serial_write) {
    push32(pushf_value());
    cli();
    const bool dropped = ring_store(us::serial_tx_ring, us::tx_write_index, us::tx_read_index, lo8(regs.eax));
    guest_call(serial_kick_transmit, serial_write_address);
    regs.eax = dropped ? 0xFFFFFFFFu : 0;
    popf_value(pop32());
    guest_return();
}

// 0x42c926. With interrupts disabled: the UART's bytes taken, then EAX = the
// oldest received byte, or -1 when none waits. Only EAX changed. Callee:
// serial_receive.
GUEST_FUNCTION(serial_read) {
    push32(pushf_value());
    cli();
    guest_call(serial_receive, serial_read_address);
    const u32 at = mem_read32(us::rx_read_index);
    if (at == mem_read32(us::rx_write_index)) {
        regs.eax = 0xFFFFFFFFu;
    } else {
        regs.eax = mem_read8(us::serial_rx_ring + at);
        mem_write32(us::rx_read_index, (at + 1) & us::ring_mask);
    }
    popf_value(pop32());
    guest_return();
}

}  // namespace krnx
