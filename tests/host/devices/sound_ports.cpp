/*
 * Replays a driver's port traffic: bytes pass through dsp_write and dsp_read, whose polls are
 * bounded, so a device that never signals ready delays the access but cannot hang the caller.
 */
#include "tests/host/devices/sound_ports.h"

#include "host/core/ports.h"

void dsp_write(u8 value) {
    for (int i = 0; i < 64 && (port_in8(0x22C) & 0x80); ++i) {
    }
    port_out8(0x22C, value);
}

u8 dsp_read() {
    for (int i = 0; i < 64 && !(port_in8(0x22E) & 0x80); ++i) {
    }
    return port_in8(0x22A);
}

u8 dsp_reset() {
    port_out8(0x226, 1);
    for (int i = 0; i < 4; ++i) port_in8(0x226);
    port_out8(0x226, 0);
    return dsp_read();
}

void program_dma_channel1(u32 linear_address, u32 bytes, bool auto_init) {
    // The controller wants the number of transfers minus one: 4000 bytes become 0F9Fh, sent as
    // 9Fh, then 0Fh.
    const u32 count = bytes - 1;
    port_out8(0x0A, 0x05);
    port_out8(0x0C, 0x00);
    port_out8(0x0B, auto_init ? 0x59 : 0x49);
    port_out8(0x02, static_cast<u8>(linear_address));
    port_out8(0x02, static_cast<u8>(linear_address >> 8));
    port_out8(0x83, static_cast<u8>(linear_address >> 16));
    port_out8(0x03, static_cast<u8>(count));
    port_out8(0x03, static_cast<u8>(count >> 8));
    port_out8(0x0A, 0x01);
}

void opl_out(u8 reg, u8 value) {
    port_out8(0x388, reg);
    port_out8(0x389, value);
}
