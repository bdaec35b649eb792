// The game's timer: channel 0 at 72.113 interrupts a second, its handler on
// interrupt 8, and the game clock it keeps (45511/65536 game tick per
// interrupt, 50.078 a second). 16657/65536 of the interrupts, 18.33 a second,
// go on to the handler that held interrupt 8 before.
#include "game/system/entries.h"
#include "game/system/handler_frame.h"
#include "game/system/timer_state.h"
#include "host/core/descriptors.h"
#include "host/core/interrupt_frame.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "runtime/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u8 timer_control_byte = 0x36;  // channel 0, low then high byte, mode 3, binary
constexpr u32 game_divisor = 16546;      // 1193182 / 16546 = 72.113 Hz
constexpr u32 restore_divisor = 0;       // 65536 to the timer: the BIOS rate
constexpr u32 clock_step = 45511;
constexpr u32 chaining_step = 16657;
constexpr u8 end_of_interrupt = 0x20;
constexpr u32 timer_vector = 8;
}  // namespace

// Entry of both handlers: pushad, push DS, ES, FS, GS; EBP := ESP; cld;
// rt_load_data_segment.
void handler_prologue(u32 handler_address) {
    push_all_and_segments();
    regs.ebp = regs.esp;
    regs.df = 0;
    guest_call(rt_load_data_segment, handler_address);
}

// pop GS, FS, ES, DS; popad.
void pop_handler_frame() { pop_segments_and_all(); }

// Exit of both handlers: pop the frame, iretd.
void handler_epilogue() {
    pop_handler_frame();
    iret();
}

void hook_interrupt_vector(u32 vector, u32 handler, u32 previous, u32 caller_address) {
    regs.eax = vector;
    guest_call(rt_get_interrupt_vector, caller_address);
    mem_write32(previous + timer_state::vector_offset, regs.eax);
    mem_write16(previous + timer_state::vector_selector, lo16(regs.edx));
    regs.eax = vector;
    regs.ebx = mem_read32(handler + timer_state::vector_offset);
    set_lo16(regs.ecx, mem_read16(handler + timer_state::vector_selector));
    guest_call(rt_set_interrupt_vector, caller_address);
}

void restore_interrupt_vector(u32 vector, u32 previous, u32 caller_address) {
    regs.eax = vector;
    regs.ebx = mem_read32(previous + timer_state::vector_offset);
    set_lo16(regs.ecx, mem_read16(previous + timer_state::vector_selector));
    guest_call(rt_set_interrupt_vector, caller_address);
}

// 0x4061e6. EAX: divisor (low 16 bits). Writes it to channel 0 with interrupts
// off; the interrupt flag comes back as it was. Keeps EBX and EDX.
GUEST_FUNCTION(set_timer_rate) {
    push_registers({ebx, edx});
    regs.ebx = regs.eax;
    push32(pushf_value());
    cli();
    set_lo8(regs.eax, timer_control_byte);
    port_out8(0x43, lo8(regs.eax));
    set_lo8(regs.eax, lo8(regs.ebx));
    port_out8(0x40, lo8(regs.eax));
    set_lo8(regs.eax, hi8(regs.ebx));
    port_out8(0x40, lo8(regs.eax));
    popf_value(pop32());
    pop_registers({ebx, edx});
    guest_return();
}

// 0x406210, interrupt 8. Advances the raw count and the game clock; passes
// the interrupt on through rt_chain_interrupt when the chaining fraction
// overflows (that path does not come back), else sends the EOI itself.
GUEST_FUNCTION(timer_isr) {
    // 1.
    handler_prologue(timer_isr_address);
    // 2.
    mem_write32(timer_state::raw_interrupt_count, mem_read32(timer_state::raw_interrupt_count) + 1);
    // 3.
    regs.eax = mem_read32(timer_state::clock_step);
    mem_write32(timer_state::clock_fraction, mem_read32(timer_state::clock_fraction) + regs.eax);
    regs.eax = mem_read32(timer_state::clock_fraction) >> 16;
    mem_write32(timer_state::game_clock, mem_read32(timer_state::game_clock) + regs.eax);
    mem_write32(timer_state::clock_fraction, mem_read32(timer_state::clock_fraction) & 0xFFFF);
    // 4.
    regs.eax = mem_read32(timer_state::chaining_step);
    mem_write32(timer_state::chaining_fraction, mem_read32(timer_state::chaining_fraction) + regs.eax);
    // 5.
    if (mem_read32(timer_state::chaining_fraction) & 0xFFFF0000u) {
        mem_write32(timer_state::chaining_fraction, mem_read32(timer_state::chaining_fraction) & 0xFFFF);
        regs.eax = mem_read32(timer_state::previous_int8_vector + timer_state::vector_offset);
        set_lo16(regs.edx, mem_read16(timer_state::previous_int8_vector + timer_state::vector_selector));
        guest_call(rt_chain_interrupt, timer_isr_address);
        return;  // not reached: the previous handler ends the interrupt
    }
    // 6.
    set_lo8(regs.eax, end_of_interrupt);
    port_out8(0x20, lo8(regs.eax));
    // 7.
    handler_epilogue();
}

// 0x40628d. Starts the game clock from 0, puts timer_isr on interrupt 8
// (keeping the previous vector) and sets 72.113 Hz. Keeps EBX, ECX, EDX, EDI.
GUEST_FUNCTION(install_timer) {
    // 1.
    push_registers({ebx, ecx, edx, edi});
    // 2.
    mem_write32(timer_state::clock_step, clock_step);
    mem_write32(timer_state::clock_fraction, 0);
    mem_write32(timer_state::chaining_step, chaining_step);
    mem_write32(timer_state::chaining_fraction, 0);
    // 3.
    mem_write32(timer_state::timer_handler_vector + timer_state::vector_offset, timer_isr_address);
    mem_write16(timer_state::timer_handler_vector + timer_state::vector_selector, regs.cs);
    // 4.
    mem_write32(timer_state::raw_interrupt_count, 0);
    mem_write32(timer_state::game_clock, 0);
    // 5.-6.
    hook_interrupt_vector(timer_vector, timer_state::timer_handler_vector, timer_state::previous_int8_vector,
                          install_timer_address);
    // 7.
    regs.eax = game_divisor;
    guest_call(set_timer_rate, install_timer_address);
    // 8.
    pop_registers({ebx, ecx, edx, edi});
    guest_return();
}

// 0x40630c. Puts the previous interrupt-8 vector back and the BIOS rate;
// the counters stay. Keeps EBX and ECX.
GUEST_FUNCTION(remove_timer) {
    push_registers({ebx, ecx});
    restore_interrupt_vector(timer_vector, timer_state::previous_int8_vector, remove_timer_address);
    regs.eax = restore_divisor;
    guest_call(set_timer_rate, remove_timer_address);
    pop_registers({ebx, ecx});
    guest_return();
}

}  // namespace krnx
