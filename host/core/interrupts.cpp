/*
 * Runs guest interrupts on the host's own call stack. A software interrupt goes to a host service
 * or, failing that, to the process's vector, where a delivery builds a 12-byte frame, takes a jump
 * point and calls the guest handler. The handler ends by its iret and a plain return, or by
 * chaining, which jumps back to the newest jump point. Each way out must pop the frame exactly
 * once, or ESP and the flags come back wrong.
 */
#include "host/core/interrupts.h"

#include <csetjmp>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/process.h"
#include "host/core/programs.h"
#include "host/core/system_services.h"

i32 interrupt_depth = 0;

namespace {
// One jump point per delivery in progress: a chain to a default handler ends
// the guest handler by jumping back to its delivery.
constexpr u32 max_nested_deliveries = 32;
std::jmp_buf interrupt_jump_stack[max_nested_deliveries];
u32 jump_points_in_use = 0;

bool is_hardware_vector_without_default(u8 v) {
    return v == 0x08 || (v >= 0x0A && v <= 0x0F) || (v >= 0x70 && v <= 0x77);
}

void run_default_handler(u8 vector) {
    if (vector == 0x09)
        default_int9();
    else if (!is_hardware_vector_without_default(vector))
        builtin_int(vector);
}
}  // namespace

int builtin_int(u8 number) {
    switch (number) {
        case 0x10: bios_int10(); return 1;
        case 0x15: bios_int15(); return 1;
        case 0x16: bios_int16(); return 1;
        case 0x1A: bios_int1a(); return 1;
        case 0x21: dos_int21(); return 1;
        case 0x2F: mscdex_int2f(); return 1;
        case 0x31: dpmi_int31(); return 1;
        case 0x33: mouse_int33(); return 1;
        default: return 0;
    }
}

// Numbers the host serves never reach the program's vector: a guest handler set for 21h is not run
// from here.
void soft_int(u8 number) {
    if (builtin_int(number)) return;
    if (current_process && current_process->vectors[number]) {
        deliver_int(current_process->vectors[number]);
        return;
    }
    log_line("unhandled software interrupt %02x (eax=%08x)", number, regs.eax);
    regs.cf = 1;
}

void deliver_int(u32 handler) {
    push32(pushf_value());
    push32(regs.cs);
    push32(interrupt_return_marker);
    // Cleared only after the flags are pushed, so that iret restores the interrupted code's IF.
    regs.if_ = 0;
    if (jump_points_in_use >= max_nested_deliveries) fatal("interrupts nested too deeply");
    const u32 level = jump_points_in_use++;
    // A chain comes back here with 1, which skips the call and just releases the level.
    if (setjmp(interrupt_jump_stack[level]) == 0) call_indirect(handler);
    jump_points_in_use = level;
}

void iret() {
    pop32();  // EIP
    pop32();  // CS
    popf_value(pop32());
}

void far_return(u32 extra_bytes) {
    const u32 eip = pop32();
    pop32();  // CS
    regs.esp += extra_bytes;
    // A far return through a saved default vector pops a marker as EIP: FFFFFE09h gives vector
    // 09h. ESP is then at the interrupt's own frame, which iret removes.
    if (!is_default_handler_marker(eip)) return;
    const u8 vector = static_cast<u8>(eip);
    run_default_handler(vector);
    iret();
    if (jump_points_in_use == 0) fatal("chain to the default handler of int %02x outside an interrupt", vector);
    std::longjmp(interrupt_jump_stack[jump_points_in_use - 1], 1);
}

// Expects flags, CS and EIP already pushed: the marker path takes all three off through iret.
void call_indirect_int(u32 address) {
    if (!is_default_handler_marker(address)) {
        call_indirect(address);
        return;
    }
    run_default_handler(static_cast<u8>(address));
    iret();
}

void chain_interrupt(u32 handler) {
    if (jump_points_in_use == 0) fatal("chain to %08x outside an interrupt", handler);
    if (is_default_handler_marker(handler)) {
        run_default_handler(static_cast<u8>(handler));
        iret();
    } else {
        call_indirect(handler);
    }
    std::longjmp(interrupt_jump_stack[jump_points_in_use - 1], 1);
}

void cli() { regs.if_ = 0; }
void sti() { regs.if_ = 1; }

u32 get_pm_vector(u8 vector) { return current_process ? current_process->vectors[vector] : 0; }

u32 get_vector_or_marker(u8 vector) {
    const u32 handler = get_pm_vector(vector);
    return handler ? handler : default_handler_marker + vector;
}

// A marker is stored as 0, so putting back a saved FFFFFE21h leaves vector 21h without a guest
// handler.
u8 set_pm_vector(u8 vector, u32 address) {
    if (current_process) current_process->vectors[vector] = is_default_handler_marker(address) ? 0 : address;
    return vector;
}

u32 interrupt_jump_depth() { return jump_points_in_use; }
void set_interrupt_jump_depth(u32 depth) { jump_points_in_use = depth; }
