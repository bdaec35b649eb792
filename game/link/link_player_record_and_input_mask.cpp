// The link player records cleared, and the 31-bit input mask taken from and
// put into key_state_snapshot and the two mouse-button words.
#include "game/link/entries.h"
#include "game/link/link_player_record.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
namespace lr = link_player_record;
namespace mb = input_mask_bits;
namespace fg = frame_globals_block;
}  // namespace

// 0x42de2a. All 16 records zeroed field by field. EAX = 208; EDX kept.
GUEST_FUNCTION(reset_link_players) {
    push32(regs.edx);
    regs.edx = 0;
    for (regs.eax = 0; regs.eax < lr::size * lr::count; regs.eax += lr::size) {
        const u32 record = lr::first + regs.eax;
        mem_write32(record + lr::frame, regs.edx);
        mem_write32(record + lr::input_mask, regs.edx);
        mem_write8(record + lr::mouse_dx, regs.edx);
        mem_write8(record + lr::mouse_dy, regs.edx);
        mem_write8(record + lr::character, regs.edx);
        mem_write16(record + lr::team_owners, regs.edx);
        back_edge();
    }
    regs.edx = pop32();
    guest_return();
}

// 0x42d17a. key_state_snapshot and both mouse-button words set to 0 (not
// key_table). EAX = 256; EDX kept.
GUEST_FUNCTION(clear_key_table) {
    push32(regs.edx);
    regs.edx = 0;
    for (regs.eax = 0; regs.eax < key_state_snapshot::size; regs.eax += 4) {
        mem_write32(key_state_snapshot::first + regs.eax, regs.edx);
        back_edge();
    }
    mem_write32(fg::mouse_left_button, regs.edx);
    mem_write32(fg::mouse_right, regs.edx);
    regs.edx = pop32();
    guest_return();
}

// 0x42d19d. EAX = input mask: 1 into the snapshot byte or button word of each
// set bit (bit 8 both Shift keys); clear bits and bit 31 change nothing. EAX
// kept; EBX kept.
GUEST_FUNCTION(keys_from_input_mask) {
    push32(regs.ebx);
    for (regs.ebx = 0; regs.ebx < mb::key_bit_count; ++regs.ebx) {
        if ((regs.eax >> regs.ebx) & 1) {
            mem_write8(key_state_snapshot::at(mb::key_scancodes[regs.ebx]), 1);
            if (regs.ebx == mb::shift_bit) mem_write8(key_state_snapshot::at(mb::left_shift), 1);
        }
        back_edge();
    }
    if (regs.eax & mb::left_button) mem_write32(fg::mouse_left_button, 1);
    if (regs.eax & mb::right_button) mem_write32(fg::mouse_right, 1);
    regs.ebx = pop32();
    guest_return();
}

// 0x42d337. EAX = the input mask of the keys and buttons held (non-zero) in
// key_state_snapshot and the button words; bit 31 clear. EDX kept.
GUEST_FUNCTION(input_mask_from_keys) {
    push32(regs.edx);
    regs.eax = 0;
    for (regs.edx = 0; regs.edx < mb::key_bit_count; ++regs.edx) {
        bool held = mem_read8(key_state_snapshot::at(mb::key_scancodes[regs.edx])) != 0;
        if (regs.edx == mb::shift_bit && !held) held = mem_read8(key_state_snapshot::at(mb::left_shift)) != 0;
        if (held) regs.eax |= 1u << regs.edx;
        back_edge();
    }
    if (mem_read32(fg::mouse_left_button) != 0) regs.eax |= mb::left_button;
    if (mem_read32(fg::mouse_right) != 0) regs.eax |= mb::right_button;
    regs.edx = pop32();
    guest_return();
}

}  // namespace krnx
