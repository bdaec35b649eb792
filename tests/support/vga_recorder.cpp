/*
 * Stands in for the VGA window with plain memory, logging each byte access in order so tests can
 * check both the sequence and the contents.
 */
#include "tests/support/vga_recorder.h"

#include <cstring>

#include "host/devices/vga_window.h"

std::vector<vga_access> vga_accesses;
u8 vga_recorder_bytes[0x20000];

void reset_vga_recorder() {
    vga_accesses.clear();
    std::memset(vga_recorder_bytes, 0, sizeof vga_recorder_bytes);
}

u8 vga_read8(u32 address) {
    // The mask keeps the index inside the 128 KB array: 0xB8000 reads byte 0x18000, and 0xC0000
    // wraps to 0.
    const u8 value = vga_recorder_bytes[(address - 0xA0000) & 0x1FFFF];
    vga_accesses.push_back({false, address, value});
    return value;
}

void vga_write8(u32 address, u8 value) {
    vga_recorder_bytes[(address - 0xA0000) & 0x1FFFF] = value;
    vga_accesses.push_back({true, address, value});
}
