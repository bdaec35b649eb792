// Mouse access against the real mouse driver (int 33h) with scripted motion
// and buttons; the exit without a mouse through a double of rt_exit.
#include <csetjmp>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/system/entries.h"
#include "host/core/process.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"
#include "tests/game/system/system_doubles.h"

namespace {

using namespace krnx;
namespace frame_globals = frame_globals_block;

// The game's message for a missing mouse (guest string of KRNX.EXE).
constexpr u32 no_mouse_message = 0x450638;

// The mouse words of frame_globals_block.
struct words {
    // Button words keep the driver's bit values: left is 0 or 1, right is 0 or 2. The order must
    // match mouse_words() and the expected values in the tests, which are filled by position.
    u32 x, y, prev_x, prev_y, left, right, prev_left, prev_right;
    bool operator==(const words&) const = default;
};

class mouse_access_test : public system_fixture {
protected:
    // The driver's function numbers of every call, with BX, CX, DX of the block
    // as the call found them.
    struct driver_call {
        u32 ax, bx, cx, dx;
        bool operator==(const driver_call&) const = default;
    };
    // Declared before the double that appends to it, so it exists before the first recorded call
    // and is destroyed after the double.
    std::vector<driver_call> calls_seen;
    // Stands in front of the interrupt call: EAX carries the interrupt number and EDX the address
    // of the input register block. The words are noted before the call goes on to the real driver,
    // whose effect the tests then read back.
    recording_double interrupts{rt_call_interrupt, 0, [this](const recorded_call& call) {
                                    EXPECT_EQ(call.registers.eax, 0x33u);
                                    const u32 block = call.registers.edx;
                                    calls_seen.push_back({mem_read16(block + rt_register_block::eax),
                                                          mem_read16(block + rt_register_block::ebx),
                                                          mem_read16(block + rt_register_block::ecx),
                                                          mem_read16(block + rt_register_block::edx)});
                                    call_interrupt_for_real(call);
                                }};
    const std::vector<driver_call>& driver_calls() const { return calls_seen; }
    static words mouse_words() {
        return {mem_read32(frame_globals::mouse_x),
                mem_read32(frame_globals::mouse_y),
                mem_read32(frame_globals::mouse_prev_x),
                mem_read32(frame_globals::mouse_prev_y),
                mem_read32(frame_globals::mouse_left_button),
                mem_read32(frame_globals::mouse_right),
                mem_read32(frame_globals::mouse_left_button_before),
                mem_read32(frame_globals::mouse_prev_right)};
    }
    // The driver's own position (function 3); the registers stay.
    static std::pair<u32, u32> pointer() {
        // The driver answers in the global registers, so they are saved and put back; otherwise
        // the checks of preserved registers after this call would see the driver's values.
        const guest_registers saved = regs;
        regs.eax = 3;
        // Called directly and not through the runtime's interrupt call, so this query does not
        // appear in driver_calls().
        mouse_int33();
        const std::pair<u32, u32> position{lo16(regs.ecx), lo16(regs.edx)};
        regs = saved;
        return position;
    }
};

// Found by the test library through the namespace of its argument; a failed comparison then prints
// the words by name.
void PrintTo(const words& w, std::ostream* os) {
    *os << "x " << w.x << " y " << w.y << " prev " << w.prev_x << "," << w.prev_y << " buttons " << w.left << ","
        << w.right << " prev " << w.prev_left << "," << w.prev_right;
}

TEST_F(mouse_access_test, setup_mouse_sets_the_range_and_centres_pointer_and_words) {
    // Junk in the words makes sure that the zeros and the 512s come from setup_mouse. The loop
    // relies on mouse_right having the lowest address and mouse_prev_y the highest.
    for (u32 a = frame_globals::mouse_right; a <= frame_globals::mouse_prev_y; a += 4) mem_write32(a, 0xdead);
    // Held buttons count as new presses at the next read.
    mouse_set_buttons(3);
    ASSERT_TRUE(call_guest(setup_mouse));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // 512 is the middle of 0..1024. Both buttons are down, yet their words are 0.
    EXPECT_EQ(mouse_words(), (words{512, 512, 512, 512, 0, 0, 0, 0}));
    ASSERT_EQ(driver_calls().size(), 4u);
    EXPECT_EQ(driver_calls()[0].ax, 0x1cu);  // interrupt rate 4
    EXPECT_EQ(driver_calls()[0].bx, 4u);
    for (u32 n : {1u, 2u}) {  // horizontal, then vertical range 0..1024
        // Function 7 sets the horizontal range and function 8 the vertical one, so n = 1 gives 7
        // and n = 2 gives 8.
        EXPECT_EQ(driver_calls()[n].ax, 6 + n);
        EXPECT_EQ(driver_calls()[n].cx, 0u);
        EXPECT_EQ(driver_calls()[n].dx, 1024u);
    }
    EXPECT_EQ(driver_calls()[3].ax, 4u);
    EXPECT_EQ(driver_calls()[3].cx, 512u);
    EXPECT_EQ(driver_calls()[3].dx, 512u);
    // The device's own state shows that the requests took effect in the driver and were not merely
    // sent.
    EXPECT_EQ(mouse.min_x, 0);
    EXPECT_EQ(mouse.max_x, 1024);
    EXPECT_EQ(mouse.min_y, 0);
    EXPECT_EQ(mouse.max_y, 1024);
    EXPECT_EQ(pointer(), std::make_pair(512u, 512u));

    // The words went to 0 while the buttons were held, so this read finds 1 and 2 with 0 before
    // them, as if both had just been pressed.
    ASSERT_TRUE(call_guest(poll_mouse));
    EXPECT_EQ(mouse_words(), (words{512, 512, 512, 512, 1, 2, 0, 0}));
}

TEST_F(mouse_access_test, poll_mouse_reads_motion_and_buttons_and_recentres) {
    struct poll_case {
        // Motion since the previous read, counted from the centre: 40 and -25 give 512 + 40 = 552
        // and 512 - 25 = 487. With -600 and 700 the pointer stops at 0 and 1024.
        i32 dx, dy;
        u32 buttons;
        words expected;
    };
    // Each read after the one before: previous buttons carry over.
    const poll_case cases[] = {
        {0, 0, 0, {512, 512, 512, 512, 0, 0, 0, 0}},      // no motion
        {40, -25, 1, {552, 487, 512, 512, 1, 0, 0, 0}},   // the left button pressed between two reads
        {0, 0, 1, {512, 512, 512, 512, 1, 0, 1, 0}},      // and still held
        {-600, 700, 2, {0, 1024, 512, 512, 0, 2, 1, 0}},  // the right button is 2; the range ends the motion
        {3, 4, 3, {515, 516, 512, 512, 1, 2, 0, 2}},      // both buttons
        {0, 0, 4, {512, 512, 512, 512, 0, 0, 1, 2}},      // the middle button is not read
    };
    // Called once, outside the loop, because each case takes its previous buttons from the case
    // before.
    ASSERT_TRUE(call_guest(setup_mouse));
    for (const poll_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " buttons " << c.buttons);
        mouse_move_relative(c.dx, c.dy);
        mouse_set_buttons(c.buttons);
        regs.eax = 0x11111111;
        // EDX gets a value of its own and is compared with it directly, so it is left out of the
        // marker check.
        regs.edx = 0x22222222;
        ASSERT_TRUE(call_guest(poll_mouse));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.edx, 0x22222222u);
        EXPECT_EQ(mouse_words(), c.expected);
        // The pointer is back in the middle while the words keep the position that was read. The
        // next motion then has the full range in both directions.
        EXPECT_EQ(pointer(), std::make_pair(512u, 512u));
    }
}

TEST_F(mouse_access_test, set_mouse_position_takes_the_low_16_bits) {
    ASSERT_TRUE(call_guest(setup_mouse));
    // X goes in EAX and Y in EDX. The upper halves ABCDh and 1234h must not reach the driver,
    // which leaves 100h and 200h.
    regs.eax = 0xabcd0100;
    regs.edx = 0x12340200;
    ASSERT_TRUE(call_guest(set_mouse_position));
    EXPECT_EQ(pointer(), std::make_pair(0x100u, 0x200u));
    EXPECT_EQ(driver_calls().back().ax, 4u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(mouse_access_test, init_mouse_returns_when_the_driver_answers) {
    recording_double printed(rt_printf);
    recording_double exits(rt_exit, 0, exit_the_program);
    ASSERT_TRUE(call_guest(init_mouse));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(driver_calls().size(), 1u);
    // Function 0 resets the driver and tells whether a mouse is there. A positive answer leads to
    // no other call, no message and no exit.
    EXPECT_EQ(driver_calls()[0].ax, 0u);
    EXPECT_EQ(printed.count(), 0u);
    EXPECT_EQ(exits.count(), 0u);
}

TEST_F(mouse_access_test, without_a_mouse_the_program_ends_in_text_mode_with_status_2) {
    // The driver answers the reset with AX = 0: no mouse.
    recording_double no_mouse(rt_call_interrupt, 0, [](const recorded_call& call) {
        // Only the mouse interrupt gets a made-up answer. Others go to the real host, so that the
        // switch to text mode really happens.
        if (call.registers.eax == 0x33) {
            // EBX holds the address of the block that receives the results, as EDX does for the
            // inputs.
            mem_write32(call.registers.ebx + rt_register_block::eax, 0);
            regs.eax = 0;
            return;
        }
        call_interrupt_for_real(call);
    });
    std::vector<u32> modes_at_print;
    // The mode is noted at the moment of printing. Read after the exit, it could not show that the
    // switch to text mode came before the message.
    recording_double printed(rt_printf, 0, [&](const recorded_call&) { modes_at_print.push_back(get_video_mode()); });
    recording_double exits(rt_exit, 0, exit_the_program);
    // Starting in graphics mode 13h and with status 0 means that mode 3 and status 2 must come
    // from init_mouse.
    vga_set_mode(0x13);
    exit_code = 0;
    // The first pass returns 0 and runs the call. The exit double jumps back here with another
    // value, which skips the block and goes on to the checks.
    if (setjmp(process_.exit_point) == 0) {
        call_guest(init_mouse);
        FAIL() << "init_mouse returned without a mouse";
    }
    EXPECT_EQ(exit_code, 2u);
    ASSERT_EQ(exits.count(), 1u);
    EXPECT_EQ(exits.calls()[0].registers.eax, 2u);
    ASSERT_EQ(printed.count(), 1u);
    // The message address is the first stack argument of the print call, while the exit status
    // travels in EAX.
    EXPECT_EQ(printed.calls()[0].arguments[0], no_mouse_message);
    EXPECT_EQ(modes_at_print, std::vector<u32>{3});
}

}  // namespace
