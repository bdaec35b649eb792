#pragma once
// The VGA adapter: four bit planes, the latches, the sequencer, graphics
// controller, CRT controller and attribute controller register files, the DAC
// and the status and output registers. Game thread only.
//
// Guest bytes of the window go through vga_read8/vga_write8 (vga_window.h);
// register writes are decoded by vga_port_out of the port dispatch, register
// reads answered by vga_port_in; the frame build (vga_frame.h) reads the state.
#include "host/core/types.h"
#include "host/devices/vga_window.h"

struct vga_state {
    u8 planes[4][65536];
    u8 latches[4];  // loaded by every planar-mode read
    u8 sequencer_index;
    u8 graphics_index;
    u8 crtc_index;
    u8 attribute_index;
    u8 sequencer[8];         // 2 map mask, 4 memory mode (bit 2 clear odd/even, bit 3 chain-4)
    u8 graphics[16];         // 0 set/reset ... 5 mode, 6 miscellaneous, 7 colour don't care, 8 bit mask
    u8 crtc[32];             // 11h bit 7: write protect of 00h-07h
    u8 attribute[32];        // 00h-0Fh palette, 10h mode control, 11h overscan, 12h plane enable, 14h colour select
    u8 attribute_flip_flop;  // 0: the next write to 3C0h is an index, 1: data
    u8 dac[256][3];          // red, green, blue, each 0-63
    u8 dac_write_index;
    u8 dac_write_component;
    u8 dac_read_index;
    u8 dac_read_component;
    u8 pixel_mask;          // port 3C6h
    u8 misc_output;         // written at 3C2h, read at 3CCh
    u32 mode;               // last mode set, 0-127
    i32 status_poll_count;  // input status 1 reads since the last pacing pause
};

// The one adapter.
extern vga_state vga;

// The emulated display runs at 70 Hz: one frame every 14286 microseconds, of
// which the last 1286 are the vertical retrace.
constexpr u32 vga_frame_period_us = 14286;
constexpr u32 vga_retrace_start_us = 13000;

// Register reads of ports 3B0h-3DFh.
u8 vga_port_in(u16 port);

// BIOS mode set: bits 0-6 the mode number, bit 7 keeps video memory. Modes 0Dh,
// 11h, 12h and 13h get their own register sets, every other number the text set.
void vga_set_mode(u32 mode);
// The adapter as it is at the start of a run: text registers, clear planes,
// default palette, mode 3.
void reset_vga();
void load_default_dac();

void set_attribute_reg(u32 index, u8 value);

struct dac_colour {
    u8 red, green, blue;
};
dac_colour get_dac_entry(u32 index);
void set_dac_entry(u32 index, u8 red, u8 green, u8 blue);

u32 get_video_mode();
