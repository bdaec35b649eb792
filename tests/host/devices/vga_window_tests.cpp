// The VGA window as guest code sees it through guest memory accesses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/host/devices/vga_test_support.h"

namespace {

using vga_window_test = vga_fixture;

// Checks how a guest address in the VGA window turns into a plane and an offset, and how data is
// combined on the way in and out. Each test sets a mode, adjusts a few registers, accesses guest
// memory and looks at `vga.planes` directly. The latches link reads to writes: a planar read fills
// them from all four planes, and later writes mix them with the new data or store them unchanged.
TEST_F(vga_window_test, chain4_spreads_consecutive_bytes_over_the_planes) {
    vga_set_mode(0x13);
    mem_write32(0xA0000, 0x44332211);
    mem_write8(0xA0005, 0x55);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.planes[p][0], 0x11 * (p + 1)) << "plane " << p;
    // Address 5 has low bits 01, so it goes to plane 1, and the offset is the address with those
    // bits cleared: 4, not 5.
    EXPECT_EQ(vga.planes[1][4], 0x55);
    EXPECT_EQ(vga.planes[1][5], 0);
    EXPECT_EQ(mem_read32(0xA0000), 0x44332211u);
    EXPECT_EQ(mem_read8(0xA0005), 0x55);

    // The map mask still selects the planes that take a write.
    write_sequencer(2, 0x02);
    // This address belongs to plane 0, which the mask leaves out, so the byte is dropped; the next
    // address belongs to plane 1 and is stored.
    mem_write8(0xA0008, 0x66);
    mem_write8(0xA0009, 0x77);
    EXPECT_EQ(vga.planes[0][8], 0);
    EXPECT_EQ(vga.planes[1][8], 0x77);
}

TEST_F(vga_window_test, odd_even_pairs_planes_and_read_map_selects_the_pair) {
    // The text set: odd/even addressing, window at B8000h.
    vga_set_mode(0x03);
    write_sequencer(2, 0x0F);
    // An odd address goes to planes 1 and 3, an even one to planes 0 and 2, at the address with
    // bit 0 cleared: B8001h reaches offset 0 and B8002h offset 2.
    mem_write8(0xB8001, 0x5A);
    mem_write8(0xB8002, 0x3C);
    EXPECT_EQ(vga.planes[1][0], 0x5A);
    EXPECT_EQ(vga.planes[3][0], 0x5A);
    EXPECT_EQ(vga.planes[0][0], 0);
    EXPECT_EQ(vga.planes[0][2], 0x3C);
    EXPECT_EQ(vga.planes[2][2], 0x3C);
    EXPECT_EQ(vga.planes[1][1], 0);

    // Both planes of the pair held the same byte, so they must differ before a read can show which
    // one answers.
    vga.planes[3][0] = 0x99;
    EXPECT_EQ(mem_read8(0xB8001), 0x5A);
    // Read map 2 picks the upper pair, and the odd address then picks plane 3 within it.
    write_graphics(4, 0x02);
    EXPECT_EQ(mem_read8(0xB8001), 0x99);

    // Map mask bit 3 alone writes odd bytes into plane 3 only.
    write_sequencer(2, 0x08);
    mem_write8(0xB8003, 0x77);
    // An even address needs plane 0 or 2, and the mask enables neither, so nothing is stored.
    mem_write8(0xB8004, 0x88);
    EXPECT_EQ(vga.planes[3][2], 0x77);
    EXPECT_EQ(vga.planes[1][2], 0);
    EXPECT_EQ(vga.planes[0][4], 0);
    EXPECT_EQ(vga.planes[2][4], 0);
}

TEST_F(vga_window_test, memory_map_selects_the_window) {
    vga_set_mode(0x12);  // planar; write mode 0 stores the value in every plane
    struct map_case {
        u8 map;
        u32 inside;   // an address inside the window
        u32 offset;   // the plane offset it reaches
        u32 outside;  // an address of the VGA range outside the window
    };
    // An outside address of 0 means there is none to test, because map 0 covers the whole range.
    // B0005h lies 10005h above the window's start and keeps only its low 16 bits, 0005h.
    const map_case cases[] = {
        {0, 0xB0005, 0x0005, 0},  // the upper 64 KiB aliases the lower
        {1, 0xAFFFF, 0xFFFF, 0xB0000},
        {2, 0xB0010, 0x0010, 0xB8000},
        {3, 0xBFFFF, 0x7FFF, 0xB7FFF},
    };
    for (const map_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.map));
        // The scan below expects zeros everywhere but at one offset, so the byte from the previous
        // case has to go.
        std::memset(vga.planes, 0, sizeof vga.planes);
        // The map number sits in bits 2 and 3: map 3 gives 0Dh.
        write_graphics(6, static_cast<u8>(0x01 | c.map << 2));
        mem_write8(c.inside, 0xA5);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.planes[p][c.offset], 0xA5);
        EXPECT_EQ(mem_read8(c.inside), 0xA5);
        if (c.outside) {
            const u8 latch = vga.latches[0];
            mem_write8(c.outside, 0x11);
            EXPECT_EQ(mem_read8(c.outside), 0xFF);
            EXPECT_EQ(vga.latches[0], latch);  // an access outside loads nothing
            // Mismatches are counted and checked once, instead of making 262144 separate
            // assertions.
            int changed = 0;
            for (int p = 0; p < 4; ++p)
                for (u32 o = 0; o < 0x10000; ++o) changed += vga.planes[p][o] != (o == c.offset ? 0xA5 : 0);
            EXPECT_EQ(changed, 0);
        }
    }
}

// Planes at offset 100h hold the latch pattern; a planar read there loads
// the latches, then one write at offset 200h (planes preset to EEh) runs.
struct planar_write_case {
    const char* what;
    u8 mode;  // graphics register 5
    // `rotate` holds two settings: bits 0 to 2 are the rotation to the right, bits 3 and 4 the
    // function (none, AND, OR, XOR). 1Ch is therefore XOR after a rotation by 4.
    u8 set_reset, enable_set_reset, rotate, bit_mask, map_mask;
    u8 value;
    u8 expected[4];
};

// The four values differ, so a result taken from the wrong plane's latch is noticed.
constexpr u8 latch_pattern[4] = {0x0F, 0xF0, 0x55, 0xAA};

// In mode 0 the value is rotated, replaced by set/reset where enabled, combined with the latch,
// and then limited by the bit mask, with latch bits filling the rest. For the rotated XOR row, C3h
// becomes 3Ch, XOR 0Fh gives 33h, and mask 0Fh keeps the low 3 and takes the high 0 from the
// latch: 03h. In mode 3, 0Fh AND 3Ch makes the mask 0Ch.
const planar_write_case planar_write_cases[] = {
    {"mode 0 plain", 0, 0, 0, 0x00, 0xFF, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
    {"mode 0 bit mask keeps latch bits", 0, 0, 0, 0x00, 0xF0, 0x0F, 0x3C, {0x3F, 0x30, 0x35, 0x3A}},
    {"mode 0 set/reset on enabled planes", 0, 0x05, 0x03, 0x00, 0xFF, 0x0F, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
    {"mode 0 rotate 4", 0, 0, 0, 0x04, 0xFF, 0x0F, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"mode 0 rotate 1", 0, 0, 0, 0x01, 0xFF, 0x0F, 0x81, {0xC0, 0xC0, 0xC0, 0xC0}},
    {"mode 0 AND", 0, 0, 0, 0x08, 0xFF, 0x0F, 0x3C, {0x0C, 0x30, 0x14, 0x28}},
    {"mode 0 OR", 0, 0, 0, 0x10, 0xFF, 0x0F, 0x3C, {0x3F, 0xFC, 0x7D, 0xBE}},
    {"mode 0 XOR", 0, 0, 0, 0x18, 0xFF, 0x0F, 0x3C, {0x33, 0xCC, 0x69, 0x96}},
    {"mode 0 XOR with rotation and bit mask", 0, 0, 0, 0x1C, 0x0F, 0x0F, 0xC3, {0x03, 0xFC, 0x59, 0xA6}},
    {"mode 0 map mask", 0, 0, 0, 0x00, 0xFF, 0x05, 0x3C, {0x3C, 0xEE, 0x3C, 0xEE}},
    {"mode 1 stores the latches", 1, 0x0F, 0x0F, 0x18, 0x00, 0x0F, 0x77, {0x0F, 0xF0, 0x55, 0xAA}},
    {"mode 1 map mask", 1, 0, 0, 0x00, 0xFF, 0x0A, 0x77, {0xEE, 0xF0, 0xEE, 0xAA}},
    {"mode 2 colour bits, bit mask", 2, 0, 0, 0x00, 0xF0, 0x0F, 0x06, {0x0F, 0xF0, 0xF5, 0x0A}},
    {"mode 2 XOR", 2, 0, 0, 0x18, 0xFF, 0x0F, 0x01, {0xF0, 0xF0, 0x55, 0xAA}},
    {"mode 2 ignores set/reset", 2, 0x0F, 0x0F, 0x00, 0xFF, 0x0F, 0x09, {0xFF, 0x00, 0x00, 0xFF}},
    {"mode 3 data ANDs the bit mask", 3, 0x0A, 0x00, 0x00, 0x3C, 0x0F, 0x0F, {0x03, 0xFC, 0x51, 0xAE}},
    {"mode 3 rotated data", 3, 0x0A, 0x00, 0x04, 0x3C, 0x0F, 0xF0, {0x03, 0xFC, 0x51, 0xAE}},
};

class planar_write_test : public vga_fixture, public ::testing::WithParamInterface<planar_write_case> {};

TEST_P(planar_write_test, combines_data_latches_and_masks) {
    const planar_write_case& c = GetParam();
    // Comes first because a mode set clears the planes and reloads the registers prepared below.
    vga_set_mode(0x12);
    for (int p = 0; p < 4; ++p) {
        vga.planes[p][0x100] = latch_pattern[p];
        vga.planes[p][0x200] = 0xEE;
    }
    write_graphics(0, c.set_reset);
    write_graphics(1, c.enable_set_reset);
    write_graphics(3, c.rotate);
    write_graphics(5, c.mode);
    write_graphics(8, c.bit_mask);
    write_sequencer(2, c.map_mask);
    // Read for its side effect only: it loads the latches that the following write uses.
    mem_read8(0xA0100);
    mem_write8(0xA0200, c.value);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.planes[p][0x200], c.expected[p]) << c.what << ", plane " << p;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.planes[p][0x100], latch_pattern[p]);  // the source stays
}

// GoogleTest finds this by argument type and prints the case's description instead of its raw
// bytes.
void PrintTo(const planar_write_case& c, std::ostream* out) { *out << c.what; }

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, so two descriptions must not differ in punctuation alone.
std::string case_name(const ::testing::TestParamInfo<planar_write_case>& info) {
    std::string name = info.param.what;
    // isalnum is undefined for negative values, hence the cast to unsigned char.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(write_modes, planar_write_test, ::testing::ValuesIn(planar_write_cases), case_name);

TEST_F(vga_window_test, write_mode_1_copies_what_the_last_planar_read_latched) {
    vga_set_mode(0x12);
    for (int p = 0; p < 4; ++p) vga.planes[p][0x10] = latch_pattern[p];
    mem_read8(0xA0010);
    // Reads in chain-4 and odd/even addressing leave the latches alone.
    vga.sequencer[4] = 0x0E;
    // The planes hold zeros here, so a read that did load the latches would make the copies below
    // come out as 0.
    mem_read8(0xA0020);
    vga.sequencer[4] = 0x02;
    mem_read8(0xA0021);
    // Planar addressing has to be back before the writes, so that each address reaches all four
    // planes.
    vga.sequencer[4] = 0x06;
    write_graphics(5, 0x01);
    // The zero written is ignored. Writes do not reload the latches, so one read serves all four
    // addresses.
    for (u32 a = 0xA0030; a < 0xA0034; ++a) mem_write8(a, 0x00);
    for (int p = 0; p < 4; ++p)
        for (u32 o = 0x30; o < 0x34; ++o) EXPECT_EQ(vga.planes[p][o], latch_pattern[p]);
}

TEST_F(vga_window_test, planar_reads_in_both_read_modes) {
    vga_set_mode(0x12);
    for (int p = 0; p < 4; ++p) vga.planes[p][0x40] = latch_pattern[p];
    for (u8 map = 0; map < 4; ++map) {
        write_graphics(4, map);
        EXPECT_EQ(mem_read8(0xA0040), latch_pattern[map]);
    }
    // Every read loads all four latches, whichever plane the read map returns.
    EXPECT_EQ(std::memcmp(vga.latches, latch_pattern, 4), 0);

    struct compare_case {
        // Despite its name, a set bit in `dont_care` makes that plane take part in the comparison.
        u8 colour_compare, dont_care, expected;
    };
    // A result bit is 1 where all participating planes match their compare bit. For 08h with 0Ch,
    // plane 2 must be 0 (NOT 55h = AAh) and plane 3 must be 1 (AAh), which gives AAh.
    const compare_case cases[] = {
        {0x05, 0x00, 0xFF},  // no plane takes part: every bit matches
        {0x01, 0x01, 0x0F},  // plane 0 set
        {0x05, 0x0F, 0x05},  // 1, 0, 1, 0 in planes 0-3
        {0x08, 0x0C, 0xAA},  // plane 2 clear, plane 3 set
        {0x0F, 0x0F, 0x00},
    };
    // Bit 3 of graphics register 5 switches reads from returning one plane to comparing colours.
    write_graphics(5, 0x08);
    for (const compare_case& c : cases) {
        write_graphics(2, c.colour_compare);
        write_graphics(7, c.dont_care);
        EXPECT_EQ(mem_read8(0xA0040), c.expected) << int(c.colour_compare) << " " << int(c.dont_care);
    }
}

}  // namespace
