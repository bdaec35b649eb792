/*
 * Answers port accesses as a serial chip would, passing each one through free functions to the
 * single plugged card. Bytes written to the data register wait in tx_ until drain() moves them to
 * sent_, or back to rx_ in loopback; receive() fills rx_ from outside. The interrupt condition is
 * worked out from the two queues and ier_ at each query and is not latched. Nothing interrupts the
 * guest by itself: a test has to call deliver().
 */
#include "tests/game/link/uart_card.h"

#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/ports.h"

namespace {
// The callbacks get a port but no object, so they find the card here. Only one card may exist at a
// time.
uart_card* plugged_card;

bool card_claims(u16 port) { return plugged_card->claims(port); }
u8 card_in8(u16 port) { return plugged_card->in8(port); }
void card_out8(u16 port, u8 value) { plugged_card->out8(port, value); }
constexpr port_device card_device = {card_claims, card_in8, card_out8};

constexpr u8 dlab = 0x80, loopback = 0x10, out2 = 0x08;
}  // namespace

uart_card::uart_card(u32 base, u32 irq, bool fifos) : base_(base), irq_(irq), has_fifos_(fifos) {
    plugged_card = this;
    plug_port_device(&card_device);
}

uart_card::~uart_card() {
    // The device goes first, since card_claims() follows the pointer without a null test.
    plug_port_device(nullptr);
    plugged_card = nullptr;
}

void uart_card::receive(const std::vector<u8>& bytes) { rx_.insert(rx_.end(), bytes.begin(), bytes.end()); }

void uart_card::drain(u32 n) {
    for (; n > 0 && !tx_.empty(); --n) {
        const u8 byte = tx_.front();
        tx_.pop_front();
        if (mcr_ & loopback)
            rx_.push_back(byte);
        else
            sent_.push_back(byte);
    }
}

// The transmit source stays raised while tx_ is empty and IER bit 1 is set; reading the IIR does
// not clear it.
bool uart_card::line_raised() const { return ((ier_ & 0x01) && !rx_.empty()) || ((ier_ & 0x02) && tx_.empty()); }

u8 uart_card::iir() const {
    const u8 fifo_bits = fifos_on_ ? 0xC0 : 0x00;
    // Received data is reported ahead of an empty transmitter; 0x01 means nothing is pending.
    if ((ier_ & 0x01) && !rx_.empty()) return fifo_bits | 0x04;
    if ((ier_ & 0x02) && tx_.empty()) return fifo_bits | 0x02;
    return fifo_bits | 0x01;
}

bool uart_card::deliver() {
    if (!line_raised() || !(mcr_ & out2) || !regs.if_) return false;
    const int controller = irq_ >= 8 ? 1 : 0;
    const u8 bit = static_cast<u8>(1u << (irq_ & 7));
    if (pic.mask[controller] & bit) return false;
    // IRQ 4 gives vector 0x0C, IRQ 10 gives 0x72.
    const u8 vector = static_cast<u8>(irq_ < 8 ? 0x08 + irq_ : 0x70 + (irq_ - 8));
    const u32 handler = get_pm_vector(vector);
    if (!handler) return false;
    pic.in_service[controller] |= bit;
    if (controller == 1) pic.in_service[0] |= 0x04;
    ++interrupt_depth;
    deliver_int(handler);
    --interrupt_depth;
    ++delivered_;
    return true;
}

u8 uart_card::in8(u16 port) {
    switch (port - base_) {
        case 0:
            if (lcr_ & dlab) return static_cast<u8>(divisor_);
            if (rx_.empty()) return 0;
            {
                const u8 byte = rx_.front();
                rx_.pop_front();
                return byte;
            }
        case 1: return lcr_ & dlab ? static_cast<u8>(divisor_ >> 8) : ier_;
        case 2: return iir();
        case 3: return lcr_;
        case 4: return mcr_;
        case 5: return static_cast<u8>((rx_.empty() ? 0 : 0x01) | (tx_.empty() ? 0x60 : 0x00));
        case 6:
            // With MCR = 0x1B, for example, the result is 0x10 | 0x20 | 0x80 = 0xB0.
            if (mcr_ & loopback)
                return static_cast<u8>(((mcr_ & 0x02) ? 0x10 : 0) | ((mcr_ & 0x01) ? 0x20 : 0) |
                                       ((mcr_ & 0x04) ? 0x40 : 0) | ((mcr_ & 0x08) ? 0x80 : 0));
            return 0x30;  // CTS and DSR from the other end
        default: return scratch_;
    }
}

void uart_card::out8(u16 port, u8 value) {
    switch (port - base_) {
        case 0:
            if (lcr_ & dlab) {
                divisor_ = (divisor_ & 0xFF00) | value;
            } else if (tx_.size() < tx_capacity()) {
                tx_.push_back(value);
                if (instant_line) drain(tx_.size());
            }
            return;
        case 1:
            if (lcr_ & dlab)
                divisor_ = (divisor_ & 0x00FF) | static_cast<u32>(value) << 8;
            else
                ier_ = value & 0x0F;
            return;
        case 2:
            // The write is recorded even on a card without FIFOs, where fifos_on_ stays false.
            fcr_writes_.push_back(value);
            fifos_on_ = has_fifos_ && (value & 0x01);
            if (value & 0x02) rx_.clear();
            if (value & 0x04) tx_.clear();
            return;
        case 3: lcr_ = value; return;
        case 4: mcr_ = value & 0x1F; return;
        case 7: scratch_ = value; return;
        default: return;
    }
}
