#pragma once
// A fresh adapter over fresh guest memory, a controllable clock, and the few
// register writes the VGA tests make the way a guest makes them.
#include "host/core/ports.h"
#include "host/devices/vga.h"
#include "tests/support/guest_fixture.h"

class vga_fixture : public guest_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The test clock: clock_us returns test_now while it is installed; sleeps are
// recorded, not taken.
extern u64 test_now;
extern u32 test_sleep_count;
extern u64 test_slept_us;
void install_test_clock();

inline void write_indexed(u16 index_port, u8 index, u8 value) {
    vga_port_out(index_port, index);
    vga_port_out(static_cast<u16>(index_port + 1), value);
}
inline void write_sequencer(u8 index, u8 value) { write_indexed(0x3C4, index, value); }
inline void write_graphics(u8 index, u8 value) { write_indexed(0x3CE, index, value); }
inline void write_crtc(u8 index, u8 value) { write_indexed(0x3D4, index, value); }
inline void write_attribute(u8 index, u8 value) {
    vga_port_in(0x3DA);  // flip-flop to index
    vga_port_out(0x3C0, index);
    vga_port_out(0x3C0, value);
}
inline void write_dac(u8 index, u8 red, u8 green, u8 blue) {
    vga_port_out(0x3C8, index);
    vga_port_out(0x3C9, red);
    vga_port_out(0x3C9, green);
    vga_port_out(0x3C9, blue);
}
// Read-modify-write of an indexed register, index port first.
inline void change_indexed(u16 index_port, u8 index, u8 keep_mask, u8 set_bits) {
    vga_port_out(index_port, index);
    const u8 v = vga_port_in(static_cast<u16>(index_port + 1));
    vga_port_out(static_cast<u16>(index_port + 1), static_cast<u8>((v & keep_mask) | set_bits));
}
