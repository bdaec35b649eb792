// The game's smallest VGA routines: the two waits on the vertical retrace bit
// of input status 1, the upload of a whole game palette to the DAC, a single
// DAC entry and the border colour through the BIOS.
#include "game/system/entries.h"
#include "game/system/interrupt_calls.h"
#include "game/system/palettes.h"
#include "host/core/ports.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u16 input_status_1 = 0x3da, dac_write_index = 0x3c8, dac_data = 0x3c9;
constexpr u8 vertical_retrace = 0x08;
}  // namespace

// wait_retrace_end (0x410426): reads 3DAh until the retrace bit is clear.
// EAX = the last status byte; all other registers kept.
GUEST_FUNCTION(wait_retrace_end) {
    u8 status;
    while ((status = port_in8(input_status_1)) & vertical_retrace) back_edge();
    regs.eax = status;
    guest_return();
}

// wait_retrace (0x410435): returns at the start of a retrace: calls
// wait_retrace_end, then reads 3DAh until the retrace bit is set. EAX = the
// last status byte; all other registers kept.
GUEST_FUNCTION(wait_retrace) {
    guest_call(wait_retrace_end, wait_retrace_address);
    u8 status;
    while (!((status = port_in8(input_status_1)) & vertical_retrace)) back_edge();
    regs.eax = status;
    guest_return();
}

// set_dac_rgb (0x41043c): AL = index, DL red, BL green, CL blue (six-bit).
// EDX = 3C9h afterwards; EAX may change.
GUEST_FUNCTION(set_dac_rgb) {
    const u8 red = lo8(regs.edx);
    port_out8(dac_write_index, lo8(regs.eax));
    set_lo16(regs.edx, dac_data);
    port_out8(dac_data, red);
    port_out8(dac_data, lo8(regs.ebx));
    port_out8(dac_data, lo8(regs.ecx));
    guest_return();
}

// set_palette (0x410453): EAX = a game palette, or 0 for black. Waits for the
// start of a retrace, then sends the 768 colour bytes >> 2 from index 0 on.
// Calls wait_retrace. EBX, ECX, EDX kept; EAX may change.
GUEST_FUNCTION(set_palette) {
    const u32 palette = regs.eax;
    guest_call(wait_retrace, set_palette_address);
    port_out8(dac_write_index, 0);
    for (u32 i = 0; i < game_palette::size; ++i) {
        if ((i & 3) != 0) port_out8(dac_data, palette ? static_cast<u8>(mem_read8(palette + i) >> 2) : 0);
        back_edge();
    }
    guest_return();
}

// set_border_colour (0x4104a0): int 10h AX = 1001h, BX = 0: the overscan
// register becomes 0. EBX, EDX kept; EAX may change.
GUEST_FUNCTION(set_border_colour) {
    push_registers({edx, ebx});
    const u32 block = open_register_block();
    mem_write16(block + rt_register_block::eax, 0x1001);
    mem_write16(block + rt_register_block::ebx, 0);
    call_interrupt(0x10, block, set_border_colour_address);
    close_register_block();
    pop_registers({edx, ebx});
    guest_return();
}

}  // namespace krnx
