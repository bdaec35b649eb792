// The environment block, the DOS clock and the BIOS wait as the library reads them.
#include "host/devices/pit.h"
#include "runtime/entries.h"
#include "tests/runtime/runtime_test_programs.h"
#include "tests/support/fake_clock.h"

namespace {

// Names go above the 0x1000 to 0x1066 range where the values are expected, so writing one leaves
// those values intact.
constexpr u32 name_address = 0x3000;
constexpr u32 bios_tick_count = 0x46C;

using environment_test = runtime_fixture;

TEST_F(environment_test, getenv_finds_values_without_regard_to_case) {
    // A name must match whole: KRANX is only the start of KRANXCD and KRANXCDX runs past it, so
    // neither is found. D: is a value, not a name.
    const struct {
        const char* name;
        const char* value;  // null: not found
    } cases[] = {
        {"KRANXCD", "D:"},  {"kranxcd", "D:"},     {"Path", "C:\\"}, {"BLASTER", "A220 I7 D1 T4"},
        {"KRANX", nullptr}, {"KRANXCDX", nullptr}, {"", nullptr},    {"D:", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_guest_string(name_address, c.name);
        const u32 value = rt_call(rt_getenv, name_address);
        if (!c.value) {
            EXPECT_EQ(value, 0u);
            continue;
        }
        EXPECT_GT(value, 0x1000u);
        EXPECT_LT(value, 0x1066u);
        EXPECT_EQ(read_guest_string(value), c.value);
    }
}

TEST_F(environment_test, time_of_day_and_seconds_come_from_the_dos_clock) {
    // The fake date is at midnight; the time of day comes from the tick count alone.
    install_fake_local_time({2024, 3, 5, 0, 0, 0, 2});
    // 12:34:56.78 as the BIOS tick count gives it.
    const u32 count = static_cast<u32>((4529678ull * 1193180 + 6553599) / 6553600);
    mem_write32(bios_tick_count, count);
    // A tick lasts about 5.5 hundredths, so .78 can't be hit exactly. The count rounds up to
    // 824696, which reads back as 4529683 hundredths, 12:34:56.83; rounding down would fall short
    // of .78.
    const u64 hundredths = static_cast<u64>(count) * 6553600 / 1193180;
    rt_call(rt_get_time_of_day, 0x3200);
    EXPECT_EQ(mem_read8(0x3200), 12u);
    EXPECT_EQ(mem_read8(0x3201), 34u);
    EXPECT_EQ(mem_read8(0x3202), 56u);
    EXPECT_EQ(mem_read8(0x3203), hundredths % 100);
    EXPECT_EQ(regs.eax, 0x3200u);

    const u32 seconds = rt_call(rt_time, 0x3300);
    EXPECT_EQ(seconds, 1709596800u + 45296u);  // 5 March 2024, 12:34:56
    EXPECT_EQ(mem_read32(0x3300), seconds);
    // With address 0 the seconds still come back as the result.
    EXPECT_EQ(rt_call(rt_time, 0), seconds);
    remove_fake_local_time();
}

TEST_F(environment_test, delay_waits_at_least_its_milliseconds_and_keeps_the_registers) {
    install_fake_clock(5000000);
    // The delay is passed in EAX, not on the stack: 7 milliseconds move the microsecond clock from
    // 5000000 to at least 5007000.
    regs.eax = 7;
    ASSERT_TRUE(call_guest(rt_delay));
    EXPECT_GE(fake_clock_now, 5007000u);
    EXPECT_EQ(regs.eax, 7u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    remove_fake_clock();
}

TEST_F(environment_test, kbhit_reports_no_key_when_none_waits) {
    EXPECT_EQ(rt_call(rt_kbhit), 0u);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
