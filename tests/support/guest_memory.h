#pragma once
// Byte and text helpers over guest memory for the tests, through the access
// rule (so the VGA window is reached as the guest reaches it).
#include <string>
#include <vector>

#include "host/core/types.h"

void write_guest_bytes(u32 address, const void* bytes, u32 size);
void write_guest_bytes(u32 address, const std::string& bytes);
// The text with its terminating zero.
void write_guest_string(u32 address, const std::string& text);
// The text up to its zero, at most limit bytes.
std::string read_guest_string(u32 address, u32 limit = 4096);
std::vector<u8> read_guest_bytes(u32 address, u32 size);
// size bytes as a string (zeros included).
std::string read_guest_text(u32 address, u32 size);
void fill_guest_memory(u8 value, u32 address, u32 size);
// The SHA-1 of size bytes from address on, as 40 hex digits.
std::string guest_sha1(u32 address, u32 size);
