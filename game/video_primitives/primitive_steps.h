#pragma once
// Steps shared by several video primitives: the entry and exit of those with
// locals, the map-mask write before a plane pass and the two-pixel step of
// the zero key.
#include "host/core/ports.h"
#include "host/core/recompiled.h"

namespace krnx {

constexpr u16 sequencer_index_port = 0x3c4;

// push EBP; EBP = ESP; the locals reserved; pushad.
inline void enter_with_locals(u32 local_bytes) {
    push32(regs.ebp);
    regs.ebp = regs.esp;
    regs.esp -= local_bytes;
    push_all();
}

// popad; ESP = EBP; pop EBP.
inline void leave_with_locals() {
    pop_all();
    regs.esp = regs.ebp;
    regs.ebp = pop32();
}

// The map mask enabling plane p alone: AX = ((1 << p) << 8) | 2 out to 3C4h
// (sequencer index 2, then the plane's bit). EAX holds the value afterwards.
inline void select_plane(u32 plane) {
    set_lo16(regs.eax, ((1u << plane) << 8) | 2);
    port_out16(sequencer_index_port, lo16(regs.eax));
}

// A pair of source pixels in AX over the target pair at `target`: nothing
// when both are 0; else a 0 byte is replaced by the target's own byte (left
// first) and the word is written back whole.
inline void zero_key_pair(u32 target) {
    if (lo16(regs.eax) == 0) return;
    if (lo8(regs.eax) == 0) set_lo8(regs.eax, mem_read8(target));
    if (hi8(regs.eax) == 0) set_hi8(regs.eax, mem_read8(target + 1));
    mem_write16(target, lo16(regs.eax));
}

}  // namespace krnx
