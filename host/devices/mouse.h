#pragma once
// The mouse driver (int 33h).
//
// The window feeds it button changes and absolute positions (as a fraction of
// the window), or relative motion once the guest has placed the pointer itself
// (UI thread); the guest polls it through int 33h and may install an event
// handler, which the time slice calls (game thread).
//
// Every field the UI thread reads or writes is accessed under the device lock
// on both threads; the handler fields, the handler motion and the first-call
// flags belong to the game thread.
#include "host/core/types.h"

// Event bits of a mouse_event and of the handler mask.
constexpr u32 mouse_event_move = 0x01;
constexpr u32 mouse_event_left_press = 0x02;
constexpr u32 mouse_event_left_release = 0x04;
constexpr u32 mouse_event_right_press = 0x08;
constexpr u32 mouse_event_right_release = 0x10;
constexpr u32 mouse_event_middle_press = 0x20;
constexpr u32 mouse_event_middle_release = 0x40;

// The return EIP pushed for a handler call; its far return pops it.
constexpr u32 mouse_handler_return_marker = 0xFFFFFFF0u;

constexpr u32 mouse_event_queue_size = 32;

struct mouse_event {
    u32 bits;     // one event: move, or one button's press or release
    u32 buttons;  // button bits after the event
};

struct mouse_state {
    i32 fraction_x, fraction_y;  // absolute position, 0-65535 of the range
    i32 min_x, max_x, min_y, max_y;
    i32 pixel_x, pixel_y;                  // position in range units while pixel_position is set
    u8 pixel_position;                     // set by function 04h, cleared by a reset and an absolute move
    u8 relative_mode;                      // set by function 04h, cleared by a reset
    u32 buttons;                           // bit 0 left, bit 1 right, bit 2 middle
    i32 motion_x, motion_y;                // mickeys, read and cleared by function 0Bh
    i32 press_count[3], release_count[3];  // left, right, middle
    i32 press_x[3], press_y[3];
    i32 release_x[3], release_y[3];
    u16 handler_mask;  // 0: no handler
    u16 handler_selector;
    u32 handler_offset;
    struct mouse_event
        events[mouse_event_queue_size];  // oldest first ("struct": windows.h has a function of that name)
    i32 event_count;
    u32 last_x, last_y;                      // position passed to the handler last time
    u32 handler_motion_x, handler_motion_y;  // mickeys passed in SI and DI
    u8 first_call[64];                       // per function number below 40h
};

extern mouse_state mouse;

// The driver as the host starts it: centred, range 0-639 x 0-199, no
// handler, nothing queued or counted.
void reset_mouse_state();

// UI thread.
void mouse_set_buttons(u32 bits);
void mouse_move_relative(i32 dx, i32 dy);
void mouse_move_absolute(i32 fx, i32 fy);
// 1 while the guest reads relative motion; the window then captures the mouse.
int mouse_relative_mode();

// Game thread: int 33h on the guest registers.
void mouse_int33();
// Calls the guest's event handler for the oldest queued event its mask wants;
// 1 when it was called. Called by the time slice while IF is set.
int run_mouse_handler();
