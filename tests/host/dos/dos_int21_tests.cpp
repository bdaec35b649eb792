// The int 21h functions that work on registers alone: system information,
// drive, DTA and vectors, date and time, memory, the console over the BIOS
// key buffer, and the answer to functions DOS does not have. Portable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/memory_pools.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/bios.h"
#include "host/devices/keyboard.h"
#include "host/devices/vga.h"
#include "host/dos/dos_int21.h"
#include "host/dos/dos_state.h"
#include "tests/support/dos_call_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace {

// Carry is 0 or 1, so -1 cannot be mistaken for an expected value.
constexpr int unchanged = -1;

// One call with its registers before and after. The outputs are compared as full 32-bit values, so
// the patterns in the upper halves also prove that a call which answers in 16 bits leaves the rest
// alone.
struct register_case {
    const char* name;
    u32 eax, ebx, ecx, edx;
    u32 out_eax, out_ebx, out_ecx, out_edx;
    int out_cf;  // 0, 1, or unchanged
};

class dos_register_test : public dos_call_test {
protected:
    // Loads the registers, makes the call and compares all four with the row. The carry on entry
    // is a parameter because an "unchanged" row is checked against it.
    void run(const register_case& c, u8 cf_before) {
        regs.ebx = c.ebx;
        regs.ecx = c.ecx;
        regs.edx = c.edx;
        regs.cf = cf_before;
        call(c.eax);
        EXPECT_EQ(regs.eax, c.out_eax) << c.name;
        EXPECT_EQ(regs.ebx, c.out_ebx) << c.name;
        EXPECT_EQ(regs.ecx, c.out_ecx) << c.name;
        EXPECT_EQ(regs.edx, c.out_edx) << c.name;
        EXPECT_EQ(regs.cf, c.out_cf == unchanged ? cf_before : c.out_cf) << c.name;
    }
};

TEST_F(dos_register_test, system_information_functions) {
    // 4Dh reports only the low byte of this value, which gives AX = 0003 in its row; the 0x12 must
    // not appear.
    exit_code = 0x1203;
    // Rows worth a second look: 36h answers 64 sectors per cluster, 512 bytes per sector and
    // 0x7FFF free clusters, which is 32 KB short of 1 GB. 57h gives the same fixed stamp for get
    // and set, and it does not check the handle: 70 is outside the table and still succeeds.
    const register_case cases[] = {
        {"30h version", 0xAAAA3000, 0x12345678, 0x87654321, 0x11111111, 0xAAAA0005, 0x1234FF00, 0x87650000, 0x11111111,
         unchanged},
        {"33h AL=0", 0xAAAA3300, 1, 2, 0x11112222, 0xAAAA3300, 1, 2, 0x11112200, unchanged},
        {"33h AL=1", 0xAAAA3301, 1, 2, 0x11112222, 0xAAAA3301, 1, 2, 0x11112222, unchanged},
        {"36h free space", 0xAAAA3603, 0x12345678, 0x87654321, 0x11111111, 0xAAAA0040, 0x12347FFF, 0x87650200,
         0x1111FFFF, unchanged},
        {"37h AL=0", 0xAAAA3700, 1, 2, 0x11112222, 0xAAAA3700, 1, 2, 0x1111222F, unchanged},
        {"37h AL=1", 0xAAAA3701, 1, 2, 0x11112222, 0xAAAA3700, 1, 2, 0x11112222, unchanged},
        {"57h get", 0xAAAA5700, 5, 0x87654321, 0x11111111, 0xAAAA5700, 5, 0x87650000, 0x11111B21, 0},
        {"57h set", 0xAAAA5701, 70, 0x87654321, 0x11111111, 0xAAAA5701, 70, 0x87650000, 0x11111B21, 0},
        {"59h extended error", 0xAAAA5900, 1, 2, 3, 0xAAAA0002, 1, 2, 3, 0},
        {"62h PSP", 0xAAAA6200, 0x12345678, 2, 3, 0xAAAA6200, 0x12340180, 2, 3, unchanged},
        {"FFh extender", 0xAAAAFF00, 1, 2, 0x11110078, 0xFFFF3447, 1, 2, 0x11110078, unchanged},
        {"FFh other DX", 0xAAAAFF00, 1, 2, 0x11110079, 0xAAAA0001, 1, 2, 0x11110079, 1},
        {"FFh other AL", 0xAAAAFF01, 1, 2, 0x11110078, 0xAAAA0001, 1, 2, 0x11110078, 1},
        {"4Dh return code", 0xAAAA4D00, 1, 2, 3, 0xAAAA0003, 1, 2, 3, 0},
        {"02h display", 0xAAAA0241, 1, 2, 3, 0xAAAA0241, 1, 2, 3, 0},
        {"49h free", 0xAAAA4900, 1, 2, 3, 0xAAAA4900, 1, 2, 3, 0},
        {"4Ah resize", 0xAAAA4A00, 1, 2, 3, 0xAAAA4A00, 1, 2, 3, 0},
    };
    log_capture log;
    for (const register_case& c : cases) {
        // Carry is 1 on entry, so a row expecting 0 proves that the call clears it. Rows marked
        // unchanged run again from 0, because one run could not tell a kept carry from a set one.
        run(c, 1);
        if (c.out_cf == unchanged) run(c, 0);
    }
    EXPECT_TRUE(log.lines().empty());  // refusing FFh writes no line either
}

TEST_F(dos_register_test, unknown_functions_are_logged_and_answered_with_error_1) {
    const struct {
        u32 eax;
        const char* line;
    } cases[] = {
        {0x12340000, "int 21h: unhandled AH=00 AL=00"},
        {0x12340141, "int 21h: unhandled AH=01 AL=41"},
        {0x12340A00, "int 21h: unhandled AH=0a AL=00"},
        {0x12345B07, "int 21h: unhandled AH=5b AL=07"},
        // 0Ch with AL = 01h runs 01h after flushing, which DOS here does not have.
        {0x12340C01, "int 21h: unhandled AH=01 AL=01"},
    };
    for (const auto& c : cases) {
        log_capture log;
        // Carry is clear on entry, so the error has to set it.
        regs.cf = 0;
        call(c.eax);
        // Compares the complete log, so a second line for the same call would fail too.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.line;
        EXPECT_EQ(regs.cf, 1) << c.line;
        EXPECT_EQ(regs.eax, 0x12340001u) << c.line;
    }
}

TEST_F(dos_register_test, every_call_is_traced_at_level_2) {
    log_level = 2;
    log_capture log;
    regs.ebx = 0xB;
    regs.ecx = 0xC;
    regs.edx = 0xD;
    call(0x3000);
    // The trace shows the registers as the program passed them. 30h changes BX and CX, so tracing
    // after the call would not show 0b and 0c.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"int21 ah=30 al=00 ebx=0000000b ecx=0000000c edx=0000000d"});
}

TEST_F(dos_register_test, drive_selection_and_the_dta) {
    reset_descriptor_table();
    regs.edx = 0x1D;  // 29: taken modulo 26
    call(0x0E00);
    // 0Eh answers with the number of drives, 26, and not with the drive it selected. 29 modulo 26
    // is 3, which is D:.
    EXPECT_EQ(regs.eax & 0xFF, 26u);
    call(0x1900);
    EXPECT_EQ(regs.eax & 0xFF, 3u);
    EXPECT_EQ(dos.current_drive, 3);

    regs.edx = 0x123450;
    call(0x1A00);
    EXPECT_EQ(dos.dta, 0x123450u);
    regs.ebx = 0;
    // ES starts at zero so that the checks below see both the selector and its base being loaded
    // by the call.
    regs.es = 0;
    call(0x2F00);
    EXPECT_EQ(regs.es, flat_data_selector);
    EXPECT_EQ(regs.es_base, 0u);
    EXPECT_EQ(regs.ebx, 0x123450u);
}

TEST_F(dos_register_test, vectors_are_the_programs_protected_mode_vectors) {
    reset_descriptor_table();
    // Starts with all vectors at zero, which means not hooked.
    static process_record process{};
    current_process = &process;
    call(0x3508);
    EXPECT_EQ(regs.es, flat_code_selector);
    // An unhooked vector is reported as a marker plus its number, so a program always gets a value
    // that it can store and put back later.
    EXPECT_EQ(regs.ebx, default_handler_marker + 8);

    regs.edx = 0x401200;
    call(0x2508);
    EXPECT_EQ(process.vectors[8], 0x401200u);
    call(0x3508);
    EXPECT_EQ(regs.ebx, 0x401200u);

    // Putting back the marker it was given unhooks the vector.
    regs.edx = default_handler_marker + 8;
    call(0x2508);
    // The marker is turned back into zero and not stored as an address. Otherwise the vector would
    // count as hooked, with a handler that is no code.
    EXPECT_EQ(process.vectors[8], 0u);
    call(0x3508);
    EXPECT_EQ(regs.ebx, default_handler_marker + 8);
    // Later tests must not find this test's record as the running program.
    current_process = nullptr;
}

TEST_F(dos_register_test, date_comes_from_the_local_time) {
    install_fake_local_time(local_time{1995, 7, 14, 13, 5, 9, 5});
    regs.ecx = 0xCCCC0000;
    regs.edx = 0xDDDD0000;
    call(0xAAAA2A00);
    remove_fake_local_time();
    EXPECT_EQ(regs.ecx, 0xCCCC0000u | 1995);
    // DH holds the month and DL the day: 7 << 8 | 14. The weekday, the last field of the fake
    // time, comes back in AL.
    EXPECT_EQ(regs.edx, 0xDDDD0000u | 7 << 8 | 14);
    EXPECT_EQ(regs.eax, 0xAAAA2A05u);
}

TEST_F(dos_register_test, time_comes_from_the_bios_tick_count) {
    const struct {
        u32 ticks;
        u8 hours, minutes, seconds, hundredths;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 5},
        {18, 0, 0, 0, 98},
        {0x10000, 0, 59, 59, 59},
        {0x1800AF, 23, 59, 59, 94},  // the last tick of a day
    };
    // The BIOS clock makes about 18.2065 ticks a second and fractions are cut off: 1 tick is
    // 0.0549 s, shown as 5 hundredths, 18 ticks are 0.988 s, shown as 98, and 0x10000 ticks are
    // 3599.59 s, shown as 59:59.59.
    for (const auto& c : cases) {
        mem_write32(bda_tick_count, c.ticks);
        regs.ecx = 0xCCCC0000;
        regs.edx = 0xDDDD0000;
        call(0x2C00);
        EXPECT_EQ(regs.ecx, 0xCCCC0000u | c.hours << 8 | c.minutes) << c.ticks;
        EXPECT_EQ(regs.edx, 0xDDDD0000u | c.seconds << 8 | c.hundredths) << c.ticks;
    }
}

TEST_F(dos_register_test, a_program_polling_the_time_lets_the_clock_move) {
    install_fake_clock(1000000);
    reset_vga();
    restart_time_slice_clocks();
    // Repeats are counted in this shared state, so a count left by an earlier test would bring the
    // first sleep forward.
    dos_time_poll = dos_time_poll_state{};
    mem_write32(bda_tick_count, 100);
    call(0x2C00);
    const u32 first = regs.edx;
    // The clock moves on only a little at each poll (as the host's does); the
    // idle waits, which sleep until shortly before each event, move it most.
    fake_clock_read_step = 100;
    u32 calls = 1;
    // The limit turns a clock that never advances into a failed check instead of an endless loop.
    while (regs.edx == first && calls < 5000) {
        call(0x2C00);
        ++calls;
        // The first polls may not sleep, so a program that asks for the time only now and then is
        // not slowed down. Waiting starts once the same count has been returned repeatedly.
        if (calls <= 8) {
            EXPECT_EQ(fake_clock_sleeps, 0u) << calls;
        }
    }
    EXPECT_NE(regs.edx, first);
    EXPECT_GT(fake_clock_sleeps, 0u);
    // The count moved by exactly one tick, so the waiting did not oversleep and skip one.
    EXPECT_EQ(mem_read32(bda_tick_count), 101u);
    // A new count starts the counting of repeats again.
    EXPECT_EQ(dos_time_poll.repeats, 0u);
    EXPECT_EQ(dos_time_poll.last_count, 101u);
    remove_fake_clock();
}

TEST_F(dos_register_test, memory_comes_from_the_conventional_pool) {
    image_end = 0;
    dpmi_memory_init();
    regs.ebx = 0x100;
    call(0x4800);
    EXPECT_EQ(result(), 0x1000);
    regs.ebx = 0x100;
    call(0x4800);
    // Sizes and results are in paragraphs of 16 bytes. The first block of 0x100 began at 0x1000,
    // so the next one begins at 0x1100.
    EXPECT_EQ(result(), 0x1100);
    // Nothing is freed: the next block still follows.
    regs.es = 0x1000;
    call(0x4900);
    EXPECT_EQ(regs.cf, 0);
    regs.ebx = 0x10;
    call(0x4800);
    EXPECT_EQ(result(), 0x1200);

    // Measured before the failing call, in paragraphs, to compare with the size that the call
    // offers in BX.
    const u32 largest = pool_largest_free(conventional_pool) / 16;
    regs.ebx = 0xABCDFFFF;
    call(0x12344800);
    EXPECT_EQ(regs.cf, 1);
    // Error 8 is insufficient memory. A program can ask for 0xFFFF paragraphs on purpose to learn
    // the largest size from BX.
    EXPECT_EQ(regs.eax, 0x12340008u);
    EXPECT_EQ(regs.ebx, 0xABCD0000u | largest);
}

// ---- console ---------------------------------------------------------------

class dos_console_test : public dos_call_test {
protected:
    // The keyboard is reset within the lifetime of the base fixture: after its SetUp here and
    // before its TearDown below. Leftover keys would otherwise reach the next test.
    void SetUp() override {
        dos_call_test::SetUp();
        reset_keyboard();
    }
    void TearDown() override {
        reset_keyboard();
        dos_call_test::TearDown();
    }
    // Queues the press and the release, as a real keystroke does. Only the press puts a character
    // into the buffer.
    static void press(u32 scancode) {
        queue_key_event(scancode, 1);
        queue_key_event(scancode, 0);
    }
};

constexpr u32 key_a = 0x1E, key_b = 0x30, key_c = 0x2E;

TEST_F(dos_console_test, direct_console_input_and_input_status) {
    call(0x0B00);
    EXPECT_EQ(regs.eax & 0xFF, 0x00u);
    press(key_a);
    call(0x0B00);
    // 0Bh only looks. The key is still there for the 06h call that follows.
    EXPECT_EQ(regs.eax & 0xFF, 0xFFu);

    regs.edx = 0xFF;
    regs.zf = 1;
    call(0x12340600);
    // The character comes back in AL and the rest of EAX is kept, AH = 06 included: 0x12340661.
    EXPECT_EQ(regs.eax, 0x12340600u | 'a');
    EXPECT_EQ(regs.zf, 0);
    call(0x12340600);
    // With no key waiting only ZF tells, so a program has to test it before it uses AL.
    EXPECT_EQ(regs.zf, 1);

    // Any other DL is output, which is not shown.
    press(key_b);
    regs.edx = 'x';
    regs.zf = 1;
    call(0x12340600);
    EXPECT_EQ(regs.eax, 0x12340600u);
    // Output leaves ZF as it was and takes no key: the "b" pressed above is still waiting for the
    // 0Bh below.
    EXPECT_EQ(regs.zf, 1);
    call(0x0B00);
    EXPECT_EQ(regs.eax & 0xFF, 0xFFu);
}

TEST_F(dos_console_test, input_without_echo_takes_the_next_key) {
    press(key_a);
    press(key_b);
    regs.zf = 1;
    call(0x12340700);
    EXPECT_EQ(regs.eax, 0x12340700u | 'a');
    EXPECT_EQ(regs.zf, 0);
    call(0x12340800);
    EXPECT_EQ(regs.eax, 0x12340800u | 'b');
}

TEST_F(dos_console_test, flush_takes_every_key_and_then_runs_the_function_in_al) {
    press(key_a);
    press(key_b);
    log_level = 2;
    log_capture log;
    regs.ebx = regs.ecx = 0;
    regs.edx = 0xFF;
    call(0x0C06);
    EXPECT_EQ(regs.zf, 1);  // 06h found nothing left
    // The second function runs through the same entry, so it is traced as a call of its own, with
    // AL copied into AH.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"int21 ah=0c al=06 ebx=00000000 ecx=00000000 edx=000000ff",
                                                     "int21 ah=06 al=06 ebx=00000000 ecx=00000000 edx=000000ff"}));

    press(key_c);
    call(0x0C0A);  // no function to run: only the flush
    // EAX is returned as it was passed. 0Ah is not among the functions that 0Ch goes on to, yet
    // the pending key is still thrown away.
    EXPECT_EQ(regs.eax, 0x0C0Au);
    call(0x0B00);
    EXPECT_EQ(regs.eax & 0xFF, 0u);
}

TEST_F(dos_console_test, printed_strings_and_standard_output_go_to_the_log) {
    log_capture log;
    write_guest_string(buffer_address, "Kranx Medley\r\n$not printed");
    regs.edx = buffer_address;
    call(0x0900);
    write_guest_string(buffer_address, std::string(600, 'p'));  // no "$": at most 511 bytes
    call(0x0900);

    write_guest_bytes(buffer_address, "to standard output\n");
    // 19 bytes are the 18 characters and the line end, which is counted but not logged.
    EXPECT_EQ(write(1, buffer_address, 19), 19);
    EXPECT_EQ(write(2, buffer_address, 2), 2);
    EXPECT_EQ(write(4, buffer_address, 19), 19);  // the printer: dropped without a line
    write_guest_string(buffer_address, std::string(1000, 'o'));
    // The program is told that all 1000 bytes were written although the log line keeps 255. A
    // smaller count would look like a full disk to it.
    EXPECT_EQ(write(1, buffer_address, 1000), 1000);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"dos print: Kranx Medley", "dos print: " + std::string(511, 'p'),
                                                     "dos out: to standard output", "dos out: to",
                                                     "dos out: " + std::string(255, 'o')}));
}

}  // namespace
