#include "host/devices/pit.h"

#include <ctime>

#include "host/core/log.h"
#include "host/shell/platform.h"

pit_state pit{65536, 0, 0, false, false, false, 0};

namespace {
// Timer input ticks in a span of microseconds, without multiplying the span
// whole, so that no uptime overflows.
u64 input_ticks(u64 elapsed_us) {
    return (elapsed_us / 1000000u) * pit_input_hz + (elapsed_us % 1000000u) * pit_input_hz / 1000000u;
}

local_time_source test_local_time = nullptr;
}  // namespace

void reset_pit() {
    pit = pit_state{};
    pit.divisor = 65536;
    pit.count_start = clock_us();
}

u32 pit_period_us() { return static_cast<u32>(u64{pit.divisor} * 1000000u / pit_input_hz); }

u16 pit_count() {
    const u64 run = input_ticks(clock_us() - pit.count_start) % pit.divisor;
    return static_cast<u16>(pit.divisor - run);  // a full 65536 reads as 0, as on the chip
}

u8 pit_read(u16 port) {
    if (port != 0x40) return 0;
    const u16 count = pit.latched ? pit.latched_count : pit_count();
    if (!pit.read_high_next) {
        pit.read_high_next = true;
        return static_cast<u8>(count);
    }
    pit.read_high_next = false;
    pit.latched = false;
    return static_cast<u8>(count >> 8);
}

void pit_write(u16 port, u8 value) {
    if (port == 0x43) {
        if (value >= 0x40) return;  // channels 1 and 2, read-back
        if (value & 0x30) {
            pit.write_high_next = false;  // access mode: the divisor starts again with its low byte
        } else {
            pit.latched_count = pit_count();  // counter latch
            pit.latched = true;
            pit.read_high_next = false;
        }
        return;
    }
    if (port != 0x40) return;
    if (!pit.write_high_next) {
        pit.written_low = value;
        pit.write_high_next = true;
        return;
    }
    pit.divisor = (u32{value} << 8) | pit.written_low;
    if (pit.divisor == 0) pit.divisor = 65536;
    pit.write_high_next = false;
    pit.count_start = clock_us();
    log_verbose("PIT channel 0 divisor %u (%.2f Hz)", pit.divisor, 1193182.0 / pit.divisor);
}

// ---- local time -------------------------------------------------------------

void get_local_time(local_time& out) {
    if (test_local_time) {
        test_local_time(out);
        return;
    }
    const std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    if (!t) {
        out = local_time{1980, 1, 1, 0, 0, 0, 2};  // the DOS epoch, a Tuesday
        return;
    }
    out.year = static_cast<u16>(t->tm_year + 1900);
    out.month = static_cast<u8>(t->tm_mon + 1);
    out.day = static_cast<u8>(t->tm_mday);
    out.hour = static_cast<u8>(t->tm_hour);
    out.minute = static_cast<u8>(t->tm_min);
    out.second = static_cast<u8>(t->tm_sec > 59 ? 59 : t->tm_sec);  // a leap second reads as :59
    out.weekday = static_cast<u8>(t->tm_wday);
}

void set_test_local_time(local_time_source source) { test_local_time = source; }
