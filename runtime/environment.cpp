// The environment, the clock and the console: getenv, time, the time of day,
// delay, kbhit and getch.
#include "host/core/descriptors.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
constexpr u32 longest_environment = 0x8000;

u8 upper(u8 c) { return c >= 'a' && c <= 'z' ? static_cast<u8>(c - 32) : c; }

// The environment block of the running program, from its PSP (int 21h 62h).
u32 environment_block() {
    guest_registers r = regs;
    r.eax = 0x6200;
    const u32 psp = selector_base(static_cast<u16>(rt_interrupt(0x21, r).ebx));
    return selector_base(mem_read16(psp + 0x2C));
}

// Days from 1 January 1970 to a date of the Gregorian calendar.
i64 days_since_1970(i64 year, u32 month, u32 day) {
    year -= month <= 2;
    const i64 era = (year >= 0 ? year : year - 399) / 400;
    const i64 year_of_era = year - era * 400;
    const i64 day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const i64 day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

guest_registers dos_call(u32 eax) {
    guest_registers r = regs;
    r.eax = eax;
    return rt_interrupt(0x21, r);
}
}  // namespace

u32 rt_environment_value(const char* name) {
    if (!*name) return 0;
    const u32 block = environment_block();
    u32 at = block;
    while (at - block < longest_environment && mem_read8(at)) {
        u32 i = 0;
        while (name[i] && upper(static_cast<u8>(name[i])) == upper(mem_read8(at + i))) ++i;
        if (!name[i] && mem_read8(at + i) == '=') return at + i + 1;
        while (at - block < longest_environment && mem_read8(at)) ++at;
        ++at;
    }
    return 0;
}

// rt_getenv: EAX = name; EAX = the address of its value in the environment
// block, or 0. Names are compared without regard to letter case.
GUEST_FUNCTION(rt_getenv) {
    char name[256];
    read_guest_string(regs.eax, name, sizeof name);
    regs.eax = rt_environment_value(name);
    guest_return();
}

// rt_time: EAX = result address or 0; EAX = the local time in seconds since
// 1 January 1970 (int 21h 2Ah and 2Ch), also stored at the address.
GUEST_FUNCTION(rt_time) {
    const guest_registers date = dos_call(0x2A00);
    const guest_registers time = dos_call(0x2C00);
    const i64 days = days_since_1970(date.ecx & 0xFFFF, hi8(date.edx), lo8(date.edx));
    const i64 seconds = days * 86400 + hi8(time.ecx) * 3600 + lo8(time.ecx) * 60 + hi8(time.edx);
    if (regs.eax) mem_write32(regs.eax, static_cast<u32>(seconds));
    regs.eax = static_cast<u32>(seconds);
    guest_return();
}

// rt_get_time_of_day: EAX = a 4-byte record: hour, minute, second, hundredths
// (int 21h 2Ch). Every register is kept.
GUEST_FUNCTION(rt_get_time_of_day) {
    const guest_registers time = dos_call(0x2C00);
    mem_write8(regs.eax, hi8(time.ecx));
    mem_write8(regs.eax + 1, lo8(time.ecx));
    mem_write8(regs.eax + 2, hi8(time.edx));
    mem_write8(regs.eax + 3, lo8(time.edx));
    guest_return();
}

// rt_delay: EAX = milliseconds; returns when at least that long has passed
// (the BIOS wait, int 15h 86h, which lets the time slice run). Every register is kept.
GUEST_FUNCTION(rt_delay) {
    const u64 us = static_cast<u64>(regs.eax) * 1000;
    const u32 wait = us > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(us);
    guest_registers r = regs;
    r.eax = 0x8600;
    r.ecx = wait >> 16;
    r.edx = wait & 0xFFFF;
    rt_interrupt(0x15, r);
    guest_return();
}

// rt_kbhit: EAX = 1 when a key waits, else 0 (int 21h 0Bh).
GUEST_FUNCTION(rt_kbhit) {
    regs.eax = lo8(dos_call(0x0B00).eax) == 0xFF ? 1 : 0;
    guest_return();
}

// rt_getch: EAX = the character of the next key, without echo; waits for one (int 21h 08h).
GUEST_FUNCTION(rt_getch) {
    regs.eax = lo8(dos_call(0x0800).eax);
    guest_return();
}
