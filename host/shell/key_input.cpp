/*
 * Turns window key messages into make and break events for the guest's keyboard queue, or into an
 * action for the window to carry out. Presses and releases take separate paths that share
 * key_input. An Alt press is at first only recorded; flush_held_alt delivers it before the next
 * ordinary key or at Alt's own release, so a window combination need not show the guest an Alt.
 * key_down mirrors what was queued, which lets release_all_keys undo it.
 */
#include "host/shell/key_input.h"

#include <cstring>

#include "host/devices/keyboard.h"

key_input_state key_input;

namespace {
constexpr u32 repeat_bit = 1u << 30;
constexpr u32 extended_bit = 1u << 24;

u32 scancode_of(u32 lparam) { return (lparam >> 16) & 0xFF; }

bool is_repeat(u32 lparam) { return (lparam & repeat_bit) != 0; }

key_action ctrl_f10(u32 lparam) {
    // Set on repeats too, so the F10 release stays hidden from the guest however long the key is
    // held.
    key_input.swallow_up[vk_f10] = 1;
    return is_repeat(lparam) ? key_action::handled : key_action::toggle_mouse_release;
}

key_action key_up(key_message message, u32 virtual_key, u32 lparam) {
    if (virtual_key == vk_menu) {
        if (key_input.alt_held) {
            // Alt tapped alone still reaches the guest, as a make and a break in a row. After a
            // window combination with Alt unsent, neither goes out.
            if (!key_input.alt_sent && !key_input.alt_combination_used) flush_held_alt();
            if (key_input.alt_sent) send_key(vk_menu, lparam, 0);
        }
        key_input.alt_held = key_input.alt_sent = 0;
        return key_action::handled;
    }
    if (virtual_key < 256 && key_input.swallow_up[virtual_key]) {
        key_input.swallow_up[virtual_key] = 0;
        return key_action::handled;
    }
    send_key(virtual_key, lparam, 0);
    if (message == key_message::sys_key_up && (virtual_key == vk_space || virtual_key == vk_f4))
        return key_action::default_procedure;
    return key_action::handled;
}

key_action sys_key_down(u32 virtual_key, u32 lparam, bool ctrl_held) {
    switch (virtual_key) {
        case vk_menu:
            // Autorepeat of Alt arrives here again; without this test it would clear alt_sent and
            // the next key would send Alt a second time.
            if (!key_input.alt_held) {
                key_input.alt_held = 1;
                key_input.alt_sent = 0;
                key_input.alt_combination_used = 0;
                key_input.alt_lparam = lparam;
            }
            return key_action::handled;
        case vk_return:
        case vk_a:
        case vk_s:
            key_input.alt_combination_used = 1;
            key_input.swallow_up[virtual_key] = 1;
            if (is_repeat(lparam)) return key_action::handled;
            return virtual_key == vk_return ? key_action::toggle_fullscreen
                   : virtual_key == vk_s    ? key_action::toggle_crt
                                            : key_action::toggle_aspect;
        // The default procedure turns Alt+F4 into a close request.
        case vk_f4: return key_action::default_procedure;
        default: break;
    }
    if (virtual_key == vk_f10 && ctrl_held) return ctrl_f10(lparam);
    // Alt goes out before the key, so the guest sees them in the order they were pressed.
    flush_held_alt();
    send_key(virtual_key, lparam, 1);
    return virtual_key == vk_space ? key_action::default_procedure : key_action::handled;
}
}  // namespace

key_action handle_key_message(key_message message, u32 virtual_key, u32 lparam, bool ctrl_held) {
    switch (message) {
        case key_message::key_down:
            if (virtual_key == vk_f10 && ctrl_held) return ctrl_f10(lparam);
            flush_held_alt();
            send_key(virtual_key, lparam, 1);
            return key_action::handled;
        case key_message::sys_key_down: return sys_key_down(virtual_key, lparam, ctrl_held);
        case key_message::key_up:
        case key_message::sys_key_up: return key_up(message, virtual_key, lparam);
    }
    return key_action::handled;
}

void send_key(u32 virtual_key, u32 lparam, int down) {
    const u32 scancode = scancode_of(lparam);
    if (virtual_key == vk_pause || scancode == 0) return;
    const bool extended = (lparam & extended_bit) && virtual_key != vk_numlock;
    // Extended keys use the upper half: scancode 1Dh with the extended bit is stored at 11Dh and
    // queued as E01Dh.
    key_input.key_down[(extended ? 256 : 0) + scancode] = down ? 1 : 0;
    queue_key_event(extended ? 0xE000 | scancode : scancode, down);
}

void flush_held_alt() {
    if (!key_input.alt_held || key_input.alt_sent) return;
    send_key(vk_menu, key_input.alt_lparam, 1);
    key_input.alt_sent = 1;
}

void release_all_keys() {
    key_input.alt_held = key_input.alt_sent = 0;
    std::memset(key_input.swallow_up, 0, sizeof key_input.swallow_up);
    for (u32 index = 0; index < 512; ++index) {
        if (!key_input.key_down[index]) continue;
        key_input.key_down[index] = 0;
        queue_key_event(index < 256 ? index : 0xE000 | (index - 256), 0);
    }
}
