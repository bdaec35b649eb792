// Gravis UltraSound detection, reset, initialisation and shutdown. The base
// port comes from the first three characters of an environment value, read
// as hexadecimal; a port outside 210h-260h is refused before any port is
// touched. An accepted card is reset twice, initialised, and its DRAM
// measured with markers every 256 KB; the driver takes it only with at
// least 512 KB and never uses more than 512.
#include "game/sound/entries.h"
#include "game/sound/gus_register_calls.h"
#include "game/sound/gus_state.h"
#include "game/system/entries.h"
#include "host/core/ports.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u32 value_room = 128;  // the value's copy on the stack: 127 characters and the zero
constexpr u32 kept_characters = 3;
constexpr u32 lowest_upper_base = 0x310, upper_base_span = 0x50;  // base 210h-260h
constexpr i32 needed_kb = 512;
constexpr u32 left_side_voices = 8;  // voices 0-7 at pan 15, the rest at pan 0

u16 mix_control_port() {
    return static_cast<u16>(mem_read32(gus_state::gus_upper_port_base) - gus_control_ports::mix_control_offset);
}
u16 irq_dma_control_port() {
    return static_cast<u16>(mem_read32(gus_state::gus_upper_port_base) - gus_control_ports::irq_dma_control_offset);
}

using gus_calls::write16;
using gus_calls::write8;

void poke(u32 address, u32 byte, u32 caller) {
    regs.eax = address;
    regs.edx = byte;
    guest_call(gus_poke, caller);
}

u8 peek(u32 address, u32 caller) {
    regs.eax = address;
    guest_call(gus_peek, caller);
    return lo8(regs.eax);
}

// The DRAM markers, one per 256 KB bank, and the size each confirms.
struct marker {
    u32 address;
    u8 byte;
};
constexpr marker markers[] = {{0x00000, 0x80}, {0x40000, 0x81}, {0x80000, 0x82}, {0xC0000, 0x83}};
constexpr i32 size_before_marker[] = {0, 256, 512, 512};
}  // namespace

// 0x429fe5. No arguments: EAX = gus_dram_kb, 0 when no card is usable. Only
// EAX changed. Callees: rt_getenv, rt_strupr, hex_to_int, gus_init,
// gus_probe_dram, gus_shutdown.
GUEST_FUNCTION(gus_detect) {
    push_callee_saved();
    regs.esp -= value_room;
    const u32 buffer = regs.esp;
    // 1.
    regs.edx = 0;
    mem_write32(gus_state::gus_dram_kb, 0);
    // 2. An absent variable counts as an empty value.
    regs.eax = gus_state::gus_environment_name;
    guest_call(rt_getenv, gus_detect_address);
    const u32 value = regs.eax;
    // 3. A copy cut to the buffer's room, upper-cased, kept to three characters.
    u32 copied = 0;
    if (value != 0) {
        for (; copied < value_room - 1; ++copied) {
            const u8 c = mem_read8(value + copied);
            if (c == 0) break;
            mem_write8(buffer + copied, c);
            back_edge();
        }
    }
    mem_write8(buffer + copied, 0);
    regs.eax = buffer;
    guest_call(rt_strupr, gus_detect_address);
    mem_write8(buffer + kept_characters, 0);
    // 4.
    regs.eax = buffer;
    guest_call(hex_to_int, gus_detect_address);
    const u32 base = regs.eax;
    // 5.
    mem_write32(gus_state::gus_upper_port_base, base + 0x100);
    mem_write32(gus_state::gus_port_voice_select, base + 0x102);
    mem_write32(gus_state::gus_port_register_select, base + 0x103);
    mem_write32(gus_state::gus_port_data_low, base + 0x104);
    mem_write32(gus_state::gus_port_data_high, base + 0x105);
    mem_write32(gus_state::gus_port_dram, base + 0x107);
    // 6.
    if (mem_read32(gus_state::gus_upper_port_base) - lowest_upper_base <= upper_base_span) {
        // 7.
        guest_call(gus_init, gus_detect_address);
        guest_call(gus_probe_dram, gus_detect_address);
        mem_write32(gus_state::gus_dram_kb, regs.eax);
        mem_write32(gus_state::gus_dram_kb, static_cast<i32>(regs.eax) >= needed_kb ? needed_kb : regs.edx);
        if (mem_read32(gus_state::gus_dram_kb) == 0) guest_call(gus_shutdown, gus_detect_address);
    }
    // 8.
    regs.eax = mem_read32(gus_state::gus_dram_kb);
    regs.esp += value_room;
    pop_callee_saved();
    guest_return();
}

// 0x429e85. The port words and gus_upper_port_base set: two full resets,
// line input off and line output on, DRAM bytes 0 and 1 cleared through
// gus_dram_next (left at 2). Only EAX changed. Callees: gus_reset twice,
// gus_poke twice.
GUEST_FUNCTION(gus_init) {
    push_registers({edx});
    // 1.
    guest_call(gus_reset, gus_init_address);
    guest_call(gus_reset, gus_init_address);
    // 2.
    port_out8(mix_control_port(), 1);
    // 3.
    mem_write32(gus_state::gus_dram_next, 0);
    for (int i = 0; i < 2; ++i) {
        const u32 address = mem_read32(gus_state::gus_dram_next);
        mem_write32(gus_state::gus_dram_next, address + 1);
        poke(address, 0, gus_init_address);
    }
    pop_registers({edx});
    guest_return();
}

// 0x429d28. The port words and gus_upper_port_base set: the card running
// with its output off, IRQ and DMA control cleared, gus_voice_count voices
// activated and each stopped, cleared and panned, then the output enabled.
// Only EAX changed. Callees: gus_write8, gus_write16.
GUEST_FUNCTION(gus_reset) {
    push_registers({ebx, ecx, edx});
    // 1.
    write8(0, gus_register::reset, 1, gus_reset_address);
    // 2. 43h selects the IRQ control register for the next write, 3 the DMA one.
    port_out8(mix_control_port(), 0x43);
    port_out8(irq_dma_control_port(), 0);
    port_out8(mix_control_port(), 3);
    port_out8(irq_dma_control_port(), 0);
    // 3.
    const i32 voices = static_cast<i32>(mem_read32(gus_state::gus_voice_count));
    write8(0, gus_register::active_voices, static_cast<u32>(voices - 1) | 0xC0, gus_reset_address);
    // 4.
    constexpr u8 cleared16[] = {gus_register::frequency_control, gus_register::loop_start_high,
                                gus_register::loop_start_low,    gus_register::end_high,
                                gus_register::end_low,           gus_register::current_high,
                                gus_register::current_low};
    constexpr u8 cleared8[] = {gus_register::ramp_rate, gus_register::ramp_start, gus_register::ramp_end};
    for (regs.ecx = 0; static_cast<i32>(regs.ecx) < voices; ++regs.ecx) {
        const u32 voice = regs.ecx;
        write8(voice, gus_register::voice_control, 2, gus_reset_address);
        write8(voice, gus_register::ramp_control, 2, gus_reset_address);
        for (u8 number : cleared16) write16(voice, number, 0, gus_reset_address);
        for (u8 number : cleared8) write8(voice, number, 0, gus_reset_address);
        write8(voice, gus_register::pan_position, static_cast<i32>(voice) < static_cast<i32>(left_side_voices) ? 15 : 0,
               gus_reset_address);
        back_edge();
    }
    // 5.
    write8(0, gus_register::reset, 3, gus_reset_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x429ef4. The port words set: EAX = the DRAM found in KB, 0, 256, 512 or
// 1024, from markers 80h-83h written at 0, 40000h, 80000h and C0000h; each
// step reads back every marker so far, in order, and stops at the first
// that changed. The markers stay. Only EAX changed. Callees: gus_poke,
// gus_peek.
GUEST_FUNCTION(gus_probe_dram) {
    push_registers({edx});
    i32 found = 1024;
    for (u32 step = 0; step < 4 && found == 1024; ++step) {
        poke(markers[step].address, markers[step].byte, gus_probe_dram_address);
        for (u32 check = 0; check <= step; ++check) {
            if (peek(markers[check].address, gus_probe_dram_address) != markers[check].byte) {
                found = size_before_marker[step];
                break;
            }
        }
    }
    regs.eax = static_cast<u32>(found);
    pop_registers({edx});
    guest_return();
}

// 0x429ed2. The port words set: line input and output off, the card held in
// reset. Only EAX changed. Callee: gus_write8.
GUEST_FUNCTION(gus_shutdown) {
    push_registers({ebx, edx});
    // 1.
    port_out8(mix_control_port(), 3);
    // 2.
    write8(0, gus_register::reset, 0, gus_shutdown_address);
    pop_registers({ebx, edx});
    guest_return();
}

}  // namespace krnx
