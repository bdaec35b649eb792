// Reads and writes whose guest buffer meets the VGA window go byte by byte
// through the adapter, as the guest's own accesses would. Native: the real
// adapter is linked here (the Windows-side test program records the window
// accesses in its place).
#include <gtest/gtest.h>

#include <string>

#include "host/devices/vga.h"
#include "tests/support/dos_call_fixture.h"

namespace {

std::string patterned(u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += static_cast<char>(i * 7 + i / 251 + 3);
    return s;
}

// The byte a guest address of the window shows in mode 13h (chain-4).
u8 mode13_byte(u32 address) {
    const u32 offset = address - 0xA0000;
    return vga.planes[offset & 3][offset & 0xFFFC];
}

class dos_vga_transfer_test : public dos_call_test {
protected:
    void SetUp() override {
        dos_call_test::SetUp();
        reset_vga();
        vga_set_mode(0x13);
    }
    void TearDown() override {
        reset_vga();
        dos_call_test::TearDown();
    }
};

TEST_F(dos_vga_transfer_test, a_read_whose_last_bytes_reach_the_window_puts_them_in_the_planes) {
    const std::string data = patterned(0x40);
    write_file(folders.save + "/PICTURE.DAT", data);
    const int h = open("C:\\PICTURE.DAT", 0);
    EXPECT_EQ(read(h, 0x9FFF0, 0x40), 0x40);
    EXPECT_EQ(read_guest_text(0x9FFF0, 16), data.substr(0, 16));
    for (u32 i = 0; i < 0x30; ++i) EXPECT_EQ(mode13_byte(0xA0000 + i), static_cast<u8>(data[16 + i])) << i;
    for (u32 i = 0; i < 0x30; ++i) EXPECT_EQ(*guest_ptr(0xA0000 + i), 0) << i;  // not guest memory
}

TEST_F(dos_vga_transfer_test, a_read_that_spans_the_whole_window_goes_through_the_adapter) {
    // Neither the first nor the last byte lies in the window; the bytes between do.
    const std::string data = patterned(0x30000);
    write_file(folders.save + "/BIG.DAT", data);
    const int h = open("C:\\BIG.DAT", 0);
    EXPECT_EQ(read(h, 0x98000, 0x30000), 0x30000);
    EXPECT_EQ(read_guest_text(0x98000, 0x8000), data.substr(0, 0x8000));
    for (u32 a = 0xA0000; a < 0xB0000; ++a) ASSERT_EQ(mode13_byte(a), static_cast<u8>(data[a - 0x98000])) << a;
    for (u32 a = 0xA0000; a < 0xC0000; ++a) ASSERT_EQ(*guest_ptr(a), 0) << a;
    EXPECT_EQ(read_guest_text(0xB0000, 4), std::string(4, '\xFF'));  // outside mode 13h's map
    EXPECT_EQ(read_guest_text(0xC0000, 0x8000), data.substr(0x28000));
}

TEST_F(dos_vga_transfer_test, a_write_takes_window_bytes_from_the_adapter) {
    const std::string picture = patterned(0x20);
    write_guest_bytes(0xA0000, picture);  // through the adapter into the planes
    write_guest_bytes(0x9FFF8, "guestmem");
    *guest_ptr(0xA0000) = 'X';  // what a direct read would wrongly take
    const int h = create("C:\\SHOT.DAT");
    EXPECT_EQ(write(h, 0x9FFF8, 0x28), 0x28);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(read_file(folders.save + "/SHOT.DAT"), "guestmem" + picture);
}

}  // namespace
