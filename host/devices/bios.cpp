/*
 * Answers the guest's BIOS interrupts by dispatching on AH, taking arguments from regs and writing
 * results and flags back there; a function it does not handle is ignored, logged or, for int 15h,
 * refused with carry set. The clock lives in guest memory: init_bios_data_area seeds the tick
 * count, advance_bios_tick moves it on, and int 1Ah reads it back, so the data area must be filled
 * before the tick services are used. Palette calls go straight to the VGA device.
 */
#include "host/devices/bios.h"

#include <climits>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/time_slice.h"
#include "host/devices/pit.h"
#include "host/devices/vga.h"
#include "host/shell/platform.h"

bios_tick_poll_state bios_tick_poll{};

namespace {
// Packs the last two decimal digits, so 59 becomes 59h; hundreds are lost, which is why a year has
// to be split before the call.
u8 to_bcd(u32 v) { return static_cast<u8>(((v / 10 % 10) << 4) | (v % 10)); }

u8 al() { return lo8(regs.eax); }
u8 ah() { return hi8(regs.eax); }
u8 bl() { return lo8(regs.ebx); }
u8 bh() { return hi8(regs.ebx); }
u16 cx() { return lo16(regs.ecx); }

// ---- int 10h ----------------------------------------------------------------

// Guest address of ES:EDX, the buffer of the palette block functions.
u32 es_edx() { return regs.es_base + regs.edx; }

void video_palette_function() {
    switch (al()) {
        case 0x00: set_attribute_reg(bl(), bh()); break;
        case 0x01: set_attribute_reg(0x11, bh()); break;
        // The table is 17 bytes long: sixteen palette registers in order, then the value for
        // register 11h.
        case 0x02: {
            const u32 table = es_edx();
            for (u32 i = 0; i < 16; ++i) set_attribute_reg(i, mem_read8(table + i));
            set_attribute_reg(0x11, mem_read8(table + 16));
            break;
        }
        case 0x10: set_dac_entry(bl(), hi8(regs.edx), hi8(regs.ecx), lo8(regs.ecx)); break;
        case 0x12: {
            const u32 table = es_edx();
            // The entry number wraps at 256: with BL F0h and CX 20h, the last sixteen triples land
            // in entries 00h-0Fh. A CX of 0 writes nothing.
            for (u32 i = 0; i < cx(); ++i) {
                const u32 at = table + 3 * i;
                const u8 red = mem_read8(at);
                const u8 green = mem_read8(at + 1);
                const u8 blue = mem_read8(at + 2);
                set_dac_entry((bl() + i) & 0xFF, red, green, blue);
            }
            break;
        }
        case 0x15: {
            const dac_colour c = get_dac_entry(bl());
            set_hi8(regs.edx, c.red);
            set_hi8(regs.ecx, c.green);
            set_lo8(regs.ecx, c.blue);
            break;
        }
        case 0x17: {
            const u32 table = es_edx();
            for (u32 i = 0; i < cx(); ++i) {
                const dac_colour c = get_dac_entry((bl() + i) & 0xFF);
                const u32 at = table + 3 * i;
                mem_write8(at, c.red);
                mem_write8(at + 1, c.green);
                mem_write8(at + 2, c.blue);
            }
            break;
        }
        default: break;
    }
}
}  // namespace

// ---- BIOS data area -----------------------------------------------------------

void init_bios_data_area() {
    // Clearing comes first because it also wipes the fields set below; the midnight and shift
    // flags simply stay 0.
    for (u32 a = 0x400; a < 0x500; ++a) mem_write8(a, 0);
    mem_write16(bda_equipment, 0x0021);
    mem_write16(bda_memory_kib, 640);
    mem_write8(bda_video_mode, 3);
    mem_write16(bda_text_columns, 80);
    mem_write16(bda_crtc_port, 0x3D4);
    local_time t;
    get_local_time(t);
    const u64 seconds = u64{t.hour} * 3600 + u64{t.minute} * 60 + t.second;
    // The timer runs at 1193180 Hz and ticks every 65536 counts, so noon, 43200 seconds, gives
    // 786520, half of bios_ticks_per_day. The product outgrows 32 bits after the first hour, hence
    // the u64.
    mem_write32(bda_tick_count, static_cast<u32>(seconds * 1193180 >> 16));
    mem_write8(bda_text_rows, 24);
}

void advance_bios_tick() {
    if (!guest_memory_base) return;  // between runs there is no data area
    const u32 count = mem_read32(bda_tick_count) + 1;
    // The test is >= so that a count the guest itself wrote beyond the end of the day also rolls
    // over at the next tick.
    if (count >= bios_ticks_per_day) {
        mem_write32(bda_tick_count, 0);
        mem_write8(bda_midnight_flag, 1);
    } else {
        mem_write32(bda_tick_count, count);
    }
}

// ---- int 10h: video -------------------------------------------------------------

void bios_int10() {
    switch (ah()) {
        case 0x00:
            log_line("video mode %02x", al());
            vga_set_mode(al());
            break;
        case 0x01:
        case 0x02:
        case 0x05:
        case 0x06:
        case 0x07:
        case 0x09:
        case 0x0E:
        case 0x11: break;  // text cursor, scrolling and characters: nothing is shown in text mode
        case 0x03:
            set_lo16(regs.edx, 0);  // cursor at row 0, column 0
            set_lo16(regs.ecx, 0x0607);
            break;
        case 0x08:
            set_lo16(regs.eax, 0x0720);  // a space, light grey on black
            break;
        case 0x0F: {
            const u32 mode = get_video_mode();
            set_lo8(regs.eax, mode);
            // AH held the function number until here; only mode 13h reports 40 columns.
            set_hi8(regs.eax, mode == 0x13 ? 40 : 80);
            set_hi8(regs.ebx, 0);
            break;
        }
        case 0x10: video_palette_function(); break;
        case 0x12:
            if (bl() == 0x10) {
                set_lo16(regs.ebx, 0x0003);  // colour, 256 KiB
                set_lo16(regs.ecx, 0);
            } else {
                set_lo8(regs.eax, 0x12);
            }
            break;
        case 0x1A:
            set_lo8(regs.eax, 0x1A);
            set_lo16(regs.ebx, 0x0008);  // VGA with a colour display
            break;
        case 0x1B: set_lo8(regs.eax, 0x1B); break;
        case 0x4F:
            // An AL other than 4Fh tells the caller that VESA functions are absent.
            set_lo16(regs.eax, 0x0100);  // no VESA BIOS
            break;
        default: log_verbose("int 10h AX=%04x", lo16(regs.eax)); break;
    }
}

// ---- int 15h: system services ---------------------------------------------------

void bios_int15() {
    switch (ah()) {
        case 0x86: {
            // CX:DX is a wait in microseconds: 000Fh:4240h is 1000000, one second. The end is
            // fixed once as an absolute time, so time spent inside time_slice counts towards the
            // wait instead of lengthening it.
            const u64 deadline = clock_us() + ((u64{cx()} << 16) | lo16(regs.edx));
            while (clock_us() < deadline) {
                time_slice();
                sleep_us(500);
            }
            regs.cf = 0;
            break;
        }
        case 0x88:
            set_lo16(regs.eax, 0);  // no extended memory through the BIOS
            regs.cf = 0;
            break;
        default:
            regs.cf = 1;
            set_hi8(regs.eax, 0x86);  // function not supported
            break;
    }
}

// ---- int 1Ah: clock ---------------------------------------------------------------

void bios_int1a() {
    switch (ah()) {
        case 0x00: {
            const u32 count = mem_read32(bda_tick_count);
            // After a different value, counts of 100, 100, 100, 101 leave repeats at 0, 1, 2, 0,
            // so only a program that spins within one tick is made to wait.
            if (count == bios_tick_poll.last_count) {
                // Stops at INT_MAX because signed overflow is undefined.
                if (bios_tick_poll.repeats < INT_MAX) ++bios_tick_poll.repeats;
                poll_idle_wait(static_cast<u32>(bios_tick_poll.repeats));
            } else {
                bios_tick_poll.repeats = 0;
            }
            set_lo16(regs.ecx, count >> 16);
            set_lo16(regs.edx, count);
            set_lo8(regs.eax, mem_read8(bda_midnight_flag));
            // Reading consumes the flag: later calls return AL 0 until midnight passes again.
            mem_write8(bda_midnight_flag, 0);
            bios_tick_poll.last_count = count;
            break;
        }
        case 0x02: {
            local_time t;
            get_local_time(t);
            // 17:05:09 is returned as CH 17h, CL 05h, DH 09h.
            set_hi8(regs.ecx, to_bcd(t.hour));
            set_lo8(regs.ecx, to_bcd(t.minute));
            set_hi8(regs.edx, to_bcd(t.second));
            set_lo8(regs.edx, 0);  // no daylight saving
            regs.cf = 0;
            break;
        }
        case 0x04: {
            local_time t;
            get_local_time(t);
            set_hi8(regs.ecx, to_bcd(t.year / 100));
            set_lo8(regs.ecx, to_bcd(t.year % 100));
            set_hi8(regs.edx, to_bcd(t.month));
            set_lo8(regs.edx, to_bcd(t.day));
            regs.cf = 0;
            break;
        }
        default: break;
    }
}
