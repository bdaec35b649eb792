#pragma once
// Key messages of the window turned into the emulated keyboard's scancodes
// (UI thread). Alt is held back until it is clear whether it starts one of
// the window's own combinations (Alt+Enter, Alt+A, Alt+S), which never reach
// the guest; every key the guest saw pressed is remembered so that losing the
// focus can release it.
#include "host/core/types.h"

// The virtual-key codes the rules look at.
constexpr u32 vk_return = 0x0D;
constexpr u32 vk_menu = 0x12;  // Alt
constexpr u32 vk_pause = 0x13;
constexpr u32 vk_space = 0x20;
constexpr u32 vk_a = 0x41;
constexpr u32 vk_s = 0x53;
constexpr u32 vk_f4 = 0x73;
constexpr u32 vk_f10 = 0x79;
constexpr u32 vk_numlock = 0x90;

struct key_input_state {
    u8 key_down[512];    // scancode, + 256 for keys with the extended bit
    u8 swallow_up[256];  // by virtual-key code: the key's release is not passed on
    u8 alt_held;
    u8 alt_sent;
    u8 alt_combination_used;
    u32 alt_lparam;  // the key message data of the Alt press
};
extern key_input_state key_input;

enum class key_message { key_down, key_up, sys_key_down, sys_key_up };

// What the window does after a key message.
enum class key_action {
    handled,               // return 0
    default_procedure,     // pass the message to the default window procedure
    toggle_fullscreen,     // Alt+Enter
    toggle_crt,            // Alt+S
    toggle_aspect,         // Alt+A
    toggle_mouse_release,  // Ctrl+F10
};

// One key message: its virtual-key code, its data word (lParam) and whether
// Ctrl is held. Scancodes go to the keyboard queue (queue_key_event).
key_action handle_key_message(key_message message, u32 virtual_key, u32 lparam, bool ctrl_held);

// One make (down 1) or break (down 0) to the guest; the Pause key and
// messages without a scancode are ignored, Num Lock is never extended.
void send_key(u32 virtual_key, u32 lparam, int down);
// A held-back Alt goes to the guest now (a key follows that is not one of the
// window's combinations).
void flush_held_alt();
// Focus loss: forgets Alt and the swallowed releases, and sends a break for
// every key the guest holds.
void release_all_keys();
