// The player keyboard: its own handler on interrupt 9 keeps one up/down byte
// per key in player_key_table and passes nothing on, so no key reaches the
// BIOS buffer while it is installed.
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "player/screen/entries.h"
#include "player/screen/interrupt_entry.h"
#include "player/screen/player_key_table.h"

namespace zuzi {

namespace {
constexpr u32 keyboard_vector = 9;
constexpr u32 extended_prefix = 0xE0;
constexpr u32 break_bit = 0x80;
constexpr u8 end_of_irq_1 = 0x61;  // specific end of interrupt, IRQ 1
constexpr u32 last_key_index = player_key_table::size - 1;

// The shared tail of install and remove: int 9 set to BX:EDX (EAX = 9),
// then the pops.
void set_keyboard_vector_and_leave() {
    // 4.
    guest_call(player_set_vector, 0x407f27);
    // 5.
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}
}  // namespace

// 0x407e24, interrupt 9: the handler's entry. Interrupts off, every register
// and DS, ES, FS, GS saved, the data selector in DS, ES and FS, DF cleared,
// player_handle_scancode; returns with iret. Never passes the key on.
GUEST_FUNCTION(player_keyboard_isr) {
    cli();                                         // 1.
    enter_player_interrupt();                      // 2.-4.
    guest_call(player_handle_scancode, 0x407e3c);  // 5.
    leave_player_interrupt();                      // 6.-7.
}

// 0x407e44: the byte at port 60h, acknowledged at port 61h, recorded in
// player_key_table (make 1, break 0; after E0h in the upper half); the
// interrupt ended with 61h to port 20h. EAX = 61h. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_handle_scancode) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 2.
    regs.edx = 0x60;
    regs.eax = 0;
    set_lo8(regs.eax, port_in8(lo16(regs.edx)));
    regs.ebx = regs.eax;
    // 3.
    regs.edx = 0x61;
    regs.eax = 0;
    set_lo8(regs.eax, port_in8(lo16(regs.edx)));
    regs.ecx = regs.eax;
    set_lo8(regs.eax, lo8(regs.ecx) | 0x80);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    set_lo8(regs.eax, lo8(regs.ecx) & 0x7F);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    const u8 held = (regs.ebx & break_bit) ? 0 : 1;
    if (mem_read32(player_e0_prefix::address) != 0) {
        // 4.
        mem_write8(player_key_table::extended + (regs.ebx & 0x7F), held);
        regs.ecx = 0;
        mem_write32(player_e0_prefix::address, regs.ecx);
    } else if (regs.ebx == extended_prefix) {
        // 5.
        mem_write32(player_e0_prefix::address, 1);
    } else {
        // 6.
        mem_write8(player_key_table::first + (regs.ebx & 0x7F), held);
    }
    // 7.
    set_lo8(regs.eax, end_of_irq_1);
    regs.edx = 0x20;
    port_out8(lo16(regs.edx), lo8(regs.eax));
    // 8.
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x407ee4: every key up, int 9 saved and pointed at player_keyboard_isr
// (interrupts on afterwards). Keeps EBX, ECX, EDX, ESI, EDI, EBP. Calls
// player_get_vector, player_set_vector.
GUEST_FUNCTION(player_install_keyboard) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    // 2.
    regs.eax = 0;
    for (;;) {
        regs.eax += 1;
        set_lo8(regs.edx, 0);
        mem_write8(player_key_table::first - 1 + regs.eax, lo8(regs.edx));
        if (regs.eax >= player_key_table::size) break;
        back_edge();
    }
    // 3.
    regs.eax = keyboard_vector;
    regs.ebx = saved_keyboard_vector::selector;
    regs.edx = saved_keyboard_vector::offset;
    guest_call(player_get_vector, 0x407f0c);
    // 4.-5.
    regs.eax = keyboard_vector;
    regs.ebx = regs.cs;
    regs.edx = player_keyboard_isr_address;
    set_keyboard_vector_and_leave();
}

// 0x407f2a: int 9 back to the vector saved by the install (interrupts on
// afterwards). Keeps EBX, ECX, EDX, ESI, EDI, EBP. Calls player_set_vector.
GUEST_FUNCTION(player_remove_keyboard) {
    // 1.
    push32(regs.ebx);
    push32(regs.edx);
    // 2.
    regs.ebx = 0;
    set_lo16(regs.ebx, mem_read16(saved_keyboard_vector::selector));
    regs.edx = mem_read32(saved_keyboard_vector::offset);
    regs.eax = keyboard_vector;
    // 3. The jump back into the install's tail.
    back_edge();
    set_keyboard_vector_and_leave();
}

// 0x407f42: EAX = key index; EAX = its entry (0 or 1), 0 above 255
// (unsigned). Keeps every register but EAX.
GUEST_FUNCTION(player_key_state) {
    regs.eax = regs.eax > last_key_index ? 0 : mem_read8(player_key_table::first + regs.eax);
    guest_return();
}

// 0x407f5c: EAX = key index; its entry := 0 when the index (unsigned) is at
// most 255. Keeps every register.
GUEST_FUNCTION(player_clear_key_state) {
    if (regs.eax <= last_key_index) mem_write8(player_key_table::first + regs.eax, 0);
    guest_return();
}

}  // namespace zuzi
