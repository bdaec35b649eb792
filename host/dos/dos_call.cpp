/*
 * Moves zero-terminated strings between guest memory and host buffers and sets the error result in
 * the guest registers.
 */
#include "host/dos/dos_call.h"

#include "host/core/guest.h"

void dos_error(u32 code) {
    set_lo16(regs.eax, code);
    regs.cf = 1;
}

void read_guest_string(u32 address, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t i = 0;
    // One byte stays reserved for the zero, so a longer string is cut short.
    for (; i + 1 < capacity; ++i) {
        const u8 c = mem_read8(address + static_cast<u32>(i));
        if (!c) break;
        out[i] = static_cast<char>(c);
    }
    out[i] = 0;
}

u32 put_guest_string(u32 address, const char* text) {
    for (; *text; ++text) mem_write8(address++, static_cast<u8>(*text));
    mem_write8(address++, 0);
    return address;
}

guest_path read_guest_path(u32 address) {
    guest_path path;
    read_guest_string(address, path.text, sizeof path.text);
    return path;
}
