#pragma once
// The timer's and the keyboard's scalar state: one 64-byte stretch of the
// game's uninitialised data (zero when the program is loaded), 0x6335d8 up to
// 0x633617. The interrupt vectors are 6-byte far pointers, a u32 offset and
// a u16 selector, most of them unaligned.
#include "host/core/types.h"

namespace timer_state {
constexpr u32 first = 0x6335d8, size = 64;
constexpr u32 key_input_queue_read = 0x6335d8;     // u32, index 0-15 (keyboard module)
constexpr u32 key_input_queue_write = 0x6335dc;    // u32, index 0-15 (keyboard module)
constexpr u32 key_queue_read = 0x6335e0;           // u32, index 0-15 (keyboard module)
constexpr u32 game_clock = 0x6335e4;               // u32, game ticks since the last install_timer
constexpr u32 raw_interrupt_count = 0x6335e8;      // u32, timer interrupts since the last install_timer
constexpr u32 clock_fraction = 0x6335ec;           // u32, 1/65536 game tick; low 16 bits survive
constexpr u32 chaining_fraction = 0x6335f0;        // u32, 1/65536 interrupt; low 16 bits survive
constexpr u32 key_queue_write = 0x6335f4;          // u32, index 0-15 (keyboard module)
constexpr u32 clock_step = 0x6335f8;               // u32, 45511 per interrupt
constexpr u32 chaining_step = 0x6335fc;            // u32, 16657 per interrupt
constexpr u32 keyboard_handler_vector = 0x633600;  // far pointer: keyboard_isr
constexpr u32 timer_handler_vector = 0x633606;     // far pointer: timer_isr
constexpr u32 previous_int8_vector = 0x63360c;     // far pointer saved by install_timer
constexpr u32 previous_int9_vector = 0x633612;     // far pointer saved by install_keyboard

// The two halves of a far pointer.
constexpr u32 vector_offset = 0;    // u32
constexpr u32 vector_selector = 4;  // u16
}  // namespace timer_state
