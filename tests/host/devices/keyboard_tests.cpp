/*
 * Feeds key codes to the keyboard as the window would, through queue_key_event, and checks both
 * ways they come out again. take_scancode moves a byte from the ring to the latch, where
 * read_port60 sees it, while the int 16h functions turn the waiting bytes into key words in the
 * BIOS buffer. A byte taken by one route is gone for the other. The tests work on the global regs
 * and keyboard objects, so the fixture resets the keyboard before and after each one. The tests
 * near the end let a second thread play the window, or a child process take a quit request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/shell/platform.h"
#include "tests/host/devices/device_test_programs.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"

namespace {

class keyboard_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        install_fake_clock(10000000);
        restart_time_slice_clocks();
        reset_keyboard();
        // reset_keyboard keeps the prefix and the latch, as the reset test below checks, so they
        // are cleared by hand. Otherwise a test that ends on a lone E0h would turn the next test's
        // first key into an extended one.
        keyboard.extended_prefix = 0;
        keyboard.latch = 0;
    }
    void TearDown() override {
        reset_keyboard();
        remove_fake_clock();
        guest_fixture::TearDown();
    }
    // Every scancode byte waiting in the ring, taken through port 60h.
    static std::vector<u8> take_all_scancodes() {
        // take_scancode returns 0 once the ring is empty, and reading port 60h does not advance
        // the ring. The two calls therefore have to alternate, one take for each read.
        std::vector<u8> bytes;
        while (take_scancode()) bytes.push_back(read_port60());
        return bytes;
    }
    // Returns AX and leaves ZF in regs for the caller. Functions 00h and 10h wait for a key, so
    // queue one before asking for them.
    static u16 call_int16(u32 ax) {
        regs.eax = ax;
        bios_int16();
        return lo16(regs.eax);
    }
    // A plain key puts two bytes in the ring and an extended one four, which matters to the tests
    // that count bytes.
    static void tap(u32 code) {
        queue_key_event(code, 1);
        queue_key_event(code, 0);
    }
};

// The release byte is the press byte with bit 7 set, 4Dh giving CDh, and the E0h prefix is sent
// again before it.
TEST_F(keyboard_test, right_arrow_queues_prefixed_make_and_break_and_reads_as_4d00) {
    tap(0xE04D);
    EXPECT_EQ(take_all_scancodes(), (std::vector<u8>{0xE0, 0x4D, 0xE0, 0xCD}));

    tap(0xE04D);
    // The high byte is the scancode without its prefix; the low byte is 0 because an arrow has no
    // character.
    EXPECT_EQ(call_int16(0x0000), 0x4D00);
    // The break code gave no second word.
    regs.eax = 0x0100;
    bios_int16();
    EXPECT_EQ(regs.zf, 1);
    EXPECT_EQ(regs.eax, 0x0100u);
}

TEST_F(keyboard_test, bios_handler_turns_key_sequences_into_key_words) {
    struct key_case {
        const char* name;
        std::vector<u32> held;  // modifiers pressed before the key, released after
        u32 key;
        // Scancode in the high byte, character in the low one: 1E61h is key 1Eh with 'a', 61h.
        // Ctrl turns a letter into its place in the alphabet, so z gives 1Ah. With both held Shift
        // wins over Ctrl, and neither Ctrl on a digit nor Alt on a letter changes the character.
        u16 word;
    } const cases[] = {
        {"a", {}, 0x1E, 0x1E61},
        {"Escape", {}, 0x01, 0x011B},
        {"Enter", {}, 0x1C, 0x1C0D},
        {"Backspace", {}, 0x0E, 0x0E08},
        {"Tab", {}, 0x0F, 0x0F09},
        {"Space", {}, 0x39, 0x3920},
        {"backquote", {}, 0x29, 0x2960},
        {"backslash", {}, 0x2B, 0x2B5C},
        {"keypad star", {}, 0x37, 0x372A},
        {"keypad Enter", {}, 0xE01C, 0x1C0D},
        {"keypad slash", {}, 0xE035, 0x352F},
        {"F1", {}, 0x3B, 0x3B00},
        {"Caps Lock", {}, 0x3A, 0x3A00},
        {"right arrow", {}, 0xE04D, 0x4D00},
        {"Shift+a", {0x2A}, 0x1E, 0x1E41},
        {"right Shift+2", {0x36}, 0x03, 0x0340},
        {"Shift+backquote", {0x2A}, 0x29, 0x297E},
        {"Shift+quote", {0x2A}, 0x28, 0x2822},
        {"Shift+backslash", {0x2A}, 0x2B, 0x2B7C},
        {"Shift+slash", {0x2A}, 0x35, 0x353F},
        {"Ctrl+a", {0x1D}, 0x1E, 0x1E01},
        {"right Ctrl+z", {0xE01D}, 0x2C, 0x2C1A},
        {"Ctrl+Shift+a", {0x1D, 0x2A}, 0x1E, 0x1E41},
        {"Ctrl+1", {0x1D}, 0x02, 0x0231},
        {"Alt+a", {0x38}, 0x1E, 0x1E61},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 m : c.held) queue_key_event(m, 1);
        tap(c.key);
        for (u32 m : c.held) queue_key_event(m, 0);
        // The modifiers' releases are already queued when the word is read, yet it must still be
        // the modified one. The state that counts is the one at the key's place in the byte order,
        // not at the time of the read.
        EXPECT_EQ(call_int16(0x1000), c.word);
        regs.eax = 0x1100;
        bios_int16();
        EXPECT_EQ(regs.zf, 1) << "one word per key";
        EXPECT_EQ(keyboard.shift_state, 0);
    }
}

TEST_F(keyboard_test, shift_state_is_mirrored_at_0417_and_read_by_function_02) {
    queue_key_event(0x2A, 1);    // left Shift
    queue_key_event(0xE01D, 1);  // right Ctrl
    queue_key_event(0xE038, 1);  // right Alt
    // The flags come back in AL, so the mask drops AH. The two Shift keys have a flag each, while
    // the right Ctrl and right Alt set flags that name no side.
    EXPECT_EQ(call_int16(0x0200) & 0xFF, shift_left | shift_ctrl | shift_alt);
    EXPECT_EQ(mem_read8(bios_shift_flags_address), shift_left | shift_ctrl | shift_alt);
    EXPECT_EQ(lo16(call_int16(0x12FF)) >> 8, 0x12) << "AH is kept";

    queue_key_event(0x2A, 0);
    queue_key_event(0x36, 1);  // right Shift
    queue_key_event(0xE038, 0);
    EXPECT_EQ(call_int16(0x0200) & 0xFF, shift_right | shift_ctrl);
    EXPECT_EQ(mem_read8(bios_shift_flags_address), shift_right | shift_ctrl);
    EXPECT_EQ(keyboard.extended_prefix, 0u);
}

TEST_F(keyboard_test, full_ring_drops_bytes_and_never_half_an_extended_key) {
    // The ring holds 255 bytes. Presses without releases fill it one byte at a time, so the count
    // is exact.
    for (int i = 0; i < 255; ++i) queue_key_event(0x1E, 1);
    queue_key_event(0x30, 1);  // the 256th byte
    std::vector<u8> bytes = take_all_scancodes();
    ASSERT_EQ(bytes.size(), 255u);
    EXPECT_EQ(bytes.back(), 0x1E);

    // One byte left: the extended key does not fit whole, so none of it is queued,
    // and the plain key after it is not turned into an extended one.
    for (int i = 0; i < 254; ++i) queue_key_event(0x1E, 1);
    queue_key_event(0xE04D, 1);
    queue_key_event(0x30, 1);
    bytes = take_all_scancodes();
    ASSERT_EQ(bytes.size(), 255u);
    // The last free byte went to the plain key. Had a lone E0h been queued instead, 30h would have
    // been dropped or read as extended.
    EXPECT_EQ(bytes.back(), 0x30);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xE0), 0);

    // Two bytes left: it fits.
    for (int i = 0; i < 253; ++i) queue_key_event(0x1E, 1);
    queue_key_event(0xE04D, 1);
    bytes = take_all_scancodes();
    ASSERT_EQ(bytes.size(), 255u);
    EXPECT_EQ(bytes[253], 0xE0);
    EXPECT_EQ(bytes[254], 0x4D);
}

// The buffer holds 31 words. Calling bios_key_handler directly leaves the ring out of it, and the
// 32 codes 3Bh to 5Ah all lie below 80h, so none counts as a release.
TEST_F(keyboard_test, full_bios_buffer_drops_the_new_word) {
    // Function and keypad keys: no modifier among them.
    for (u8 code = 0x3B; code < 0x3B + 32; ++code) bios_key_handler(code);
    for (u8 code = 0x3B; code < 0x3B + 31; ++code) EXPECT_EQ(bios_wait_key(), code << 8);
    u16 word = 0;
    EXPECT_EQ(bios_peek_key(word), 0) << "the 32nd key was dropped";
}

TEST_F(keyboard_test, function_01_peeks_without_removing_and_leaves_ax_when_empty) {
    regs.eax = 0x12340100u;
    // Starts at the opposite value, so the 1 below must come from the call. The 1234h in the upper
    // half shows that all of EAX is left alone.
    regs.zf = 0;
    bios_int16();
    EXPECT_EQ(regs.zf, 1);
    EXPECT_EQ(regs.eax, 0x12340100u);

    tap(0x1E);
    for (int i = 0; i < 2; ++i) {
        regs.eax = 0x0100;
        bios_int16();
        EXPECT_EQ(regs.zf, 0);
        EXPECT_EQ(lo16(regs.eax), 0x1E61);
    }
    EXPECT_EQ(call_int16(0x0000), 0x1E61);
    regs.eax = 0x0100;
    bios_int16();
    EXPECT_EQ(regs.zf, 1);

    const u32 before = regs.eax = 0x0305;  // not a keyboard function this BIOS has
    bios_int16();
    EXPECT_EQ(regs.eax, before);
}

TEST_F(keyboard_test, a_guest_keyboard_handler_keeps_the_scancodes_for_itself) {
    test_process process;
    process.record().vectors[9] = test_mouse_handler_address;  // any hooked handler
    tap(0x1E);
    regs.eax = 0x0100;
    bios_int16();
    // Two bytes are waiting in the ring, but with vector 9 hooked the BIOS does not turn them into
    // words.
    EXPECT_EQ(regs.zf, 1);
    EXPECT_EQ(take_all_scancodes(), (std::vector<u8>{0x1E, 0x9E}));

    // Chaining to the default handler processes the latch into the buffer.
    process.record().vectors[9] = 0;
    queue_key_event(0x30, 1);
    // default_int9 works on the latch, which still holds 9Eh from the reads above. Without this
    // take it would handle that old release instead of the new key.
    ASSERT_EQ(take_scancode(), 1);
    default_int9();
    EXPECT_EQ(call_int16(0x0000), 0x3062);
}

TEST_F(keyboard_test, ports_show_the_latch_and_a_fixed_status) {
    EXPECT_EQ(take_scancode(), 0);
    queue_key_event(0x1E, 1);
    EXPECT_EQ(take_scancode(), 1);
    EXPECT_EQ(read_port60(), 0x1E);
    EXPECT_EQ(take_scancode(), 0);
    EXPECT_EQ(read_port60(), 0x1E) << "the latch keeps the last scancode";
    EXPECT_EQ(keyboard_status(), 0x1C);
}

TEST_F(keyboard_test, reset_empties_ring_and_buffer_but_keeps_latch_and_prefix) {
    queue_key_event(0xE01D, 1);  // right Ctrl
    bios_key_handler(0x2A);
    bios_key_handler(0x1E);
    // A lone E0h stops the handler halfway through an extended key and sets the prefix. The lines
    // above leave bytes in the ring, a Shift held and a word in the buffer, so the reset has
    // something to clear in each.
    bios_key_handler(0xE0);
    keyboard.latch = 0x55;
    reset_keyboard();
    EXPECT_EQ(take_scancode(), 0);
    u16 word = 0;
    EXPECT_EQ(bios_peek_key(word), 0);
    EXPECT_EQ(keyboard.shift_state, 0);
    EXPECT_EQ(keyboard.latch, 0x55);
    EXPECT_EQ(keyboard.extended_prefix, 1u);
}

TEST_F(keyboard_test, waiting_for_a_key_runs_time_slices_until_one_arrives) {
    // The key comes from the window while int 16h waits.
    std::atomic<bool> started{false};
    std::thread window([&] {
        while (!started.load()) std::this_thread::yield();
        tap(0x1F);
    });
    started.store(true);
    regs.eax = 0x0000;
    bios_int16();
    window.join();
    EXPECT_EQ(lo16(regs.eax), 0x1F73);
}

TEST_F(keyboard_test, keys_from_the_window_arrive_whole_and_in_order) {
    // The window queues while the game thread takes keys through int 16h; the
    // window stays a few keys ahead so nothing overflows.
    constexpr u32 key_count = 300;
    // 4Dh stands for the extended E04Dh, because the word's high byte carries no prefix.
    const u8 codes[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x4D};
    std::atomic<u32> taken{0};
    std::thread window([&] {
        // The window taps key i once i is at most taken + 8, so at most nine keys are outstanding.
        // Two of those can be extended, which makes 2 x 4 + 7 x 2 = 22 bytes, far below the ring's
        // 255, and nine words fit in the buffer's 31.
        for (u32 i = 0; i < key_count; ++i) {
            while (i > taken.load() + 8) std::this_thread::yield();
            const u32 code = codes[i % 6] == 0x4D ? 0xE04D : codes[i % 6];
            tap(code);
        }
    });
    u32 mismatches = 0;
    for (u32 i = 0; i < key_count; ++i) {
        const u16 word = bios_wait_key();
        if (word >> 8 != codes[i % 6]) ++mismatches;
        if (codes[i % 6] == 0x4D && (word & 0xFF) != 0) ++mismatches;  // still extended
        taken.store(i + 1);
    }
    // The loop can end on the last press before its release is queued. Joining first makes the
    // final peek cover that release too.
    window.join();
    EXPECT_EQ(mismatches, 0u);
    u16 word = 0;
    EXPECT_EQ(bios_peek_key(word), 0);
}

// Runs in a child process, since the quit request and the raised interrupt depth would spoil later
// tests. Exit code 7 proves that bios_wait_key came back with 0; a program ended from inside the
// wait would give another code.
TEST_F(keyboard_test, waiting_for_a_key_inside_an_interrupt_handler_stops_on_quit) {
    // There the time slice returns at once and cannot end the program.
    EXPECT_EXIT(
        {
            interrupt_depth = 1;
            request_quit();
            std::exit(bios_wait_key() == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
