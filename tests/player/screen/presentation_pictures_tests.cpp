// What the viewer sees of a movie frame: a centred 160 x 100 picture of four
// coloured quarters presented after its palette, in mode 13h and in mode X
// with the split DAC, built by the real VGA and compared with ImageMagick's
// drawing of the four rectangles.
#include <memory>
#include <string>
#include <vector>

#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/screen/entries.h"
#include "tests/player/screen/screen_fixture.h"
#include "tests/support/picture_files.h"

namespace {

using namespace zuzi;
namespace display = player_display_state;

constexpr u32 palette_address = 0x380000;

class player_presentation_pictures_test : public screen_fixture {
protected:
    void SetUp() override {
        screen_fixture::SetUp();
        mem_write32(player_main_data::frame_row_length, 320);
        for (u32 i = 0; i < 256; ++i) mem_write8(display::gamma_table + i, static_cast<u8>(i));
    }
    // The player's start for a centred 160 x 100 movie of four colours.
    void start(bool mode_x, bool split) {
        set_mode_13h();
        if (mode_x) {
            ASSERT_TRUE(call_guest(init_mode_x));
        }
        mem_write32(display::mode_x_flag, mode_x ? 1 : 0);
        mem_write32(display::video_flags, split ? 0x10 : 0x08);
        mem_write32(display::colour_count, 4);
        mem_write32(display::picture_width, 160);
        mem_write32(display::picture_rows, 100);
        const u32 origin = mode_x ? 0xa0000 + 50 * 80 + 20 : 0xa0000 + 50 * 320 + 80;
        mem_write32(display::back_page_origin, origin);
        mem_write32(display::front_page_origin, mode_x ? origin + 0x8000 : origin);
        mem_write32(display::front_page_start, mode_x ? 0x8000 : 0);
    }
    // One decoded frame handed over as decode_frame hands it: its palette
    // (four colours, each a shade of `tone`), then the picture of quarters
    // holding the values 1 to 4.
    void present_frame(u32 tone) {
        for (u32 k = 0; k < 4; ++k) {
            mem_write8(palette_address + 3 * k, (tone * 13 + 16 * k) & 0x3f);
            mem_write8(palette_address + 3 * k + 1, (tone * 29 + 40 - 9 * k) & 0x3f);
            mem_write8(palette_address + 3 * k + 2, (tone * 7 + 5 * k) & 0x3f);
        }
        std::vector<u8> picture(64000, 0);
        for (u32 y = 0; y < 100; ++y)
            for (u32 x = 0; x < 160; ++x) picture[320 * y + x] = static_cast<u8>(1 + (x >= 80) + 2 * (y >= 50));
        write_frame(buffer_a, picture);
        regs.eax = palette_address;
        ASSERT_TRUE(call_guest(palette_callback));
        regs.eax = buffer_a;
        ASSERT_TRUE(call_guest(present_frame_modex));
    }
    // Differing pixels between the shown frame and the drawing of the four
    // quarters in palette entries k = 0..3 of the colours of the last frame.
    long differing_pixels(const std::string& name) {
        const std::string folder = make_test_folder(name);
        const std::string built = folder + "/built.png", reference = folder + "/expected.png";
        auto frame = std::make_unique<indexed_frame>();
        if (vga_frame(*frame) != 1 || frame->width != 320 || frame->height != 200) return -1;
        std::vector<u32> colours(64000);
        for (u32 i = 0; i < colours.size(); ++i) colours[i] = frame->palette[frame->pixels[i]];
        if (!write_png(built, colours.data(), 320, 200)) return -1;
        std::string steps;
        for (u32 k = 0; k < 4; ++k) {
            const rgb c{mem_read8(palette_address + 3 * k), mem_read8(palette_address + 3 * k + 1),
                        mem_read8(palette_address + 3 * k + 2)};
            const int x0 = 80 + 80 * static_cast<int>(k & 1), y0 = 50 + 50 * static_cast<int>(k >> 1);
            steps += rectangle(c, x0, y0, x0 + 79, y0 + 49);
        }
        if (run_command("convert -size 320x200 xc:black +antialias" + steps + " PNG24:" + shell_quote(reference)) != 0)
            return -1;
        return count_differing_pixels(built, reference);
    }
};

TEST_F(player_presentation_pictures_test, mode_13h_shows_the_centred_picture_in_its_palette) {
    start(false, false);
    present_frame(1);
    EXPECT_EQ(differing_pixels("player_screen_13h"), 0);
}

TEST_F(player_presentation_pictures_test, mode_x_with_the_split_dac_shows_each_frame_in_its_own_palette) {
    start(true, true);
    present_frame(1);
    EXPECT_EQ(differing_pixels("player_screen_x_first"), 0);
    present_frame(2);  // the upper half, shown by the flip
    EXPECT_EQ(differing_pixels("player_screen_x_second"), 0);
    present_frame(3);
    EXPECT_EQ(differing_pixels("player_screen_x_third"), 0);
}

}  // namespace
