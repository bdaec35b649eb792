// The adapter's state, its register reads with the display timing of input
// status 1, the DAC and the mode sets.
#include "host/devices/vga.h"

#include <cstring>

#include "host/core/guest.h"
#include "host/shell/platform.h"

vga_state vga;

namespace {

// Register values for one mode, each array in index order so that it can be copied straight over
// the start of the matching array in `vga`.
struct vga_register_set {
    u8 misc;
    u8 sequencer[5];
    u8 crtc[25];
    u8 graphics[9];
    u8 attribute[21];
};

constexpr vga_register_set mode_0d_registers = {
    0x63,
    {0x09, 0x09, 0x0F, 0x00, 0x06},
    {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12,
     0x13, 0x14, 0x15, 0x16, 0x17, 0x01, 0x00, 0x0F, 0x00, 0x00},
};

constexpr vga_register_set mode_12_registers = {
    0xE3,
    {0x03, 0x01, 0x0F, 0x00, 0x06},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x01, 0x00, 0x0F, 0x00, 0x00},
};

constexpr vga_register_set mode_13_registers = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x0E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

constexpr vga_register_set text_registers = {
    0x67,
    {0x00, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

const vga_register_set& register_set_of(u32 mode) {
    // Mode 11h shares the set of mode 12h. An unlisted mode gets the text registers, though
    // `vga_set_mode` still records the number asked for.
    switch (mode) {
        case 0x0D: return mode_0d_registers;
        case 0x11:
        case 0x12: return mode_12_registers;
        case 0x13: return mode_13_registers;
        default: return text_registers;
    }
}

void load_register_set(const vga_register_set& set) {
    vga.misc_output = set.misc;
    // The sizes come from the source arrays, so the arrays in `vga` must be at least as long.
    // Registers beyond a set, such as CRTC 25 and up, keep their former values.
    std::memcpy(vga.sequencer, set.sequencer, sizeof set.sequencer);
    std::memcpy(vga.crtc, set.crtc, sizeof set.crtc);
    std::memcpy(vga.graphics, set.graphics, sizeof set.graphics);
    std::memcpy(vga.attribute, set.attribute, sizeof set.attribute);
}

constexpr u8 first_sixteen_colours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Input status 1: vertical retrace (bit 3, with display disabled in bit 0)
// during the last 1286 microseconds of each frame period; otherwise bit 0
// toggles every 16 microseconds. A guest that polls it without end is paused
// briefly every 200 polls so that it does not hold a host core.
u8 read_input_status() {
    ++vga.status_poll_count;
    // Polls during retrace return here but are still counted, so the pause can fall due on the
    // first poll after it.
    if (clock_us() % vga_frame_period_us >= vga_retrace_start_us) return 0x09;
    if (vga.status_poll_count > 200) {
        // The pause begins only in the first 12000 microseconds of a period, not late in the
        // frame. The count restarts either way, so a late poll skips its pause rather than putting
        // it off.
        if (clock_us() % vga_frame_period_us < 12000) sleep_us(500);
        vga.status_poll_count = 0;
    }
    // The clock is read again, so the bit reflects the time after any pause. Bit 4 of the clock is
    // the toggle: 0-15 gives 0, 16-31 gives 1.
    return static_cast<u8>((clock_us() >> 4) & 1);
}

u8 read_dac_data() {
    // Three reads give red, green and blue, then the index moves on: starting at entry 5, the
    // fourth read is the red of entry 6. The modulo keeps the access inside the entry.
    const u8 value = vga.dac[vga.dac_read_index][vga.dac_read_component % 3];
    if (++vga.dac_read_component >= 3) {
        vga.dac_read_component = 0;
        ++vga.dac_read_index;
    }
    return value;
}

}  // namespace

u8 vga_port_in(u16 port) {
    switch (port) {
        case 0x3B4:
        case 0x3D4: return vga.crtc_index;
        case 0x3B5:
        // The guest can latch any index, so the masks here and below bound the access. They reach
        // past the mode tables: `vga.crtc` and `vga.attribute` need 32 entries, `vga.graphics` 16
        // and `vga.sequencer` 8.
        case 0x3D5: return vga.crtc[vga.crtc_index & 31];
        case 0x3BA:
        // Reading the status has a side effect guests rely on: it puts port 3C0h back to expecting
        // an index before data.
        case 0x3DA: vga.attribute_flip_flop = 0; return read_input_status();
        case 0x3C0: return vga.attribute_index;
        case 0x3C1: return vga.attribute[vga.attribute_index & 31];
        case 0x3C2: return 0x10;
        case 0x3C4: return vga.sequencer_index;
        case 0x3C5: return vga.sequencer[vga.sequencer_index & 7];
        case 0x3C6: return vga.pixel_mask;
        case 0x3C7: return 0x03;
        case 0x3C8: return vga.dac_write_index;
        case 0x3C9: return read_dac_data();
        case 0x3CC: return vga.misc_output;
        case 0x3CE: return vga.graphics_index;
        case 0x3CF: return vga.graphics[vga.graphics_index & 15];
        default: return 0xFF;
    }
}

void load_default_dac() {
    for (u32 i = 0; i < 256; ++i) {
        u8* entry = vga.dac[i];
        if (i < 16) {
            std::memcpy(entry, first_sixteen_colours[i], 3);
        } else if (i < 32) {
            // A grey ramp over the full 6-bit range: entry 16 is 0, entry 23 is 29 and entry 31 is
            // 63.
            entry[0] = entry[1] = entry[2] = static_cast<u8>((i - 16) * 63 / 15);
        } else {
            // The remaining entries get a fixed computed pattern, masked to the DAC's 6 bits:
            // entry 33 becomes 39, 45, 35.
            entry[0] = static_cast<u8>((i * 7) & 63);
            entry[1] = static_cast<u8>((i * 13) & 63);
            entry[2] = static_cast<u8>((i * 3) & 63);
        }
    }
}

void vga_set_mode(u32 mode) {
    // Bit 7 is a flag and not part of the number: 8Dh sets mode 0Dh and leaves the planes as they
    // were, while 0Dh clears them.
    const u32 m = mode & 0x7F;
    load_register_set(register_set_of(m));
    vga.mode = m;
    if (!(mode & 0x80)) std::memset(vga.planes, 0, sizeof vga.planes);
    // Mode 3 keeps whatever palette is loaded; every other mode replaces the guest's colours with
    // the defaults.
    if (m != 3) load_default_dac();
    // The BIOS data area keeps the current mode; there is none between runs.
    if (guest_memory_base) *guest_ptr(0x449) = static_cast<u8>(m);
}

void reset_vga() {
    // Must come first, since it wipes all the fields set below. The pixel mask cannot stay 0: it
    // is ANDed with each pixel, so every one would show colour 0.
    std::memset(&vga, 0, sizeof vga);
    vga.pixel_mask = 0xFF;
    load_register_set(text_registers);
    // Loaded explicitly because the palette was just zeroed; `vga_set_mode` with mode 3 would
    // leave it black.
    load_default_dac();
    vga.mode = 3;
}

void set_attribute_reg(u32 index, u8 value) { vga.attribute[index & 31] = value; }

dac_colour get_dac_entry(u32 index) {
    const u8* entry = vga.dac[index & 255];
    return {entry[0], entry[1], entry[2]};
}

void set_dac_entry(u32 index, u8 red, u8 green, u8 blue) {
    u8* entry = vga.dac[index & 255];
    // Components are 6 bits wide and the upper bits are dropped, not scaled: 63 stays 63, but 64
    // becomes 0. The index wraps too, so 256 means entry 0.
    entry[0] = red & 0x3F;
    entry[1] = green & 0x3F;
    entry[2] = blue & 0x3F;
}

u32 get_video_mode() { return vga.mode; }
