#pragma once
// A 16550A UART (or, without FIFOs, an 8250/16450) for the tests of the
// serial driver, plugged into the port dispatch at a base port for its
// lifetime; the machine itself has none. Registers +0 to +7 with the divisor
// latch behind LCR bit 7, the loopback of MCR bit 4 (MSR bits 4-7 follow
// RTS, DTR, OUT1, OUT2 and sent bytes come back to the receiver), the FIFOs
// of FCR (IIR bits 6-7 set while they are on), the line status of the
// receive queue and the transmitter, and the interrupt identification of
// the enabled sources. Its interrupt line goes through the machine's 8259
// model: deliver() raises it at the guest's hooked vector when OUT2 is high,
// the line unmasked and the guest's interrupts allowed.
#include <deque>
#include <vector>

#include "host/core/types.h"

class uart_card {
public:
    uart_card(u32 base, u32 irq, bool fifos);
    ~uart_card();
    uart_card(const uart_card&) = delete;
    uart_card& operator=(const uart_card&) = delete;

    // Bytes arriving over the line.
    void receive(const std::vector<u8>& bytes);
    // The line takes n bytes out of the transmitter (into sent()).
    void drain(u32 n);
    // The line takes every byte at once while true (the default).
    bool instant_line = true;

    const std::vector<u8>& sent() const { return sent_; }
    u32 divisor() const { return divisor_; }
    u8 lcr() const { return lcr_; }
    u8 ier() const { return ier_; }
    u8 mcr() const { return mcr_; }
    bool fifos_on() const { return fifos_on_; }
    const std::vector<u8>& fcr_writes() const { return fcr_writes_; }
    size_t waiting_to_receive() const { return rx_.size(); }

    // The interrupt line: a source enabled in IER with its condition present.
    bool line_raised() const;
    // One interrupt delivered as the machine does it; false when the line
    // is low, OUT2 low, the line masked, interrupts off or no vector hooked.
    bool deliver();
    u32 delivered() const { return delivered_; }

    bool claims(u16 port) const { return port >= base_ && port < base_ + 8; }
    u8 in8(u16 port);
    void out8(u16 port, u8 value);

private:
    u32 tx_capacity() const { return fifos_on_ ? 16 : 1; }
    u8 iir() const;

    u32 base_, irq_;
    bool has_fifos_;
    bool fifos_on_ = false;
    u8 ier_ = 0, lcr_ = 0, mcr_ = 0, scratch_ = 0;
    u32 divisor_ = 0;
    std::deque<u8> rx_, tx_;
    std::vector<u8> sent_, fcr_writes_;
    u32 delivered_ = 0;
};
