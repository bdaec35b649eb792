// Palette upload and the split DAC on the real DAC: the halves that
// alternating palettes go to, the colour offset they publish, the limits of
// the colour count, the gamma table between palette and DAC, the interrupt
// flag during an upload, and whole frames through decode_frame with both
// post-frame callbacks shown by the frame build.
#include <memory>
#include <vector>

#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "player/codec/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_data.h"
#include "player/screen/entries.h"
#include "tests/player/screen/screen_fixture.h"

namespace {

using namespace zuzi;
namespace display = player_display_state;

constexpr u32 palette_blocks = 0x380000;  // one block of up to 256 entries every 0x400 bytes

// The gamma table used here: a permutation, so every DAC byte tells which
// palette byte it came from.
u8 gamma_of(u32 b) { return static_cast<u8>(b * 37 + 11); }

class player_palette_test : public screen_fixture {
protected:
    void SetUp() override {
        screen_fixture::SetUp();
        for (u32 i = 0; i < 256; ++i) mem_write8(display::gamma_table + i, gamma_of(i));
        mark_dac();
    }
    static void mark_dac() {
        for (u32 i = 0; i < 256; ++i) set_dac_entry(i, 0x3f, 0x00, 0x3f);
    }
    // Palette block n: entry k is (n + k, 2k, 100 - k) as palette bytes.
    static u32 block_address(u32 n) { return palette_blocks + 0x400 * n; }
    static std::vector<u8> block_bytes(u32 n, u32 entries) {
        std::vector<u8> bytes;
        for (u32 k = 0; k < entries; ++k) {
            bytes.push_back(static_cast<u8>(n * 50 + k));
            bytes.push_back(static_cast<u8>(2 * k));
            bytes.push_back(static_cast<u8>(100 - k));
        }
        return bytes;
    }
    static void write_block(u32 n, u32 entries) { write_bytes(block_address(n), block_bytes(n, entries)); }
    void set_movie(u32 colours, bool split) {
        mem_write32(display::colour_count, colours);
        mem_write32(display::video_flags, split ? 0x18 : 0x08);
    }
    void run_callback(u32 block) {
        regs.eax = block_address(block);
        ASSERT_TRUE(call_guest(palette_callback));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, mem_read32(display::colour_offset) + 1);
    }
    // Whether DAC entry i holds entry k of block n, taken through the gamma table.
    static bool holds(u32 i, u32 n, u32 k) {
        const std::vector<u8> b = block_bytes(n, k + 1);
        const dac_colour d = get_dac_entry(i);
        return d.red == (gamma_of(b[3 * k]) & 0x3f) && d.green == (gamma_of(b[3 * k + 1]) & 0x3f) &&
               d.blue == (gamma_of(b[3 * k + 2]) & 0x3f);
    }
    static bool marker(u32 i) {
        const dac_colour d = get_dac_entry(i);
        return d.red == 0x3f && d.green == 0 && d.blue == 0x3f;
    }
};

TEST_F(player_palette_test, split_dac_palettes_alternate_between_the_lower_and_the_upper_half) {
    set_movie(100, true);
    struct step {
        u32 first_entry, offset, offset_word, toggle_after;
    };
    const step steps[] = {{1, 0, 0, 1}, {101, 100, 0x64646464, 0}, {1, 0, 0, 1}};
    for (u32 n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        write_block(n, 100);
        run_callback(n);
        EXPECT_EQ(mem_read32(display::colour_offset), steps[n].offset);
        EXPECT_EQ(mem_read32(display::colour_offset_bytes), steps[n].offset_word);
        EXPECT_EQ(mem_read32(display::palette_half), steps[n].toggle_after);
        for (u32 k = 0; k < 100; ++k) ASSERT_TRUE(holds(steps[n].first_entry + k, n, k)) << k;
        EXPECT_EQ(values_to(0x3c8).back(), steps[n].first_entry);
    }
    // The upper half still holds the second palette; 0 and 201-255 were never written.
    for (u32 k = 0; k < 100; ++k) ASSERT_TRUE(holds(101 + k, 1, k)) << k;
    EXPECT_TRUE(marker(0));
    for (u32 i = 201; i < 256; ++i) ASSERT_TRUE(marker(i)) << i;
}

TEST_F(player_palette_test, without_the_split_flag_every_palette_goes_to_entries_1_to_n) {
    set_movie(100, false);
    mem_write32(display::video_flags, 0xef);  // every flag but 10h
    for (u32 n = 0; n < 3; ++n) {
        write_block(n, 100);
        run_callback(n);
        EXPECT_EQ(mem_read32(display::colour_offset), 0u);
        EXPECT_EQ(mem_read32(display::colour_offset_bytes), 0u);
        EXPECT_EQ(mem_read32(display::palette_half), 0u);
        for (u32 k = 0; k < 100; ++k) ASSERT_TRUE(holds(1 + k, n, k)) << n << " " << k;
        EXPECT_TRUE(marker(101));
    }
}

// The colour counts at the limits the player's start checks: 255 colours fit
// between entry 0 and the end, 127 in each half; one more wraps the DAC's
// index round to entry 0.
TEST_F(player_palette_test, colour_counts_at_the_limits_leave_entry_0_or_wrap_onto_it) {
    struct count_case {
        u32 colours;
        bool split;
        u32 palettes;  // the last one is checked
        u32 first_entry;
        bool entry_0_written, entry_255_written;
    };
    const count_case cases[] = {
        {255, false, 1, 1, false, true},
        {256, false, 1, 1, true, true},
        {127, true, 2, 128, false, false},
        {128, true, 2, 129, true, true},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << (c.split ? " split" : ""));
        mark_dac();
        mem_write32(display::palette_half, 0);
        mem_write32(display::colour_offset, 0);
        set_movie(c.colours, c.split);
        for (u32 n = 0; n < c.palettes; ++n) {
            write_block(n, c.colours);
            run_callback(n);
        }
        const u32 last = c.palettes - 1;
        for (u32 k = 0; k < c.colours; ++k) ASSERT_TRUE(holds((c.first_entry + k) & 0xff, last, k)) << k;
        EXPECT_EQ(!marker(0), c.entry_0_written);
        EXPECT_EQ(!marker(255), c.entry_255_written);
    }
}

TEST_F(player_palette_test, upload_dac_block_sends_gamma_table_bytes_with_interrupts_off_and_restores_every_flag) {
    const std::vector<u8> bytes = {0x00, 0x01, 0x80, 0xff, 0x3f, 0x40};
    write_bytes(block_address(0), bytes);
    regs.eax = 0x12345678;  // AL = 78h
    regs.edx = block_address(0);
    regs.ebx = 2;
    regs.cf = 1;
    regs.zf = 0;
    regs.sf = 1;
    regs.of = 1;
    regs.pf = 0;
    regs.af = 1;
    regs.df = 1;
    regs.if_ = 1;
    const u32 flags = pushf_value();
    ASSERT_TRUE(call_guest(upload_dac_block));
    EXPECT_EQ(pushf_value(), flags);
    EXPECT_EQ(regs.eax, 0x12345678u);
    EXPECT_EQ(regs.edx, block_address(0));
    EXPECT_EQ(regs.ebx, 2u);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(port_writes().size(), 7u);
    EXPECT_EQ(port_writes()[0], (screen_port_write{0x3c8, 0x78, 0}));
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(port_writes()[1 + i], (screen_port_write{0x3c9, gamma_of(bytes[i]), 0})) << i;
    for (u32 e = 0; e < 2; ++e) {
        const dac_colour d = get_dac_entry(0x78 + e);
        EXPECT_EQ(d.red, gamma_of(bytes[3 * e]) & 0x3f) << e;
        EXPECT_EQ(d.green, gamma_of(bytes[3 * e + 1]) & 0x3f) << e;
        EXPECT_EQ(d.blue, gamma_of(bytes[3 * e + 2]) & 0x3f) << e;
    }
    EXPECT_TRUE(marker(0x7a));
}

TEST_F(player_palette_test, a_colour_count_of_0_uploads_nothing) {
    set_movie(0, true);
    regs.eax = block_address(0);
    ASSERT_TRUE(call_guest(palette_callback));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_TRUE(port_writes().empty());
    for (u32 i = 0; i < 256; ++i) ASSERT_TRUE(marker(i)) << i;
    regs.eax = 5;
    regs.edx = block_address(0);
    regs.ebx = 0;
    ASSERT_TRUE(call_guest(upload_dac_block));
    EXPECT_EQ(regs.eax, 5u);
    EXPECT_TRUE(port_writes().empty());
}

TEST_F(player_palette_test, player_set_palette_sends_the_bytes_as_they_stand) {
    struct set_case {
        u32 first, entries;
    };
    for (const set_case& c : {set_case{1, 3}, set_case{1, 0}, set_case{250, 6}}) {
        SCOPED_TRACE(c.entries);
        port_writes().clear();
        const std::vector<u8> bytes = block_bytes(0, c.entries);
        write_block(0, c.entries);
        regs.eax = 0xabcdef00 | c.first;
        regs.edx = block_address(0);
        regs.ebx = c.entries;
        ASSERT_TRUE(call_guest(player_set_palette));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ebx, block_address(0) + 3 * c.entries);
        EXPECT_EQ(regs.edx, 0x3c9u);
        EXPECT_EQ(regs.eax, 0xabcdef00 | (c.entries ? bytes.back() : c.first));
        EXPECT_EQ(values_to(0x3c8), (std::vector<u8>{static_cast<u8>(c.first)}));
        EXPECT_EQ(values_to(0x3c9), bytes);
        for (u32 k = 0; k < c.entries; ++k) {
            const dac_colour d = get_dac_entry((c.first + k) & 0xff);
            EXPECT_EQ(d.red, bytes[3 * k] & 0x3f);
            EXPECT_EQ(d.green, bytes[3 * k + 1] & 0x3f);
        }
    }
}

// Whole frames: decode_frame with its palette and present callbacks, the
// picture shown by the frame build in its own colours.
class split_dac_frames_test : public player_palette_test {
protected:
    void SetUp() override {
        player_palette_test::SetUp();
        set_frame_buffers(buffer_a, buffer_b);
        mem_write32(player_main_data::frame_row_length, 320);
        regs.eax = palette_callback_address;
        ASSERT_TRUE(call_guest(set_frame_palette_callback));
        regs.eax = present_frame_modex_address;
        ASSERT_TRUE(call_guest(set_frame_present_callback));
        set_mode_13h();
        ASSERT_TRUE(call_guest(init_mode_x));
        mark_dac();
        mem_write32(display::mode_x_flag, 1);
        mem_write32(display::picture_width, 320);
        mem_write32(display::picture_rows, 200);
        mem_write32(display::back_page_origin, 0xa0000);
        mem_write32(display::front_page_origin, 0xa8000);
        mem_write32(display::front_page_start, 0x8000);
    }
    // A fill frame of the picture, whose 8 x 8 blocks are each of one
    // colour, with palette block n of `colours` entries: every block one
    // fill leaf (flag bit 0, then its colour).
    void decode(const std::vector<u8>& picture, u32 n, u32 colours) {
        stream_writer blocks;
        for (u32 by = 0; by < 25; ++by)
            for (u32 bx = 0; bx < 40; ++bx) {
                blocks.bit(false);
                blocks.byte(picture[320 * 8 * by + 8 * bx]);
            }
        const std::vector<u8> palette = block_bytes(n, colours);
        write_bytes(stream_address, frame_bytes_of(1, &palette, 8, blocks.bytes()));
        regs.eax = stream_address;
        regs.edx = 320;
        regs.ebx = 200;
        regs.ecx = colours;
        ASSERT_TRUE(call_guest(decode_frame));
    }
    // The colour of every shown pixel.
    static std::vector<u32> shown_colours() {
        auto frame = std::make_unique<indexed_frame>();
        EXPECT_EQ(vga_frame(*frame), 1);
        std::vector<u32> colours(64000);
        for (u32 i = 0; i < 64000; ++i) colours[i] = frame->palette[frame->pixels[i]];
        return colours;
    }
    // The colour entry k of palette block n shows as.
    static u32 colour_of(u32 n, u32 k) {
        const std::vector<u8> b = block_bytes(n, k + 1);
        const auto eight = [](u8 v) { return static_cast<u32>((v << 2) | (v >> 4)); };
        return eight(gamma_of(b[3 * k]) & 0x3f) << 16 | eight(gamma_of(b[3 * k + 1]) & 0x3f) << 8 |
               eight(gamma_of(b[3 * k + 2]) & 0x3f);
    }
};

TEST_F(split_dac_frames_test, each_frame_shows_its_own_palette_and_the_shown_page_keeps_its_colours) {
    const u32 colours = 20;
    mem_write32(display::colour_count, colours);
    mem_write32(display::video_flags, 0x10);
    // Pixel values 1..20 in bands of 16 columns; the last band value 0.
    std::vector<u8> picture(frame_bytes, 0);
    for (u32 y = 0; y < 200; ++y)
        for (u32 x = 0; x < 320; ++x) picture[320 * y + x] = static_cast<u8>(x / 16 < 19 ? 1 + x / 16 : 0);
    const auto expected = [&](u32 n, bool upper) {
        u32 by_value[256];
        for (u32 v = 1; v <= colours; ++v) by_value[v] = colour_of(n, v - 1);
        // Value 0 shows DAC entry 0 in a lower-half frame and entry n, the
        // lower half's last, in an upper-half frame.
        by_value[0] = upper ? colour_of(n - 1, colours - 1) : 0x00ff00ffu;
        std::vector<u32> out(64000);
        for (u32 i = 0; i < 64000; ++i) out[i] = by_value[picture[i]];
        return out;
    };
    decode(picture, 0, colours);
    EXPECT_EQ(shown_colours(), expected(0, false));
    decode(picture, 1, colours);
    EXPECT_EQ(vga.crtc[0x0c], 0x80);
    EXPECT_EQ(shown_colours(), expected(1, true));
    // Page A, no longer shown, still holds the first frame in the first palette's colours.
    for (u32 k = 0; k < colours; ++k) ASSERT_TRUE(holds(1 + k, 0, k)) << k;
    decode(picture, 2, colours);
    EXPECT_EQ(vga.crtc[0x0c], 0x00);
    EXPECT_EQ(shown_colours(), expected(2, false));
}

}  // namespace
