// Frames built from what guest code drew, compared pixel by pixel with
// reference pictures that ImageMagick draws from the same description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/devices/vga_frame.h"
#include "tests/host/devices/counting_allocator.h"
#include "tests/host/devices/vga_test_support.h"
#include "tests/support/picture_files.h"

namespace {

// Starts with a space so that results can be joined to each other and to the convert command; the
// quotes keep the primitive, which contains a space, one argument.
std::string point(rgb c, int x, int y) {
    return " -fill '" + colour_name(c) + "' -draw 'point " + std::to_string(x) + "," + std::to_string(y) + "'";
}

// Ties the emulated display to picture files: a test draws through guest memory and ports, and
// expect_frame_shows compares the result with a reference.
class vga_frame_test : public vga_fixture {
protected:
    // One object serves all builds of a test, so a build that writes nothing leaves the previous
    // picture in it.
    std::unique_ptr<indexed_frame> frame = std::make_unique<indexed_frame>();
    std::string folder;

    void SetUp() override {
        vga_fixture::SetUp();
        // Named after the running test, so that tests do not overwrite each other's pictures.
        folder = make_test_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so the base class
        // is still torn down.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        vga_fixture::TearDown();
    }

    void set_colour(u8 index, rgb c) { write_dac(index, c.red, c.green, c.blue); }

    // Builds the frame, writes it as a PNG, lets convert draw the reference
    // on a black background of the expected size and counts the differences.
    void expect_frame_shows(i32 width, i32 height, const std::string& drawing, const std::string& name) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_EQ(vga_frame(*frame), 1);
        ASSERT_EQ(frame->width, width);
        ASSERT_EQ(frame->height, height);
        std::vector<u32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Pixels are palette indices in rows of exactly the frame's width, so one running index
        // serves both arrays. The size checks above must come first, because the array is sized
        // from the expected values.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = frame->palette[frame->pixels[i]];
        const std::string built = folder + "/" + name + ".png";
        const std::string expected = folder + "/" + name + "_expected.png";
        ASSERT_TRUE(write_png(built, pixels.data(), width, height));
        // Antialiasing is off because blended edge pixels would count as differences; PNG24 keeps
        // the reference in RGB instead of a palette.
        ASSERT_EQ(0, run_command("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                 " xc:black +antialias" + drawing + " PNG24:'" + expected + "'"));
        EXPECT_EQ(count_differing_pixels(built, expected), 0) << name;
    }
};

// ---- 256 colours -----------------------------------------------------------

void fill_linear(int x0, int y0, int x1, int y1, u8 colour) {
    // Both corners are included: 10 to 99 fills 90 pixels. There is no clipping, so coordinates
    // must stay within 320 by 200.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) mem_write8(0xA0000 + static_cast<u32>(y * 320 + x), colour);
}

// Components are in the DAC's six-bit range, 0 to 63. The mixed values of brown and teal also show
// a wrong widening to eight bits, which 0 and 63 alone could hide.
constexpr rgb red = {63, 0, 0}, green = {0, 63, 0}, blue = {0, 0, 63}, white = {63, 63, 63};
constexpr rgb yellow = {63, 63, 0}, brown = {32, 16, 8}, teal = {1, 40, 33};

void draw_mode_13h_scene() {
    fill_linear(10, 10, 99, 49, 1);
    fill_linear(0, 100, 319, 109, 2);
    fill_linear(200, 120, 319, 199, 3);
    for (int y = 150; y <= 179; ++y)  // dword writes, as the game's copies make them
        for (int x = 40; x < 80; x += 4) mem_write32(0xA0000 + static_cast<u32>(y * 320 + x), 0x04040404);
    // The first and the last visible byte, offsets 0 and 63999, show a picture that is shifted or
    // cut by a single pixel.
    mem_write8(0xA0000, 200);
    mem_write8(0xA0000 + 199 * 320 + 319, 201);
}

// The rectangles passed as reference repeat the coordinates of draw_mode_13h_scene, so a change to
// the scene has to be made here and in the pixel mask test as well.
TEST_F(vga_frame_test, mode_13h_shows_linear_memory_with_the_dac_colours) {
    vga_set_mode(0x13);
    set_colour(1, red);
    set_colour(2, green);
    set_colour(3, blue);
    set_colour(4, yellow);
    set_colour(200, brown);
    set_colour(201, teal);
    draw_mode_13h_scene();
    expect_frame_shows(320, 200,
                       rectangle(red, 10, 10, 99, 49) + rectangle(green, 0, 100, 319, 109) +
                           rectangle(blue, 200, 120, 319, 199) + rectangle(yellow, 40, 150, 79, 179) +
                           point(brown, 0, 0) + point(teal, 319, 199),
                       "mode_13h");
}

TEST_F(vga_frame_test, pixel_mask_limits_256_colour_pixels_to_the_first_16_entries) {
    vga_set_mode(0x13);
    // What the drawn colours would show without the mask.
    for (u8 index : {1, 2, 3, 4, 200, 201}) set_colour(index, white);
    // What they show with it: 1-4 stay, C8h -> 8, C9h -> 9.
    set_colour(1, red);
    set_colour(2, green);
    set_colour(3, blue);
    set_colour(4, yellow);
    set_colour(8, brown);
    set_colour(9, teal);
    draw_mode_13h_scene();
    // Set after the drawing, so the mask has to act when the frame is built: memory still holds
    // C8h and C9h.
    vga_port_out(0x3C6, 0x0F);
    expect_frame_shows(320, 200,
                       rectangle(red, 10, 10, 99, 49) + rectangle(green, 0, 100, 319, 109) +
                           rectangle(blue, 200, 120, 319, 199) + rectangle(yellow, 40, 150, 79, 179) +
                           point(brown, 0, 0) + point(teal, 319, 199),
                       "pixel_mask");
}

// Mode 13h turned into the unchained layout the way the game does it.
void set_unchained_mode() {
    vga_set_mode(0x13);
    // In each call the third value keeps bits and the fourth sets them. Odd/even addressing and
    // chain-4 go off, and the CRTC changes from doubleword to byte addressing, so one address then
    // stands for four neighbouring pixels, one in each plane.
    change_indexed(0x3CE, 5, 0xEF, 0x00);
    change_indexed(0x3CE, 6, 0xFD, 0x00);
    change_indexed(0x3C4, 4, 0xF7, 0x04);
    change_indexed(0x3D4, 0x14, 0xBF, 0x00);
    change_indexed(0x3D4, 0x17, 0xFF, 0x40);
    // Runs after the switch, so it clears offsets 0 to F9FFh in the enabled planes, which covers
    // the pages at 0, 4000h and 8000h.
    for (u32 t = 0; t < 64000; t += 4) mem_write32(0xA0000 + t, 0);
}

void fill_unchained(u32 page, int x0, int y0, int x1, int y1, u8 colour) {
    // Pixel x lies in plane x & 3 at byte x / 4 of an 80-byte row: x = 102 is plane 2, byte 25.
    // Going plane by plane needs only four changes of the map mask.
    for (int plane = 0; plane < 4; ++plane) {
        write_sequencer(2, static_cast<u8>(1 << plane));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if ((x & 3) == plane) mem_write8(0xA0000 + page + static_cast<u32>(y * 80 + x / 4), colour);
    }
    // Enables all planes again; otherwise later writes would reach plane 3 only.
    write_sequencer(2, 0x0F);
}

TEST_F(vga_frame_test, mode_x_shows_the_page_at_the_start_address) {
    set_unchained_mode();
    set_colour(1, red);
    set_colour(2, green);
    set_colour(3, blue);
    set_colour(5, white);
    set_colour(6, yellow);
    // With all four planes enabled a byte covers four pixels, so 16000 bytes fill 320 by 200. The
    // pages on both sides of page 1 get colours of their own, so a wrong start address shows up as
    // white or yellow.
    for (u32 a = 0; a < 16000; ++a) mem_write8(0xA0000 + a, 5);              // page 0: all white
    for (u32 a = 0x8000; a < 0x8000 + 800; ++a) mem_write8(0xA0000 + a, 6);  // page 2: first rows yellow
    fill_unchained(0x4000, 1, 2, 102, 41, 1);
    fill_unchained(0x4000, 0, 150, 319, 153, 2);
    fill_unchained(0x4000, 250, 170, 319, 199, 3);
    // Start address 4000h, high byte in 0Ch and low byte in 0Dh.
    write_crtc(0x0C, 0x40);
    write_crtc(0x0D, 0x00);
    expect_frame_shows(
        320, 200,
        rectangle(red, 1, 2, 102, 41) + rectangle(green, 0, 150, 319, 153) + rectangle(blue, 250, 170, 319, 199),
        "mode_x_page_1");
}

// ---- 16 colours ------------------------------------------------------------

// Fills with write mode 2 (the colour's bits spread over the planes) or with
// set/reset in write mode 0, the bit mask cutting partial bytes; a read of
// each byte first loads the latches so that the other pixels stay.
void fill_planar(int bytes_per_row, int x0, int y0, int x1, int y1, u8 colour, bool use_set_reset) {
    if (use_set_reset) {
        write_graphics(5, 0x00);
        write_graphics(0, colour);
        write_graphics(1, 0x0F);
    } else {
        write_graphics(5, 0x02);
    }
    for (int y = y0; y <= y1; ++y) {
        for (int column = x0 / 8; column <= x1 / 8; ++column) {
            u8 mask = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = column * 8 + bit;
                // Bit 7 is the leftmost pixel. For x from 5 to 210, column 0 gets mask 07h (pixels
                // 5 to 7) and column 26 gets E0h (pixels 208 to 210).
                if (x >= x0 && x <= x1) mask |= static_cast<u8>(0x80 >> bit);
            }
            write_graphics(8, mask);
            const u32 address = 0xA0000 + static_cast<u32>(y * bytes_per_row + column);
            // Only the latch load counts; the value read is dropped. Without it the pixels outside
            // the mask would take on what an earlier read left in the latches.
            mem_read8(address);
            // With set/reset enabled on all planes the byte written has no influence; in write
            // mode 2 its low four bits are the colour.
            mem_write8(address, use_set_reset ? 0xFF : colour);
        }
    }
    // Back to plain writes: a set/reset enable or a partial bit mask left behind would change what
    // later writes store.
    write_graphics(1, 0x00);
    write_graphics(5, 0x00);
    write_graphics(8, 0xFF);
}

// Mode 12h colours go through the attribute palette: 1 -> DAC 01h,
// 6 -> 14h, 9 -> 39h, 10 -> 3Ah, 15 -> 3Fh.
void draw_mode_12h_scene() {
    vga_set_mode(0x12);
    write_dac(0x01, red.red, red.green, red.blue);
    write_dac(0x14, green.red, green.green, green.blue);
    write_dac(0x39, blue.red, blue.green, blue.blue);
    write_dac(0x3A, brown.red, brown.green, brown.blue);
    write_dac(0x3F, white.red, white.green, white.blue);
    // The rectangles do not overlap, so their order does not matter. Edges such as 5, 210 and 603
    // fall inside a byte and exercise the bit mask, with both ways of filling in use.
    fill_planar(80, 5, 8, 210, 99, 1, false);
    fill_planar(80, 300, 50, 639, 149, 6, false);
    fill_planar(80, 100, 200, 403, 350, 9, true);
    fill_planar(80, 0, 400, 639, 409, 15, false);
    fill_planar(80, 603, 440, 639, 479, 10, true);
}

TEST_F(vga_frame_test, mode_12h_shows_the_planes_through_the_attribute_palette) {
    draw_mode_12h_scene();
    expect_frame_shows(640, 480,
                       rectangle(red, 5, 8, 210, 99) + rectangle(green, 300, 50, 639, 149) +
                           rectangle(blue, 100, 200, 403, 350) + rectangle(white, 0, 400, 639, 409) +
                           rectangle(brown, 603, 440, 639, 479),
                       "mode_12h");

    // The pixel mask belongs to the 256-colour path only.
    const std::vector<u8> unmasked(frame->pixels, frame->pixels + 640 * 480);
    // The comparison is on palette indices, not colours: a mask applied here by mistake would turn
    // 39h into 09h.
    vga_port_out(0x3C6, 0x0F);
    ASSERT_EQ(vga_frame(*frame), 1);
    EXPECT_TRUE(std::equal(unmasked.begin(), unmasked.end(), frame->pixels));
}

TEST_F(vga_frame_test, colour_plane_enable_01h_shows_plane_0_only) {
    draw_mode_12h_scene();
    // Colours 6 and 10 lose all their bits and fall to the black background, so their rectangles
    // are missing from the reference.
    write_attribute(0x12, 0x01);
    // 1, 9 and 15 have bit 0 set and show as colour 1; 6 and 10 become colour 0.
    expect_frame_shows(
        640, 480, rectangle(red, 5, 8, 210, 99) + rectangle(red, 100, 200, 403, 350) + rectangle(red, 0, 400, 639, 409),
        "plane_0_only");
}

TEST_F(vga_frame_test, colour_select_replaces_the_high_bits_of_the_palette_registers) {
    vga_set_mode(0x12);
    // Four strips of eight pixels, one byte each, in the top row; the checks below read pixel 3 of
    // each strip.
    fill_planar(80, 0, 0, 7, 0, 1, true);
    fill_planar(80, 8, 0, 15, 0, 6, true);
    fill_planar(80, 16, 0, 23, 0, 9, true);
    fill_planar(80, 24, 0, 31, 0, 15, true);
    struct select_case {
        u8 mode_control, colour_select;
        u8 expected[4];
    };
    // Bits 2-3 of the select become bits 6-7 of the index: 0Ch turns 14h into D4h. With bit 7 of
    // the mode control, bits 0-1 also replace bits 4-5: 0Ah turns 14h into A4h. 1Ah gives the same
    // as 0Ah, since its bit 4 is not used.
    const select_case cases[] = {
        {0x01, 0x00, {0x01, 0x14, 0x39, 0x3F}},
        {0x01, 0x03, {0x01, 0x14, 0x39, 0x3F}},  // bits 0-1 count only with bit 7
        {0x01, 0x0C, {0xC1, 0xD4, 0xF9, 0xFF}},
        {0x81, 0x0A, {0xA1, 0xA4, 0xA9, 0xAF}},
        {0x81, 0x1A, {0xA1, 0xA4, 0xA9, 0xAF}},
    };
    for (const select_case& c : cases) {
        write_attribute(0x10, c.mode_control);
        write_attribute(0x14, c.colour_select);
        ASSERT_EQ(vga_frame(*frame), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(frame->pixels[i * 8 + 3], c.expected[i])
                << "mode control " << int(c.mode_control) << " select " << int(c.colour_select);
    }
}

TEST_F(vga_frame_test, mode_0dh_is_320_by_200_with_40_bytes_a_row) {
    vga_set_mode(0x0D);
    // The bottom right pixel is bit 0 of the last byte, 199 * 40 + 39 = 7999.
    fill_planar(40, 319, 199, 319, 199, 15, true);
    fill_planar(40, 0, 1, 0, 1, 9, false);
    ASSERT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 200);
    // This mode's attribute palette takes colour 15 to 17h and colour 9 to 11h.
    EXPECT_EQ(frame->pixels[199 * 320 + 319], 0x17);
    // Index 320 is the first pixel of the second row and 319 the last of the first, so a wrong row
    // length would move the set pixel.
    EXPECT_EQ(frame->pixels[320], 0x11);
    EXPECT_EQ(frame->pixels[319], 0x00);
}

// ---- geometry, palette, text mode -----------------------------------------

TEST_F(vga_frame_test, geometry_follows_the_crtc_and_is_capped_at_640_by_480) {
    struct geometry_case {
        const char* what;
        u32 mode;
        u8 horizontal_end;  // CRTC 01h, or 0 to keep the mode's
        bool tall;          // vertical display end beyond 480 rows
        i32 width, height;
    };
    // In 256 colours a character is four pixels wide: 9Fh gives 160 * 4 = 640, and FFh gives 1024,
    // capped at 640. The tall mode 12h case would have 479 + 512 + 1 = 992 rows and is capped at
    // 480.
    const geometry_case cases[] = {
        {"0Dh", 0x0D, 0, false, 320, 200},           {"11h", 0x11, 0, false, 640, 480},
        {"12h", 0x12, 0, false, 640, 480},           {"13h", 0x13, 0, false, 320, 200},
        {"13h at 9Fh", 0x13, 0x9F, false, 640, 200}, {"13h at FFh", 0x13, 0xFF, false, 640, 200},
        {"12h at FFh", 0x12, 0xFF, false, 640, 480}, {"12h tall", 0x12, 0, true, 640, 480},
        {"13h tall", 0x13, 0, true, 320, 456},  // (399 + 512 + 1) / 2
    };
    for (const geometry_case& c : cases) {
        vga_set_mode(c.mode);
        // Bit 7 of 11h locks CRTC registers 00h to 07h, which include both registers changed
        // below.
        write_crtc(0x11, vga.crtc[0x11] & 0x7F);  // lift the write protection
        if (c.horizontal_end) write_crtc(0x01, c.horizontal_end);
        // Bit 6 of the overflow register is bit 9 of the vertical display end, which adds 512
        // rows.
        if (c.tall) write_crtc(0x07, vga.crtc[0x07] | 0x40);
        ASSERT_EQ(vga_frame(*frame), 1) << c.what;
        EXPECT_EQ(frame->width, c.width) << c.what;
        EXPECT_EQ(frame->height, c.height) << c.what;
    }
    // Unchaining changes the addressing, not the display timing, so the size stays that of mode
    // 13h.
    set_unchained_mode();
    ASSERT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 200);
}

TEST_F(vga_frame_test, palette_widens_every_dac_entry_to_eight_bits) {
    vga_set_mode(0x13);
    // Six bits v widen to v * 4 + v / 16, so 63 reaches FFh: 32 becomes 82h, 16 becomes 41h and 62
    // becomes FBh. The entries are laid out as 00RRGGBBh.
    set_colour(0, {0, 63, 32});
    set_colour(255, {1, 16, 62});
    ASSERT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->palette[0], 0x0000FF82u);
    EXPECT_EQ(frame->palette[255], 0x000441FBu);
    EXPECT_EQ(frame->palette[15], 0x00FFFFFFu);
    // A second build has to pick up the changed entry, so a palette converted only once would fail
    // here.
    set_colour(15, {0, 0, 0});
    ASSERT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->palette[15], 0u);
}

TEST_F(vga_frame_test, text_mode_builds_nothing_and_writes_no_output) {
    vga_set_mode(0x13);
    // Gives the frame some content first, so that a build that clears its output would be noticed
    // as well.
    fill_linear(0, 0, 9, 9, 7);
    ASSERT_EQ(vga_frame(*frame), 1);
    const auto before = std::make_unique<indexed_frame>(*frame);
    vga_set_mode(0x03);
    mem_write8(0xB8000, 'A');
    EXPECT_EQ(vga_frame(*frame), 0);
    // Covers the whole object, so the size and the palette have to stay as they were along with
    // the pixels.
    EXPECT_EQ(std::memcmp(before.get(), frame.get(), sizeof(indexed_frame)), 0);
}

TEST_F(vga_frame_test, frame_build_allocates_nothing) {
    vga_set_mode(0x13);
    // This first build comes before the count is taken, so anything allocated only once is left
    // out.
    ASSERT_EQ(vga_frame(*frame), 1);
    const u64 before = allocation_count();
    int built = 0;
    for (u32 mode : {0x13u, 0x12u, 0x0Du}) {
        // The mode change lies inside the counted stretch, so it must not allocate either.
        vga_set_mode(mode);
        vga.pixel_mask = 0x0F;
        for (int i = 0; i < 3; ++i) built += vga_frame(*frame);
    }
    // Taken before the checks, so that nothing they allocate is counted. The total of 9, three
    // builds in each of three modes, shows that no build returned early with 0.
    const u64 after = allocation_count();
    EXPECT_EQ(built, 9);
    EXPECT_EQ(after, before);
}

}  // namespace
