// Mode X set-up and frame presentation on the real VGA: the registers that
// init_mode_x leaves, the pictures the frame build shows after each present
// and flip, the columns a present writes, the colour offset, the pixel plot,
// the display start write and the two status waits on the fake clock.
#include <memory>
#include <random>
#include <vector>

#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/screen/entries.h"
#include "tests/player/screen/screen_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace zuzi;
namespace display = player_display_state;

constexpr u32 frame_buffer = buffer_a;

class player_presentation_test : public screen_fixture {
protected:
    void SetUp() override {
        screen_fixture::SetUp();
        mem_write32(player_main_data::frame_row_length, 320);
    }
    void set_mode_x() {
        set_mode_13h();
        ASSERT_TRUE(call_guest(init_mode_x));
        port_writes().clear();
    }
    // The picture size and the page fields as the player's start sets them,
    // the picture centred.
    void place_picture(bool mode_x, u32 width, u32 rows) {
        mem_write32(display::mode_x_flag, mode_x ? 1 : 0);
        mem_write32(display::picture_width, width);
        mem_write32(display::picture_rows, rows);
        const i32 x = (320 - static_cast<i32>(width)) / 2, y = (200 - static_cast<i32>(rows)) / 2;
        if (mode_x) {
            const u32 origin = 0xa0000 + static_cast<u32>(y * 80 + x / 4);
            mem_write32(display::back_page_origin, origin);
            mem_write32(display::front_page_origin, origin + 0x8000);
            mem_write32(display::back_page_start, 0);
            mem_write32(display::front_page_start, 0x8000);
        } else {
            const u32 origin = 0xa0000 + static_cast<u32>(y * 320 + x);
            mem_write32(display::back_page_origin, origin);
            mem_write32(display::front_page_origin, origin);
            mem_write32(display::back_page_start, 0);
            mem_write32(display::front_page_start, 0);
        }
    }
    void present(u32 frame = frame_buffer) {
        regs.eax = frame;
        ASSERT_TRUE(call_guest(present_frame_modex));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        regs.eax = register_marker(reg_eax);
    }
    // The picture the emulated screen shows now, 320 x 200.
    std::vector<u8> shown() {
        auto frame = std::make_unique<indexed_frame>();
        EXPECT_EQ(vga_frame(*frame), 1);
        EXPECT_EQ(frame->width, 320);
        EXPECT_EQ(frame->height, 200);
        return std::vector<u8>(frame->pixels, frame->pixels + 64000);
    }
    u32 display_start() const { return static_cast<u32>(vga.crtc[0x0c]) << 8 | vga.crtc[0x0d]; }
};

// Pixel (x, y) of the mode X page whose display start is `start`.
u8 page_pixel(u32 start, u32 x, u32 y) { return vga.planes[x & 3][(start + 80 * y + x / 4) & 0xffff]; }

std::vector<u8> noise_picture(u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> pixels(64000);
    for (u8& p : pixels) p = static_cast<u8>(random());
    return pixels;
}

TEST_F(player_presentation_test, set_map_mask_writes_register_2_and_copies_al_into_ah) {
    regs.eax = 0x12345605;
    ASSERT_TRUE(call_guest(set_map_mask));
    EXPECT_EQ(regs.eax, 0x12340505u);
    EXPECT_EQ(vga.sequencer[2], 0x05);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(port_writes(), (std::vector<screen_port_write>{{0x3c4, 0x02, 0}, {0x3c5, 0x05, 0}}));
}

TEST_F(player_presentation_test, init_mode_x_unchains_the_planes_after_a_retrace_wait_and_clears_both_pages) {
    set_mode_13h();
    for (auto& plane : vga.planes) std::fill(std::begin(plane), std::end(plane), 0x55);
    vga.crtc[0x0c] = 0x00;
    vga.crtc[0x0d] = 0x00;
    fake_clock_now = 40 * vga_frame_period_us + 500;
    ASSERT_TRUE(call_guest(init_mode_x));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The wait returned at the start of the next retrace, before any write.
    ASSERT_FALSE(port_writes().empty());
    const u64 retrace = 40 * vga_frame_period_us + vga_retrace_start_us;
    EXPECT_GE(fake_clock_now, retrace);
    const std::vector<u32> sequencer = index_value_pairs(port_writes(), 0x3c4);
    const std::vector<u32> crtc = index_value_pairs(port_writes(), 0x3d4);
    EXPECT_EQ(sequencer, (std::vector<u32>{0x0604, 0x0f02}));     // 0Eh without chain-4, all planes
    EXPECT_EQ(crtc, (std::vector<u32>{0x0014, 0xe317, 0x2813}));  // 40h and A3h from mode 13h
    EXPECT_EQ(vga.sequencer[4], 0x06);
    EXPECT_EQ(vga.crtc[0x14], 0x00);
    EXPECT_EQ(vga.crtc[0x17], 0xe3);
    EXPECT_EQ(vga.crtc[0x13], 0x28);
    EXPECT_EQ(vga.sequencer[2], 0x0f);
    EXPECT_EQ(display_start(), 0u);  // not written
    for (u32 p = 0; p < 4; ++p)
        for (u32 a = 0; a < 0x10000; ++a) ASSERT_EQ(vga.planes[p][a], 0) << p << " " << a;
}

TEST_F(player_presentation_test, three_presents_show_page_a_then_page_b_then_page_a) {
    set_mode_x();
    place_picture(true, 320, 200);
    const std::vector<u8> pictures[] = {noise_picture(1), noise_picture(2), noise_picture(3)};
    const u32 starts[] = {0x0000, 0x8000, 0x0000};
    for (u32 n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        write_frame(frame_buffer, pictures[n]);
        port_writes().clear();
        const u32 disables = disable_interrupts_.count();
        present();
        EXPECT_EQ(display_start(), starts[n]);
        EXPECT_EQ(shown(), pictures[n]);
        // The flip: the start's two bytes between the interrupt pair, and the
        // map mask left at plane 3 after 200 rows of four planes.
        EXPECT_EQ(index_value_pairs(port_writes(), 0x3d4), (std::vector<u32>{starts[n] | 0x0c, 0x000d}));
        EXPECT_EQ(values_to(0x3c5).size(), 800u);
        EXPECT_EQ(vga.sequencer[2], 0x08);
        for (const screen_port_write& w : writes_to(0x3d5)) EXPECT_EQ(w.interrupt_flag, 0);
        EXPECT_EQ(regs.if_, 1);
        EXPECT_EQ(disable_interrupts_.count(), disables + 1);
        EXPECT_EQ(mem_read32(display::front_page_start), starts[n]);
        EXPECT_EQ(mem_read32(display::back_page_start), starts[n] ^ 0x8000);
        EXPECT_EQ(mem_read32(display::front_page_origin), 0xa0000 + starts[n]);
        EXPECT_EQ(mem_read32(display::back_page_origin), 0xa0000 + (starts[n] ^ 0x8000));
    }
    // The page not shown keeps the second picture.
    for (u32 y = 0; y < 200; y += 7)
        for (u32 x = 0; x < 320; ++x) ASSERT_EQ(page_pixel(0x8000, x, y), pictures[1][320 * y + x]) << x << "," << y;
    ASSERT_EQ(enable_interrupts_.count(), 3u);
    EXPECT_EQ(disable_interrupts_.calls()[0].return_address, player_set_display_start_address);
    EXPECT_EQ(enable_interrupts_.calls()[0].return_address, player_set_display_start_address);
}

// The columns a present writes: width >> 3 words of each plane in mode X,
// width >> 2 dwords in mode 13h; what lies right of them keeps its bytes.
TEST_F(player_presentation_test, a_present_writes_whole_groups_of_columns_and_nothing_else) {
    struct size_case {
        bool mode_x;
        u32 width, rows;
        u32 columns_written;
    };
    const size_case cases[] = {
        {true, 320, 200, 320},  {true, 100, 50, 96},  {true, 7, 10, 0},  {true, 320, 0, 0},
        {false, 320, 200, 320}, {false, 101, 5, 100}, {false, 3, 10, 0}, {false, 320, 0, 0},
    };
    const std::vector<u8> picture = noise_picture(4);
    write_frame(frame_buffer, picture);
    for (const size_case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.mode_x ? "mode X " : "mode 13h ") << c.width << "x" << c.rows);
        if (c.mode_x)
            set_mode_x();
        else
            set_mode_13h();
        for (auto& plane : vga.planes) std::fill(std::begin(plane), std::end(plane), 0xaa);
        place_picture(c.mode_x, c.width, c.rows);
        const u32 origin = mem_read32(display::back_page_origin) - 0xa0000;
        present();
        // The picture's area and a margin around it, on the page drawn.
        const u32 x0 = c.mode_x ? (origin % 80) * 4 : origin % 320, y0 = c.mode_x ? origin / 80 : origin / 320;
        // In mode X drawn into page A, which the first flip shows again.
        EXPECT_EQ(display_start(), 0u);
        if (c.mode_x) {
            EXPECT_EQ(mem_read32(display::front_page_start), 0u);
        }
        const std::vector<u8> screen = shown();
        for (u32 y = 0; y < 200; ++y)
            for (u32 x = 0; x < 320; ++x) {
                const bool written = x >= x0 && x < x0 + c.columns_written && y >= y0 && y < y0 + c.rows;
                const u8 expected = written ? picture[320 * (y - y0) + (x - x0)] : 0xaa;
                ASSERT_EQ(screen[320 * y + x], expected) << x << "," << y;
            }
        EXPECT_EQ(disable_interrupts_.count(), enable_interrupts_.count());
    }
}

TEST_F(player_presentation_test, a_centred_160_by_100_picture_lands_at_column_80_row_50_in_both_modes) {
    std::vector<u8> picture(64000, 0);
    for (u32 y = 0; y < 100; ++y)
        for (u32 x = 0; x < 160; ++x) picture[320 * y + x] = static_cast<u8>(1 + (x + 3 * y) % 200);
    write_frame(frame_buffer, picture);
    for (bool mode_x : {true, false}) {
        SCOPED_TRACE(mode_x);
        if (mode_x)
            set_mode_x();
        else
            set_mode_13h();
        place_picture(mode_x, 160, 100);
        EXPECT_EQ(mem_read32(display::back_page_origin), mode_x ? 0xa0000u + 50 * 80 + 20 : 0xa0000u + 50 * 320 + 80);
        present();
        if (mode_x) present();  // the second frame is drawn unseen in page B and shown by its flip
        const std::vector<u8> screen = shown();
        for (u32 y = 0; y < 200; ++y)
            for (u32 x = 0; x < 320; ++x) {
                const bool inside = x >= 80 && x < 240 && y >= 50 && y < 150;
                ASSERT_EQ(screen[320 * y + x], inside ? picture[320 * (y - 50) + (x - 80)] : 0) << x << "," << y;
            }
    }
}

TEST_F(player_presentation_test, the_colour_offset_word_is_added_to_every_pixel_with_carries_inside_each_group) {
    std::vector<u8> picture(64000, 0);
    const u8 group[] = {10, 200, 3, 4};
    for (u32 i = 0; i < 64000; ++i) picture[i] = group[i % 4];
    write_frame(frame_buffer, picture);
    // Mode 13h adds to a dword of four neighbours: 200 + 100 carries into
    // the third. Mode X adds to a word of one plane, pixels 8k + p (low) and
    // 8k + 4 + p (high): 200 + 100 carries into the same plane's next pixel.
    const std::vector<u8> mode_13h_shown = {110, 44, 104, 104, 110, 44, 104, 104};
    const std::vector<u8> mode_x_shown = {110, 44, 103, 104, 110, 45, 103, 104};
    for (bool mode_x : {false, true}) {
        SCOPED_TRACE(mode_x);
        if (mode_x)
            set_mode_x();
        else
            set_mode_13h();
        place_picture(mode_x, 320, 200);
        mem_write32(display::colour_offset_bytes, 0x64646464);
        present();
        const std::vector<u8> screen = shown();
        const std::vector<u8>& expected = mode_x ? mode_x_shown : mode_13h_shown;
        for (u32 i = 0; i < 64000; ++i) ASSERT_EQ(screen[i], expected[i % 8]) << i;
    }
}

TEST_F(player_presentation_test, player_put_pixel_plots_one_pixel_in_either_mode) {
    struct pixel_case {
        bool mode_x;
        u32 x, y;
        u8 colour;
    };
    const pixel_case cases[] = {{true, 5, 2, 7},  {true, 0, 0, 1},      {true, 319, 199, 0xfe},
                                {false, 5, 2, 7}, {false, 319, 199, 9}, {false, 255, 7, 255}};
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode_x << " " << c.x << "," << c.y);
        if (c.mode_x)
            set_mode_x();
        else
            set_mode_13h();
        mem_write32(display::mode_x_flag, c.mode_x ? 1 : 0);
        regs.eax = c.x;
        regs.edx = c.y;
        regs.ebx = 0xb2b2b200 | c.colour;
        ASSERT_TRUE(call_guest(player_put_pixel));
        EXPECT_EQ(regs.ebx, 0xb2b2b200u | c.colour);
        EXPECT_EQ(regs.edx, c.y);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        if (c.mode_x) {
            EXPECT_EQ(vga.sequencer[2], 1u << (c.x & 3));
            EXPECT_EQ(vga.planes[c.x & 3][80 * c.y + c.x / 4], c.colour);
        }
        const std::vector<u8> screen = shown();
        for (u32 i = 0; i < 64000; ++i) ASSERT_EQ(screen[i], i == 320 * c.y + c.x ? c.colour : 0) << i;
    }
    // The mode X case of x = 5, y = 2: plane 1 at offset A1h.
    set_mode_x();
    mem_write32(display::mode_x_flag, 1);
    regs.eax = 5;
    regs.edx = 2;
    regs.ebx = 7;
    ASSERT_TRUE(call_guest(player_put_pixel));
    EXPECT_EQ(values_to(0x3c5), (std::vector<u8>{0x02}));
    EXPECT_EQ(vga.planes[1][0xa1], 7);
}

TEST_F(player_presentation_test, the_display_start_is_written_high_byte_first_and_leaves_interrupts_enabled) {
    for (u8 flag : {0, 1}) {
        regs.if_ = flag;
        port_writes().clear();
        regs.eax = 0x77771234;
        ASSERT_TRUE(call_guest(player_set_display_start));
        EXPECT_EQ(regs.if_, 1);
        EXPECT_EQ(port_writes(), (std::vector<screen_port_write>{
                                     {0x3d4, 0x0c, 0}, {0x3d5, 0x12, 0}, {0x3d4, 0x0d, 0}, {0x3d5, 0x34, 0}}));
        EXPECT_EQ(display_start(), 0x1234u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(player_presentation_test, wait_retrace_returns_at_the_start_of_a_retrace_and_waits_out_one_in_progress) {
    struct wait_case {
        u64 from;        // into display period 20
        u64 returns_at;  // the retrace start it waits for, into period 20
    };
    const wait_case cases[] = {
        {100, vga_retrace_start_us},                                               // drawing: this period's retrace
        {vga_retrace_start_us + 200, vga_frame_period_us + vga_retrace_start_us},  // inside: the next one
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.from);
        const u64 period = 20 * vga_frame_period_us;
        fake_clock_now = period + c.from;
        regs.eax = register_marker(reg_eax);
        ASSERT_TRUE(call_guest(player_wait_retrace));
        EXPECT_EQ(regs.eax & ~0xffu, 0u);
        EXPECT_EQ(regs.eax & 0x08, 0x08u);
        EXPECT_GE(fake_clock_now, period + c.returns_at);
        EXPECT_LT(fake_clock_now, period + c.returns_at + 4 * clock_step_us);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(player_presentation_test, wait_display_enable_returns_once_the_display_is_active) {
    const u64 period = 30 * vga_frame_period_us;
    fake_clock_now = period + vga_retrace_start_us + 10;  // blanked until the retrace ends
    ASSERT_TRUE(call_guest(player_wait_display_enable));
    EXPECT_EQ(regs.eax & 0x01, 0u);
    EXPECT_EQ(regs.eax & ~0xffu, 0u);
    EXPECT_GE(fake_clock_now, period + vga_frame_period_us);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
