// Stand-in until the streams land: the standard output through DOS handle 1.
#include "runtime/streams.h"

#include "host/core/guest.h"
#include "host/core/interrupts.h"

u32 rt_stdout_stream() { return 0; }

i32 rt_stream_write_bytes(u32, const u8* bytes, u32 n) {
    const guest_registers saved = regs;
    const u32 buffer = saved.esp - 0x1000 - n;
    for (u32 i = 0; i < n; ++i) mem_write8(buffer + i, bytes[i]);
    regs.eax = 0x4000;
    regs.ebx = 1;
    regs.ecx = n;
    regs.edx = buffer;
    regs.esp = buffer - 16;
    soft_int(0x21);
    const i32 written = regs.cf ? -1 : static_cast<i32>(regs.eax);
    regs = saved;
    return written;
}
