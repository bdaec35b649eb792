#pragma once
// The DSP byte transfers that every Sound Blaster routine does in line: a
// byte out waits for the write port's busy bit to clear, a byte in waits for
// the read-status bit, each at most 65535 reads, and then goes ahead whether
// or not the DSP became ready. Nothing reports a timeout.
#include "game/sound/sb_state.h"
#include "host/core/guest.h"
#include "host/core/ports.h"
#include "host/core/recompiled.h"

namespace krnx {

constexpr u32 sb_dsp_wait_reads = 65535;

inline u16 sb_port(u32 word) { return static_cast<u16>(mem_read32(word)); }

// The byte goes to sb_port_write.
inline void sb_dsp_write(u8 byte) {
    const u16 port = sb_port(sb_state::sb_port_write);
    for (u32 reads = 0; reads < sb_dsp_wait_reads; ++reads) {
        if ((port_in8(port) & 0x80) == 0) break;
        back_edge();
    }
    port_out8(port, byte);
}

// The byte of sb_port_read_data.
inline u8 sb_dsp_read() {
    const u16 status = sb_port(sb_state::sb_port_read_status);
    for (u32 reads = 0; reads < sb_dsp_wait_reads; ++reads) {
        if (port_in8(status) & 0x80) break;
        back_edge();
    }
    return port_in8(sb_port(sb_state::sb_port_read_data));
}

// True on a card with sb_pro or sb_16 set: two samples a frame.
inline bool sb_stereo_card() { return mem_read32(sb_state::sb_pro) != 0 || mem_read32(sb_state::sb_16) != 0; }

}  // namespace krnx
