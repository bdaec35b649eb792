/*
 * Answers the console functions from the BIOS key buffer and keeps recent program output in a
 * fixed buffer. The input functions test for a key by peeking, so a key leaves the buffer only
 * when one of them takes it. Output arrives through note_console_output, which makes room by
 * dropping the oldest text, and console_output copies the tail of what is left.
 */
#include "host/dos/dos_console.h"

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/shell/platform.h"

namespace {

constexpr u32 key_wait_sleep_us = 1000;
constexpr u32 longest_printed_string = 511;

constexpr u32 console_output_capacity = 4096;
char kept_output[console_output_capacity + 1];
u32 kept_length = 0;

bool key_waiting() {
    u16 word;
    return bios_peek_key(word) != 0;
}

}  // namespace

void dos_display_character() { regs.cf = 0; }

// DL = FFh asks for a key without waiting, and ZF tells whether AL holds one. Any other DL is a
// character to print, which is dropped.
void dos_direct_console() {
    if (lo8(regs.edx) != 0xFF) return;
    if (key_waiting()) {
        set_lo8(regs.eax, bios_wait_key());
        regs.zf = 0;
    } else {
        regs.zf = 1;
    }
}

void dos_read_key() {
    // The time slice ends the program on a quit request; inside an interrupt
    // handler it returns at once, and the wait ends with no key.
    while (!key_waiting()) {
        time_slice();
        if (is_quit_requested()) {
            set_lo8(regs.eax, 0);
            regs.zf = 0;
            return;
        }
        sleep_us(key_wait_sleep_us);
    }
    set_lo8(regs.eax, bios_wait_key());
    regs.zf = 0;
}

void dos_print_string() {
    char text[longest_printed_string + 1];
    u32 n = 0;
    for (; n < longest_printed_string; ++n) {
        const u8 c = mem_read8(regs.edx + n);
        if (c == '$') break;
        text[n] = static_cast<char>(c);
    }
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    text[n] = 0;
    log_line("dos print: %s", text);
}

void dos_input_status() { set_lo8(regs.eax, key_waiting() ? 0xFF : 0x00); }

int dos_flush_input() {
    while (key_waiting()) bios_wait_key();
    const u8 al = lo8(regs.eax);
    return al == 0x01 || al == 0x06 || al == 0x07 || al == 0x08 ? 1 : 0;
}

void note_console_output(u32 address, u32 count) {
    // Of a write larger than the buffer only its last 4096 bytes can survive, so the start is
    // skipped.
    if (count > console_output_capacity) {
        address += count - console_output_capacity;
        count = console_output_capacity;
    }
    // With 4000 bytes kept and 200 arriving, at least 104 must go; the cut then moves on to just
    // after the next line end, or drops everything if there is none.
    if (kept_length + count > console_output_capacity) {
        // Room by whole lines where there is a line end to cut at.
        u32 drop = kept_length + count - console_output_capacity;
        while (drop < kept_length && kept_output[drop - 1] != '\n') ++drop;
        if (drop > kept_length) drop = kept_length;
        for (u32 i = drop; i < kept_length; ++i) kept_output[i - drop] = kept_output[i];
        kept_length -= drop;
    }
    for (u32 i = 0; i < count; ++i) {
        const u8 c = mem_read8(address + i);
        if (c != '\r' && c != 0) kept_output[kept_length++] = static_cast<char>(c);
    }
    kept_output[kept_length] = 0;
}

void clear_console_output() {
    kept_length = 0;
    kept_output[0] = 0;
}

const char* console_output() {
    // The next call overwrites this buffer.
    static char last_lines[console_output_capacity + 1];
    u32 end = kept_length;
    while (end > 0 && kept_output[end - 1] == '\n') --end;  // without the last line ends
    u32 start = end, lines = 1;
    while (start > 0) {
        // The count starts at 1 for the last line, so the scan stops at the twelfth line end it
        // meets, just after which the oldest returned line starts.
        if (kept_output[start - 1] == '\n' && ++lines > console_output_lines) break;
        --start;
    }
    for (u32 i = start; i < end; ++i) last_lines[i - start] = kept_output[i];
    last_lines[end - start] = 0;
    return last_lines;
}
