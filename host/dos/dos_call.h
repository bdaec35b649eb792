#pragma once
// What the int 21h functions share: the DOS error return, the error codes,
// and guest strings read from the flat addresses the registers hold. Every
// byte goes through the guest-memory rule (masked into guest memory, window
// bytes through the VGA). Game thread only.
#include <cstddef>

#include "host/core/types.h"

constexpr u32 dos_error_invalid_function = 1;
constexpr u32 dos_error_too_many_open_files = 4;
constexpr u32 dos_error_access_denied = 5;
constexpr u32 dos_error_invalid_handle = 6;
constexpr u32 dos_error_insufficient_memory = 8;

// The longest guest path read from a register (without its zero byte).
constexpr std::size_t dos_path_length = 299;

// CF = 1 and AX = code; the upper half of EAX stays.
void dos_error(u32 code);

// Reads a guest string up to its zero byte, at most capacity - 1 bytes.
void read_guest_string(u32 address, char* out, std::size_t capacity);
// Writes a string and its zero byte; the address after the zero.
u32 put_guest_string(u32 address, const char* text);
// The path a register points at (at most 299 bytes).
struct guest_path {
    char text[dos_path_length + 1];
};
guest_path read_guest_path(u32 address);
