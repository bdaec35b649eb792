#include "host/dos/dos_console.h"

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/shell/platform.h"

namespace {

constexpr u32 key_wait_sleep_us = 1000;
constexpr u32 longest_printed_string = 511;

bool key_waiting() {
    u16 word;
    return bios_peek_key(word) != 0;
}

}  // namespace

void dos_display_character() { regs.cf = 0; }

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
