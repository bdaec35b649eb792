#pragma once
// The run-time library's streams as its other parts use them.
#include "host/core/types.h"

// Guest address of the standard output stream of the running program.
u32 rt_stdout_stream();
// Writes n bytes (host memory) to the stream at guest address stream, with the
// stream's text-mode rule; the number of bytes taken, or -1 on failure.
i32 rt_stream_write_bytes(u32 stream, const u8* bytes, u32 n);
