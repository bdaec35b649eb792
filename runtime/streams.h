#pragma once
// The run-time library's streams as its other parts use them.
//
// `rt_stream`: a record of 28 bytes in guest memory. The standard output
// stream's lies in the program's data (rt_layout); fopen takes the others and
// their buffers from the heap. The game reads characters in line while the
// count at +4 is above 0 and the flag bit rt_stream_writing is clear.
#include "host/core/types.h"

namespace rt_stream {
constexpr u32 next_byte = 0;     // u32 guest address of the next byte in the buffer
constexpr u32 count = 4;         // i32 bytes left to read in the buffer (0 while writing)
constexpr u32 link = 8;          // u32 next open stream, 0 at the end of the list
constexpr u32 flags = 12;        // u16, rt_stream_* below
constexpr u32 handle = 16;       // i32 DOS handle
constexpr u32 buffer = 20;       // u32 guest address of the buffer, 0 = unbuffered
constexpr u32 buffer_size = 24;  // u32 bytes
constexpr u32 size = 28;
}  // namespace rt_stream

constexpr u16 rt_stream_read = 0x0001;     // opened for reading
constexpr u16 rt_stream_write = 0x0002;    // opened for writing
constexpr u16 rt_stream_writing = 0x0004;  // the buffer holds bytes not yet written (up to next_byte)
constexpr u16 rt_stream_eof = 0x0008;      // the end of the data was met
constexpr u16 rt_stream_error = 0x0010;    // a transfer failed
constexpr u16 rt_stream_binary = 0x0020;   // no CR LF and Ctrl-Z rules
constexpr u16 rt_stream_append = 0x0040;   // every write goes to the end of the file
constexpr u16 rt_stream_dynamic = 0x0100;  // record and buffer come from the heap

// Guest address of the standard output stream of the running program (set up
// on first use when the start-up has not done it).
u32 rt_stdout_stream();
// Writes n bytes (host memory) to the stream at guest address stream, with the
// stream's text-mode rule; the number of bytes taken, or -1 on failure.
i32 rt_stream_write_bytes(u32 stream, const u8* bytes, u32 n);
