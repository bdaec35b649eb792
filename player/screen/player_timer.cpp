// The player timer: its own handler on interrupt 8, channel 0 at a rate
// derived from the movie's frame rate, the frame callback every 2^n ticks,
// and the handler it replaced still called once per 65536 timer input clocks
// through a chaining accumulator. Opened and closed with a reference count.
// Also the interval-timer helpers: channel 0 programming and the two
// conversions from a rate to a divisor.
#include "host/core/interrupts.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/ports.h"
#include "host/core/x87.h"
#include "player/screen/entries.h"
#include "player/screen/interrupt_entry.h"
#include "player/screen/player_timer_state.h"
#include "runtime/entries.h"
#include "runtime/number_text.h"

namespace zuzi {

namespace {
constexpr u32 timer_vector = 8;
constexpr u32 start_rate = 25;  // Hz, until the movie's rate is set
constexpr u32 bios_divisor = 0x10000;
constexpr u32 counter_limit = 0x10000;
constexpr u32 pit_input_clock = 1193180;
constexpr u8 channel_0_mode = 0x34;  // channel 0, low byte then high byte, mode 2, binary
constexpr u8 end_of_irq_0 = 0x60;    // specific end of interrupt, IRQ 0

void fpu_push(double value) {
    regs.fpu.top = (regs.fpu.top - 1) & 7;
    regs.fpu.slots[regs.fpu.top] = value;
}
double& fpu_st0() { return regs.fpu.slots[regs.fpu.top & 7]; }
void fpu_pop() { regs.fpu.top = (regs.fpu.top + 1) & 7; }

// The tail of player_program_pit from its first count byte: BL, then BH to
// port 40h; EAX = BH; interrupts on; EDX and EBX popped.
void write_count_and_leave() {
    // 4.
    regs.edx = 0x40;
    set_lo8(regs.eax, lo8(regs.ebx));
    port_out8(lo16(regs.edx), lo8(regs.eax));
    regs.eax = hi8(regs.ebx);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    // 5.
    guest_call(player_enable_interrupts, player_program_pit_address);
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}
}  // namespace

// 0x406cc0, interrupt 8: the handler's entry. Saves every register and
// DS, ES, FS, GS, loads the data selector into DS, ES and FS, clears DF and
// runs player_timer_tick; returns with iret.
GUEST_FUNCTION(player_timer_isr) {
    enter_player_interrupt();                                 // 1.-3.
    guest_call(player_timer_tick, player_timer_isr_address);  // 4.
    leave_player_interrupt();                                 // 5.-6.
}

// 0x406af0: the body. The divisor comes off the chaining accumulator; below
// 0 the old handler is called (and ends the interrupt) and 65536 goes back
// on, else the interrupt is ended here. Then interrupts on, and with a frame
// callback its countdown: below 0 it is reloaded and the callback called.
// Keeps EDX, ESI. Calls player_chain_old_timer, player_enable_interrupts,
// the frame callback.
GUEST_FUNCTION(player_timer_tick) {
    // 1.
    push32(regs.edx);
    push32(regs.esi);
    // 2.
    regs.eax = mem_read32(player_timer_state::pit_divisor);
    regs.edx = mem_read32(player_timer_state::chain_accumulator) - regs.eax;
    mem_write32(player_timer_state::chain_accumulator, regs.edx);
    if (static_cast<i32>(regs.edx) < 0) {
        // 3.
        guest_call(player_chain_old_timer, player_timer_tick_address);
        mem_write16(player_timer_state::chain_accumulator_high,
                    mem_read16(player_timer_state::chain_accumulator_high) + 1);
    } else {
        // 4.
        set_lo8(regs.eax, end_of_irq_0);
        regs.edx = 0x20;
        port_out8(lo16(regs.edx), lo8(regs.eax));
    }
    // 5.
    guest_call(player_enable_interrupts, player_timer_tick_address);
    // 6.
    if (mem_read32(player_timer_state::frame_callback) != 0) {
        regs.esi = mem_read32(player_timer_state::frame_countdown) - 1;
        mem_write32(player_timer_state::frame_countdown, regs.esi);
        if (static_cast<i32>(regs.esi) < 0) {
            regs.eax = mem_read32(player_timer_state::frame_reload);
            mem_write32(player_timer_state::frame_countdown, regs.eax);
            guest_call_indirect(mem_read32(player_timer_state::frame_callback), player_timer_tick_address);
        }
    }
    // 7.
    regs.esi = pop32();
    regs.edx = pop32();
    guest_return();
}

// 0x406cdf: the saved vector-8 handler called as an interrupt (flags, CS
// and the return address pushed, a far call of the saved offset); its iret
// takes them off again. The saved selector plays no part.
GUEST_FUNCTION(player_chain_old_timer) {
    push32(pushf_value());  // 1.
    push32(regs.cs);        // 2.
    push32(player_chain_old_timer_address);
    call_indirect_int(mem_read32(old_timer_vector::offset));
    guest_return();  // 3.
}

// 0x406b60: EAX = the frame callback's guest address (0 = none). Keeps all.
GUEST_FUNCTION(set_player_timer_callback) {
    mem_write32(player_timer_state::frame_callback, regs.eax);
    guest_return();
}

// 0x406b70: channel 0 at 25 Hz, the BIOS divisor kept for the removal,
// vector 8 saved and pointed at player_timer_isr. Keeps all but EAX. Calls
// player_pit_divisor_for_hz, player_get_vector, player_set_vector,
// player_program_pit.
GUEST_FUNCTION(install_player_timer) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    // 2.
    regs.eax = start_rate;
    guest_call(player_pit_divisor_for_hz, install_player_timer_address);
    mem_write32(player_timer_state::pit_divisor, regs.eax);
    // 3.
    mem_write32(player_timer_state::restore_divisor, bios_divisor);
    // 4.
    regs.eax = timer_vector;
    regs.edx = old_timer_vector::offset;
    regs.ebx = old_timer_vector::selector;
    guest_call(player_get_vector, install_player_timer_address);
    // 5.
    regs.eax = timer_vector;
    regs.edx = player_timer_isr_address;
    regs.ebx = regs.cs;
    guest_call(player_set_vector, install_player_timer_address);
    // 6.
    regs.eax = mem_read32(player_timer_state::pit_divisor) & 0xFFFF;
    guest_call(player_program_pit, install_player_timer_address);
    // 7.
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x406bd0: channel 0 back to the BIOS rate and vector 8 back to the saved
// handler; the interrupt flag comes back as it was. Keeps all but EAX.
// Calls player_program_pit, player_set_vector.
GUEST_FUNCTION(remove_player_timer) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    push32(pushf_value());
    // 2.
    cli();
    // 3.
    regs.eax = mem_read32(player_timer_state::restore_divisor) & 0xFFFF;
    guest_call(player_program_pit, remove_player_timer_address);
    // 4.
    regs.eax = timer_vector;
    regs.edx = mem_read32(old_timer_vector::offset);
    regs.ebx = mem_read16(old_timer_vector::selector);
    guest_call(player_set_vector, remove_player_timer_address);
    // 5.
    popf_value(pop32());
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x406c00: the first open installs the timer; every open counts. Keeps all
// but EAX. Calls install_player_timer.
GUEST_FUNCTION(open_player_timer) {
    if (mem_read32(player_timer_state::open_count) == 0) guest_call(install_player_timer, open_player_timer_address);
    mem_write32(player_timer_state::open_count, mem_read32(player_timer_state::open_count) + 1);
    guest_return();
}

// 0x406c20: the close that brings the count to 0 removes the timer; one
// below 0 prints the message and ends the program with -1. Keeps all but
// EAX. Calls remove_player_timer, or rt_printf and rt_exit.
GUEST_FUNCTION(close_player_timer) {
    // 1.
    push32(regs.edx);
    // 2.
    regs.edx = mem_read32(player_timer_state::open_count) - 1;
    mem_write32(player_timer_state::open_count, regs.edx);
    // 3.
    if (regs.edx == 0) guest_call(remove_player_timer, close_player_timer_address);
    // 4.
    if (static_cast<i32>(mem_read32(player_timer_state::open_count)) < 0) {
        push32(player_timer_image::close_error_message);
        guest_call(rt_printf, close_player_timer_address);
        regs.esp += 4;
        regs.eax = static_cast<u32>(-1);
        guest_call(rt_exit, close_player_timer_address);
    }
    // 5.
    regs.edx = pop32();
    guest_return();
}

// 0x406c60: EAX = the divisor d of one frame, timer input clocks. With
// interrupts off, halves it while it is above 0x10000 (n times), sets the
// frame reload to 2^n - 1 and writes the halved divisor to channel 0 (count
// bytes only). EAX = the divisor written. Keeps EBX, ECX, EDX; the flags.
GUEST_FUNCTION(set_player_timer_divisor) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    regs.edx = regs.eax;
    push32(pushf_value());
    cli();
    // 2.
    mem_write32(player_timer_state::pit_divisor, regs.edx);
    mem_write32(player_timer_state::frame_reload, 0);
    // 3.
    while (static_cast<i32>(mem_read32(player_timer_state::pit_divisor)) > static_cast<i32>(counter_limit)) {
        mem_write32(player_timer_state::pit_divisor,
                    static_cast<u32>(static_cast<i32>(mem_read32(player_timer_state::pit_divisor)) >> 1));
        mem_write32(player_timer_state::frame_reload, 2 * mem_read32(player_timer_state::frame_reload) + 1);
        back_edge();
    }
    // 4.
    regs.edx = 0x40;
    regs.eax = mem_read32(player_timer_state::pit_divisor);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    port_out8(lo16(regs.edx), hi8(regs.eax));
    // 5.
    popf_value(pop32());
    regs.eax = mem_read32(player_timer_state::pit_divisor);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x408a1a: AX = divisor (0: 65536). Channel 0 in mode 2 with the divisor,
// interrupts off meanwhile and on afterwards. EAX = the divisor's high
// byte. Keeps EBX, EDX. Calls player_disable_interrupts,
// player_enable_interrupts.
GUEST_FUNCTION(player_program_pit) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    regs.ebx = regs.eax;
    // 2.
    guest_call(player_disable_interrupts, player_program_pit_address);
    // 3.
    set_lo8(regs.eax, channel_0_mode);
    regs.edx = 0x43;
    port_out8(lo16(regs.edx), lo8(regs.eax));
    // 4.-5.
    write_count_and_leave();
}

// 0x408a44: the same without the mode byte: the count bytes in the access
// mode channel 0 already has. Keeps EBX, EDX.
GUEST_FUNCTION(player_load_pit_count) {
    push32(regs.ebx);
    push32(regs.edx);
    regs.ebx = regs.eax;
    guest_call(player_disable_interrupts, player_load_pit_count_address);
    back_edge();  // the jump back into player_program_pit
    write_count_and_leave();
}

// 0x408a74: EAX = rate in Hz; EAX = 1193180 / rate (unsigned, remainder
// dropped). A rate of 0 is a divide error. Keeps EBX, EDX.
GUEST_FUNCTION(player_pit_divisor_for_hz) {
    push32(regs.ebx);
    push32(regs.edx);
    regs.ebx = regs.eax;
    regs.edx = 0;
    regs.eax = pit_input_clock;
    regs.edx = guest_rem(regs.eax, regs.ebx);
    regs.eax = guest_div(regs.eax, regs.ebx);
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x408a84: a double rate on the stack (removed). EAX = the low dword of
// the timer input rate / rate, rounded toward zero and stored as a 64-bit
// integer (0 for a quotient no such integer holds). Keeps all but EAX; the
// x87 stack as it was. Calls rt_fpu_truncate.
GUEST_FUNCTION(player_timer_divisor) {
    // 1.
    regs.esp -= 8;
    // 2. The argument lies above the 8 bytes and the return address.
    fpu_push(read_guest_double(player_timer_image::input_clock_rate));
    fpu_st0() /= read_guest_double(regs.esp + 12);
    // 3.
    guest_call(rt_fpu_truncate, player_timer_divisor_address);
    // 4.
    fpu_store_int(regs.esp, 8, fpu_st0());
    fpu_pop();
    // 5.
    regs.eax = mem_read32(regs.esp);
    // 6.
    regs.esp += 8;
    guest_return(8);
}

}  // namespace zuzi
