// Mouse access: the game reads the mouse driver (int 33h) as a relative
// device, once per frame, and puts the pointer back to the middle of the range
// 0..1024 after every read; the mouse words of frame_globals_block keep the
// last read and the one before.
#include "game/main/frame_globals.h"
#include "game/system/entries.h"
#include "game/system/interrupt_calls.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 mouse_range = 1024, mouse_middle = 512;
constexpr u32 no_mouse_message = 0x450638;
constexpr u32 no_mouse_exit_status = 2;

void write_block16(u32 block, u32 field, u32 value) { mem_write16(block + field, value); }

// Function 7 (horizontal) or 8 (vertical) with the range 0..1024.
void set_mouse_range(u32 block, u32 function) {
    write_block16(block, rt_register_block::eax, function);
    write_block16(block, rt_register_block::ecx, 0);
    write_block16(block, rt_register_block::edx, mouse_range);
    call_interrupt(0x33, block, setup_mouse_address);
}

}  // namespace

// set_mouse_position (0x4067f6): EAX = x, EDX = y (low 16 bits). Function 4.
// EAX as the driver call leaves it, EDX may change.
GUEST_FUNCTION(set_mouse_position) {
    push32(regs.ebx);
    const u32 x = lo16(regs.eax), y = lo16(regs.edx);
    const u32 block = open_register_block();
    write_block16(block, rt_register_block::eax, 0x04);
    write_block16(block, rt_register_block::ecx, x);
    write_block16(block, rt_register_block::edx, y);
    call_interrupt(0x33, block, set_mouse_position_address);
    close_register_block();
    regs.ebx = pop32();
    guest_return();
}

// init_mouse (0x406820): returns only when a mouse is present; without one it
// sets text mode, prints the message at 0x450638 and exits with status 2.
// Calls set_screen_mode, rt_printf, rt_exit. EAX may change.
GUEST_FUNCTION(init_mouse) {
    push_registers({edx, ebx});
    const u32 block = open_register_block();
    write_block16(block, rt_register_block::eax, 0x00);  // 1.
    call_interrupt(0x33, block, init_mouse_address);
    close_register_block();
    if (lo16(regs.eax) == 0) {  // 2.
        regs.eax = 3;
        guest_call(set_screen_mode, init_mouse_address);
        push32(no_mouse_message);
        guest_call(rt_printf, init_mouse_address);
        regs.esp += 4;
        regs.eax = no_mouse_exit_status;
        guest_call(rt_exit, init_mouse_address);
    }
    pop_registers({edx, ebx});
    guest_return();
}

// poll_mouse (0x40686a): function 3; the previous buttons kept, position and
// buttons of this read stored, the pointer put back to (512, 512). Calls
// set_mouse_position. EAX may change.
GUEST_FUNCTION(poll_mouse) {
    push_registers({edx, ebx});
    const u32 block = open_register_block();
    write_block16(block, rt_register_block::eax, 0x03);  // 1.
    call_interrupt(0x33, block, poll_mouse_address);
    mem_write32(frame_globals_block::mouse_left_button_before,
                mem_read32(frame_globals_block::mouse_left_button));  // 2.
    mem_write32(frame_globals_block::mouse_prev_right, mem_read32(frame_globals_block::mouse_right));
    const u32 buttons = mem_read16(block + rt_register_block::ebx);  // 3.
    mem_write32(frame_globals_block::mouse_x, mem_read16(block + rt_register_block::ecx));
    mem_write32(frame_globals_block::mouse_y, mem_read16(block + rt_register_block::edx));
    mem_write32(frame_globals_block::mouse_left_button, buttons & 1);
    mem_write32(frame_globals_block::mouse_right, buttons & 2);
    close_register_block();
    regs.eax = mouse_middle;  // 4.
    regs.edx = mouse_middle;
    guest_call(set_mouse_position, poll_mouse_address);
    mem_write32(frame_globals_block::mouse_prev_x, mouse_middle);
    mem_write32(frame_globals_block::mouse_prev_y, mouse_middle);
    pop_registers({edx, ebx});
    guest_return();
}

// setup_mouse (0x4069c7): interrupt rate 4, range 0..1024 both ways, the mouse
// words reset and the pointer put to (512, 512). Calls set_mouse_position.
// EAX may change.
GUEST_FUNCTION(setup_mouse) {
    push_registers({edx, ebx});
    const u32 block = open_register_block();
    write_block16(block, rt_register_block::eax, 0x1c);  // 1.
    write_block16(block, rt_register_block::ebx, 4);
    call_interrupt(0x33, block, setup_mouse_address);
    set_mouse_range(block, 0x07);  // 2.
    set_mouse_range(block, 0x08);
    close_register_block();
    mem_write32(frame_globals_block::mouse_left_button, 0);  // 3.
    mem_write32(frame_globals_block::mouse_left_button_before, 0);
    mem_write32(frame_globals_block::mouse_right, 0);
    mem_write32(frame_globals_block::mouse_prev_right, 0);
    mem_write32(frame_globals_block::mouse_x, mouse_middle);
    mem_write32(frame_globals_block::mouse_prev_x, mouse_middle);
    mem_write32(frame_globals_block::mouse_y, mouse_middle);
    mem_write32(frame_globals_block::mouse_prev_y, mouse_middle);
    regs.eax = mouse_middle;  // 4.
    regs.edx = mouse_middle;
    guest_call(set_mouse_position, setup_mouse_address);
    pop_registers({edx, ebx});
    guest_return();
}

}  // namespace krnx
