// The VGA window and the ports for benchmarks that link the core alone; the
// benchmarks never reach them.
#include "host/core/ports.h"
#include "host/devices/vga_window.h"

u8 vga_read8(u32) { return 0xFF; }
void vga_write8(u32, u8) {}

u8 port_in8(u16) { return 0xFF; }
u16 port_in16(u16) { return 0xFFFF; }
void port_out8(u16, u8) {}
void port_out16(u16, u16) {}
void port_out32(u16, u32) {}
