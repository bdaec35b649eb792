/*
 * Measures the platform layer against the real clock and real threads: ticks to microseconds, the
 * least length of a sleep, and exclusion by the device lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/shell/platform.h"

namespace {

TEST(platform, counter_conversion_is_exact_over_long_uptimes) {
    constexpr u64 frequency = 10000000;  // the usual 10 MHz performance counter
    EXPECT_EQ(counter_to_us(0, frequency), 0u);
    // 12345678 ticks at 10 MHz are 1234567.8 us; the fraction is cut off, not rounded.
    EXPECT_EQ(counter_to_us(12345678, frequency), 1234567u);
    // 400 days of uptime: count * 1000000 would overflow 64 bits.
    const u64 count = 400ull * 86400 * frequency + 9999999;
    EXPECT_EQ(counter_to_us(count, frequency), 400ull * 86400 * 1000000 + 999999);
    // One tick of this odd frequency is about 0.28 us, so the extra tick must vanish.
    EXPECT_EQ(counter_to_us(3579545ull * 100000 + 1, 3579545), 100000ull * 1000000);
}

TEST(platform, sleeps_whole_milliseconds_and_at_least_one) {
    struct {
        u32 asked;
        u64 least;
    } const cases[] = {{0, 1000}, {999, 1000}, {1999, 1000}, {2000, 2000}};
    for (const auto& c : cases) {
        const u64 start = clock_us();
        sleep_us(c.asked);
        EXPECT_GE(clock_us() - start, c.least) << c.asked;
    }
}

TEST(platform, device_lock_excludes_the_other_thread) {
    long counter = 0;
    auto work = [&counter] {
        for (int i = 0; i < 20000; ++i) {
            lock_devices();
            const long seen = counter;
            // The fence keeps the compiler from folding the load and the store into one step, so a
            // lock that failed to exclude could lose increments and end below 40000.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            counter = seen + 1;
            unlock_devices();
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 40000);
}

}  // namespace
