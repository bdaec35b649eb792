// File search: rt_find_first and rt_find_next over the `rt_find_record`, which
// is the DOS DTA of the search (21 bytes kept by DOS, then the attributes,
// time, date, size and name of the file found).
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
// Sets the DTA to the record and issues 4Eh or 4Fh; 0, or the DOS error code.
u32 search(u32 function, u32 record, u32 pattern, u32 attributes) {
    guest_registers r = regs;
    r.eax = 0x1A00;
    r.edx = record;
    rt_interrupt(0x21, r);
    r.eax = function;
    r.ecx = attributes & 0xFFFF;
    r.edx = pattern;
    const guest_registers out = rt_interrupt(0x21, r);
    return out.cf ? out.eax & 0xFFFF : 0;
}
}  // namespace

// rt_find_first: EAX = path pattern, EDX = attribute mask, EBX = `rt_find_record`;
// EAX = 0 with the record filled, else the DOS error code. Every other register is kept.
GUEST_FUNCTION(rt_find_first) {
    regs.eax = search(0x4E00, regs.ebx, regs.eax, regs.edx);
    guest_return();
}

// rt_find_next: EAX = the `rt_find_record` of a running search; EAX = 0 with
// the next file in the record, else the DOS error code.
GUEST_FUNCTION(rt_find_next) {
    regs.eax = search(0x4F00, regs.eax, 0, 0);
    guest_return();
}
