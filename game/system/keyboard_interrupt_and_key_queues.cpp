// The game's keyboard: its handler on interrupt 9 (never passed on, so the
// BIOS buffer stays empty) keeps key_table and types the scancode table's
// characters into key_input_queue; the link exchange moves them to key_queue.
#include "game/main/round_globals.h"
#include "game/system/entries.h"
#include "game/system/handler_frame.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "runtime/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 keyboard_vector = 9;
constexpr u8 end_of_interrupt = 0x20;

// get_key on either ring: AL := 0; when not empty EAX := the read index,
// read index + 1, AL := the character. EDX kept.
void get_from_ring(u32 buffer, u32 read_index, u32 write_index) {
    push32(regs.edx);
    set_lo8(regs.eax, 0);
    regs.edx = mem_read32(write_index);
    if (mem_read32(read_index) != regs.edx) {
        regs.eax = mem_read32(read_index);
        mem_write32(read_index, mem_read32(read_index) + 1);
        set_lo8(regs.eax, mem_read8(buffer + regs.eax));
    }
    mem_write32(read_index, mem_read32(read_index) & 15);
    regs.edx = pop32();
    guest_return();
}

// put_key on either ring: AL stored at the write index unless it is 0; a put
// that meets the read index is taken back. EDX kept.
void put_into_ring(u32 buffer, u32 read_index, u32 write_index) {
    push32(regs.edx);
    if (lo8(regs.eax) != 0) {
        regs.edx = mem_read32(write_index);
        mem_write32(write_index, mem_read32(write_index) + 1);
        mem_write8(buffer + regs.edx, lo8(regs.eax));
        mem_write32(write_index, mem_read32(write_index) & 15);
        if (mem_read32(write_index) == mem_read32(read_index))
            mem_write32(write_index, (mem_read32(write_index) - 1) & 15);
    }
    regs.edx = pop32();
    guest_return();
}
}  // namespace

// 0x40632f. Empties key_queue (write index := read index), then goes on as
// flush_key_input_queue. EAX = 0; EDX kept.
GUEST_FUNCTION(flush_key_queues) {
    regs.eax = mem_read32(timer_state::key_queue_read);
    mem_write32(timer_state::key_queue_write, regs.eax);
    flush_key_input_queue();  // jmp
}

// 0x406339. Both indices of key_input_queue := 0. EAX = 0; EDX kept.
GUEST_FUNCTION(flush_key_input_queue) {
    regs.eax = 0;
    mem_write32(timer_state::key_input_queue_read, regs.eax);
    mem_write32(timer_state::key_input_queue_write, regs.eax);
    guest_return();
}

// 0x40634e. The next character of key_queue in EAX, or AL = 0 when empty
// (bits 8-31 of EAX then keep their value). EDX kept.
GUEST_FUNCTION(get_key) { get_from_ring(key_queue::buffer, timer_state::key_queue_read, timer_state::key_queue_write); }

// 0x406379. AL appended to key_queue. EDX kept.
GUEST_FUNCTION(put_key) { put_into_ring(key_queue::buffer, timer_state::key_queue_read, timer_state::key_queue_write); }

// 0x4063b7. As get_key, on key_input_queue.
GUEST_FUNCTION(get_input_key) {
    get_from_ring(key_input_queue::buffer, timer_state::key_input_queue_read, timer_state::key_input_queue_write);
}

// 0x4063e2. As put_key, on key_input_queue.
GUEST_FUNCTION(put_input_key) {
    put_into_ring(key_input_queue::buffer, timer_state::key_input_queue_read, timer_state::key_input_queue_write);
}

// 0x406420, interrupt 9. Takes the scancode and acknowledges it at port 61h;
// outside a replay playback a make code sets its key_table entry and types
// its character, a break code clears the entry. An E0h prefix is a break
// of scancode 60h. Ends with the EOI.
GUEST_FUNCTION(keyboard_isr) {
    // 1.
    handler_prologue(keyboard_isr_address);
    // 2.
    push32(pushf_value());
    cli();
    // 3.
    regs.edx = 0;
    set_lo8(regs.eax, port_in8(0x61));
    port_out8(0x61, lo8(regs.eax) | 0x80);
    set_hi8(regs.eax, port_in8(0x60));
    set_lo8(regs.eax, port_in8(0x61));
    port_out8(0x61, lo8(regs.eax) & 0x7F);
    set_lo8(regs.edx, hi8(regs.eax));
    // 4.
    if (static_cast<i32>(mem_read32(round_globals_block::replay_state)) < replay_state::playing_back) {
        regs.ebx = regs.edx & 0x7F;
        if (lo8(regs.edx) < 0x80) {
            // 5.
            mem_write8(key_table::first + regs.ebx, 1);
            regs.eax = mem_read8(scancode_table::first + regs.ebx);
            guest_call(put_input_key, keyboard_isr_address);
        } else {
            // 6.
            mem_write8(key_table::first + regs.ebx, 0);
        }
    }
    // 7.
    set_lo8(regs.eax, end_of_interrupt);
    port_out8(0x20, lo8(regs.eax));
    // 8.
    popf_value(pop32());
    // 9.
    handler_epilogue();
}

// 0x406485. Clears key_table and both rings and puts keyboard_isr on
// interrupt 9, keeping the previous vector. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(install_keyboard) {
    // 1.
    push_registers({ebx, ecx, edx});
    // 2.
    regs.eax = key_table::first;
    regs.edx = 0;
    regs.ecx = key_table::size;
    guest_call(rt_fill_pattern, install_keyboard_address);
    // 3.
    mem_write32(timer_state::key_queue_write, 0);
    mem_write32(timer_state::key_queue_read, 0);
    // 4.
    guest_call(flush_key_input_queue, install_keyboard_address);
    // 5.
    mem_write32(timer_state::keyboard_handler_vector + timer_state::vector_offset, keyboard_isr_address);
    mem_write16(timer_state::keyboard_handler_vector + timer_state::vector_selector, regs.cs);
    // 6.-7.
    hook_interrupt_vector(keyboard_vector, timer_state::keyboard_handler_vector, timer_state::previous_int9_vector,
                          install_keyboard_address);
    // 8.
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// 0x4064ee. Puts the previous interrupt-9 vector back. Keeps EBX and ECX.
GUEST_FUNCTION(remove_keyboard) {
    push_registers({ebx, ecx});
    restore_interrupt_vector(keyboard_vector, timer_state::previous_int9_vector, remove_keyboard_address);
    pop_registers({ebx, ecx});
    guest_return();
}

}  // namespace krnx
