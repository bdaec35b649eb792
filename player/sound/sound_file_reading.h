#pragma once
// The two run-time calls every chunk loader of the sound system makes: a
// whole item read from the stream, and a signature compared over its four
// bytes.
#include "host/core/recompiled.h"
#include "player/sound/sound_file_chunks.h"
#include "runtime/entries.h"

namespace zuzi {

// rt_fread of one item of `size` bytes into `buffer`; true when it came whole.
inline bool read_whole_item(u32 buffer, u32 size, u32 stream, u32 caller) {
    regs.eax = buffer;
    regs.edx = size;
    regs.ebx = 1;
    regs.ecx = stream;
    guest_call(rt_fread, caller);
    return regs.eax == 1;
}

// rt_strncmp of the four signature bytes at `bytes` with an image text.
inline bool signature_equals(u32 bytes, u32 text, u32 caller) {
    regs.eax = bytes;
    regs.edx = text;
    regs.ebx = sound_chunk_header::signature_size;
    guest_call(rt_strncmp, caller);
    return regs.eax == 0;
}

}  // namespace zuzi
