// Small helpers of the sound-card detection and the sound and link set-up:
// hexadecimal and decimal string converters, one DAC entry, and conventional
// memory through DPMI 0100h and 0101h (a handle is selector << 16 | segment).
#include "game/system/entries.h"
#include "host/core/ports.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 dpmi_interrupt = 0x31;
constexpr u32 dpmi_allocate_dos_memory = 0x0100;
constexpr u32 dpmi_free_dos_memory = 0x0101;
constexpr u32 oversized_paragraphs = 0x07FFFFFF;

// The digit value of c in a hexadecimal string; any other character is 0.
u32 hex_digit(u32 c) {
    if (c >= '0' && c <= '9') return c - 48;
    if (c >= 'A' && c <= 'F') return c - 55;
    if (c >= 'a' && c <= 'f') return c - 87;
    return 0;
}
u32 dec_digit(u32 c) { return c >= '0' && c <= '9' ? c - 48 : 0; }

// The converters' shared loop: EDX := EDX x base + digit per character.
// Keeps EBX and EDX.
void string_to_int(u32 (*next)(u32 value), u32 (*digit)(u32 c)) {
    // 1.
    push_registers({ebx, edx});
    regs.ebx = regs.eax;
    regs.edx = 0;
    // 2.-3.
    for (;;) {
        regs.eax = mem_read8(regs.ebx);
        if (regs.eax == 0) break;
        ++regs.ebx;
        regs.edx = next(regs.edx) + digit(regs.eax);
        back_edge();
    }
    // 4.
    regs.eax = regs.edx;
    pop_registers({ebx, edx});
}

// The wrappers' request: save EBX and EDX, reserve the register block on the
// stack, set its eax to the DPMI function and one more field, and
// rt_call_interrupt(31h) with the block as both input and output.
void dpmi_request(u32 function, u32 field, u32 value, u32 caller_address) {
    push_registers({ebx, edx});
    regs.esp -= rt_register_block::size;
    mem_write32(regs.esp + rt_register_block::eax, function);
    mem_write32(regs.esp + field, value);
    regs.eax = dpmi_interrupt;
    regs.edx = regs.esp;
    regs.ebx = regs.esp;
    guest_call(rt_call_interrupt, caller_address);
}

// Releases the block and restores EDX and EBX.
void dpmi_release() {
    regs.esp += rt_register_block::size;
    pop_registers({ebx, edx});
}
}  // namespace

// 0x42976f. EAX: string. EAX = its hexadecimal value (other characters count
// as 0, the top digits fall away). Keeps EBX and EDX.
GUEST_FUNCTION(hex_to_int) {
    string_to_int([](u32 v) { return v << 4; }, hex_digit);
    guest_return();
}

// 0x4297b5. EAX: string. EAX = its decimal value (a sign counts as 0,
// wrapping at 32 bits). Keeps EBX and EDX.
GUEST_FUNCTION(dec_to_int) {
    string_to_int([](u32 v) { return v * 10; }, dec_digit);
    guest_return();
}

// 0x4297d8 (ZUZI.EXE 0x408595). AL: index, DL: red, BL: green, CL: blue.
// AL ends with the blue value and EDX with 3C9h. Keeps EBX and ECX.
GUEST_FUNCTION(set_dac_colour) {
    // 1.
    push32(regs.edx);
    // 2.
    regs.edx = 0x3C8;
    port_out8(lo16(regs.edx), lo8(regs.eax));
    // 3.
    regs.edx = 0x3C9;
    set_lo8(regs.eax, mem_read8(regs.esp));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    set_lo8(regs.eax, lo8(regs.ebx));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    set_lo8(regs.eax, lo8(regs.ecx));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    // 4.
    regs.esp += 4;
    guest_return();
}

// 0x4297f2. EAX: bytes. EAX = handle (selector << 16 | segment) of a new
// conventional block of whole paragraphs, 0 on failure. Keeps EBX and EDX.
GUEST_FUNCTION(dos_alloc) {
    // 1.-3.
    dpmi_request(dpmi_allocate_dos_memory, rt_register_block::ebx,
                 static_cast<u32>(static_cast<i32>(regs.eax + 15) >> 4), dos_alloc_address);
    // 4.
    if (mem_read32(regs.esp + rt_register_block::carry) != 0) {
        regs.eax = 0;
    } else {
        regs.eax = static_cast<u32>(mem_read16(regs.esp + rt_register_block::edx)) << 16 |
                   mem_read16(regs.esp + rt_register_block::eax);
    }
    // 5.
    dpmi_release();
    guest_return();
}

// 0x42983c. EAX = bytes of the largest free conventional block, from a
// request that cannot be granted (0 if it is, and the block stays
// allocated). Keeps EBX and EDX.
GUEST_FUNCTION(dos_largest_block) {
    // 1.-3.
    dpmi_request(dpmi_allocate_dos_memory, rt_register_block::ebx, oversized_paragraphs, dos_largest_block_address);
    // 4.
    if (mem_read32(regs.esp + rt_register_block::carry) != 0)
        regs.eax = static_cast<u32>(mem_read16(regs.esp + rt_register_block::ebx)) << 4;
    else
        regs.eax = 0;
    // 5.
    dpmi_release();
    guest_return();
}

// 0x429873. EAX: handle from dos_alloc. EAX = the service's carry: 0 when the
// block was freed. Keeps EBX and EDX.
GUEST_FUNCTION(dos_free) {
    // 1.-3. The selector is the handle's high half.
    dpmi_request(dpmi_free_dos_memory, rt_register_block::edx, regs.eax >> 16, dos_free_address);
    // 4.
    regs.eax = mem_read32(regs.esp + rt_register_block::carry);
    dpmi_release();
    guest_return();
}

}  // namespace krnx
