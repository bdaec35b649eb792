// Key messages into scancodes: the held-back Alt, the window's own
// combinations, extended keys and the release on focus loss.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/devices/keyboard.h"
#include "host/shell/key_input.h"

namespace {

constexpr u32 vk_x = 0x58, vk_control = 0x11, vk_up = 0x26;
// Make codes; the break of a key is its make code with 0x80 added, so X goes from 0x2D to 0xAD.
constexpr u32 sc_alt = 0x38, sc_x = 0x2D, sc_enter = 0x1C, sc_a = 0x1E, sc_s = 0x1F, sc_ctrl = 0x1D, sc_up = 0x48,
              sc_numlock = 0x45, sc_f10 = 0x44, sc_space = 0x39, sc_f4 = 0x3E;

// Packs the lParam of a key message: repeat count 1 in the low bits, the scancode from bit 16, the
// extended flag in bit 24 and "was already down" in bit 30. Right Alt pressed gives 0x01380001.
u32 data(u32 scancode, bool extended = false, bool repeat = false) {
    return scancode << 16 | (extended ? 1u << 24 : 0) | (repeat ? 1u << 30 : 0) | 1;
}
// A release has bits 30 and 31 set, so left Alt released gives 0xC0380001.
u32 up_data(u32 scancode, bool extended = false) { return data(scancode, extended) | 3u << 30; }

// The keyboard and the key state are globals, so each test starts by clearing both; otherwise a
// key left held by one test would change what the next one queues.
class key_input_test : public ::testing::Test {
protected:
    void SetUp() override {
        reset_keyboard();
        // All zero means that no key is down and no Alt is held back.
        std::memset(&key_input, 0, sizeof key_input);
    }
    void TearDown() override { reset_keyboard(); }

    // The scancode bytes queued for the guest so far, taken out of the ring.
    static std::vector<u8> queued() {
        // The read index runs on freely and is masked to the ring's 256 entries. Reading moves it,
        // so each call returns just the bytes queued since the last one.
        std::vector<u8> bytes;
        while (keyboard.ring_read != keyboard.ring_write) bytes.push_back(keyboard.ring[keyboard.ring_read++ & 0xFF]);
        return bytes;
    }
    // Ctrl is passed in as a state of its own; it is not worked out from earlier Ctrl messages.
    static key_action key(key_message m, u32 vk, u32 lparam, bool ctrl = false) {
        return handle_key_message(m, vk, lparam, ctrl);
    }
};

using bytes = std::vector<u8>;

TEST_F(key_input_test, alt_alone_reaches_the_guest_on_release) {
    // Alt is taken but not sent yet, since the next key may turn it into one of the window's
    // combinations. Its auto-repeat is held back as well.
    EXPECT_EQ(key(key_message::sys_key_down, vk_menu, data(sc_alt)), key_action::handled);
    EXPECT_EQ(key(key_message::sys_key_down, vk_menu, data(sc_alt, false, true)), key_action::handled);
    EXPECT_EQ(queued(), bytes{});
    EXPECT_EQ(key(key_message::sys_key_up, vk_menu, up_data(sc_alt)), key_action::handled);
    EXPECT_EQ(queued(), (bytes{sc_alt, sc_alt | 0x80}));
    // Right Alt carries the extended bit.
    key(key_message::sys_key_down, vk_menu, data(sc_alt, true));
    // Both bytes are sent at the release, each with its own 0xE0 prefix.
    key(key_message::sys_key_up, vk_menu, up_data(sc_alt, true));
    EXPECT_EQ(queued(), (bytes{0xE0, sc_alt, 0xE0, sc_alt | 0x80}));
}

TEST_F(key_input_test, alt_x_arrives_as_alt_make_x_make_x_break_alt_break) {
    key(key_message::sys_key_down, vk_menu, data(sc_alt));
    // X is no window combination, so the held-back Alt is sent first and the guest sees the keys
    // in the order they were pressed.
    EXPECT_EQ(key(key_message::sys_key_down, vk_x, data(sc_x)), key_action::handled);
    key(key_message::sys_key_up, vk_x, up_data(sc_x));
    // Alt's make has gone out by now, so this release adds the break alone.
    key(key_message::sys_key_up, vk_menu, up_data(sc_alt));
    EXPECT_EQ(queued(), (bytes{sc_alt, sc_x, sc_x | 0x80, sc_alt | 0x80}));
    // An ordinary key message while Alt is held back sends Alt first too.
    key(key_message::sys_key_down, vk_menu, data(sc_alt));
    key(key_message::key_down, vk_x, data(sc_x));
    EXPECT_EQ(queued(), (bytes{sc_alt, sc_x}));
}

// The guest must get neither half of a combination: a lone break would be for a key it never saw
// go down, a lone make would leave the key stuck.
TEST_F(key_input_test, the_window_combinations_never_reach_the_guest) {
    struct {
        u32 vk, scancode;
        key_action action;
    } const combinations[] = {{vk_return, sc_enter, key_action::toggle_fullscreen},
                              {vk_s, sc_s, key_action::toggle_crt},
                              {vk_a, sc_a, key_action::toggle_aspect}};
    for (const auto& c : combinations) {
        key(key_message::sys_key_down, vk_menu, data(sc_alt));
        EXPECT_EQ(key(key_message::sys_key_down, c.vk, data(c.scancode)), c.action);
        // Held: the auto-repeat does not switch again.
        EXPECT_EQ(key(key_message::sys_key_down, c.vk, data(c.scancode, false, true)), key_action::handled);
        EXPECT_EQ(key(key_message::sys_key_up, c.vk, up_data(c.scancode)), key_action::handled);
        // The combination has used up the held-back Alt, so its release no longer sends the make
        // and break of Alt pressed alone.
        EXPECT_EQ(key(key_message::sys_key_up, vk_menu, up_data(sc_alt)), key_action::handled);
        EXPECT_EQ(queued(), bytes{}) << c.vk;
    }
    // Released after Alt: the key's break is still swallowed once, then keys pass again.
    key(key_message::sys_key_down, vk_menu, data(sc_alt));
    key(key_message::sys_key_down, vk_return, data(sc_enter));
    key(key_message::sys_key_up, vk_menu, up_data(sc_alt));
    // With Alt up first, Enter's release comes as an ordinary key message. It has to be known by
    // the earlier press, not by the kind of message.
    key(key_message::key_up, vk_return, up_data(sc_enter));
    EXPECT_EQ(queued(), bytes{});
    // A fresh press without Alt is an ordinary Enter again, and its release must not be swallowed.
    key(key_message::key_down, vk_return, data(sc_enter));
    key(key_message::key_up, vk_return, up_data(sc_enter));
    EXPECT_EQ(queued(), (bytes{sc_enter, sc_enter | 0x80}));
}

TEST_F(key_input_test, extended_keys_num_lock_and_pause) {
    key(key_message::key_down, vk_control, data(sc_ctrl, true));  // right Ctrl
    key(key_message::key_down, vk_up, data(sc_up, true));
    // The extended bit is dropped here, so the guest gets a plain 0x45 without 0xE0.
    key(key_message::key_down, vk_numlock, data(sc_numlock, true));  // Windows marks it extended
    // Pause has the same scancode as Num Lock, so the virtual key has to tell them apart.
    key(key_message::key_down, vk_pause, data(sc_numlock));          // Pause: never arrives
    key(key_message::key_down, vk_x, data(0));                       // no scancode: ignored
    key(key_message::key_up, vk_up, up_data(sc_up, true));
    EXPECT_EQ(queued(), (bytes{0xE0, sc_ctrl, 0xE0, sc_up, sc_numlock, 0xE0, sc_up | 0x80}));
    // Extended keys are kept 256 entries up, apart from the plain key with the same scancode. Num
    // Lock sits at its plain index, in line with the byte sent for it.
    EXPECT_EQ(key_input.key_down[256 + sc_ctrl], 1);
    EXPECT_EQ(key_input.key_down[sc_numlock], 1);
    EXPECT_EQ(key_input.key_down[256 + sc_up], 0);
}

TEST_F(key_input_test, ctrl_f10_toggles_the_mouse_release_and_f10_alone_is_a_key) {
    EXPECT_EQ(key(key_message::key_down, vk_f10, data(sc_f10), true), key_action::toggle_mouse_release);
    EXPECT_EQ(key(key_message::key_down, vk_f10, data(sc_f10, false, true), true), key_action::handled);
    // Ctrl is already up in this release, yet it is still swallowed, because the press was.
    EXPECT_EQ(key(key_message::key_up, vk_f10, up_data(sc_f10)), key_action::handled);
    // The same combination has to work when F10 comes as a system key message.
    EXPECT_EQ(key(key_message::sys_key_down, vk_f10, data(sc_f10), true), key_action::toggle_mouse_release);
    key(key_message::sys_key_up, vk_f10, up_data(sc_f10));
    EXPECT_EQ(queued(), bytes{});
    // F10 without Ctrl comes as a system key and goes to the guest.
    EXPECT_EQ(key(key_message::sys_key_down, vk_f10, data(sc_f10)), key_action::handled);
    EXPECT_EQ(key(key_message::sys_key_up, vk_f10, up_data(sc_f10)), key_action::handled);
    EXPECT_EQ(queued(), (bytes{sc_f10, sc_f10 | 0x80}));
}

TEST_F(key_input_test, alt_space_and_alt_f4_go_to_the_system) {
    key(key_message::sys_key_down, vk_menu, data(sc_alt));
    // Handing these to the default procedure is what lets Windows open the system menu and close
    // the window.
    EXPECT_EQ(key(key_message::sys_key_down, vk_space, data(sc_space)), key_action::default_procedure);
    EXPECT_EQ(key(key_message::sys_key_up, vk_space, up_data(sc_space)), key_action::default_procedure);
    EXPECT_EQ(key(key_message::sys_key_down, vk_f4, data(sc_f4)), key_action::default_procedure);
    EXPECT_EQ(key(key_message::sys_key_up, vk_f4, up_data(sc_f4)), key_action::default_procedure);
    // The same release as an ordinary key message is not passed on to Windows.
    EXPECT_EQ(key(key_message::key_up, vk_space, up_data(sc_space)), key_action::handled);
}

TEST_F(key_input_test, focus_loss_breaks_every_held_key) {
    key(key_message::key_down, vk_x, data(sc_x));
    key(key_message::key_down, vk_up, data(sc_up, true));
    key(key_message::sys_key_down, vk_menu, data(sc_alt));  // held back, not yet sent
    key(key_message::sys_key_down, vk_menu, data(sc_alt));
    // Neither Alt press shows here, so at the focus loss the guest does not know of Alt.
    EXPECT_EQ(queued(), (bytes{sc_x, 0xE0, sc_up}));
    release_all_keys();
    // Just the two keys the guest saw go down get a break, the extended one with its prefix. A
    // break for Alt would have no make before it.
    EXPECT_EQ(queued(), (bytes{sc_x | 0x80, 0xE0, sc_up | 0x80}));
    // Alt is forgotten: its later release sends nothing.
    key(key_message::sys_key_up, vk_menu, up_data(sc_alt));
    // A second call finds nothing held and sends nothing, so repeating it does no harm.
    release_all_keys();
    EXPECT_EQ(queued(), bytes{});
}

}  // namespace
