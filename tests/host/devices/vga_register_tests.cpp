// The adapter's register file through its ports, the display timing of input
// status 1, the DAC and the mode sets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/host/devices/vga_test_support.h"

namespace {

using vga_register_test = vga_fixture;

// Drives the adapter with port reads and writes, then checks both what the ports return and the
// fields of the shared `vga` state. Most tests start from the reset done by the fixture's SetUp;
// the status tests add a clock whose time they set by hand, and the last test runs without guest
// memory. Order matters throughout: an index write picks the register for the next data access, a
// status read returns the attribute port to its index phase, and DAC accesses advance through the
// components on their own.
TEST_F(vga_register_test, index_and_data_ports) {
    vga_port_out(0x3C4, 0x02);
    vga_port_out(0x3C5, 0x0F);
    EXPECT_EQ(vga.sequencer_index, 0x02);
    EXPECT_EQ(vga.sequencer[2], 0x0F);
    EXPECT_EQ(vga_port_in(0x3C4), 0x02);
    EXPECT_EQ(vga_port_in(0x3C5), 0x0F);

    // Indices wrap to the size of each register file.
    write_sequencer(0x0C, 0x33);
    // 0Ch modulo 8 is 4. In the same way graphics index 18h reaches register 8 and CRTC index 2Dh
    // reaches 0Dh.
    EXPECT_EQ(vga.sequencer[4], 0x33);
    write_graphics(0x18, 0x44);
    EXPECT_EQ(vga.graphics[8], 0x44);
    EXPECT_EQ(vga_port_in(0x3CF), 0x44);
    write_crtc(0x2D, 0x55);
    EXPECT_EQ(vga.crtc[0x0D], 0x55);
    EXPECT_EQ(vga_port_in(0x3D5), 0x55);
    write_indexed(0x3B4, 0x0C, 0x66);  // monochrome CRTC ports reach the same registers
    EXPECT_EQ(vga.crtc[0x0C], 0x66);
    EXPECT_EQ(vga_port_in(0x3B5), 0x66);
    write_attribute(0x32, 0x77);
    EXPECT_EQ(vga.attribute[0x12], 0x77);
    // The index reads back as written, 32h with bit 5 still set, although the data went to
    // register 12h.
    EXPECT_EQ(vga_port_in(0x3C0), 0x32);
    EXPECT_EQ(vga_port_in(0x3C1), 0x77);

    vga_port_out(0x3C2, 0xE3);
    EXPECT_EQ(vga_port_in(0x3CC), 0xE3);
    EXPECT_EQ(vga_port_in(0x3C2), 0x10);  // input status 0
    vga_port_out(0x3C6, 0x0F);
    EXPECT_EQ(vga_port_in(0x3C6), 0x0F);
    EXPECT_EQ(vga_port_in(0x3C7), 0x03);
    // Ports with nothing to read answer FFh; the port number is streamed so that a failure names
    // it.
    for (u16 port : {0x3B0, 0x3C3, 0x3CA, 0x3D0, 0x3DF}) EXPECT_EQ(vga_port_in(port), 0xFF) << port;
}

TEST_F(vga_register_test, writes_to_unused_ports_change_nothing) {
    vga_set_mode(0x13);
    // The snapshot covers the whole adapter state, planes included, so a stray write to video
    // memory would show up as well.
    auto before = std::make_unique<vga_state>(vga);
    for (u16 port = 0x3B0; port <= 0x3DF; ++port) {
        // These are the ports that accept writes. Some readable ports are missing from the list on
        // purpose: 3C1h, 3CCh, 3BAh and 3DAh return values, but a write to them must have no
        // effect.
        const bool decoded = port == 0x3B4 || port == 0x3B5 || port == 0x3D4 || port == 0x3D5 ||
                             (port >= 0x3C0 && port <= 0x3C9 && port != 0x3C1 && port != 0x3C3) || port == 0x3CE ||
                             port == 0x3CF;
        if (!decoded) vga_port_out(port, 0xA5);
    }
    EXPECT_EQ(std::memcmp(before.get(), &vga, sizeof vga), 0);
}

TEST_F(vga_register_test, crtc_write_protection_leaves_only_line_compare_bit_8) {
    for (u16 index_port : {0x3D4, 0x3B4}) {
        // The previous pass leaves changed values in registers 1 and 7, so each port pair starts
        // from a new reset.
        reset_vga();
        // Bit 7 of register 11h locks registers 00h to 07h.
        write_indexed(index_port, 0x11, 0x80);
        // Read after the lock is set, these are the values the blocked writes below must leave in
        // place.
        const u8 r7 = vga.crtc[7], r1 = vga.crtc[1], r0 = vga.crtc[0];
        write_indexed(index_port, 0x07, 0xFF);
        // Of the FFh written, only bit 4 gets through the lock; the other seven bits keep their
        // old values.
        EXPECT_EQ(vga.crtc[7], r7 | 0x10);
        write_indexed(index_port, 0x27, 0x00);  // same register, index bit 5 set
        EXPECT_EQ(vga.crtc[7], r7 & ~0x10);
        write_indexed(index_port, 0x01, 0x12);
        // Index 20h wraps to register 0, so the lock has to be tested on the wrapped index and not
        // on the raw one.
        write_indexed(index_port, 0x20, 0x34);
        EXPECT_EQ(vga.crtc[1], r1);
        EXPECT_EQ(vga.crtc[0], r0);
        write_indexed(index_port, 0x13, 0x50);  // outside 00h-07h: not protected
        EXPECT_EQ(vga.crtc[0x13], 0x50);

        // Register 11h lies outside the range it locks, so a guest can always clear bit 7 again
        // and write the registers in full.
        write_indexed(index_port, 0x11, 0x00);
        write_indexed(index_port, 0x07, 0xFF);
        write_indexed(index_port, 0x01, 0x12);
        EXPECT_EQ(vga.crtc[7], 0xFF);
        EXPECT_EQ(vga.crtc[1], 0x12);
    }
}

TEST_F(vga_register_test, attribute_flip_flop_alternates_and_status_read_resets_it) {
    // The read puts the flip-flop into its index phase whatever came before, so the next write to
    // 3C0h is an index and the one after it is data.
    vga_port_in(0x3DA);
    vga_port_out(0x3C0, 0x10);
    vga_port_out(0x3C0, 0x41);
    EXPECT_EQ(vga.attribute[0x10], 0x41);
    vga_port_out(0x3C0, 0x11);  // an index again
    EXPECT_EQ(vga.attribute_index, 0x11);
    vga_port_in(0x3DA);
    vga_port_out(0x3C0, 0x12);  // after the read: an index, not data for 11h
    EXPECT_EQ(vga.attribute_index, 0x12);
    EXPECT_EQ(vga.attribute[0x11], 0x00);
    vga_port_out(0x3C0, 0x01);
    EXPECT_EQ(vga.attribute[0x12], 0x01);
    // Saved so the end of the test can show that 14h was taken as an index and not stored in
    // register 13h.
    const u8 panning = vga.attribute[0x13];
    vga_port_out(0x3C0, 0x13);
    vga_port_in(0x3BA);  // the monochrome status port resets it too
    vga_port_out(0x3C0, 0x14);
    EXPECT_EQ(vga.attribute_index, 0x14);
    EXPECT_EQ(vga.attribute[0x13], panning);
}

TEST_F(vga_register_test, dac_ports_step_through_entries_and_components) {
    vga_port_out(0x3C8, 5);
    vga_port_out(0x3C9, 0xFF);
    vga_port_out(0x3C9, 0x20);
    vga_port_out(0x3C9, 0x41);
    // Components hold six bits: FFh is stored as 3Fh and 41h as 01h.
    EXPECT_EQ(vga.dac[5][0], 0x3F);
    EXPECT_EQ(vga.dac[5][1], 0x20);
    EXPECT_EQ(vga.dac[5][2], 0x01);
    // The third component completes entry 5 and moves the index on, so the next write lands in
    // entry 6 without a new index.
    EXPECT_EQ(vga_port_in(0x3C8), 6);
    vga_port_out(0x3C9, 0x07);
    EXPECT_EQ(vga.dac[6][0], 0x07);

    // Rewriting the index starts again at red; the index wraps after entry 255.
    vga_port_out(0x3C8, 0xFF);
    // 1, 2 and 3 fill entry 255 and 4 becomes the red of entry 0. The index then reads 0, since
    // that entry is not complete yet.
    for (u8 v : {1, 2, 3, 4}) vga_port_out(0x3C9, v);
    EXPECT_EQ(vga.dac[255][0], 1);
    EXPECT_EQ(vga.dac[255][2], 3);
    EXPECT_EQ(vga.dac[0][0], 4);
    EXPECT_EQ(vga_port_in(0x3C8), 0);

    // Reading has its own start index, set through 3C7h, and steps through red, green and blue as
    // writing does.
    vga_port_out(0x3C7, 5);
    EXPECT_EQ(vga_port_in(0x3C9), 0x3F);
    EXPECT_EQ(vga_port_in(0x3C9), 0x20);
    EXPECT_EQ(vga_port_in(0x3C9), 0x01);
    EXPECT_EQ(vga_port_in(0x3C9), 0x07);  // entry 6, red
    vga_port_out(0x3C7, 255);
    vga_port_in(0x3C9);
    vga_port_in(0x3C9);
    vga_port_in(0x3C9);
    EXPECT_EQ(vga_port_in(0x3C9), 4);  // wrapped to entry 0

    // The helper functions apply the same limits as the ports: index 107h wraps to 7, and 7Fh is
    // cut to 3Fh.
    set_dac_entry(0x107, 0x41, 0x7F, 0xC0);
    const dac_colour c = get_dac_entry(7);
    EXPECT_EQ(c.red, 0x01);
    EXPECT_EQ(c.green, 0x3F);
    EXPECT_EQ(c.blue, 0x00);
    set_attribute_reg(0x31, 0x22);
    EXPECT_EQ(vga.attribute[0x11], 0x22);
}

// Input status 1 over a controlled clock. 100002 is a multiple of the frame
// period; its bit 4 is clear and that of 100018 is set.
class vga_status_test : public vga_fixture {
protected:
    // 7 * 14286 = 100002, so a phase passed to poll_at counts from the start of a frame.
    static constexpr u64 period_start = 100002;
    void SetUp() override {
        vga_fixture::SetUp();
        install_test_clock();
    }
    // Sets the clock to an absolute time instead of advancing it, so repeated calls with one phase
    // poll at a standstill.
    u8 poll_at(u64 phase) {
        test_now = period_start + phase;
        return vga_port_in(0x3DA);
    }
};

TEST_F(vga_status_test, retrace_shows_in_the_last_1286_us_of_each_period) {
    // Bit 3 is the retrace and bit 0 is set with it, whatever the 16 us toggle says: the time here
    // is 113002, whose bit 4 is clear.
    EXPECT_EQ(poll_at(13000), 0x09);
    EXPECT_EQ(poll_at(14285), 0x09);
    EXPECT_EQ(poll_at(14286 * 3 + 13500), 0x09);
    // One microsecond before the retrace starts, bit 0 follows the toggle again.
    EXPECT_EQ(poll_at(12999), 0x00);
    EXPECT_EQ(poll_at(0), 0x00);
    EXPECT_EQ(poll_at(16), 0x01);  // display enable toggles every 16 us
    EXPECT_EQ(poll_at(32), 0x00);
    EXPECT_EQ(poll_at(48), 0x01);
    EXPECT_EQ(vga_port_in(0x3BA), 0x01);
    EXPECT_EQ(test_sleep_count, 0u);
}

TEST_F(vga_status_test, endless_polling_pauses_once_per_201_polls_when_time_remains) {
    // 200 polls are free; the next one finds the count used up, sleeps 500 us and sets the count
    // back to 0. At phase 5000 the retrace is still 8000 us away.
    for (int i = 0; i < 200; ++i) poll_at(5000);
    EXPECT_EQ(test_sleep_count, 0u);
    EXPECT_EQ(vga.status_poll_count, 200);
    poll_at(5000);
    EXPECT_EQ(test_sleep_count, 1u);
    EXPECT_EQ(test_slept_us, 500u);
    EXPECT_EQ(vga.status_poll_count, 0);
    for (int i = 0; i < 200; ++i) poll_at(5000);
    EXPECT_EQ(test_sleep_count, 1u);

    // Close to the retrace the count starts again without a pause.
    poll_at(12000);
    EXPECT_EQ(test_sleep_count, 1u);
    EXPECT_EQ(vga.status_poll_count, 0);

    // Polls during the retrace count but never pause; the first poll after it pays.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(poll_at(13100), 0x09);
    EXPECT_EQ(test_sleep_count, 1u);
    EXPECT_EQ(vga.status_poll_count, 300);
    // Phase 100 of the next frame: the 300 polls counted so far are over the limit and much time
    // remains, so one pause follows and clears the count.
    poll_at(14286 + 100);
    EXPECT_EQ(test_sleep_count, 2u);
    EXPECT_EQ(vga.status_poll_count, 0);
}

TEST_F(vga_register_test, mode_set_loads_the_register_set_and_the_bios_mode_byte) {
    vga_set_mode(0x13);
    EXPECT_EQ(get_video_mode(), 0x13u);
    EXPECT_EQ(*guest_ptr(0x449), 0x13);
    EXPECT_EQ(vga.misc_output, 0x63);
    // Only the five registers a mode set loads are compared; the array is longer.
    const u8 sequencer[5] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
    EXPECT_EQ(std::memcmp(vga.sequencer, sequencer, 5), 0);
    EXPECT_EQ(vga.crtc[0x09], 0x41);
    EXPECT_EQ(vga.crtc[0x14], 0x40);
    EXPECT_EQ(vga.crtc[0x17], 0xA3);
    EXPECT_EQ(vga.crtc[0x18], 0xFF);
    EXPECT_EQ(vga.graphics[5], 0x40);
    EXPECT_EQ(vga.graphics[8], 0xFF);
    EXPECT_EQ(vga.attribute[0x10], 0x41);
    EXPECT_EQ(vga.attribute[0x14], 0x00);

    vga_set_mode(0x11);
    // A copy is needed because the next mode set overwrites `vga`. Modes 11h and 12h must agree in
    // all CRTC and attribute registers.
    auto mode_11 = std::make_unique<vga_state>(vga);
    vga_set_mode(0x12);
    EXPECT_EQ(std::memcmp(mode_11->crtc, vga.crtc, sizeof vga.crtc), 0);
    EXPECT_EQ(std::memcmp(mode_11->attribute, vga.attribute, sizeof vga.attribute), 0);
    EXPECT_EQ(vga.misc_output, 0xE3);
    EXPECT_EQ(vga.attribute[0x06], 0x14);
    EXPECT_EQ(vga.crtc[0x12], 0xDF);

    vga_set_mode(0x55);  // unknown: the text set
    // The requested number is kept even though the registers come from the text set.
    EXPECT_EQ(get_video_mode(), 0x55u);
    EXPECT_EQ(vga.misc_output, 0x67);
    EXPECT_EQ(vga.graphics[6], 0x0E);
    EXPECT_EQ(vga.attribute[0x10], 0x0C);
    EXPECT_EQ(vga.attribute[0x13], 0x08);
}

TEST_F(vga_register_test, mode_set_keeps_indices_masks_latches_and_registers_outside_its_set) {
    vga_set_mode(0x12);
    vga_port_out(0x3C4, 0x02);
    vga_port_out(0x3CE, 0x08);
    vga_port_out(0x3D4, 0x0C);
    vga_port_out(0x3C6, 0x0F);
    vga_port_out(0x3C8, 0x21);
    vga_port_out(0x3C9, 0x01);
    vga_port_out(0x3C0, 0x10);  // flip-flop now 1
    // Written directly into the state, because going through the ports would change the sequencer
    // and CRTC indices set above.
    vga.latches[2] = 0x5A;
    vga.sequencer[6] = 0x66;
    vga.crtc[0x1F] = 0x77;
    vga_set_mode(0x13);
    // The ports were left halfway through their sequences, and the mode set must not disturb that:
    // the attribute port still expects data, and the DAC still expects green for entry 21h.
    EXPECT_EQ(vga.sequencer_index, 0x02);
    EXPECT_EQ(vga.graphics_index, 0x08);
    EXPECT_EQ(vga.crtc_index, 0x0C);
    EXPECT_EQ(vga.attribute_index, 0x10);
    EXPECT_EQ(vga.attribute_flip_flop, 1);
    EXPECT_EQ(vga.pixel_mask, 0x0F);
    EXPECT_EQ(vga.dac_write_index, 0x21);
    EXPECT_EQ(vga.dac_write_component, 1);
    EXPECT_EQ(vga.latches[2], 0x5A);
    EXPECT_EQ(vga.sequencer[6], 0x66);
    EXPECT_EQ(vga.crtc[0x1F], 0x77);
}

TEST_F(vga_register_test, bit_7_keeps_video_memory_and_mode_3_keeps_the_palette) {
    vga_set_mode(0x0D);
    vga.planes[2][0x1234] = 0xAB;
    set_dac_entry(1, 10, 20, 30);
    // 8Dh is mode 0Dh with bit 7 set. The bit is stripped before the mode is stored, both in the
    // adapter and in the BIOS byte.
    vga_set_mode(0x8D);
    EXPECT_EQ(get_video_mode(), 0x0Du);
    EXPECT_EQ(*guest_ptr(0x449), 0x0D);
    EXPECT_EQ(vga.planes[2][0x1234], 0xAB);
    EXPECT_EQ(get_dac_entry(1).red, 0);  // default palette reloaded all the same

    // Set again because the last mode set put the default colour back.
    set_dac_entry(1, 10, 20, 30);
    vga_set_mode(0x03);
    // Without bit 7 the planes are cleared, even in mode 3, which leaves the palette alone.
    EXPECT_EQ(vga.planes[2][0x1234], 0x00);
    EXPECT_EQ(get_dac_entry(1).green, 20);
    vga_set_mode(0x01);
    EXPECT_EQ(get_dac_entry(1).green, 0);
    EXPECT_EQ(get_dac_entry(1).blue, 42);
}

TEST_F(vga_register_test, reset_gives_text_registers_default_palette_and_clear_planes) {
    vga_set_mode(0x13);
    // In chain-4 addressing this address reaches plane 0 at offset 10h, the byte checked after the
    // reset.
    mem_write8(0xA0010, 0x99);
    *guest_ptr(0x449) = 0x13;
    vga_port_out(0x3C6, 0x0F);
    reset_vga();
    EXPECT_EQ(get_video_mode(), 3u);
    EXPECT_EQ(*guest_ptr(0x449), 0x13);  // the BIOS data area is not the adapter's
    EXPECT_EQ(vga.planes[0][0x10], 0);
    EXPECT_EQ(vga.pixel_mask, 0xFF);
    EXPECT_EQ(vga.misc_output, 0x67);
    EXPECT_EQ(vga.sequencer[4], 0x02);
    EXPECT_EQ(vga.graphics[6], 0x0E);

    struct entry {
        u32 index;
        u8 red, green, blue;
    };
    // Samples from different parts of the default palette. The rows from 32 up equal the index
    // times 7, 13 and 3, modulo 64: 33 gives 231, 429 and 99, hence 39, 45 and 35.
    const entry expected[] = {
        {0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0},   {8, 21, 21, 21},  {15, 63, 63, 63}, {16, 0, 0, 0},
        {20, 16, 16, 16}, {30, 58, 58, 58}, {31, 63, 63, 63}, {32, 32, 32, 32}, {33, 39, 45, 35}, {255, 57, 51, 61},
    };
    for (const entry& e : expected) {
        const dac_colour c = get_dac_entry(e.index);
        EXPECT_EQ(c.red, e.red) << e.index;
        EXPECT_EQ(c.green, e.green) << e.index;
        EXPECT_EQ(c.blue, e.blue) << e.index;
    }
}

// Uses plain TEST, as the fixture would set up guest memory. With a null base the mode set has to
// skip the BIOS mode byte and still record the mode in the adapter.
TEST(vga_mode_set_between_runs, leaves_guest_memory_alone_when_there_is_none) {
    // ASSERT and not EXPECT: with memory present the rest would prove nothing.
    ASSERT_EQ(guest_memory_base, nullptr);
    reset_vga();
    vga_set_mode(0x13);
    EXPECT_EQ(get_video_mode(), 0x13u);
}

}  // namespace
