#pragma once
// A stand-in VGA window for tests of the core alone: it records every access
// in order and keeps the window's bytes in a plain array.
#include <vector>

#include "host/core/types.h"

struct vga_access {
    bool write;
    u32 address;
    u8 value;
    bool operator==(const vga_access&) const = default;
};

extern std::vector<vga_access> vga_accesses;
extern u8 vga_recorder_bytes[0x20000];
void reset_vga_recorder();
