/*
 * Carries key bytes through two rings: queue_key_event fills the first under the device lock,
 * take_scancode moves one byte at a time into the latch, and bios_key_handler turns latch bytes
 * into key words in the second. The int 16h functions drain the first ring before looking at the
 * second, but only while the guest has no int 9 vector of its own. Both rings drop new input when
 * full and keep what is already queued.
 */
#include "host/devices/keyboard.h"

#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/time_slice.h"
#include "host/shell/platform.h"

keyboard_state keyboard;

namespace {

constexpr u8 extended_prefix_byte = 0xE0;
constexpr u32 ring_mask = scancode_ring_size - 1;
constexpr u32 buffer_mask = bios_key_buffer_size - 1;
constexpr u32 key_wait_sleep_us = 2000;

// US layout, scancodes 00h-39h; 0 where the key gives no character.
constexpr u32 ascii_table_size = 0x3A;
// Indexed by scancode: 1Eh finds 'a'. The literal is split after hex escapes because an escape
// swallows every hex digit that follows; "\x1b" joined to "1234" would be read as one number.
constexpr char unshifted_ascii[ascii_table_size + 1] =
    "\x00\x1b"
    "1234567890-="
    "\x08\x09"
    "qwertyuiop[]"
    "\x0d\x00"
    "asdfghjkl;'`"
    "\x00"
    "\\zxcvbnm,./"
    "\x00*\x00 ";
constexpr char shifted_ascii[ascii_table_size + 1] =
    "\x00\x1b"
    "!@#$%^&*()_+"
    "\x08\x09"
    "QWERTYUIOP{}"
    "\x0d\x00"
    "ASDFGHJKL:\"~"
    "\x00"
    "|ZXCVBNM<>?"
    "\x00*\x00 ";
static_assert(sizeof unshifted_ascii == ascii_table_size + 1 && sizeof shifted_ascii == ascii_table_size + 1);

// One slot always stays unused so that a full ring differs from an empty one. Equal indices give
// 255 free bytes; a read index one ahead of the write index gives 0.
u32 ring_free_bytes() { return (keyboard.ring_read - keyboard.ring_write - 1) & ring_mask; }

void put_ring_byte(u8 value) {
    keyboard.ring[keyboard.ring_write] = value;
    keyboard.ring_write = (keyboard.ring_write + 1) & ring_mask;
}

// The shift-state bit of a modifier key, or 0.
u16 modifier_bit(u8 code) {
    switch (code) {
        case 0x1D: return shift_ctrl;
        case 0x2A: return shift_left;
        case 0x36: return shift_right;
        case 0x38: return shift_alt;
        default: return 0;
    }
}

u8 key_character(u8 code, bool extended) {
    if (extended) {
        if (code == 0x35) return '/';   // keypad divide
        if (code == 0x1C) return 0x0D;  // keypad Enter
        return 0;
    }
    // Keys past the table, such as 3Bh, still produce a key word, with character 0: 3B00h.
    if (code >= ascii_table_size) return 0;
    const bool shifted = (keyboard.shift_state & (shift_left | shift_right)) != 0;
    return static_cast<u8>(shifted ? shifted_ascii[code] : unshifted_ascii[code]);
}

void append_key_word(u16 word) {
    const u32 next = (keyboard.buffer_tail + 1) & buffer_mask;
    if (next == keyboard.buffer_head) return;  // full: the key is dropped
    keyboard.buffer[keyboard.buffer_tail] = word;
    keyboard.buffer_tail = next;
}

bool buffer_empty() { return keyboard.buffer_head == keyboard.buffer_tail; }

// Without a guest keyboard handler the BIOS handles every queued scancode
// here, one ring byte per lock hold, the handler itself outside the lock.
void drain_scancodes() {
    // With a guest handler installed the ring is left alone, since bytes taken here would never
    // reach that handler.
    if (get_pm_vector(9) != 0) return;
    while (take_scancode()) bios_key_handler(keyboard.latch);
}

}  // namespace

void reset_keyboard() {
    lock_devices();
    keyboard.ring_read = keyboard.ring_write = 0;
    unlock_devices();
    keyboard.buffer_head = keyboard.buffer_tail = 0;
    keyboard.shift_state = 0;
}

void queue_key_event(u32 code, int pressed) {
    const bool extended = code >= 0x2000;
    // Bit 7 marks a release. Code E048h queues E0h, 48h when pressed and E0h, C8h when released.
    const u8 scancode = static_cast<u8>(pressed ? (code & 0x7F) : ((code & 0x7F) | 0x80));
    lock_devices();
    // An E0h without its code would turn the next key into an extended one.
    if (ring_free_bytes() >= (extended ? 2u : 1u)) {
        if (extended) put_ring_byte(extended_prefix_byte);
        put_ring_byte(scancode);
    }
    unlock_devices();
}

int take_scancode() {
    lock_devices();
    const bool waiting = keyboard.ring_read != keyboard.ring_write;
    // An empty ring leaves the latch alone, so port 60h keeps returning the last byte.
    if (waiting) {
        keyboard.latch = keyboard.ring[keyboard.ring_read];
        keyboard.ring_read = (keyboard.ring_read + 1) & ring_mask;
    }
    unlock_devices();
    return waiting ? 1 : 0;
}

u8 read_port60() { return keyboard.latch; }

u8 keyboard_status() { return 0x1C; }

void bios_key_handler(u8 scancode) {
    if (scancode == extended_prefix_byte) {
        keyboard.extended_prefix = 1;
        return;
    }
    const u8 code = scancode & 0x7F;
    const bool make = (scancode & 0x80) == 0;
    // Modifiers only change the shift state and queue no key word. The prefix is not consulted, so
    // E0h 1Dh sets the same Ctrl bit as plain 1Dh.
    if (const u16 bit = modifier_bit(code)) {
        if (make)
            keyboard.shift_state |= bit;
        else
            keyboard.shift_state &= static_cast<u16>(~bit);
    } else if (make) {
        u8 character = key_character(code, keyboard.extended_prefix != 0);
        // Ctrl maps 'a'-'z' to 1-26: Ctrl with scancode 1Eh turns 61h into 01h and queues 1E01h.
        if ((keyboard.shift_state & shift_ctrl) && character >= 'a' && character <= 'z') character -= 0x60;
        append_key_word(static_cast<u16>(code << 8 | character));
    }
    // Every byte other than E0h ends the prefix, releases and modifiers included; otherwise the
    // next ordinary key would be looked up as an extended one.
    keyboard.extended_prefix = 0;
    if (guest_memory_base) mem_write8(bios_shift_flags_address, keyboard.shift_state & 0xFF);
}

void default_int9() { bios_key_handler(keyboard.latch); }

int bios_peek_key(u16& word) {
    drain_scancodes();
    if (buffer_empty()) return 0;
    word = keyboard.buffer[keyboard.buffer_head];
    return 1;
}

u16 bios_wait_key() {
    for (;;) {
        // Repeated on each pass because new scancodes arrive from the other thread while this one
        // waits.
        drain_scancodes();
        if (!buffer_empty()) {
            const u16 word = keyboard.buffer[keyboard.buffer_head];
            keyboard.buffer_head = (keyboard.buffer_head + 1) & buffer_mask;
            return word;
        }
        // The time slice ends the program on a quit request, except inside an
        // interrupt handler, where it returns at once: stop waiting there too.
        time_slice();
        if (is_quit_requested()) return 0;
        sleep_us(key_wait_sleep_us);
    }
}

void bios_int16() {
    // Needed up front for function 02h, which reads the shift state without draining the ring
    // itself.
    drain_scancodes();
    switch (hi8(regs.eax)) {
        case 0x00:
        case 0x10: set_lo16(regs.eax, bios_wait_key()); break;
        case 0x01:
        case 0x11: {
            // A program may poll here in a tight loop, so each poll gives the host a time slice.
            time_slice();
            u16 word = 0;
            if (bios_peek_key(word)) {
                regs.zf = 0;
                set_lo16(regs.eax, word);
            } else {
                regs.zf = 1;
            }
            break;
        }
        case 0x02:
        case 0x12: set_lo8(regs.eax, keyboard.shift_state & 0xFF); break;
        default: break;
    }
}
