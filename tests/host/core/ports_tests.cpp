// The port dispatch: the interrupt controller it models itself, the VGA
// register writes it decodes, the keyboard controller behind it, and what
// unknown ports do.
#include <gtest/gtest.h>

#include "host/core/log.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/devices/keyboard.h"
#include "host/devices/vga.h"
#include "tests/host/core/port_recorder.h"
#include "tests/support/log_capture.h"

namespace {

// The interrupt controller, keyboard, VGA and log level are globals, so they are reset before a
// test. The level is also put back afterwards for tests that do not use this fixture.
class ports_test : public ::testing::Test {
protected:
    void SetUp() override {
        pic = pic_state{};
        reset_keyboard();
        reset_vga();
        log_level = 0;
    }
    void TearDown() override { log_level = 0; }
};

TEST_F(ports_test, reading_the_master_request_bits_moves_a_queued_scancode_to_port_60h) {
    queue_key_event(0x1E, 1);
    // Bit 1 stands for the keyboard's request. Reading port 20h has a side effect here: it takes
    // the next queued scancode into the latch that port 60h reads.
    EXPECT_EQ(port_in8(0x20), 0x02);
    EXPECT_EQ(port_in8(0x60), 0x1E);
    EXPECT_EQ(port_in8(0x20), 0x00) << "nothing waits any more";
    EXPECT_EQ(port_in8(0x60), 0x1E) << "the latch keeps it";

    // The slave's request bits never take a scancode.
    queue_key_event(0x30, 1);
    // The second scancode stays queued, so port 60h still shows the first one.
    EXPECT_EQ(port_in8(0xA0), 0x00);
    EXPECT_EQ(port_in8(0x60), 0x1E);
    pic.mask[0] = 0xFB;
    // The low byte comes from port 20h and therefore delivers the waiting scancode; the next read
    // of port 60h proves it.
    EXPECT_EQ(port_in16(0x20), 0xFB02) << "20h, then 21h (the master mask) in the high byte";
    EXPECT_EQ(port_in8(0x60), 0x30);
}

TEST_F(ports_test, ocw3_selects_in_service_or_request_bits_per_controller) {
    pic.in_service[0] = 0x84;
    pic.in_service[1] = 0x21;
    queue_key_event(0x1E, 1);

    // 0Bh switches reads of port 20h to the in-service bits, 0Ah switches them back to the request
    // bits. Each controller keeps its own choice.
    port_out8(0x20, 0x0B);
    EXPECT_EQ(port_in8(0x20), 0x84);
    EXPECT_EQ(port_in8(0xA0), 0x00) << "the slave still shows its request bits";
    port_out8(0xA0, 0x0B);
    EXPECT_EQ(port_in8(0xA0), 0x21);
    // Answers 1 because 1Eh is still waiting. The call also removes it, so the next scancode
    // queued is the only one.
    EXPECT_EQ(take_scancode(), 1) << "reading the in-service bits takes no scancode";

    queue_key_event(0x30, 1);
    port_out8(0x20, 0x0A);
    EXPECT_EQ(port_in8(0x20), 0x02);
    EXPECT_EQ(port_in8(0x60), 0x30);

    // Other OCW3 forms (no read-register command) and initialisation words change nothing.
    port_out8(0x20, 0x09);  // bit 1 clear
    port_out8(0x20, 0x11);  // ICW1
    // The 0 is left from command 0Ah above; neither 09h nor 11h may alter it.
    EXPECT_EQ(pic.read_isr_select[0], 0);
    EXPECT_EQ(pic.in_service[0], 0x84);
}

// In these cases a command ends interrupts when bit 5 is set and bit 7 is clear. The level in the
// low bits is ignored: 61h clears all of A6h, not just bit 1. 5Fh lacks bit 5 and E0h has bit 7,
// so both leave A6h.
TEST_F(ports_test, end_of_interrupt_clears_every_in_service_bit_of_its_controller) {
    struct {
        u8 command;
        u8 left;
    } const cases[] = {
        {0x20, 0x00}, {0x60, 0x00}, {0x61, 0x00}, {0x67, 0x00}, {0x7F, 0x00},
        {0x0B, 0xA6}, {0x11, 0xA6}, {0x5F, 0xA6}, {0x80, 0xA6}, {0xE0, 0xA6},
    };
    for (const auto& c : cases) {
        for (int controller = 0; controller < 2; ++controller) {
            // Both controllers get the same bits, so a command that reached the wrong one would
            // show.
            pic.in_service[0] = pic.in_service[1] = 0xA6;
            port_out8(controller ? 0xA0 : 0x20, c.command);
            EXPECT_EQ(pic.in_service[controller], c.left) << std::hex << int(c.command) << " " << controller;
            EXPECT_EQ(pic.in_service[1 - controller], 0xA6) << "the other controller keeps its bits";
        }
    }
}

TEST_F(ports_test, masks_and_fixed_ports_read_back) {
    port_out8(0x21, 0xFB);
    port_out8(0xA1, 0x7F);
    EXPECT_EQ(port_in8(0x21), 0xFB);
    EXPECT_EQ(port_in8(0xA1), 0x7F);
    port_out8(0x61, 0x03);  // ignored
    // The read gives a fixed 20h and not the 03h just written.
    EXPECT_EQ(port_in8(0x61), 0x20);
    EXPECT_EQ(port_in8(0x64), 0x1C);
}

TEST_F(ports_test, wide_outs_go_byte_by_byte_to_consecutive_ports) {
    // The recorder has been running since program start and holds writes of earlier tests.
    reset_port_recorder();
    // The low byte 02h goes to the index port 3C4h, then the high byte 0Fh to the data port 3C5h,
    // so one word both selects and sets register 2.
    port_out16(0x3C4, 0x0F02);
    EXPECT_EQ(vga.sequencer_index, 2);
    EXPECT_EQ(vga.sequencer[2], 0x0F);
    EXPECT_EQ(port_in16(0x3C4), 0x0F02);

    port_out32(0x3CE, 0x12345608);  // 3CEh index 8, 3CFh bit mask 56h, 3D0h and 3D1h unused
    EXPECT_EQ(vga.graphics_index, 8);
    EXPECT_EQ(vga.graphics[8], 0x56);
    // The observer sees one entry per out with its full width, not the single bytes it is split
    // into.
    EXPECT_EQ(port_writes, (std::vector<port_write>{{2, 0x3C4, 0x0F02}, {4, 0x3CE, 0x12345608}}));
}

TEST_F(ports_test, crtc_write_protection_through_the_dispatch) {
    struct {
        u8 register_11;
        u8 index;
        u8 before;
        u8 after;
    } const cases[] = {
        {0x80, 0x07, 0x00, 0x10},                            // only bit 4 of register 7 changes
        {0x80, 0x07, 0xEF, 0xFF}, {0x80, 0x01, 0x4F, 0x4F},  // protected: nothing changes
        {0x80, 0x00, 0x5F, 0x5F}, {0x80, 0x09, 0x00, 0xFF},  // outside 00h-07h
        {0x00, 0x07, 0x00, 0xFF},                            // unprotected
        {0x00, 0x01, 0x4F, 0xFF},
    };
    for (const auto& c : cases) {
        // Set directly in the array, because writing through the ports would itself meet the
        // protection.
        vga.crtc[c.index] = c.before;
        // Index 11h goes in the low byte, its value in the high byte. Bit 7 of the value protects
        // registers 00h-07h, while 11h itself stays writable, which lets later rows lift the
        // protection.
        port_out16(0x3D4, static_cast<u16>(c.register_11 << 8 | 0x11));
        // Writes FFh to the register under test. Protected register 7 takes only bit 4 of it, so
        // 00h becomes 10h and EFh becomes FFh.
        port_out16(0x3D4, static_cast<u16>(0xFF00 | c.index));
        EXPECT_EQ(vga.crtc[c.index], c.after) << "11h=" << std::hex << int(c.register_11) << " index " << int(c.index);
    }
}

TEST_F(ports_test, dac_writes_fill_three_components_then_step_the_index) {
    port_out8(0x3C8, 5);
    port_out8(0x3C9, 0x7F);
    port_out8(0x3C9, 0x20);
    port_out8(0x3C9, 0x01);
    // Components keep 6 bits, so 7Fh is stored as 3Fh.
    EXPECT_EQ(vga.dac[5][0], 0x3F);
    EXPECT_EQ(vga.dac[5][1], 0x20);
    EXPECT_EQ(vga.dac[5][2], 0x01);
    EXPECT_EQ(vga.dac_write_index, 6);
    // The index has stepped to 6 after three components, so this byte is the first component of
    // entry 6.
    port_out8(0x3C9, 0x15);
    EXPECT_EQ(vga.dac[6][0], 0x15);
}

TEST_F(ports_test, unknown_ports_read_ffh_swallow_writes_and_trace_at_level_2) {
    struct {
        u32 level;
        u16 port;
        bool traced;
    } const cases[] = {
        {2, 0x300, true}, {3, 0x300, true}, {1, 0x300, false}, {0, 0x300, false}, {3, 0x201, false},
    };
    for (const auto& c : cases) {
        log_level = c.level;
        log_capture log;
        EXPECT_EQ(port_in8(c.port), 0xFF);
        // The trace has to appear exactly when the row says so: for port 300h above level 1, for
        // port 201h not even at level 3.
        EXPECT_EQ(log.contains("in8 " + std::string(c.port == 0x300 ? "0300" : "0201")), c.traced)
            << c.level << " " << c.port;
        if (c.port == 0x201) {
            EXPECT_TRUE(log.lines().empty()) << "the game port reads without a trace";
        }
    }
    log_level = 2;
    log_capture log;
    port_out8(0x300, 0x5A);
    port_out8(0x3DF, 0x12);  // an unused VGA port: ignored without a trace
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"out8 0300 5a"}));
}

// A device of the test's own on the Sound Blaster's mixer ports and an
// otherwise unknown one: it answers before the machine's devices, only for
// what it claims, and unplugged the machine answers again.
u16 plugged_writes[4];
u32 plugged_write_count;
bool plugged_claims(u16 port) { return port == 0x224 || port == 0x225 || port == 0x300; }
// The answer depends on the port, so a wide read shows which byte came from where: 224h gives 25h
// and 225h gives 26h, together 2625h.
u8 plugged_in8(u16 port) { return static_cast<u8>(port + 1); }
void plugged_out8(u16 port, u8 value) {
    // Port and value are packed into one word: 07h to port 224h is stored as 2240h ^ 07h = 2247h.
    // Writes beyond the fourth are counted but not stored, so the array cannot overrun.
    if (plugged_write_count < 4) plugged_writes[plugged_write_count] = static_cast<u16>(port << 4 ^ value);
    ++plugged_write_count;
}
constexpr port_device plugged_device = {plugged_claims, plugged_in8, plugged_out8};

TEST_F(ports_test, a_plugged_device_takes_the_ports_it_claims_before_the_machines_own) {
    plugged_write_count = 0;
    // Set before plugging in, so the later read shows that unclaimed ports still reach the
    // interrupt controller.
    port_out8(0x21, 0xB8);
    plug_port_device(&plugged_device);
    EXPECT_EQ(port_in8(0x300), 0x01);
    EXPECT_EQ(port_in16(0x224), 0x2625) << "both bytes from the device";
    EXPECT_EQ(port_in8(0x21), 0xB8) << "a port it does not claim";
    // Split like any wide out: 07h goes to port 224h, then 5Ah to port 225h.
    port_out16(0x224, 0x5A07);
    port_out8(0x300, 0x33);
    port_out8(0x21, 0xB9);
    EXPECT_EQ(plugged_write_count, 3u);
    EXPECT_EQ(plugged_writes[0], 0x224 << 4 ^ 0x07);
    EXPECT_EQ(plugged_writes[1], 0x225 << 4 ^ 0x5A);
    EXPECT_EQ(plugged_writes[2], 0x300 << 4 ^ 0x33);
    EXPECT_EQ(port_in8(0x21), 0xB9);
    // The plugged device outlives the test unless it is removed, and later tests would then find
    // their ports claimed.
    plug_port_device(nullptr);
    EXPECT_EQ(port_in8(0x300), 0xFF);
    port_out8(0x300, 0x44);
    EXPECT_EQ(plugged_write_count, 3u);
}

}  // namespace
