// The UART driver against a 16550 (and an 8250) plugged into the port
// dispatch: the line settings and divisor latch, FIFOs found or not, the
// refusals, the line hooked on the master and the slave and put back as it
// was, the 1023-byte ring rule, and bytes moved by the handler through the
// machine's interrupt controllers.
#include <vector>

#include "game/link/entries.h"
#include "game/link/uart_state.h"
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "tests/game/link/uart_card.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace krnx;
namespace us = uart_state;

// The divisor is clock / (16 x baud): 1843200 / (16 x 9600) = 12.
constexpr u32 com1 = 0x3F8, com2 = 0x2F8, clock_hz = 1843200;
constexpr u32 data_8 = 8, stop_1 = 1;

class uart_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The controller model is shared by all tests, so its state is kept here and put back in
        // TearDown().
        saved_pic_ = pic;
        pic.mask[0] = 0xB8;  // lines 3, 4, 5 and 7 masked
        pic.mask[1] = 0x8D;  // lines 8, 10, 11 and 15 masked
    }
    void TearDown() override {
        pic = saved_pic_;
        game_fixture::TearDown();
    }
    // serial_open with 8N1 (unless given) and the stack arguments.
    static u32 open(u32 base, u32 baud, u32 irq, u32 trigger, u32 data_bits = data_8, u32 stop_bits = stop_1,
                    u32 parity = uart_parity::none, u32 clock = clock_hz) {
        // Four words go on the stack, the 16 bytes named in the call below; the other four
        // arguments travel in eax, edx, ebx and ecx, which are therefore left out of the check of
        // preserved registers.
        push_arguments({trigger, irq, clock, baud});
        regs.eax = base;
        regs.edx = data_bits;
        regs.ebx = stop_bits;
        regs.ecx = parity;
        EXPECT_TRUE(call_guest(serial_open, 16));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // Bytes waiting in a ring. The mask keeps the difference right after the write index has
    // wrapped: in a ring of 1024, write 5 and read 1020 give 9.
    static u32 queued(u32 write_index, u32 read_index) {
        return (mem_read32(write_index) - mem_read32(read_index)) & us::ring_mask;
    }

    interrupt_doubles runtime_;
    message_doubles messages_;
    pic_state saved_pic_{};
};

TEST_F(uart_test, opening_a_16550_programs_the_line_the_divisor_and_the_fifos_and_hooks_its_line) {
    uart_card card(com1, 4, true);
    // Read before the open, because serial_open replaces this vector and has to store the former
    // handler.
    const u32 old_vector = get_vector_or_marker(0x0C);
    ASSERT_EQ(open(com1, 9600, 4, 14), 0u);
    EXPECT_EQ(card.divisor(), 0x000Cu) << "latch bytes 0x0C 0x00";
    // 0x03 is 8 data bits, one stop bit and no parity, with the divisor latch closed again.
    EXPECT_EQ(card.lcr(), 0x03);
    // 0xC0 selects the trigger of 14 bytes; 0x07 turns the FIFOs on and clears both of them.
    EXPECT_EQ(card.fcr_writes(), std::vector<u8>{0xC7});
    EXPECT_TRUE(card.fifos_on());
    EXPECT_EQ(card.mcr(), 0x0B) << "DTR, RTS and OUT2";
    EXPECT_EQ(card.ier(), 0x01) << "received data only";
    EXPECT_EQ(mem_read32(us::uart_fifo_present), 1u);
    EXPECT_EQ(mem_read32(us::uart_tx_burst), 16u);
    EXPECT_EQ(mem_read32(us::uart_tx_budget), 0u);
    EXPECT_EQ(mem_read32(us::uart_base_port), com1);
    EXPECT_EQ(get_vector_or_marker(0x0C), serial_isr_address);
    EXPECT_EQ(mem_read32(us::uart_old_handler), old_vector);
    // 0xB8 without bit 4 (0x10) is 0xA8.
    EXPECT_EQ(pic.mask[0], 0xA8) << "line 4 enabled, nothing else";
    EXPECT_EQ(pic.mask[1], 0x8D);
    ASSERT_EQ(messages_.printf.count(), 2u);
    EXPECT_EQ(messages_.printf.calls()[0].arguments[0], us::fifo_message);
    const auto& opened = messages_.printf.calls()[1].arguments;
    EXPECT_EQ(opened[0], us::opened_format);
    EXPECT_EQ(opened[1], com1);
    EXPECT_EQ(opened[2], 0x0Cu);
    EXPECT_EQ(opened[3], 4u);
}

TEST_F(uart_test, line_settings_and_divisors_follow_the_arguments) {
    struct {
        const char* what;
        u32 baud, data_bits, stop_bits, parity;
        // Bits 0-1 hold data bits minus 5, 0x04 asks for the second stop bit, 0x08 is odd and 0x18
        // even parity. So 7E2 is 0x02 | 0x04 | 0x18 = 0x1E, and 19200 baud gives the divisor
        // 115200 / 19200 = 6.
        u8 lcr;
        u32 divisor;
    } const cases[] = {
        {"19200 7E2", 19200, 7, 2, uart_parity::even, 0x02 | 0x04 | 0x18, 6},
        {"38400 5O1", 38400, 5, 1, uart_parity::odd, 0x00 | 0x08, 3},
        {"57600 6N1", 57600, 6, 1, uart_parity::none, 0x01, 2},
        {"9 data bits give 8, 3 stop bits give 1, MARK gives no parity", 115200, 9, 3, 0x4D41524B, 0x03, 1},
        {"4 data bits give 8", 9600, 4, 1, uart_parity::none, 0x03, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new card for each row starts with all registers at 0, so no setting of the row before
        // can satisfy the checks.
        uart_card card(com2, 3, true);
        ASSERT_EQ(open(com2, c.baud, 3, 1, c.data_bits, c.stop_bits, c.parity), 0u);
        EXPECT_EQ(card.lcr(), c.lcr);
        EXPECT_EQ(card.divisor(), c.divisor);
        // Closing comes while the card is still plugged in, and it unhooks the line so that the
        // next row opens from the same state.
        call_guest(serial_close);
    }
}

TEST_F(uart_test, fifos_are_used_only_when_iir_reports_them) {
    struct {
        const char* what;
        bool fifos;
        u32 trigger;
        // Triggers 4, 8 and 14 add 0x40, 0x80 and 0xC0 to 0x07. A card without FIFOs reports no
        // 0xC0 bits in its IIR after the 0xC7, and the driver answers by writing 0x00.
        std::vector<u8> fcr_writes;
        u32 present, burst, message;
    } const cases[] = {
        {"an 8250 after FCR = 0xC7", false, 14, {0xC7, 0x00}, 0, 1, us::no_fifo_message},
        {"a 16550 asked for no FIFO", true, 0, {0x00, 0x00}, 0, 1, us::no_fifo_message},
        {"trigger 2 leaves FCR unwritten", true, 2, {0x00}, 0, 1, us::no_fifo_message},
        {"trigger 4", true, 4, {0x47}, 1, 16, us::fifo_message},
        {"trigger 8", true, 8, {0x87}, 1, 16, us::fifo_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh doubles for each row, so that calls()[0] is the first message of this open and not
        // of an earlier one.
        message_doubles messages;
        uart_card card(com1, 4, c.fifos);
        ASSERT_EQ(open(com1, 9600, 4, c.trigger), 0u);
        EXPECT_EQ(card.fcr_writes(), c.fcr_writes);
        EXPECT_EQ(mem_read32(us::uart_fifo_present), c.present);
        // The burst equals what the card's transmitter takes at once: 16 bytes with FIFOs, 1
        // without.
        EXPECT_EQ(mem_read32(us::uart_tx_burst), c.burst);
        EXPECT_EQ(messages.printf.calls()[0].arguments[0], c.message);
        call_guest(serial_close);
    }
}

TEST_F(uart_test, a_missing_port_uart_or_irq_and_a_rate_without_divisor_are_refused_with_nothing_hooked) {
    struct {
        const char* what;
        bool card;
        // 0x10000000 x 16 is 2 to the 32nd and leaves 0 in 32 bits. 115201 x 16 = 1843216 exceeds
        // the clock of 1843200, so the divisor would be 0; 115200 is the highest rate that still
        // gives 1.
        u32 base, baud, irq;
        u32 message;
    } const cases[] = {
        {"base port 0", true, 0, 9600, 4, us::no_port_message},
        {"the machine's own ports: the loopback fails", false, com1, 9600, 4, us::no_uart_message},
        {"IRQ 0", true, com1, 9600, 0, us::no_irq_message},
        {"IRQ 16", true, com1, 9600, 16, us::no_irq_message},
        {"IRQ -1", true, com1, 9600, 0xFFFFFFFFu, us::no_irq_message},
        {"baud 0", true, com1, 0, 4, us::no_port_message},
        {"baud x 16 wraps to 0", true, com1, 0x10000000, 4, us::no_port_message},
        {"baud above clock / 16", true, com1, 115201, 4, us::no_port_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        message_doubles messages;
        // An empty optional leaves the port dispatch without a card; emplace() builds the card in
        // place, as it cannot be copied.
        std::optional<uart_card> card;
        if (c.card) card.emplace(com1, 4, true);
        const u8 masks[2] = {pic.mask[0], pic.mask[1]};
        EXPECT_EQ(open(c.base, c.baud, c.irq, 14), 0xFFFFFFFFu);
        ASSERT_EQ(messages.printf.count(), 1u);
        EXPECT_EQ(messages.printf.calls()[0].arguments[0], c.message);
        // These doubles belong to the fixture and count over all rows, so 0 here covers the
        // earlier refusals too.
        EXPECT_EQ(runtime_.set_vector.count(), 0u);
        EXPECT_EQ(pic.mask[0], masks[0]);
        EXPECT_EQ(pic.mask[1], masks[1]);
        if (card && c.base != 0) {
            // IER and MCR are 0 in a new card, so a refused open must leave them alone or put them
            // back.
            EXPECT_EQ(card->ier(), 0);
            EXPECT_EQ(card->mcr(), 0);
            EXPECT_EQ(card->fcr_writes(), std::vector<u8>{}) << "the UART is not programmed";
        }
    }
}

TEST_F(uart_test, the_line_is_hooked_on_its_controller_and_left_masked_or_enabled_as_found) {
    struct {
        const char* what;
        u32 irq;
        u32 vector, pic_port, mask;
        int controller;
        bool masked_before;
    } const cases[] = {
        {"IRQ 4, masked", 4, 0x0C, 0x20, 0x10, 0, true},   {"IRQ 3, masked", 3, 0x0B, 0x20, 0x08, 0, true},
        {"IRQ 6, enabled", 6, 0x0E, 0x20, 0x40, 0, false}, {"IRQ 10, masked", 10, 0x72, 0xA0, 0x04, 1, true},
        {"IRQ 9, enabled", 9, 0x71, 0xA0, 0x02, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const u32 old_vector = get_vector_or_marker(static_cast<u8>(c.vector));
        const u8 masks[2] = {pic.mask[0], pic.mask[1]};
        regs.eax = c.irq;
        // Hooking is called directly and without a card, since it works only on the vector and the
        // controller masks.
        ASSERT_TRUE(call_guest(serial_install_irq));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(us::uart_vector), c.vector);
        EXPECT_EQ(mem_read32(us::uart_pic_port), c.pic_port);
        EXPECT_EQ(mem_read32(us::uart_irq_mask), c.mask);
        // The saved mask records whether the line was masked before. Removal needs it to mask such
        // a line again and to leave a line enabled that was found enabled.
        EXPECT_EQ(mem_read32(us::uart_saved_irq_mask), c.masked_before ? c.mask : 0);
        EXPECT_EQ(get_vector_or_marker(static_cast<u8>(c.vector)), serial_isr_address);
        EXPECT_EQ(pic.mask[c.controller], masks[c.controller] & ~c.mask);
        EXPECT_EQ(pic.mask[1 - c.controller], masks[1 - c.controller]) << "the cascade line is not touched";
        ASSERT_TRUE(call_guest(serial_remove_irq));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(get_vector_or_marker(static_cast<u8>(c.vector)), old_vector);
        EXPECT_EQ(pic.mask[0], masks[0]);
        EXPECT_EQ(pic.mask[1], masks[1]);
    }
}

TEST_F(uart_test, closing_drops_the_modem_lines_and_leaves_the_rings) {
    uart_card card(com1, 4, true);
    ASSERT_EQ(open(com1, 9600, 4, 14), 0u);
    // Indices other than 0, so that a close that reset the rings would show.
    mem_write32(us::rx_write_index, 7);
    mem_write32(us::tx_read_index, 3);
    // The open passed the data bits in edx; the marker must be back before the check below.
    regs.edx = register_marker(reg_edx);
    ASSERT_TRUE(call_guest(serial_close));
    EXPECT_TRUE(preserved({reg_edx}));
    EXPECT_EQ(card.ier(), 0);
    EXPECT_EQ(card.mcr(), 0);
    // The card turns its FIFOs off only on an FCR write with bit 0 clear, so the close has to make
    // one.
    EXPECT_FALSE(card.fifos_on());
    EXPECT_EQ(get_vector_or_marker(0x0C), mem_read32(us::uart_old_handler));
    EXPECT_EQ(pic.mask[0], 0xB8);
    EXPECT_EQ(mem_read32(us::rx_write_index), 7u);
    EXPECT_EQ(mem_read32(us::tx_read_index), 3u);
}

TEST_F(uart_test, the_transmit_ring_holds_1023_bytes_and_drops_its_oldest_for_the_1024th) {
    // Without FIFOs the transmitter holds a single byte, so the one written below is enough to
    // block it.
    uart_card card(com1, 4, false);
    // The base port is set by hand in place of serial_open, so no vector is hooked and no FIFO is
    // programmed.
    mem_write32(us::uart_base_port, com1);
    // This must come before the write, or the byte would leave at once and the transmitter would
    // be empty again.
    card.instant_line = false;
    card.out8(com1, 0xEE);  // the transmitter stays full: the line does not drain
    regs.if_ = 1;
    for (u32 n = 0; n < 1023; ++n) {
        // The upper 24 bits are set on purpose: only the low byte is the data.
        regs.eax = 0xFFFFFF00u | (n & 0xFF);
        ASSERT_TRUE(call_guest(serial_write));
        ASSERT_EQ(regs.eax, 0u) << n;
        ASSERT_TRUE(preserved({reg_ebx, reg_edx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    EXPECT_EQ(queued(us::tx_write_index, us::tx_read_index), 1023u);
    const u32 first = mem_read32(us::tx_read_index);
    // Equal indices mean an empty ring, so one place of the 1024 stays free. This byte is still
    // stored, but the read index moves on by one to make room and the result is -1 instead of 0.
    regs.eax = 0x55;
    ASSERT_TRUE(call_guest(serial_write));
    EXPECT_EQ(regs.eax, 0xFFFFFFFFu);
    EXPECT_EQ(queued(us::tx_write_index, us::tx_read_index), 1023u);
    EXPECT_EQ(mem_read32(us::tx_read_index), (first + 1) & us::ring_mask);
    EXPECT_EQ(mem_read8(us::serial_tx_ring + mem_read32(us::tx_read_index)), 1) << "byte 0 dropped, byte 1 next";
    EXPECT_EQ(card.ier() & 0x02, 0x02) << "the transmit interrupt waits for the line";
    EXPECT_TRUE(regs.if_ == 1) << "the caller's interrupt state comes back";
}

TEST_F(uart_test, serial_read_gives_minus_1_on_an_empty_ring_and_bytes_as_0_to_255) {
    uart_card card(com1, 4, true);
    mem_write32(us::uart_base_port, com1);
    ASSERT_TRUE(call_guest(serial_read));
    EXPECT_EQ(regs.eax, 0xFFFFFFFFu);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // No interrupt is delivered in this test, so serial_read itself has to fetch the bytes from
    // the UART.
    card.receive({0xFF, 0x00, 0x41});
    // 0xFF must come back as 255, zero-extended, or it could not be told from the -1 of an empty
    // ring.
    for (u32 expected : {255u, 0u, 0x41u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(call_guest(serial_read));
        EXPECT_EQ(regs.eax, expected);
    }
    // The card starts with IER at 0 and was never opened, so the receive interrupt was enabled by
    // the read.
    EXPECT_EQ(card.ier() & 0x01, 0x01);
}

TEST_F(uart_test, a_full_receive_ring_drops_its_oldest_byte) {
    uart_card card(com1, 4, true);
    mem_write32(us::uart_base_port, com1);
    // 1030 bytes are 7 more than the ring holds, so bytes[7], with the value 7 x 7 = 49, becomes
    // the oldest one left.
    std::vector<u8> bytes(1030);
    for (u32 i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7);
    card.receive(bytes);
    // One call empties the whole receive queue of the card, however much is waiting.
    ASSERT_TRUE(call_guest(serial_receive));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(queued(us::rx_write_index, us::rx_read_index), 1023u);
    ASSERT_TRUE(call_guest(serial_read));
    EXPECT_EQ(regs.eax, bytes[7]) << "the first seven were dropped";
}

struct interrupt_case {
    const char* what;
    u32 irq;
    bool fifos;
};

TEST_F(uart_test, the_handler_moves_both_directions_and_ends_the_interrupt_at_its_controllers) {
    for (const interrupt_case& c : {interrupt_case{"IRQ 4 with FIFOs", 4, true}, {"IRQ 10 without FIFOs", 10, false}}) {
        SCOPED_TRACE(c.what);
        // serial_close leaves the indices where they were, so the second round would otherwise
        // start from those of the first.
        fill_guest_memory(0, us::rx_write_index, 16);  // both rings empty
        uart_card card(com1, c.irq, c.fifos);
        card.instant_line = false;
        ASSERT_EQ(open(com1, 19200, c.irq, 14), 0u);
        // deliver() refuses while the guest's interrupts are off.
        regs.if_ = 1;
        // Receiving: the handler takes what arrived.
        card.receive({1, 2, 3, 0xFF});
        // The handler interrupts code that knows nothing of it, so the registers and the stack
        // pointer must come back exactly.
        const guest_registers before = regs;
        ASSERT_TRUE(card.deliver());
        EXPECT_EQ(regs.eax, before.eax);
        EXPECT_EQ(regs.ebx, before.ebx);
        EXPECT_EQ(regs.esi, before.esi);
        EXPECT_EQ(regs.esp, before.esp);
        EXPECT_EQ(regs.ds, before.ds);
        EXPECT_EQ(pic.in_service[0], 0) << "end of interrupt at the master";
        EXPECT_EQ(pic.in_service[1], 0) << "and at the slave for IRQ 8-15";
        EXPECT_EQ(card.ier(), 0x01);
        // A single interrupt brought in all four bytes, with and without FIFOs.
        EXPECT_EQ(queued(us::rx_write_index, us::rx_read_index), 4u);
        // Sending: 40 bytes go out as the line takes them, on interrupts.
        std::vector<u8> message;
        // 40 bytes exceed the transmitter's 16 or 1, so most of them wait in the ring for
        // interrupts.
        for (u32 i = 0; i < 40; ++i) {
            message.push_back(static_cast<u8>(0x30 + i));
            regs.eax = message.back();
            ASSERT_TRUE(call_guest(serial_write));
        }
        // The bound of 100 turns ends the loop if the handler stops sending. Without FIFOs each
        // turn moves one byte, so about 40 turns are needed.
        for (u32 n = 0; n < 100 && card.sent().size() < message.size(); ++n) {
            // Draining comes first: the transmit interrupt is raised only once the transmitter is
            // empty.
            card.drain(16);
            card.deliver();
        }
        EXPECT_EQ(card.sent(), message);
        EXPECT_EQ(card.ier(), 0x01) << "the transmit interrupt is off once the ring is empty";
        // Nothing is left to receive and the transmit source is disabled, so the line is low.
        EXPECT_FALSE(card.deliver());
        ASSERT_TRUE(call_guest(serial_close));
    }
}

TEST_F(uart_test, a_loopback_of_the_open_port_brings_the_sent_bytes_back) {
    uart_card card(com1, 4, true);
    ASSERT_EQ(open(com1, 9600, 4, 14), 0u);
    // 0x1B is the 0x0B of the open plus the loopback bit 0x10. Without OUT2 in it, deliver() would
    // return false and no byte would reach the ring.
    card.out8(com1 + 4, 0x1B);  // loopback with OUT2 kept high
    regs.if_ = 1;
    for (u8 byte : {u8{0x10}, u8{0x80}, u8{0xFF}}) {
        regs.eax = byte;
        ASSERT_TRUE(call_guest(serial_write));
    }
    // Runs until no source is raised, which requires the handler to empty the receiver and to
    // switch off the transmit interrupt when it has nothing to send.
    while (card.deliver()) {
    }
    // The last value is the -1 of an empty ring: no byte came back twice.
    for (u32 expected : {0x10u, 0x80u, 0xFFu, 0xFFFFFFFFu}) {
        ASSERT_TRUE(call_guest(serial_read));
        EXPECT_EQ(regs.eax, expected);
    }
}

}  // namespace
