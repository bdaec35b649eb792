#pragma once
// The program the device tests link in place of the game's and the player's,
// with small recompiled functions that device tests call as guest code.
#include "host/core/process.h"
#include "host/core/programs.h"

extern const program_record device_test_program;

// 0x401000: a mouse event handler. It records what it was called with into
// `mouse_handler_calls`, clobbers registers and x87 state, and far-returns.
DECLARE_GUEST_FUNCTION(test_mouse_handler);
constexpr u32 test_mouse_handler_address = 0x401000;

struct mouse_handler_call {
    u32 eax, ebx, ecx, edx, esi, edi;
    u8 if_;
    i32 depth;       // interrupt_depth during the call
    u32 return_eip;  // the two dwords on the guest stack at entry
    u32 return_cs;
};
constexpr u32 max_recorded_mouse_handler_calls = 64;
extern mouse_handler_call mouse_handler_calls[max_recorded_mouse_handler_calls];
extern u32 mouse_handler_call_count;

// 0x401100: a timer handler. It records the clock, ends the interrupt at
// port 20h and returns with iret.
DECLARE_GUEST_FUNCTION(test_timer_handler);
constexpr u32 test_timer_handler_address = 0x401100;

constexpr u32 max_recorded_timer_calls = 128;
extern u64 timer_call_times[max_recorded_timer_calls];  // clock_us() at each call
extern u32 timer_call_count;

// 0x401200: a keyboard handler that takes the scancode itself: it reads ports
// 60h and 64h, ends the interrupt and returns with iret.
DECLARE_GUEST_FUNCTION(test_keyboard_handler);
constexpr u32 test_keyboard_handler_address = 0x401200;
// 0x401300: a keyboard handler that reads ports 60h and 64h and then chains
// to the default handler of vector 9 (push CS, push the marker, far return).
DECLARE_GUEST_FUNCTION(test_chaining_keyboard_handler);
constexpr u32 test_chaining_keyboard_handler_address = 0x401300;

struct keyboard_handler_call {
    u8 port60, port64;
    u8 if_;
    i32 depth;  // interrupt_depth during the call
};
constexpr u32 max_recorded_keyboard_calls = 16;
extern keyboard_handler_call keyboard_handler_calls[max_recorded_keyboard_calls];
extern u32 keyboard_handler_call_count;

// A process of the device test program made current for the lifetime of the
// object, with every vector unhooked and the fixed descriptors set up.
class test_process {
public:
    test_process();
    ~test_process();
    test_process(const test_process&) = delete;
    test_process& operator=(const test_process&) = delete;
    process_record& record() { return *record_; }

private:
    process_record* record_;
    process_record* previous_;
};
