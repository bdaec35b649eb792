#pragma once
// The keyboard controller and the BIOS keyboard.
//
// The window queues set-1 scancodes (UI thread, `queue_key_event`); the game
// thread moves them one at a time into the port 60h latch (`take_scancode`,
// from the time slice and the interrupt controller's request read) and raises
// IRQ 1. A guest without its own int 9 handler gets the built-in one, which
// turns scancodes into BIOS key words (scancode << 8 | ASCII) in a 32-word
// buffer read by int 16h.
//
// The scancode ring is guarded by the device lock; everything else belongs
// to the game thread.
#include "host/core/types.h"

constexpr u32 scancode_ring_size = 256;   // holds 255 bytes at most
constexpr u32 bios_key_buffer_size = 32;  // holds 31 words at most

struct keyboard_state {
    u8 ring[scancode_ring_size];  // queued scancode bytes, E0h prefixes included
    u32 ring_read;                // masked with FFh; empty when equal to ring_write
    u32 ring_write;
    u8 latch;  // port 60h: the last scancode taken from the ring
    u16 buffer[bios_key_buffer_size];
    u32 buffer_head;  // masked with 1Fh; empty when equal to buffer_tail
    u32 buffer_tail;
    u16 shift_state;      // bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt
    u32 extended_prefix;  // 1 after an E0h byte until the next scancode is handled
};

extern keyboard_state keyboard;

// Shift-state bits.
constexpr u16 shift_right = 0x01, shift_left = 0x02, shift_ctrl = 0x04, shift_alt = 0x08;
// Where the BIOS data area mirrors the low byte of the shift state.
constexpr u32 bios_shift_flags_address = 0x417;

// Empties the ring and the BIOS buffer and clears the shift state; the latch
// and the extended prefix stay. Game thread, once before the first program.
void reset_keyboard();

// UI thread: one key message. code is the scancode, 2000h or more for an
// extended key (the window passes E000h | scancode); pressed 1 make, 0 break.
// An extended key's E0h and its code are queued together or not at all.
void queue_key_event(u32 code, int pressed);

// 1 when a scancode was moved from the ring into the port 60h latch.
int take_scancode();
// Port 60h: the latch. Port 64h: output buffer empty, system flag, command.
u8 read_port60();
u8 keyboard_status();

// The BIOS keyboard logic for one scancode byte.
void bios_key_handler(u8 scancode);
// The built-in int 9 handler: the BIOS logic for the latch.
void default_int9();

// Waits for a key word and removes it from the buffer; 0 when a quit is
// requested while waiting inside an interrupt handler.
u16 bios_wait_key();
// 1 and the next key word without removing it, or 0.
int bios_peek_key(u16& word);

// int 16h on the guest registers.
void bios_int16();
