#include "host/dos/dos_int21.h"

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/dos/dos_state.h"
#include "host/dos/program_exec.h"

namespace {
constexpr u32 standard_handles = 5;

void dos_error(u16 code) {
    set_lo16(regs.eax, code);
    regs.cf = 1;
}

void get_return_code() {
    set_lo16(regs.eax, exit_code & 0xFF);
    regs.cf = 0;
}
}  // namespace

void reset_dos() {
    clear_dos_state();
    dos.current_drive = 2;
    for (u32 h = 0; h < standard_handles; ++h) {
        dos.handles[h].in_use = 1;
        dos.handles[h].device = 1;
    }
}

void dos_int21() {
    log_verbose("int21 ah=%02x al=%02x ebx=%08x ecx=%08x edx=%08x", hi8(regs.eax), lo8(regs.eax), regs.ebx, regs.ecx,
                regs.edx);
    switch (hi8(regs.eax)) {
        case 0x4B: dos_exec(); return;
        case 0x4C: exit_process(lo8(regs.eax));
        case 0x4D: get_return_code(); return;
        default: break;
    }
    log_line("int 21h: unhandled AH=%02x AL=%02x", hi8(regs.eax), lo8(regs.eax));
    dos_error(1);
}
