// Writes to the VGA ports 3B0h-3DFh, decoded into the adapter's register file:
// index and data ports, the attribute controller's flip-flop, the DAC's
// auto-incrementing write port and the CRTC write protection.
#include "host/core/ports.h"
#include "host/devices/vga.h"

namespace {

// With CRTC 11h bit 7 set, registers 00h-07h are protected: only bit 4 of
// register 07h (line compare bit 8) can still change.
void write_crtc(u8 value) {
    const u8 index = vga.crtc_index & 0x1F;
    if ((vga.crtc_index & 0x18) == 0 && (vga.crtc[0x11] & 0x80)) {
        if (index == 7) vga.crtc[7] = static_cast<u8>((vga.crtc[7] & ~0x10) | (value & 0x10));
        return;
    }
    vga.crtc[index] = value;
}

void write_attribute(u8 value) {
    if (vga.attribute_flip_flop == 0) {
        vga.attribute_index = value;
        vga.attribute_flip_flop = 1;
    } else {
        vga.attribute[vga.attribute_index & 0x1F] = value;
        vga.attribute_flip_flop = 0;
    }
}

void write_dac_data(u8 value) {
    vga.dac[vga.dac_write_index][vga.dac_write_component % 3] = value & 0x3F;
    if (++vga.dac_write_component >= 3) {
        vga.dac_write_component = 0;
        ++vga.dac_write_index;
    }
}

}  // namespace

void vga_port_out(u16 port, u8 value) {
    switch (port) {
        case 0x3B4:
        case 0x3D4: vga.crtc_index = value; break;
        case 0x3B5:
        case 0x3D5: write_crtc(value); break;
        case 0x3C0: write_attribute(value); break;
        case 0x3C2: vga.misc_output = value; break;
        case 0x3C4: vga.sequencer_index = value; break;
        case 0x3C5: vga.sequencer[vga.sequencer_index & 7] = value; break;
        case 0x3C6: vga.pixel_mask = value; break;
        case 0x3C7:
            vga.dac_read_index = value;
            vga.dac_read_component = 0;
            break;
        case 0x3C8:
            vga.dac_write_index = value;
            vga.dac_write_component = 0;
            break;
        case 0x3C9: write_dac_data(value); break;
        case 0x3CE: vga.graphics_index = value; break;
        case 0x3CF: vga.graphics[vga.graphics_index & 0x0F] = value; break;
        default: break;
    }
}
