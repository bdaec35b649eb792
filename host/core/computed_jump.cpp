#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"

void jump_computed(u32 address) {
    if (!current_process) fatal("indirect jump without a process");
    if (const entry_record* entry = entry_lookup(address)) {
        (*entry->function)();
        return;
    }
    // The run-time library jumps into a table of three-byte stubs, "int nn; ret"
    // (or "int3; nop; ret"), to raise an interrupt whose number it computes.
    if (address < 0x3FFFFFCu) {
        const u8* code = guest_memory_base + address;
        if ((code[0] == 0xCD && code[2] == 0xC3) || (code[0] == 0xCC && code[1] == 0x90 && code[2] == 0xC3)) {
            soft_int(code[0] == 0xCD ? code[1] : 3);
            regs.esp += 4;  // the stub's ret
            return;
        }
    }
    fatal("%s: computed jump to unknown address %08x", current_process->program->file_name, address);
}
