// The own scenery pictures: the converters and the colour restore on planted
// pictures, and load_own_scenery over a game folder of PCX files made by
// ImageMagick and by hand, with the real file loader and decoder.
#include <cstdio>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_picture.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/palettes.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "game/system/pcx_globals.h"
#include "tests/game/landscape/landscape_picture_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;

// The second buffer starts where the first ends: 0x610cb0 - 0x5fc8b0 = 0x14400 = 256 * 324. A row
// is 320 pixels and 4 more bytes that repeat its start, hence the stride of 324.
constexpr u32 first_buffer = 0x5fc8b0, second_buffer = 0x610cb0, stride = 324;
constexpr u32 buffer_size = 256 * stride;

// The sum wraps at 256. Pixel (0, 198) would be 1386 mod 256 = 106; it is set to 5 instead, which
// makes the fill of the bottom rows recognisable: 5 + 16 = 21 in the first buffer and 5 + 128 =
// 133 in the second.
u8 source_byte(u32 c, u32 r) { return r == 198 && c == 0 ? 5 : static_cast<u8>(r * 7 + c * 3); }

using convert_scenery_test = game_fixture;

TEST_F(convert_scenery_test, both_converters_map_the_colours_repeat_the_row_start_and_fill_the_bottom) {
    // The colours kept by the two converters lie back to back: 16 entries (64 bytes) at 0x6490b0,
    // then 48 entries (192 bytes) at 0x6490f0.
    struct converter_case {
        recompiled_fn* converter;
        u32 buffer, offset, kept_at, kept_bytes;
        u8 fill;
    };
    const converter_case cases[] = {
        {&convert_first_scenery, first_buffer, 16, 0x6490b0, 64, 21},
        {&convert_second_scenery, second_buffer, 128, 0x6490f0, 192, 133},
    };
    // Row 199 is planted too, although it must not arrive: it starts with 1393 mod 256 = 113, so a
    // converter that copied it would break the check of the fill.
    for (u32 r = 0; r < 200; ++r)
        for (u32 c = 0; c < 320; ++c) mem_write8(landscape_map::first + 320 * r + c, source_byte(c, r));
    for (u32 i = 0; i < 256; ++i) mem_write32(work_palette + 4 * i, 0x01020300u + i);
    for (const converter_case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The marker 0xee shows which bytes the converter left alone. It has to be written before
        // the snapshot, or the fill itself would count as a write.
        fill_guest_memory(0xee, c.buffer, buffer_size);
        guest_memory_snapshot snapshot;
        regs.eax = landscape_map::first;
        regs.edx = c.buffer;
        ASSERT_TRUE(call_guest(*c.converter));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        for (u32 r = 0; r < 199; ++r) {
            // The moved index is cut to a byte: in the second buffer a source value of 160 becomes
            // 288 - 256 = 32.
            for (u32 x = 0; x < 320; ++x)
                ASSERT_EQ(mem_read8(c.buffer + stride * r + x), static_cast<u8>(source_byte(x, r) + c.offset)) << r;
            EXPECT_EQ(read_guest_bytes(c.buffer + stride * r + 320, 4), read_guest_bytes(c.buffer + stride * r, 4));
        }
        // Rows 199 to 254 (56 rows) hold the converted first pixel of row 198; row 255, the last
        // of the buffer, is not written.
        EXPECT_EQ(read_guest_bytes(c.buffer + stride * 199, stride * 56), std::vector<u8>(stride * 56, c.fill));
        EXPECT_EQ(read_guest_bytes(c.buffer + stride * 255, stride), std::vector<u8>(stride, 0xee));
        EXPECT_EQ(read_guest_bytes(c.kept_at, c.kept_bytes), read_guest_bytes(work_palette, c.kept_bytes));
        // The 64 bytes below esp are allowed for what the call puts on the stack.
        EXPECT_EQ(snapshot.writes_outside({{c.buffer, 255 * stride}, {c.kept_at, c.kept_bytes}, {regs.esp - 64, 64}}),
                  "");
    }
    // Colour 0 of the second picture (row 0, column 0) becomes 0x80.
    EXPECT_EQ(mem_read8(second_buffer), 0x80);
}

TEST_F(convert_scenery_test, the_kept_colours_replace_entries_16_to_31_and_128_to_175) {
    // The top bytes tell the two sources apart, 0xaa for the palette in place and 0x00bb for the
    // kept colours, while the low byte gives the entry.
    for (u32 i = 0; i < 256; ++i) mem_write32(work_palette + 4 * i, 0xaa000000u + i);
    for (u32 i = 0; i < 64; ++i) mem_write32(0x6490b0 + 4 * i, 0x00bb0000u + i);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(restore_scenery_colours));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (u32 i = 0; i < 256; ++i) {
        // Kept entries 0..15 go to 16..31 and kept entries 16..63 to 128..175, so entry 128 takes
        // kept entry 128 - 112 = 16 and entry 175 takes 63.
        const u32 expected = i >= 16 && i < 32     ? 0x00bb0000u + (i - 16)
                             : i >= 128 && i < 176 ? 0x00bb0000u + (i - 112)
                                                   : 0xaa000000u + i;
        EXPECT_EQ(mem_read32(work_palette + 4 * i), expected) << i;
    }
    EXPECT_EQ(snapshot.writes_outside({{work_palette + 64, 64}, {work_palette + 512, 192}, {regs.esp - 64, 64}}), "");
}

// load_own_scenery with the decoder watched (the real one runs).
class own_scenery_test : public landscape_picture_test {
protected:
    void SetUp() override {
        landscape_picture_test::SetUp();
        fresh_buffers();
    }
    // Each area gets its own fill value, and the two options get values that no case expects
    // afterwards, so a load that leaves them alone is noticed. A test with several loads calls
    // this before each one.
    static void fresh_buffers() {
        fill_guest_memory(0xe1, first_buffer, buffer_size);
        fill_guest_memory(0xe2, second_buffer, buffer_size);
        fill_guest_memory(0xe3, 0x6490b0, 256);
        mem_write32(game_options_block::picture_pair, 3);
        mem_write32(game_options_block::scenery_pair_loaded, 2);
    }
    // What must hold after a load whether or not a picture was taken. A failed ASSERT here leaves
    // only this function; the calling test goes on.
    void run() {
        ASSERT_TRUE(call_guest(load_own_scenery));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(level_file::name), picture_name);
        EXPECT_EQ(mem_read32(pcx_full_palette_flag), 0u);
        EXPECT_EQ(mem_read32(game_options_block::scenery_pair_loaded), 0xffffffffu);
    }
    static bool untouched(u32 buffer, u8 value) {
        return read_guest_bytes(buffer, buffer_size) == std::vector<u8>(buffer_size, value);
    }

    // Declared before the decoder double, whose callback appends to it, so that it is built first
    // and destroyed last.
    std::vector<u32> decoded_sizes;
    // ecx carries the size of the packed file. The full palette flag must be 1 during the
    // decoding, and run() checks that it is 0 again afterwards.
    pass_through decoder{decode_pcx_any_size, [this](const recorded_call& call) {
                             decoded_sizes.push_back(call.registers.ecx);
                             EXPECT_EQ(mem_read32(pcx_full_palette_flag), 1u);
                         }};
};

TEST_F(own_scenery_test, two_imagemagick_pictures_become_both_buffers_with_their_colours) {
    const magick_picture first = make_magick_pcx(320, 200, 16, 3), second = make_magick_pcx(320, 200, 48, 4);
    ASSERT_EQ(first.bytes_per_line, 320u);
    ASSERT_EQ(second.bytes_per_line, 320u);
    add(first_scenery_file, first.pcx);
    add(second_scenery_file, second.pcx);
    run();
    EXPECT_EQ(mem_read32(game_options_block::picture_pair), game_options_block::no_picture_pair);
    EXPECT_EQ(decoded_sizes,
              (std::vector<u32>{static_cast<u32>(first.pcx.size()), static_cast<u32>(second.pcx.size())}));
    // Every pixel of rows 0..198 is its picture's colour index moved up, the
    // colour of that index the one ImageMagick shows there.
    struct check {
        const magick_picture* picture;
        u32 buffer, offset, kept_at, colours;
    };
    for (const check& c :
         {check{&first, first_buffer, 16, 0x6490b0, 16}, check{&second, second_buffer, 128, 0x6490f0, 48}}) {
        SCOPED_TRACE(c.offset);
        // Wrong pixels are counted, so a bad conversion gives one failure and not up to 320 * 199
        // = 63680.
        long wrong = 0;
        for (u32 r = 0; r < 199; ++r) {
            for (u32 x = 0; x < 320; ++x) {
                // Taking the offset off wraps as well: a byte of 5 in the first buffer gives 245,
                // which the test against the number of colours rejects.
                const u8 index = static_cast<u8>(mem_read8(c.buffer + stride * r + x) - c.offset);
                const u32 colour = file_colour(c.picture->pcx, index);
                const u8* shown = &c.picture->rgb[3 * (320 * r + x)];
                // A palette entry has red in bits 8..15, green in 16..23 and blue in 24..31, with
                // the lowest byte zero.
                wrong +=
                    index >= c.colours || colour != (u32{shown[0]} << 8 | u32{shown[1]} << 16 | u32{shown[2]} << 24);
            }
        }
        EXPECT_EQ(wrong, 0);
        for (u32 i = 0; i < c.colours; ++i)
            EXPECT_EQ(mem_read32(c.kept_at + 4 * i), file_colour(c.picture->pcx, i)) << i;
        EXPECT_EQ(read_guest_bytes(c.buffer + stride * 199, stride),
                  std::vector<u8>(stride, mem_read8(c.buffer + stride * 198)));
    }
}

// Values stay within 0..15, so they fit the 16 colours of the first picture as well as the 48 of
// the second.
u8 stripes(u32 x, u32 y) { return static_cast<u8>((x / 8 + y) % 16); }
u8 one_colour(u32, u32) { return 9; }

// The files beside the landscape picture, by case: what is taken and what
// stays as it was.
TEST_F(own_scenery_test, only_pictures_that_fit_are_taken) {
    const std::vector<u8> good = make_pcx(320, 200, stripes);
    const std::vector<u8> huge = make_pcx(1000, 400, one_colour);          // 400000 bytes unpacked, a small file
    const std::vector<u8> not_a_picture = make_pcx(320, 200, stripes, 4);  // version 4
    struct file_case {
        const char* what;
        std::vector<u8> first, second;
        bool first_present, second_present;
        u32 pair;
        bool first_taken, second_taken;
        u32 decodes;
    };
    // 65535 bytes is the largest file taken. A file that is too long, or whose picture is larger
    // than the map, is turned down before the decoder runs; one of the wrong version only after
    // it, hence the differing decode counts. When the first picture fails, the second is not
    // tried, even if it is good. A missing second file still leaves the pair at 0x8888, whereas
    // one of 65536 bytes gives 0 although the first picture stays converted.
    const file_case cases[] = {
        {"no files", {}, {}, false, false, 0, false, false, 0},
        {"the first alone", good, {}, true, false, 0x8888, true, false, 1},
        {"an empty first", {}, good, true, true, 0, false, false, 0},
        {"a first of 65535 bytes", padded_to(good, 65535), {}, true, false, 0x8888, true, false, 1},
        {"a first of 65536 bytes", padded_to(good, 65536), good, true, true, 0, false, false, 0},
        {"a first larger than the map", huge, good, true, true, 0, false, false, 0},
        {"a first that is no picture", not_a_picture, good, true, true, 0, false, false, 1},
        {"a second of 65536 bytes", good, padded_to(good, 65536), true, true, 0, true, false, 1},
        {"a second larger than the map", good, huge, true, true, 0x8888, true, false, 1},
        {"a second that is no picture", good, not_a_picture, true, true, 0x8888, true, false, 2},
        {"both", good, good, true, true, 0x8888, true, true, 2},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_buffers();
        write_guest_string(level_file::name, picture_name);
        decoded_sizes.clear();
        // Files of the previous case would otherwise be found again. The result is ignored because
        // the file may not exist.
        std::remove((folders.game + "/" + first_scenery_file).c_str());
        std::remove((folders.game + "/" + second_scenery_file).c_str());
        // Presence is separate from content: an empty vector with the flag set makes an empty
        // file, not a missing one.
        if (c.first_present) add(first_scenery_file, c.first);
        if (c.second_present) add(second_scenery_file, c.second);
        // Wipes the pixels decoded by the previous case, so that a picture found in a buffer comes
        // from this one.
        fill_guest_memory(0x77, landscape_map::first, landscape_map::size);
        run();
        EXPECT_EQ(mem_read32(game_options_block::picture_pair), c.pair);
        EXPECT_EQ(decoded_sizes.size(), c.decodes);
        EXPECT_EQ(!untouched(first_buffer, 0xe1), c.first_taken);
        EXPECT_EQ(!untouched(second_buffer, 0xe2), c.second_taken);
        if (c.first_taken) {
            // stripes(16, 10) is (2 + 10) % 16 = 12, so the first buffer holds 28 here and the
            // second 140.
            EXPECT_EQ(mem_read8(first_buffer + stride * 10 + 16), stripes(16, 10) + 16);
        }
        if (c.second_taken) {
            EXPECT_EQ(mem_read8(second_buffer + stride * 10 + 16), stripes(16, 10) + 128);
        }
        // Nothing is decoded past the landscape map.
        EXPECT_EQ(mem_read8(landscape_map::first + landscape_map::size), 0u);
    }
}

}  // namespace
