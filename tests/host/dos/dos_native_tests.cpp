// Int 21h cases only the native side can set up: a quit request during a key
// wait (the quit flag is never cleared, so that runs in a child process), and
// a host file whose data cannot be written out (/dev/full).
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/core/interrupts.h"
#include "host/devices/keyboard.h"
#include "host/dos/dos_files.h"
#include "host/dos/dos_int21.h"
#include "host/shell/platform.h"
#include "tests/support/dos_call_fixture.h"

namespace {

// 07h waits across time slices; inside an interrupt handler the time slice
// cannot unwind the program, and the wait ends with no key.
TEST(dos_key_wait, a_quit_request_ends_the_wait_inside_an_interrupt_handler) {
    EXPECT_EXIT(
        {
            allocate_guest_memory();
            reset_keyboard();
            regs = guest_registers{};
            regs.zf = 1;
            interrupt_depth = 1;
            request_quit();
            regs.eax = 0x12340741;
            dos_int21();
            std::exit(regs.eax == 0x12340700u && regs.zf == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

using dos_close_test = dos_call_test;

TEST_F(dos_close_test, data_the_host_cannot_write_out_is_not_reported_as_saved) {
    const int h = alloc_dos_handle(file_open("/dev/full", "r+b"));
    ASSERT_GE(h, 5);
    EXPECT_EQ(write_text(static_cast<u32>(h), "buffered"), 8);  // held by the stream
    EXPECT_EQ(close(static_cast<u32>(h)), -5);
    EXPECT_EQ(get_dos_handle(static_cast<u32>(h)), nullptr);  // closed all the same
}

}  // namespace
