// The AVI engine's monochrome read-out: three writers into the monochrome
// text screen at 0xB0000 (reached through the VGA window, nothing clipped)
// and the status picture of the slots, the drift figures, the frame offset
// and the frame's time and number.
#include "player/main/sound_feed.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/monochrome_read_out.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr u32 frame_waiting = 2, sound_waiting = 1;

u32 cell_address(u32 column, u32 row) {
    return monochrome_read_out::screen + row * monochrome_read_out::row_bytes +
           column * monochrome_read_out::cell_bytes;
}

// mono_put_char(column, row, character) from show_engine_status.
void put_mark(u32 column, u32 row, bool set) {
    regs.eax = column;
    regs.edx = row;
    set_lo8(regs.ebx, set ? '*' : ' ');
    guest_call(mono_put_char, show_engine_status_address);
}

// mono_print(column 0, row, the status buffer).
void print_status_line(u32 row) {
    regs.eax = 0;
    regs.edx = row;
    regs.ebx = monochrome_read_out::status_buffer;
    guest_call(mono_print, show_engine_status_address);
}

}  // namespace

// mono_clear (0x407ce0): writes 0 to the 4000 bytes of the screen in
// ascending order. EAX = 4000; every other register kept.
GUEST_FUNCTION(mono_clear) {
    for (u32 i = 0; i < monochrome_read_out::screen_bytes; ++i) {
        mem_write8(monochrome_read_out::screen + i, 0);
        back_edge();
    }
    regs.eax = monochrome_read_out::screen_bytes;
    guest_return();
}

// mono_print (0x407d00): EAX = column, EDX = row, EBX = NUL-terminated text.
// Each character goes to the next cell with the read-out attribute. Out:
// EAX = just past the last cell written (the start cell for an empty text),
// EBX = the terminating NUL, DL = the attribute once a character was written.
// Keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(mono_print) {
    u32 address = cell_address(regs.eax, regs.edx);
    for (u8 c = mem_read8(regs.ebx); c != 0; c = mem_read8(regs.ebx)) {
        mem_write8(address, c);
        ++regs.ebx;
        ++address;
        set_lo8(regs.edx, mem_read8(monochrome_read_out::attribute));
        mem_write8(address, lo8(regs.edx));
        ++address;
        back_edge();
    }
    regs.eax = address;
    guest_return();
}

// mono_put_char (0x407d40): EAX = column, EDX = row, BL = character; the
// character and the read-out attribute into the cell. Out: EAX = the cell's
// attribute byte, DL = the attribute. Keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(mono_put_char) {
    const u32 address = cell_address(regs.eax, regs.edx);
    mem_write8(address, lo8(regs.ebx));
    regs.eax = address + 1;
    set_lo8(regs.edx, mem_read8(monochrome_read_out::attribute));
    mem_write8(regs.eax, lo8(regs.edx));
    guest_return();
}

// show_engine_status (0x4072a0): EAX = frame number, EDX = frame time in
// hundredths of a second. Rows 0 and 1: a mark per slot with a frame or
// sound waiting; row 2: the lag and the timer divisor; row 3: the frame
// offset; row 24: the frame's time and number, each line formatted into the
// status buffer. EAX and EDX as the last mono_print left them; keeps EBX,
// ECX, ESI, EDI, EBP. Calls mono_put_char, rt_sprintf, mono_print.
GUEST_FUNCTION(show_engine_status) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    for (i32 s = 0; s < static_cast<i32>(mem_read32(chunk_ring::slot_count)); ++s) {  // 1.
        const u32 flag = chunk_ring::slot_flags + static_cast<u32>(s);
        put_mark(static_cast<u32>(s), 0, (mem_read8(flag) & frame_waiting) != 0);
        put_mark(static_cast<u32>(s), 1, (mem_read8(flag) & sound_waiting) != 0);
        back_edge();
    }
    push32(mem_read32(sound_feed::timer_current_divisor));  // 2.
    push32(mem_read32(sound_feed::sync_lag));
    push32(monochrome_read_out::lag_format);
    push32(monochrome_read_out::status_buffer);
    guest_call(rt_sprintf, show_engine_status_address);
    regs.esp += 16;
    print_status_line(2);
    push32(mem_read32(sound_feed::sync_frame_offset));  // 3.
    push32(monochrome_read_out::offset_format);
    push32(monochrome_read_out::status_buffer);
    guest_call(rt_sprintf, show_engine_status_address);
    regs.esp += 12;
    print_status_line(3);
    const i32 time = static_cast<i32>(regs.edi);  // 4.
    push32(regs.esi);
    push32(static_cast<u32>(time % 100));
    push32(static_cast<u32>(time / 100 % 60));
    push32(static_cast<u32>(time / 6000));
    push32(monochrome_read_out::time_format);
    push32(monochrome_read_out::status_buffer);
    guest_call(rt_sprintf, show_engine_status_address);
    regs.esp += 24;
    print_status_line(24);
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
