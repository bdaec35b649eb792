// Serial link packets: a link_player_record without its zero bytes, behind a
// marker and a checksum, queued on the transmit ring (replacing a queued
// packet that has not begun to go out), and found again in the receive ring
// byte by byte over damaged data.
#include <bit>

#include "game/link/entries.h"
#include "game/link/link_player_record.h"
#include "game/link/serial_packets.h"
#include "game/link/serial_rings.h"
#include "game/link/uart_state.h"
#include "host/core/interrupts.h"

namespace krnx {

namespace {
namespace us = uart_state;
namespace sp = serial_packets;
namespace lr = link_player_record;

constexpr u32 body_bytes = 8;
constexpr u32 owner_bits = 0x33;  // bits 0, 1, 4 and 5 of each team-owner byte travel
constexpr u32 local_record_size = 16;

// The checksum of n bytes: rotated left by one within 8 bits, then XOR each.
template <typename Byte>
u8 checksum(u32 n, Byte byte) {
    u8 c = 0;
    for (u32 i = 0; i < n; ++i) c = static_cast<u8>(((c << 1) | (c >> 7)) ^ byte(i));
    return c;
}

u8 marker_of(u8 c) { return static_cast<u8>(0x80 | ((c & 0x0F) ^ (c >> 4))); }

u32 packed_length(u8 zero_mask) { return 10 - static_cast<u32>(std::popcount(zero_mask)); }

u8 rx_byte(u32 position) { return mem_read8(us::serial_rx_ring + (position & us::ring_mask)); }

u32 rx_available() { return (mem_read32(us::rx_write_index) - mem_read32(us::rx_read_index)) & us::ring_mask; }

// rx_read_index moved on by n, with interrupts disabled.
void advance_rx(u32 n) {
    const u32 flags = pushf_value();
    cli();
    mem_write32(us::rx_read_index, (mem_read32(us::rx_read_index) + n) & us::ring_mask);
    popf_value(flags);
}

// serial_receive_packet until it has none on a 16-byte record on the stack;
// each record taken is copied into record 1 when `keep` says so. True when
// any was copied.
template <typename Keep>
bool receive_into_record_1(Keep keep, u32 caller_address) {
    regs.esp -= local_record_size;
    const u32 taken = regs.esp;
    bool copied = false;
    for (;;) {
        regs.eax = taken;
        guest_call(serial_receive_packet, caller_address);
        if (regs.eax == 0) break;
        if (keep(taken)) {
            for (u32 i = 0; i < lr::size; ++i) mem_write8(lr::at(1) + i, mem_read8(taken + i));
            copied = true;
        }
        back_edge();
    }
    regs.esp += local_record_size;
    return copied;
}
}  // namespace

// 0x42c962. EAX = record: packed into packet_send_buffer (zero mask, frame
// byte, the non-zero body bytes). EAX = its length, 2 to 10; all else kept.
GUEST_FUNCTION(pack_link_packet) {
    const u32 record = regs.eax;
    // 1.
    mem_write8(sp::packet_send_buffer + sp::frame_byte, mem_read8(record + lr::frame));
    for (u32 i = 0; i < 7; ++i)
        mem_write8(sp::packet_send_buffer + sp::body + i, mem_read8(record + lr::input_mask + i));
    const u8 owners_low = mem_read8(record + lr::team_owners), owners_high = mem_read8(record + lr::team_owners + 1);
    mem_write8(sp::packet_send_buffer + sp::body + 7, (owners_low & owner_bits) | ((owners_high & owner_bits) << 2));
    // 2.
    u8 zero_mask = 0;
    u32 write = sp::packet_send_buffer + sp::body;
    for (u32 i = 0; i < body_bytes; ++i) {
        const u8 byte = mem_read8(sp::packet_send_buffer + sp::body + i);
        if (byte != 0) {
            mem_write8(write++, byte);
        } else {
            zero_mask |= static_cast<u8>(1u << i);
        }
    }
    // 3.
    mem_write8(sp::packet_send_buffer + sp::zero_mask, zero_mask);
    regs.eax = write - sp::packet_send_buffer;
    guest_return();
}

// 0x42c9fb. EAX = destination record: the packed record of
// packet_receive_buffer expanded in place and written out, the frame rebuilt
// as the first value at or above record 1's frame with the received low
// byte. EAX = 13; all else kept.
GUEST_FUNCTION(unpack_link_packet) {
    const u32 destination = regs.eax;
    // 1.
    const u8 zero_mask = mem_read8(sp::packet_receive_buffer + sp::zero_mask);
    const u32 n = packed_length(zero_mask);
    // 2.
    u32 source = sp::packet_receive_buffer + n;  // one past the last packed byte
    for (u32 i = body_bytes; i-- > 0;) {
        const u32 at = sp::packet_receive_buffer + sp::body + i;
        mem_write8(at, (zero_mask >> i) & 1 ? 0 : mem_read8(--source));
    }
    // 3.
    const u32 reference = mem_read32(lr::at(1) + lr::frame);
    const u8 low = mem_read8(sp::packet_receive_buffer + sp::frame_byte);
    const u32 near = low < (reference & 0xFF) ? reference + 0x100 : reference;
    // 4.
    mem_write32(destination + lr::frame, (near & 0xFFFFFF00u) | low);
    for (u32 i = 0; i < 7; ++i)
        mem_write8(destination + lr::input_mask + i, mem_read8(sp::packet_receive_buffer + sp::body + i));
    const u8 owners = mem_read8(sp::packet_receive_buffer + sp::body + 7);
    mem_write8(destination + lr::team_owners, owners & owner_bits);
    mem_write8(destination + lr::team_owners + 1, (owners >> 2) & owner_bits);
    regs.eax = lr::size;
    guest_return();
}

// 0x42caee. EAX = record: packed, behind its marker and checksum, onto
// serial_tx_ring with interrupts disabled; a packet queued last that has not
// begun to go out while older bytes still wait is withdrawn for it. All but
// EAX kept. Callees: pack_link_packet, serial_kick_transmit.
GUEST_FUNCTION(serial_send_packet) {
    // 1.
    guest_call(pack_link_packet, serial_send_packet_address);
    const u32 n = regs.eax;
    const u8 c = checksum(n, [](u32 i) { return mem_read8(sp::packet_send_buffer + i); });
    // 2.
    push32(pushf_value());
    cli();
    // a.
    const u32 write = mem_read32(us::tx_write_index);
    if (((write - mem_read32(us::tx_packet_start)) & us::ring_mask) <
        ((write - mem_read32(us::tx_read_index)) & us::ring_mask))
        mem_write32(us::tx_write_index, mem_read32(us::tx_packet_start));
    // b.
    mem_write32(us::tx_packet_start, mem_read32(us::tx_write_index));
    // c.
    const auto queue = [](u8 byte) { ring_store(us::serial_tx_ring, us::tx_write_index, us::tx_read_index, byte); };
    queue(marker_of(c));
    queue(c);
    for (u32 i = 0; i < n; ++i) queue(mem_read8(sp::packet_send_buffer + i));
    // d.
    guest_call(serial_kick_transmit, serial_send_packet_address);
    popf_value(pop32());
    guest_return();
}

// 0x42cc00. EAX = 13-byte destination: the UART's bytes taken, then the
// first intact packet of serial_rx_ring unpacked into it (EAX = 1), or EAX =
// 0 when none is complete; bytes that are no marker, and packets whose
// checksum fails (counted in bad_packet_count), are skipped one byte at a
// time. All but EAX kept. Callees: serial_receive, unpack_link_packet.
GUEST_FUNCTION(serial_receive_packet) {
    const u32 destination = regs.eax;
    // 1.
    push32(pushf_value());
    cli();
    guest_call(serial_receive, serial_receive_packet_address);
    popf_value(pop32());
    // 2.
    while (rx_available() >= 4) {
        // a.
        const u32 at = mem_read32(us::rx_read_index);
        const u8 h = rx_byte(at), c = rx_byte(at + 1);
        // b.
        if ((h & 0xF0) == 0x80 && (h & 0x0F) == ((c & 0x0F) ^ (c >> 4))) {
            // c.
            const u32 n = packed_length(rx_byte(at + 2));
            if (n + 2 > rx_available()) {
                regs.eax = 0;
                guest_return();
                return;
            }
            // d.
            if (checksum(n, [at](u32 i) { return rx_byte(at + 2 + i); }) == c) {
                for (u32 i = 0; i < n; ++i) mem_write8(sp::packet_receive_buffer + i, rx_byte(at + 2 + i));
                advance_rx(n + 2);
                regs.eax = destination;
                guest_call(unpack_link_packet, serial_receive_packet_address);
                regs.eax = 1;
                guest_return();
                return;
            }
            mem_write32(us::bad_packet_count, mem_read32(us::bad_packet_count) + 1);
        }
        // e.
        advance_rx(1);
        back_edge();
    }
    // 3.
    regs.eax = 0;
    guest_return();
}

// 0x42d9c1. Every packet waiting taken; record 1 ends as the last one that
// is no announcement and not older (unsigned) than record 1. EAX = 0; all
// else kept. Callee: serial_receive_packet.
GUEST_FUNCTION(serial_receive_records) {
    receive_into_record_1(
        [](u32 taken) {
            return mem_read32(taken + lr::input_mask) != lr::announce_marker &&
                   mem_read32(taken + lr::frame) >= mem_read32(lr::at(1) + lr::frame);
        },
        serial_receive_records_address);
    regs.eax = 0;
    guest_return();
}

// 0x42d9f9. Every packet waiting taken; the announcements copied into record
// 1, anything else dropped. EAX = 1 when one was copied, else 0; all else
// kept. Callee: serial_receive_packet.
GUEST_FUNCTION(serial_receive_announcements) {
    const bool copied =
        receive_into_record_1([](u32 taken) { return mem_read32(taken + lr::input_mask) == lr::announce_marker; },
                              serial_receive_announcements_address);
    regs.eax = copied ? 1 : 0;
    guest_return();
}

}  // namespace krnx
