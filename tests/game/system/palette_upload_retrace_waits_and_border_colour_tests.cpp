// The retrace waits on the real VGA status port with the fake clock, the
// palette upload and single DAC entry into the real DAC, and the border
// colour through the real BIOS.
#include "game/main/palettes.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "host/devices/vga.h"
#include "runtime/entries.h"
#include "tests/game/system/system_doubles.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace krnx;

// The inherited clock advances 7 us at each reading, so a polling loop can overshoot a retrace
// edge by a few readings. The 100 us margins below leave room for about 14 of them.
class palette_upload_test : public system_fixture {};

// Microseconds into the display period of the emulated VGA.
u64 phase(u64 t) { return t % vga_frame_period_us; }
// The retrace is the tail of each frame, from vga_retrace_start_us to the frame's end, so a new
// frame begins with the display period.
bool in_retrace(u64 t) { return phase(t) >= vga_retrace_start_us; }

TEST_F(palette_upload_test, set_palette_sends_each_entrys_colours_shifted_right_by_two) {
    // Each channel gets its own pattern, so swapped channels or a shifted entry show up in the
    // comparison.
    for (u32 i = 0; i < game_palette::entry_count; ++i) {
        const u32 entry = work_palette + game_palette::entry_size * i;
        mem_write8(entry, 0xff);  // never sent
        mem_write8(entry + game_palette::red, i);
        mem_write8(entry + game_palette::green, 255 - i);
        mem_write8(entry + game_palette::blue, (i * 7) & 0xff);
    }
    // Stored low byte first, this puts 0, 255, 128 and 4 at offsets 0 to 3. Shifted right by two,
    // the colours become 63, 32 and 1.
    mem_write32(work_palette + game_palette::entry_size * 200, 0x0480ff00);  // {0, 255, 128, 4}
    regs.eax = work_palette;
    ASSERT_TRUE(call_guest(set_palette));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    const dac_colour c = get_dac_entry(200);
    EXPECT_EQ(c.red, 63);
    EXPECT_EQ(c.green, 32);
    EXPECT_EQ(c.blue, 1);
    for (u32 i = 0; i < game_palette::entry_count; ++i) {
        if (i == 200) continue;
        const dac_colour d = get_dac_entry(i);
        ASSERT_EQ(d.red, i >> 2) << i;
        ASSERT_EQ(d.green, (255 - i) >> 2) << i;
        ASSERT_EQ(d.blue, ((i * 7) & 0xff) >> 2) << i;
    }
    EXPECT_EQ(vga.dac_write_index, 0);  // 256 entries later, back at 0
    // The upload started at the beginning of a retrace.
    EXPECT_TRUE(in_retrace(fake_clock_now));
}

TEST_F(palette_upload_test, set_palette_of_zero_makes_every_dac_entry_black) {
    // Loading colours first makes sure that the black found afterwards comes from the call.
    load_default_dac();
    regs.eax = 0;
    ASSERT_TRUE(call_guest(set_palette));
    for (u32 i = 0; i < 256; ++i) {
        const dac_colour d = get_dac_entry(i);
        ASSERT_EQ(d.red | d.green | d.blue, 0) << i;
    }
}

TEST_F(palette_upload_test, wait_retrace_returns_at_the_start_of_each_retrace) {
    ASSERT_TRUE(call_guest(wait_retrace));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // Bit 3 of the VGA status port is set during the vertical retrace, and EAX still holds the
    // last status read.
    EXPECT_EQ(regs.eax & 0x08, 0x08u);
    const u64 first = fake_clock_now;
    // The subtraction is unsigned: a return before the retrace starts would wrap to a huge number
    // and fail as well.
    EXPECT_LT(phase(first) - vga_retrace_start_us, 100u);
    // Called again inside the same retrace, it waits for the next one.
    ASSERT_TRUE(call_guest(wait_retrace));
    const u64 second = fake_clock_now;
    // A wait that only looked for a set bit would return after a few microseconds here. A whole
    // frame between the two returns shows that it first lets the current retrace end.
    EXPECT_NEAR(static_cast<double>(second - first), vga_frame_period_us, 100.0);
    EXPECT_LT(phase(second) - vga_retrace_start_us, 100u);
}

TEST_F(palette_upload_test, wait_retrace_end_waits_only_while_the_retrace_lasts) {
    fake_clock_now = 20 * vga_frame_period_us + 1000;  // drawing: no wait
    ASSERT_TRUE(call_guest(wait_retrace_end));
    EXPECT_EQ(regs.eax & 0x08, 0u);
    EXPECT_LT(fake_clock_now - (20 * vga_frame_period_us + 1000), 100u);
    // The clock stands exactly on the first microsecond of the retrace in frame 21, so the wait
    // must last until frame 22 begins.
    fake_clock_now = 21 * vga_frame_period_us + vga_retrace_start_us;  // retrace: to its end
    ASSERT_TRUE(call_guest(wait_retrace_end));
    EXPECT_EQ(regs.eax & 0x08, 0u);
    EXPECT_GE(fake_clock_now, 22 * vga_frame_period_us);
    EXPECT_LT(fake_clock_now, 22 * vga_frame_period_us + 100);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(palette_upload_test, set_dac_rgb_writes_one_entry_and_leaves_dx_at_the_data_port) {
    load_default_dac();
    const dac_colour next = get_dac_entry(0x18);
    // Only the low bytes count: AL is the index, DL red, BL green and CL blue. The upper bits hold
    // marks that must neither reach the DAC nor get lost. The colours are already 6-bit values and
    // arrive unshifted.
    regs.eax = 0x12345617;
    regs.edx = 0xabcd002a;
    regs.ebx = 0x77770015;
    regs.ecx = 0x8888003f;
    ASSERT_TRUE(call_guest(set_dac_rgb));
    const dac_colour c = get_dac_entry(0x17);
    EXPECT_EQ(c.red, 0x2a);
    EXPECT_EQ(c.green, 0x15);
    EXPECT_EQ(c.blue, 0x3f);
    // Only DX is replaced, by 3C9h, the DAC data port; the upper half keeps abcd.
    EXPECT_EQ(regs.edx, 0xabcd03c9u);
    EXPECT_EQ(regs.ebx, 0x77770015u);
    EXPECT_EQ(regs.ecx, 0x8888003fu);
    EXPECT_EQ(get_dac_entry(0x18).red, next.red);  // nothing further
    EXPECT_EQ(vga.dac_write_index, 0x18);
}

TEST_F(palette_upload_test, set_border_colour_clears_the_overscan_register_whatever_ebx_holds) {
    recording_double interrupts(rt_call_interrupt, 0, call_interrupt_for_real);
    // The overscan register starts out non-zero, so the 0 read below must come from the call.
    set_attribute_reg(0x11, 0x3f);
    regs.ebx = 0x00002a2a;
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(set_border_colour));
    EXPECT_EQ(vga.attribute[0x11], 0);
    EXPECT_EQ(regs.ebx, 0x00002a2au);
    EXPECT_TRUE(preserved({reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(interrupts.count(), 1u);
    EXPECT_EQ(interrupts.calls()[0].registers.eax, 0x10u);
    // EDX and EBX carry the same address, so one register block serves for both pointers of the
    // interrupt call.
    EXPECT_EQ(interrupts.calls()[0].registers.edx, interrupts.calls()[0].registers.ebx);
    EXPECT_EQ(interrupts.calls()[0].return_address, set_border_colour_address);
    // Only the stack below the caller's changes: the block and the saved registers.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

}  // namespace
