/*
 * Calls the int 10h, int 15h and int 1Ah handlers directly and checks the BIOS data area and the
 * tick counter at 46Ch. Each test loads the global regs, runs a handler and then looks at
 * registers, guest memory, the DAC and attribute registers or the log. Time comes from a fake
 * clock and a fake local time, which the fixture installs before it resets the devices, so tick
 * counts and waits are predictable. Registers are often preset to patterns or to the opposite of
 * the expected flag, which shows what a handler writes and what it leaves alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/core/time_slice.h"
#include "host/devices/bios.h"
#include "host/devices/pit.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

constexpr local_time afternoon{1995, 6, 9, 13, 45, 30, 5};
// 13:45:30 is 49530 seconds. The PIT runs at 1193180 Hz and ticks once every 65536 clocks, hence
// the shift by 16. The product is about 5.9 x 10^10, so it needs the 64-bit literal.
constexpr u32 afternoon_ticks = 49530ull * 1193180 >> 16;  // 901767

class bios_test : public guest_fixture {
protected:
    // The fake local time has to be in place before init_bios_data_area, which turns the time of
    // day into the starting tick count.
    void SetUp() override {
        guest_fixture::SetUp();
        install_fake_clock(10000000);
        install_fake_local_time(afternoon);
        reset_vga();
        reset_pit();
        restart_time_slice_clocks();
        init_bios_data_area();
    }
    void TearDown() override {
        // One test raises the level, and it is global, so it must not leak into the next test.
        log_level = 0;
        remove_fake_local_time();
        remove_fake_clock();
        guest_fixture::TearDown();
    }
    // Replaces the whole of EAX, with the function in AH and the subfunction or mode in AL. Other
    // inputs must be in regs beforehand.
    static void call_int10(u32 eax) {
        regs.eax = eax;
        bios_int10();
    }
    // int 1Ah AH = 00h; returns CX:DX.
    static u32 read_ticks() {
        // Sets AH alone, so that callers can check what happens to the rest of EAX; AL comes back
        // as the midnight flag.
        set_hi8(regs.eax, 0x00);
        bios_int1a();
        return lo16(regs.ecx) << 16 | lo16(regs.edx);
    }
};

// ---- BIOS data area and tick --------------------------------------------------

TEST_F(bios_test, data_area_holds_the_machine_description_and_nothing_else) {
    // Starts from all ones, so a zero found afterwards was really written by init_bios_data_area.
    for (u32 a = 0x400; a < 0x500; ++a) mem_write8(a, 0xFF);
    init_bios_data_area();
    EXPECT_EQ(mem_read16(0x410), 0x0021u);
    EXPECT_EQ(mem_read16(0x413), 640u);
    EXPECT_EQ(mem_read8(0x417), 0u);
    EXPECT_EQ(mem_read8(0x449), 3u);
    EXPECT_EQ(mem_read16(0x44A), 80u);
    EXPECT_EQ(mem_read16(0x463), 0x3D4u);
    EXPECT_EQ(mem_read32(0x46C), afternoon_ticks);
    EXPECT_EQ(mem_read8(0x470), 0u);
    EXPECT_EQ(mem_read8(0x484), 24u);
    // Byte addresses of the fields checked above, including the upper bytes of words and of the
    // tick dword. Every other byte in the area must be zero.
    const u32 kept[] = {0x410, 0x411, 0x413, 0x414, 0x449, 0x44A, 0x44B,
                        0x463, 0x464, 0x46C, 0x46D, 0x46E, 0x46F, 0x484};
    for (u32 a = 0x400; a < 0x500; ++a) {
        if (std::find(std::begin(kept), std::end(kept), a) == std::end(kept)) {
            EXPECT_EQ(mem_read8(a), 0u) << std::hex << a;
        }
    }
    EXPECT_EQ(mem_read8(0x3FF), 0u);
    EXPECT_EQ(mem_read8(0x500), 0u);
}

TEST_F(bios_test, initial_tick_count_follows_the_time_of_day) {
    // Fractions of a tick are cut off: one second is 18.2 ticks and gives 18. One hour is 3600 x
    // 1193180 = 4295448000 clocks, just above 2^32, so that row fails if the product is kept in 32
    // bits.
    struct {
        u8 hour, minute, second;
        u32 ticks;
    } const cases[] = {
        {0, 0, 0, 0},
        {0, 0, 1, 18},  // 1193180 >> 16
        {1, 0, 0, 65543},
        {23, 59, 59, 1573021},
    };
    for (const auto& c : cases) {
        install_fake_local_time(local_time{2001, 1, 2, c.hour, c.minute, c.second, 2});
        init_bios_data_area();
        EXPECT_EQ(mem_read32(0x46C), c.ticks) << int(c.hour) << ":" << int(c.minute) << ":" << int(c.second);
    }
}

TEST_F(bios_test, last_tick_of_the_day_rolls_over_and_raises_the_midnight_flag_once) {
    mem_write32(0x46C, 0xFFFF);
    advance_bios_tick();
    EXPECT_EQ(read_ticks(), 0x10000u);  // the carry reaches CX
    EXPECT_EQ(lo8(regs.eax), 0u);

    // The count runs from 0 to bios_ticks_per_day - 1, so the first advance reaches the last valid
    // value without a rollover and the second wraps to 0.
    mem_write32(0x46C, bios_ticks_per_day - 2);
    advance_bios_tick();
    EXPECT_EQ(mem_read32(0x46C), bios_ticks_per_day - 1);
    EXPECT_EQ(mem_read8(0x470), 0u);
    advance_bios_tick();  // the 1573040th tick of the day
    EXPECT_EQ(mem_read32(0x46C), 0u);
    EXPECT_EQ(mem_read8(0x470), 1u);

    regs.eax = 0xABCD0000;
    EXPECT_EQ(read_ticks(), 0u);
    EXPECT_EQ(regs.eax, 0xABCD0001u);  // AL = midnight flag, the rest kept
    EXPECT_EQ(mem_read8(0x470), 0u);
    // The read above cleared the flag, so a second one reports no midnight.
    read_ticks();
    EXPECT_EQ(lo8(regs.eax), 0u);
}

TEST_F(bios_test, tick_reads_count_repeats_and_let_a_polling_program_sleep) {
    mem_write32(0x46C, 1000);
    // The first read of a new count is not a repeat. Later reads of the same count add one each,
    // and a changed count starts again from 0.
    read_ticks();
    EXPECT_EQ(bios_tick_poll.repeats, 0);
    EXPECT_EQ(bios_tick_poll.last_count, 1000u);
    for (int i = 1; i <= 7; ++i) {
        read_ticks();
        EXPECT_EQ(bios_tick_poll.repeats, i);
    }
    EXPECT_EQ(fake_clock_sleeps, 0u);  // fewer than 8 repeats never wait
    mem_write32(0x46C, 1001);
    read_ticks();
    EXPECT_EQ(bios_tick_poll.repeats, 0);

    // A program that only polls the tick sees it move without running any
    // code: the host sleeps until shortly before each event, then polls on
    // (each poll moves the clock on a little, as the host's moves).
    fake_clock_read_step = 100;
    const u64 start = fake_clock_now;
    u32 seen = 1001;
    // The bound of 1000 polls ends the loop even if the tick never moves, and the check below then
    // fails instead of hanging.
    for (int i = 0; i < 1000 && seen == 1001; ++i) seen = read_ticks();
    EXPECT_EQ(seen, 1002u);
    EXPECT_GT(fake_clock_sleeps, 0u);
    // A tick lasts 65536 / 1193180 seconds, about 54925 microseconds, the unit of the fake clock.
    EXPECT_GE(fake_clock_now - start, 54925u);  // not before the tick was due
}

TEST_F(bios_test, real_time_clock_returns_time_and_date_in_bcd) {
    struct {
        local_time t;
        u16 time_cx, time_dx, date_cx, date_dx;
    } const cases[] = {
        {{1995, 6, 9, 7, 5, 3, 5}, 0x0705, 0x0300, 0x1995, 0x0609},
        {{2024, 12, 31, 23, 59, 58, 2}, 0x2359, 0x5800, 0x2024, 0x1231},
        {{2000, 1, 1, 0, 0, 0, 6}, 0x0000, 0x0000, 0x2000, 0x0101},
    };
    for (const auto& c : cases) {
        install_fake_local_time(c.t);
        regs = guest_registers{};
        regs.eax = 0x0200;
        // Carry and DX start with wrong values, so the handler has to clear the flag and write
        // both DH and DL.
        regs.cf = 1;
        regs.edx = 0xFFFF;
        bios_int1a();
        EXPECT_EQ(lo16(regs.ecx), c.time_cx) << c.t.year;
        EXPECT_EQ(lo16(regs.edx), c.time_dx) << c.t.year;
        EXPECT_EQ(regs.cf, 0u);
        regs.eax = 0x0400;
        regs.cf = 1;
        bios_int1a();
        EXPECT_EQ(lo16(regs.ecx), c.date_cx) << c.t.year;
        EXPECT_EQ(lo16(regs.edx), c.date_dx) << c.t.year;
        EXPECT_EQ(regs.cf, 0u);
    }

    // Other clock functions change nothing.
    regs = guest_registers{};
    regs.eax = 0x0100;
    regs.ecx = 0x1234;
    regs.edx = 0x5678;
    regs.cf = 1;
    const guest_registers before = regs;
    bios_int1a();
    EXPECT_EQ(regs.eax, before.eax);
    EXPECT_EQ(regs.ecx, before.ecx);
    EXPECT_EQ(regs.edx, before.edx);
    // Carry stays as the caller left it, whereas an unsupported int 15h function sets it.
    EXPECT_EQ(regs.cf, 1u);
}

// ---- int 10h -------------------------------------------------------------------

TEST_F(bios_test, mode_set_is_logged_and_reported_by_get_mode) {
    log_capture log;
    call_int10(0x0013);
    EXPECT_TRUE(log.contains("video mode 13"));
    EXPECT_EQ(get_video_mode(), 0x13u);
    EXPECT_EQ(mem_read8(0x449), 0x13u);
    // BH must come back as 0 and BL unchanged, so BX goes from 1234h to 0034h.
    regs.ebx = 0x1234;
    call_int10(0x0F00);
    // AH is the number of text columns and AL the mode: 28h is 40 columns for mode 13h, and mode
    // 12h below reports 50h, which is 80.
    EXPECT_EQ(lo16(regs.eax), 0x2813u);
    EXPECT_EQ(lo16(regs.ebx), 0x0034u);

    call_int10(0x0012);
    call_int10(0x0F00);
    EXPECT_EQ(lo16(regs.eax), 0x5012u);
}

TEST_F(bios_test, video_queries_give_fixed_answers_and_keep_the_upper_halves) {
    // The upper halves carry fixed patterns that must survive, as the handler may only change
    // 16-bit registers. In the fourth row AX = 1234h becomes 1212h: AL is set to 12h whatever BL
    // asks for, but BX and CX change only for BL = 10h.
    struct {
        u32 eax, ebx;
        u32 want_eax, want_ebx, want_ecx, want_edx;
    } const cases[] = {
        {0xAAAA0300, 0xBBBB1111, 0xAAAA0300, 0xBBBB1111, 0xCCCC0607, 0xDDDD0000},  // cursor
        {0xAAAA0800, 0xBBBB1111, 0xAAAA0720, 0xBBBB1111, 0xCCCC3333, 0xDDDD4444},  // character
        {0xAAAA1200, 0xBBBB0010, 0xAAAA1200, 0xBBBB0003, 0xCCCC0000, 0xDDDD4444},  // EGA info
        {0xAAAA1234, 0xBBBB0020, 0xAAAA1212, 0xBBBB0020, 0xCCCC3333, 0xDDDD4444},  // other BL
        {0xAAAA1A00, 0xBBBB1111, 0xAAAA1A1A, 0xBBBB0008, 0xCCCC3333, 0xDDDD4444},  // display code
        {0xAAAA1B00, 0xBBBB1111, 0xAAAA1B1B, 0xBBBB1111, 0xCCCC3333, 0xDDDD4444},
        {0xAAAA4F00, 0xBBBB1111, 0xAAAA0100, 0xBBBB1111, 0xCCCC3333, 0xDDDD4444},  // no VESA
        {0xAAAA0E41, 0xBBBB1111, 0xAAAA0E41, 0xBBBB1111, 0xCCCC3333, 0xDDDD4444},  // teletype
        {0xAAAA0200, 0xBBBB1111, 0xAAAA0200, 0xBBBB1111, 0xCCCC3333, 0xDDDD4444},  // set cursor
        {0xAAAA5500, 0xBBBB1111, 0xAAAA5500, 0xBBBB1111, 0xCCCC3333, 0xDDDD4444},  // unknown
    };
    for (const auto& c : cases) {
        regs.eax = c.eax;
        regs.ebx = c.ebx;
        regs.ecx = 0xCCCC3333;
        regs.edx = 0xDDDD4444;
        bios_int10();
        EXPECT_EQ(regs.eax, c.want_eax) << std::hex << c.eax;
        EXPECT_EQ(regs.ebx, c.want_ebx) << std::hex << c.eax;
        EXPECT_EQ(regs.ecx, c.want_ecx) << std::hex << c.eax;
        EXPECT_EQ(regs.edx, c.want_edx) << std::hex << c.eax;
    }
    // None of the queries, not even the unknown function, has changed the mode.
    EXPECT_EQ(get_video_mode(), 3u);

    log_level = 2;
    log_capture log;
    call_int10(0x5501);
    EXPECT_TRUE(log.contains("int 10h AX=5501"));
}

TEST_F(bios_test, palette_entries_are_set_and_read_one_at_a_time) {
    regs.ebx = 0x07;
    regs.edx = 0x2A00;  // DH red
    regs.ecx = 0x7F15;  // CH green, CL blue; green is cut to six bits
    call_int10(0x1010);
    const dac_colour c = get_dac_entry(7);
    EXPECT_EQ(c.red, 0x2Au);
    EXPECT_EQ(c.green, 0x3Fu);
    EXPECT_EQ(c.blue, 0x15u);

    set_dac_entry(9, 1, 2, 3);
    regs.ebx = 9;
    // All ones in both registers show that only DH, CH and CL are written; DL and the upper halves
    // keep their bits.
    regs.ecx = regs.edx = 0xFFFFFFFF;
    call_int10(0x1015);
    EXPECT_EQ(regs.edx, 0xFFFF01FFu);
    EXPECT_EQ(regs.ecx, 0xFFFF0203u);
}

TEST_F(bios_test, palette_blocks_wrap_at_entry_255_and_honour_the_es_base) {
    regs.es_base = 0x30000;
    regs.edx = 0x100;
    // The table address is es_base + EDX, here 30000h + 100h. With the base left out, the handler
    // would read other memory.
    const u32 table = 0x30100;
    const u8 colours[] = {10, 11, 12, 20, 21, 22};
    for (u32 i = 0; i < 6; ++i) mem_write8(table + i, colours[i]);
    // A marker behind the block: two entries from 255 on cover 255 and 0 and must stop before 1.
    set_dac_entry(1, 5, 5, 5);

    const dac_colour before = get_dac_entry(255);
    regs.ebx = 0xFF;
    regs.ecx = 0;
    call_int10(0x1012);
    EXPECT_EQ(get_dac_entry(255).red, before.red);  // CX = 0 sets nothing

    regs.ecx = 2;
    call_int10(0x1012);
    EXPECT_EQ(get_dac_entry(255).red, 10u);
    EXPECT_EQ(get_dac_entry(255).blue, 12u);
    EXPECT_EQ(get_dac_entry(0).red, 20u);
    EXPECT_EQ(get_dac_entry(0).blue, 22u);
    EXPECT_EQ(get_dac_entry(1).red, 5u);

    // And back out, to a different place.
    regs.edx = 0x200;
    // Three entries from 255 on read back 255, 0 and the marker entry 1, nine bytes in all. The
    // byte after them must stay zero.
    regs.ecx = 3;
    call_int10(0x1017);
    const u8 want[] = {10, 11, 12, 20, 21, 22, 5, 5, 5};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(mem_read8(0x30200 + i), want[i]) << i;
    EXPECT_EQ(mem_read8(0x30209), 0u);
}

TEST_F(bios_test, palette_blocks_in_the_vga_window_go_through_the_adapter) {
    call_int10(0x0013);
    set_dac_entry(4, 33, 34, 35);
    regs.es_base = 0;
    regs.edx = 0xA0000;
    regs.ebx = 4;
    regs.ecx = 1;
    call_int10(0x1017);
    EXPECT_EQ(vga_read8(0xA0000), 33u);
    EXPECT_EQ(vga_read8(0xA0001), 34u);
    EXPECT_EQ(vga_read8(0xA0002), 35u);
    EXPECT_EQ(*guest_ptr(0xA0000), 0u);  // the memory bytes behind the window stay unused

    // The table is placed through the adapter, so the handler only finds it if it reads the window
    // the same way.
    vga_write8(0xA0010, 1);
    vga_write8(0xA0011, 2);
    vga_write8(0xA0012, 3);
    regs.edx = 0xA0010;
    regs.ebx = 200;
    call_int10(0x1012);
    const dac_colour c = get_dac_entry(200);
    EXPECT_EQ(c.red, 1u);
    EXPECT_EQ(c.green, 2u);
    EXPECT_EQ(c.blue, 3u);
}

TEST_F(bios_test, attribute_registers_are_set_singly_and_as_a_table) {
    regs.ebx = 0x2A03;  // BH value, BL index
    call_int10(0x1000);
    EXPECT_EQ(vga.attribute[3], 0x2Au);
    regs.ebx = 0x1500;
    call_int10(0x1001);
    EXPECT_EQ(vga.attribute[0x11], 0x15u);

    regs.es_base = 0;
    regs.edx = 0x5000;
    for (u32 i = 0; i < 17; ++i) mem_write8(0x5000 + i, static_cast<u8>(0x20 + i));
    // The table has 17 bytes: the first 16 go to registers 0 to 15 and the last, 30h, to register
    // 11h. Register 10h is skipped, so its old value is kept for comparison.
    const u8 mode_control = vga.attribute[0x10];
    call_int10(0x1002);
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(vga.attribute[i], 0x20u + i) << i;
    EXPECT_EQ(vga.attribute[0x10], mode_control);
    EXPECT_EQ(vga.attribute[0x11], 0x30u);
}

// ---- int 15h -------------------------------------------------------------------

TEST_F(bios_test, wait_returns_after_the_asked_microseconds_running_the_time_slice) {
    regs.eax = 0x8600;
    regs.cf = 1;
    bios_int15();
    EXPECT_EQ(regs.cf, 0u);
    EXPECT_EQ(fake_clock_sleeps, 0u);  // CX:DX = 0 returns at once
    EXPECT_EQ(cycle_budget, 1);

    const u64 start = fake_clock_now;
    regs.eax = 0x8600;
    regs.ecx = 0x0001;
    // CX:DX is one 32-bit count: 1 x 65536 + 86A0h (34464) = 100000.
    regs.edx = 0x86A0;  // 100000 microseconds
    regs.cf = 1;
    bios_int15();
    EXPECT_EQ(regs.cf, 0u);
    EXPECT_GE(fake_clock_now - start, 100000u);
    // The wait may run over, but by less than 10000 microseconds.
    EXPECT_LT(fake_clock_now - start, 110000u);
    EXPECT_EQ(cycle_budget, cycles_per_slice);
    // 100000 microseconds is longer than one tick period of about 54925, so at least one tick
    // falls due during the wait.
    EXPECT_GE(mem_read32(0x46C), afternoon_ticks + 1);  // the tick went on meanwhile
}

TEST_F(bios_test, extended_memory_is_none_and_other_functions_are_unsupported) {
    regs.eax = 0x12348800;
    // Carry starts set here and clear in the second half, so each call has to change it.
    regs.cf = 1;
    bios_int15();
    EXPECT_EQ(regs.eax, 0x12340000u);
    EXPECT_EQ(regs.cf, 0u);

    regs.eax = 0x1234C042;
    regs.cf = 0;
    bios_int15();
    // An unsupported function returns 86h in AH with carry set, and keeps AL (42h) and the upper
    // half of EAX.
    EXPECT_EQ(regs.eax, 0x12348642u);
    EXPECT_EQ(regs.cf, 1u);
}

}  // namespace
