#pragma once
// Guest text as the run-time library's string, number and formatting
// functions read and write it: byte by byte through the access rule (bytes of
// the VGA window go through the adapter), with the end of guest memory as a
// hard end, so that text running off it neither wraps to address 0 nor reads
// or writes past the block.
#include "host/core/guest.h"

// The byte at a guest address; 0 from the end of guest memory on, so a text
// without its terminating zero ends there.
inline u8 text_byte(u32 address) { return address < guest_memory_size ? mem_read8(address) : 0; }

// Stores a byte below the end of guest memory; from there on nothing is
// written and the result is false.
inline bool put_text_byte(u32 address, u8 value) {
    if (address >= guest_memory_size) return false;
    mem_write8(address, value);
    return true;
}

// Bytes that may be written from address before the end of guest memory.
inline u32 room_to_end(u32 address) { return address < guest_memory_size ? guest_memory_size - address : 0; }

// Stores the low size bytes (1, 2 or 4) of value when all of them lie below
// the end of guest memory; otherwise nothing is written and the result is false.
inline bool put_guest_value(u32 address, u32 size, u32 value) {
    if (room_to_end(address) < size) return false;
    mem_write(size, address, value);
    return true;
}

// White space as the C library's isspace sees it in the C locale.
inline bool is_blank(u32 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(u32 c) { return c >= '0' && c <= '9'; }
inline u8 to_lower(u8 c) { return c >= 'A' && c <= 'Z' ? static_cast<u8>(c + 32) : c; }
inline u8 to_upper(u8 c) { return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 32) : c; }

// A read position in guest text with an optional limit of bytes (a scanner's
// field width); past the limit it reads as the end of the text.
struct text_cursor {
    u32 address;
    u32 left = 0xFFFFFFFFu;

    u8 peek() const { return left ? text_byte(address) : 0; }
    u8 peek_at(u32 n) const { return n < left ? text_byte(address + n) : 0; }
    void advance(u32 n = 1) {
        address += n;
        left -= n;
    }
};

// Moves the cursor past white space.
inline void skip_blanks(text_cursor& cursor) {
    while (is_blank(cursor.peek())) cursor.advance();
}
