#pragma once
// The ring rule of the serial rings, shared by the UART driver and the packet
// layer: a byte stored at the write index, the index moved on (mask 0x3FF),
// and the oldest byte dropped when the ring would be full.
#include "game/link/uart_state.h"
#include "host/core/guest.h"

namespace krnx {

// Stores the byte; true when the oldest byte was dropped for it.
inline bool ring_store(u32 ring, u32 write_index, u32 read_index, u8 byte) {
    const u32 at = mem_read32(write_index);
    mem_write8(ring + at, byte);
    const u32 next = (at + 1) & uart_state::ring_mask;
    mem_write32(write_index, next);
    if (next != mem_read32(read_index)) return false;
    mem_write32(read_index, (next + 1) & uart_state::ring_mask);
    return true;
}

// The port of UART register n.
inline u16 uart_port(u32 n) { return static_cast<u16>(mem_read32(uart_state::uart_base_port) + n); }

}  // namespace krnx
