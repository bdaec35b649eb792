/*
 * Moves bytes and text between the tests and guest memory one byte at a time through mem_read8 and
 * mem_write8, not by a block copy; the string overloads and the digest build on the byte helpers.
 */
#include "tests/support/guest_memory.h"

#include "host/core/guest.h"
#include "host/core/sha1.h"

void write_guest_bytes(u32 address, const void* bytes, u32 size) {
    const u8* p = static_cast<const u8*>(bytes);
    for (u32 i = 0; i < size; ++i) mem_write8(address + i, p[i]);
}

void write_guest_bytes(u32 address, const std::string& bytes) {
    write_guest_bytes(address, bytes.data(), static_cast<u32>(bytes.size()));
}

void write_guest_string(u32 address, const std::string& text) {
    // c_str guarantees the zero behind the text, so size + 1 bytes are readable: "AB" writes 3
    // bytes.
    write_guest_bytes(address, text.c_str(), static_cast<u32>(text.size() + 1));
}

std::string read_guest_string(u32 address, u32 limit) {
    std::string text;
    // Without a zero in the first limit bytes the text ends there.
    for (u32 i = 0; i < limit; ++i) {
        const u8 c = mem_read8(address + i);
        if (!c) break;
        text += static_cast<char>(c);
    }
    return text;
}

std::vector<u8> read_guest_bytes(u32 address, u32 size) {
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; ++i) bytes[i] = mem_read8(address + i);
    return bytes;
}

std::string read_guest_text(u32 address, u32 size) {
    std::string text;
    for (u32 i = 0; i < size; ++i) text += static_cast<char>(mem_read8(address + i));
    return text;
}

void fill_guest_memory(u8 value, u32 address, u32 size) {
    for (u32 i = 0; i < size; ++i) mem_write8(address + i, value);
}

std::string guest_sha1(u32 address, u32 size) {
    // 40 hex digits and the terminating zero.
    char digest[41];
    sha1_hex(read_guest_bytes(address, size).data(), size, digest);
    return digest;
}
