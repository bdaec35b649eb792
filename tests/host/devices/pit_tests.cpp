#include <gtest/gtest.h>

#include "host/core/log.h"
#include "host/devices/pit.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace {

class pit_test : public ::testing::Test {
protected:
    void SetUp() override {
        install_fake_clock(5000000);
        reset_pit();
    }
    void TearDown() override {
        log_level = 0;
        remove_fake_clock();
    }
    static u16 read_count() {
        const u8 low = pit_read(0x40);
        const u8 high = pit_read(0x40);
        return static_cast<u16>(high << 8 | low);
    }
};

TEST_F(pit_test, divisor_takes_low_then_high_byte_and_zero_means_65536) {
    struct {
        u8 control, low, high;
        u32 divisor, period_us;
    } const cases[] = {
        {0x36, 0xA2, 0x40, 16546, 13867},  // the game's 72.113 Hz
        {0x36, 0x00, 0x00, 65536, 54925},
        {0x16, 0x34, 0x12, 0x1234, 3905},  // access mode "low byte only" keeps the order
        {0x34, 0x9C, 0x2E, 11932, 10000},  // 100 Hz
    };
    for (const auto& c : cases) {
        reset_pit();
        pit_write(0x43, c.control);
        pit_write(0x40, c.low);
        pit_write(0x40, c.high);
        EXPECT_EQ(pit.divisor, c.divisor) << std::hex << c.divisor;
        EXPECT_EQ(pit_period_us(), c.period_us) << std::hex << c.divisor;
    }
}

TEST_F(pit_test, completed_divisor_is_logged_at_trace_level) {
    log_level = 2;
    log_capture log;
    pit_write(0x43, 0x36);
    pit_write(0x40, 0xA2);
    EXPECT_TRUE(log.lines().empty());
    pit_write(0x40, 0x40);
    EXPECT_TRUE(log.contains("PIT channel 0 divisor 16546 (72.11 Hz)"));
}

TEST_F(pit_test, half_written_divisor_leaves_the_old_rate_running_until_its_high_byte) {
    // A low byte of 00h over an old divisor of 65536 or below 256 would make a
    // divisor of 0 if it took effect at once.
    const struct {
        u32 old_divisor;
        u8 low, high;
        u32 divisor;
    } cases[] = {
        {65536, 0x00, 0x40, 0x4000},
        {200, 0x00, 0x01, 0x100},
        {16546, 0x00, 0x00, 65536},
        {16546, 0x11, 0x22, 0x2211},
    };
    for (const auto& c : cases) {
        reset_pit();
        pit_write(0x43, 0x36);
        pit_write(0x40, static_cast<u8>(c.old_divisor));
        pit_write(0x40, static_cast<u8>(c.old_divisor >> 8));
        ASSERT_EQ(pit.divisor, c.old_divisor);
        const u32 old_period = pit_period_us();
        const u64 started = fake_clock_now;

        pit_write(0x43, 0x36);
        pit_write(0x40, c.low);
        fake_clock_now += 1000;  // 1193 input ticks at the old divisor
        EXPECT_EQ(pit.divisor, c.old_divisor) << c.old_divisor;
        EXPECT_EQ(pit_period_us(), old_period) << c.old_divisor;
        const u16 running = static_cast<u16>(c.old_divisor - 1193 % c.old_divisor);
        pit_write(0x43, 0x00);  // a latched read
        EXPECT_EQ(read_count(), running) << c.old_divisor;
        EXPECT_EQ(read_count(), running) << c.old_divisor;  // and a running one

        pit_write(0x40, c.high);
        EXPECT_EQ(pit.divisor, c.divisor) << c.old_divisor;
        EXPECT_EQ(pit.count_start, started + 1000) << c.old_divisor;
    }

    // Control words of other channels and channel 1/2 data ports leave the sequence alone.
    pit_write(0x40, 0x11);
    pit_write(0x43, 0xB6);
    pit_write(0x42, 0x99);
    pit_write(0x41, 0x99);
    pit_write(0x40, 0x22);
    EXPECT_EQ(pit.divisor, 0x2211u);

    // A new access-mode control word starts again with the low byte.
    pit_write(0x40, 0x33);
    pit_write(0x43, 0x36);
    pit_write(0x40, 0x44);
    EXPECT_EQ(pit.divisor, 0x2211u);
    pit_write(0x40, 0x55);
    EXPECT_EQ(pit.divisor, 0x5544u);
}

TEST_F(pit_test, count_runs_down_from_the_divisor_in_real_time) {
    EXPECT_EQ(read_count(), 0u);  // a full 65536
    fake_clock_now += 1000;       // 1193 input ticks
    EXPECT_EQ(read_count(), 65536u - 1193u);

    // Completing a divisor restarts the count.
    pit_write(0x43, 0x36);
    pit_write(0x40, 0xA2);
    pit_write(0x40, 0x40);
    EXPECT_EQ(read_count(), 16546u);
    fake_clock_now += 20000;  // 23863 ticks: one period and 7317 more
    EXPECT_EQ(read_count(), 16546u - 7317u);
}

TEST_F(pit_test, count_stays_exact_after_a_long_uptime) {
    constexpr u64 elapsed = 400ull * 86400 * 1000000 + 1000;  // 400 days and 1 ms
    fake_clock_now += elapsed;
    const u64 ticks = 400ull * 86400 * 1193182 + 1193;
    EXPECT_EQ(read_count(), static_cast<u16>(65536 - ticks % 65536));
}

TEST_F(pit_test, latched_count_is_read_low_then_high_however_late) {
    fake_clock_now += 1000;
    pit_write(0x43, 0x00);  // latch channel 0
    const u16 at_latch = 65536 - 1193;
    fake_clock_now += 7000;
    const u8 low = pit_read(0x40);
    fake_clock_now += 30000;
    const u8 high = pit_read(0x40);
    EXPECT_EQ(static_cast<u16>(high << 8 | low), at_latch);

    // The latch is used up: the next pair is the live count.
    EXPECT_EQ(read_count(), static_cast<u16>(65536 - 38000ull * 1193182 / 1000000));

    // A latch between the two bytes of a live read starts again with the low byte.
    pit_read(0x40);
    pit_write(0x43, 0x00);
    const u16 latched = pit.latched_count;
    fake_clock_now += 5000;
    EXPECT_EQ(read_count(), latched);
}

TEST_F(pit_test, other_channels_read_zero) {
    fake_clock_now += 1000;
    for (u16 port : {0x41, 0x42, 0x43}) EXPECT_EQ(pit_read(port), 0u) << port;
    EXPECT_EQ(read_count(), 65536u - 1193u);  // and do not disturb the channel 0 sequence
}

}  // namespace
