#pragma once
// Port input and output of the guest: the interrupt controllers are modelled
// here, everything else goes to the device models.
#include "host/core/types.h"

u8 port_in8(u16 port);
u16 port_in16(u16 port);
void port_out8(u16 port, u8 value);
void port_out16(u16 port, u16 value);
void port_out32(u16 port, u32 value);

// The register writes of the VGA ports 3B0h-3DFh, decoded into the VGA state.
void vga_port_out(u16 port, u8 value);

// Tests watch the outs through this observer: one call per port_out8, 16 or 32.
using port_write_observer = void (*)(u32 width, u16 port, u32 value);
void set_port_observer(port_write_observer observer);

// A device plugged into the port dispatch, for hardware the machine does not
// have (the tests' cards): the ports it claims go to it before any of the
// machine's own devices. One at a time; nullptr unplugs it.
struct port_device {
    bool (*claims)(u16 port);
    u8 (*in8)(u16 port);
    void (*out8)(u16 port, u8 value);
};
void plug_port_device(const port_device* device);
