#include "host/core/guest.h"

// The register block starts a cache line, so that the general registers, the
// flags and ES base share one line wherever the linker puts it: split over
// two, a rep stos of 1 KiB that goes to the library took a fifth longer
// (measured with clang, whose layout split it).
alignas(64) guest_registers regs;
i32 cycle_budget = 1;
u8* guest_memory_base = nullptr;

namespace {
// Bit positions of the flag bytes in the EFLAGS image.
constexpr u32 bit_cf = 0, bit_pf = 2, bit_af = 4, bit_zf = 6, bit_sf = 7, bit_if = 9, bit_df = 10, bit_of = 11;
}  // namespace

u32 pushf_value() {
    return 2u | static_cast<u32>(regs.cf & 1) << bit_cf | static_cast<u32>(regs.pf & 1) << bit_pf |
           static_cast<u32>(regs.af & 1) << bit_af | static_cast<u32>(regs.zf & 1) << bit_zf |
           static_cast<u32>(regs.sf & 1) << bit_sf | static_cast<u32>(regs.if_ & 1) << bit_if |
           static_cast<u32>(regs.df & 1) << bit_df | static_cast<u32>(regs.of & 1) << bit_of;
}

void popf_value(u32 image) {
    regs.cf = (image >> bit_cf) & 1;
    regs.pf = (image >> bit_pf) & 1;
    regs.af = (image >> bit_af) & 1;
    regs.zf = (image >> bit_zf) & 1;
    regs.sf = (image >> bit_sf) & 1;
    regs.if_ = (image >> bit_if) & 1;
    regs.df = (image >> bit_df) & 1;
    regs.of = (image >> bit_of) & 1;
}

u32 mem_read_split(u32 address, u32 size) {
    u32 value = 0;
    for (u32 i = 0; i < size; ++i) value |= static_cast<u32>(mem_read8(address + i)) << (8 * i);
    return value;
}

void mem_write_split(u32 address, u32 size, u32 value) {
    for (u32 i = 0; i < size; ++i) mem_write8(address + i, value >> (8 * i));
}

u32 mem_read(u32 size, u32 address) {
    switch (size) {
        case 1: return mem_read8(address);
        case 2: return mem_read16(address);
        default: return mem_read32(address);
    }
}

void mem_write(u32 size, u32 address, u32 value) {
    switch (size) {
        case 1: mem_write8(address, value); break;
        case 2: mem_write16(address, value); break;
        default: mem_write32(address, value); break;
    }
}
