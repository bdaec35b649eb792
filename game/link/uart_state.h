#pragma once
// The serial port driver's data: the two byte rings of 1024 bytes with their
// indices, and the UART and interrupt line in use. The six words from
// 0x4627b0 lie in the initialised data (both rings empty at start), the rest
// in the zero-filled data.
#include "host/core/types.h"

namespace uart_state {
constexpr u32 ring_size = 1024, ring_mask = 0x3FF;  // at most 1023 bytes held
constexpr u32 serial_tx_ring = 0x66f1a8;            // 1024 bytes
constexpr u32 serial_rx_ring = 0x66f5a8;            // 1024 bytes
constexpr u32 rx_write_index = 0x4627b0;            // u32, 0-1023, slot of the next received byte
constexpr u32 rx_read_index = 0x4627b4;             // u32, 0-1023, oldest byte not yet taken
constexpr u32 tx_write_index = 0x4627b8;            // u32, 0-1023, slot of the next queued byte
constexpr u32 tx_read_index = 0x4627bc;             // u32, 0-1023, next byte for the UART
constexpr u32 tx_packet_start = 0x4627c0;           // u32, tx_write_index where the newest packet began
constexpr u32 bad_packet_count = 0x4627c4;          // u32, packets refused for their checksum
constexpr u32 uart_irq = 0x66fcd0;                  // u32, IRQ number
constexpr u32 uart_pic_port = 0x66fcd4;             // u32, 0x20 or 0xA0; the mask register is + 1
constexpr u32 uart_vector = 0x66fcd8;               // u32, interrupt vector hooked
constexpr u32 uart_irq_mask = 0x66fcdc;             // u32, 1 << (IRQ & 7)
constexpr u32 uart_saved_irq_mask = 0x66fce0;       // u32, the line's mask bit as found
constexpr u32 uart_fifo_present = 0x66fce4;         // u32, 1 with FIFOs in use
constexpr u32 uart_tx_burst = 0x66fce8;             // u32, bytes per empty report: 16 or 1
constexpr u32 uart_tx_budget = 0x66fcec;            // u32, bytes the transmitter may still take
constexpr u32 uart_base_port = 0x66fcf0;            // u32, I/O base; register n at base + n
constexpr u32 uart_new_handler = 0x66fd00;          // far pointer: u32 offset, u16 selector at +4
constexpr u32 uart_old_handler = 0x66fd06;          // far pointer: u32 offset, u16 selector at +4
constexpr u32 handler_selector = 4;                 // offset of a far pointer's selector
// The driver's messages (guest strings).
constexpr u32 no_port_message = 0x451a88;
constexpr u32 no_uart_message = 0x451aa0;
constexpr u32 no_irq_message = 0x451aaa;
constexpr u32 fifo_message = 0x451ac1;
constexpr u32 no_fifo_message = 0x451ad7;
constexpr u32 opened_format = 0x451ae7;  // base port, vector, IRQ
}  // namespace uart_state

// The UART's registers, by offset from the base port, and the bits used.
namespace uart_register {
constexpr u32 data = 0, ier = 1, iir = 2, fcr = 2, lcr = 3, mcr = 4, lsr = 5, msr = 6;
constexpr u32 divisor_low = 0, divisor_high = 1;  // while LCR bit 7 is set
constexpr u8 ier_received = 0x01, ier_transmit = 0x02;
constexpr u8 iir_none_pending = 0x01, iir_fifos = 0xC0;
constexpr u8 lcr_divisor_latch = 0x80;
constexpr u8 mcr_loopback = 0x10;
constexpr u8 lsr_data_ready = 0x01, lsr_transmit_empty = 0x20;
}  // namespace uart_register

// Parity, as multi-character constants.
namespace uart_parity {
constexpr u32 none = 0x4E4F4E45, odd = 0x004F4444, even = 0x4556454E;
}
