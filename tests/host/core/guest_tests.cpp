/*
 * Checks the primitives that recompiled code uses to reach guest memory, flags and registers.
 * Accesses to 0xA0000 through 0xBFFFF go to a recorder that notes direction, address and byte,
 * while other addresses land in the array behind guest_memory_base. The memory tests compare both
 * sides, so a byte that takes the wrong path shows up. The fixture clears the recorder before each
 * test, since its list of accesses is global.
 */
#include <gtest/gtest.h>

#include "host/core/recompiled.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/vga_recorder.h"

namespace {

class guest_memory_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        reset_vga_recorder();
    }
};

TEST_F(guest_memory_test, read_straddling_the_window_goes_byte_by_byte_in_order) {
    *guest_ptr(0x9FFFE) = 0x11;
    *guest_ptr(0x9FFFF) = 0x22;
    // The recorder's bytes are indexed from the window's start, so 0 and 1 answer for 0xA0000 and
    // 0xA0001. Memory supplies the low half, 0x2211, and the window the high half, 0x4433.
    vga_recorder_bytes[0] = 0x33;
    vga_recorder_bytes[1] = 0x44;
    EXPECT_EQ(mem_read32(0x9FFFE), 0x44332211u);
    const std::vector<vga_access> expected = {{false, 0xA0000, 0x33}, {false, 0xA0001, 0x44}};
    EXPECT_EQ(vga_accesses, expected);
}

TEST_F(guest_memory_test, write_straddling_the_window_end_splits_and_keeps_memory_bytes) {
    mem_write32(0xBFFFE, 0xDDCCBBAA);
    const std::vector<vga_access> expected = {{true, 0xBFFFE, 0xAA}, {true, 0xBFFFF, 0xBB}};
    EXPECT_EQ(vga_accesses, expected);
    EXPECT_EQ(*guest_ptr(0xC0000), 0xCC);
    EXPECT_EQ(*guest_ptr(0xC0001), 0xDD);
    EXPECT_EQ(*guest_ptr(0xBFFFE), 0);  // window bytes never land in memory
}

TEST_F(guest_memory_test, sized_forms_follow_the_same_rule) {
    for (u32 size : {1u, 2u, 4u}) {
        reset_vga_recorder();
        mem_write(size, 0xA0010, 0x87654321);
        // Counted before the read below, which adds accesses of its own.
        EXPECT_EQ(vga_accesses.size(), size);
        // Size 4 has its own mask because shifting a 32-bit value by 32 is undefined. For size 2
        // the mask is 0xFFFF and 0x4321 is expected.
        EXPECT_EQ(mem_read(size, 0xA0010), 0x87654321u & (size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1));
        mem_write(size, 0x500, 0x87654321);
        EXPECT_EQ(mem_read(size, 0x500), 0x87654321u & (size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1));
    }
}

TEST_F(guest_memory_test, access_just_below_64_mib_runs_into_the_spare_bytes) {
    guest_memory_base[0] = 0x99;
    guest_memory_base[1] = 0x99;
    // The upper two bytes fall past the 64 MiB mark and must not wrap to address 0, where the 0x99
    // markers would be overwritten.
    mem_write32(0x3FFFFFE, 0x04030201);
    EXPECT_EQ(guest_memory_base[0x4000000], 0x03);
    EXPECT_EQ(guest_memory_base[0x4000001], 0x04);
    EXPECT_EQ(guest_memory_base[0], 0x99);
    EXPECT_EQ(mem_read32(0x3FFFFFE), 0x04030201u);
}

TEST_F(guest_memory_test, window_test_looks_at_the_address_before_masking) {
    // Masked to 64 MiB this address is 0xA0000, inside the window, but the unmasked one is
    // outside, so the byte goes to memory.
    mem_write8(0x40A0000, 0x5A);
    EXPECT_TRUE(vga_accesses.empty());
    EXPECT_EQ(guest_memory_base[0xA0000], 0x5A);
    EXPECT_EQ(mem_read8(0x40A0000), 0x5A);
    EXPECT_TRUE(vga_accesses.empty());
}

TEST_F(guest_memory_test, ordinary_accesses_are_little_endian_and_never_reach_the_window) {
    mem_write32(0x9FFFC, 0x12345678);
    EXPECT_EQ(guest_memory_base[0x9FFFC], 0x78);
    EXPECT_EQ(guest_memory_base[0x9FFFF], 0x12);
    EXPECT_EQ(mem_read16(0x9FFFD), 0x3456);
    mem_write16(0xC0000, 0xBEEF);
    EXPECT_EQ(mem_read32(0xC0000), 0xBEEFu);
    EXPECT_TRUE(vga_accesses.empty());
}

TEST_F(guest_memory_test, flag_image) {
    EXPECT_EQ(pushf_value(), 2u);
    popf_value(0xFFFFFFFF);
    for (u8 flag : {regs.cf, regs.zf, regs.sf, regs.of, regs.pf, regs.af, regs.df, regs.if_}) EXPECT_EQ(flag, 1);
    // 0xED7 is the eight flags plus bit 1. The other bits of 0xFFFFFFFF, such as 3, 5 and 8, are
    // dropped.
    EXPECT_EQ(pushf_value(), 0xED7u);
    popf_value(0x00000202);  // IF and the always-one bit
    EXPECT_EQ(regs.if_, 1);
    EXPECT_EQ(regs.cf + regs.zf + regs.sf + regs.of + regs.pf + regs.af + regs.df, 0);
    struct {
        u8 guest_registers::*flag;
        u32 bit;
    } const bits[] = {{&guest_registers::cf, 0},  {&guest_registers::pf, 2}, {&guest_registers::af, 4},
                      {&guest_registers::zf, 6},  {&guest_registers::sf, 7}, {&guest_registers::if_, 9},
                      {&guest_registers::df, 10}, {&guest_registers::of, 11}};
    // Setting one flag at a time exposes two swapped positions, which the all-ones image cannot
    // show.
    for (const auto& b : bits) {
        regs = guest_registers{};
        regs.*b.flag = 1;
        EXPECT_EQ(pushf_value(), 2u | (1u << b.bit));
    }
}

// An entry is 1 when its index has an even number of set bits: 0x03 has two, 0xFE seven.
TEST(parity_table, matches_the_parity_flag) {
    EXPECT_EQ(parity_table[0x00], 1);
    EXPECT_EQ(parity_table[0x01], 0);
    EXPECT_EQ(parity_table[0x03], 1);
    EXPECT_EQ(parity_table[0x80], 0);
    EXPECT_EQ(parity_table[0xFF], 1);
    EXPECT_EQ(parity_table[0xFE], 0);
}

TEST_F(guest_memory_test, first_back_edge_enters_the_time_slice_then_every_4000th) {
    back_edge();
    EXPECT_EQ(cycle_budget, 4000);
    // 3999 steps take the budget from 4000 to 1; the next one uses it up and it is refilled.
    for (int i = 0; i < 3999; ++i) back_edge();
    EXPECT_EQ(cycle_budget, 1);
    back_edge();
    EXPECT_EQ(cycle_budget, 4000);
}

TEST_F(guest_memory_test, sub_registers) {
    u32 r = 0x11223344;
    // The setters drop excess bits of the value: 0x1AA stores 0xAA and leaves the second byte
    // alone.
    set_lo8(r, 0x1AA);
    EXPECT_EQ(r, 0x112233AAu);
    set_hi8(r, 0xBB);
    EXPECT_EQ(r, 0x1122BBAAu);
    set_lo16(r, 0x12345);
    EXPECT_EQ(r, 0x11222345u);
    EXPECT_EQ(lo8(r), 0x45);
    EXPECT_EQ(hi8(r), 0x23);
    EXPECT_EQ(lo16(r), 0x2345);
}

}  // namespace
