#pragma once
// timer_state: the timer and keyboard modules' scalar state, 64 bytes of the
// game's uninitialised data from guest 0x6335d8. The vectors are 6-byte far
// pointers (u32 offset, u16 selector), most of them unaligned.
#include "host/core/types.h"

namespace krnx::timer_state {
constexpr u32 first = 0x6335d8, size = 64;
constexpr u32 key_input_read_index = 0x6335d8;    // u32, key_input_queue
constexpr u32 key_input_write_index = 0x6335dc;   // u32, key_input_queue
constexpr u32 key_queue_read_index = 0x6335e0;    // u32, key_queue
constexpr u32 game_clock = 0x6335e4;              // u32, game ticks since the last install_timer
constexpr u32 interrupt_count = 0x6335e8;         // u32, timer interrupts since the last install_timer
constexpr u32 clock_fraction = 0x6335ec;          // u32, 1/65536 game ticks; low 16 bits survive an interrupt
constexpr u32 chaining_fraction = 0x6335f0;       // u32, decides when an interrupt is passed on; low 16 bits
constexpr u32 key_queue_write_index = 0x6335f4;   // u32, key_queue
constexpr u32 clock_step = 0x6335f8;              // u32, 45511 per interrupt
constexpr u32 chaining_step = 0x6335fc;           // u32, 16657 per interrupt
constexpr u32 keyboard_vector = 0x633600;         // u32 + u16, keyboard_isr and the code selector
constexpr u32 timer_vector = 0x633606;            // u32 + u16, timer_isr and the code selector
constexpr u32 previous_timer_vector = 0x63360c;   // u32 + u16, saved by install_timer
constexpr u32 previous_keyboard_vector = 0x633612;  // u32 + u16, saved by install_keyboard
}  // namespace krnx::timer_state
