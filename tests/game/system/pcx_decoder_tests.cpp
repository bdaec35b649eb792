// The PCX decoder on pictures made by ImageMagick, checked against
// ImageMagick's own decoding, and on hand-made pictures for the run codes, the
// palette rules and malformed files.
#include <string>
#include <vector>

#include "game/main/palettes.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "game/system/pcx_globals.h"
#include "tests/game/system/system_doubles.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/picture_files.h"
#include "tests/support/shell_commands.h"

namespace {

using namespace krnx;

constexpr u32 image_address = 0x466350;  // where the landscape code reads pictures to
constexpr u32 pixel_address = 0x800000;
constexpr u32 palette_address = work_palette;

// The part of guest memory the tests watch for stray writes: the game's data,
// the stack and the pixel destination.
constexpr u32 watched_first = 0x400000, watched_end = 0xa00000;

// Passes the decoder its arguments in registers and checks on every call that ESI, EDI and EBP
// survive. The file image, the pixels and the palette have fixed places in guest memory, so tests
// can fill them beforehand and compare them afterwards.
class pcx_decoder_test : public system_fixture {
protected:
    // Separate from decode_loaded so that a test can load the file, take a memory snapshot and
    // only then decode. Otherwise the loading itself would count as a stray write.
    static void load(const std::vector<u8>& file) {
        write_guest_bytes(image_address, file.data(), static_cast<u32>(file.size()));
    }
    // Decodes a file image with one of the entry points; EAX afterwards.
    u32 decode(recompiled_fn& entry, const std::vector<u8>& file) {
        load(file);
        return decode_loaded(entry, static_cast<u32>(file.size()));
    }
    // The entry points take the image in EAX, the pixel destination in EDX, the palette
    // destination in EBX and the file length in ECX. They return 1 in EAX for a decoded picture
    // and 0 for a rejected one.
    u32 decode_loaded(recompiled_fn& entry, u32 length) {
        regs.eax = image_address;
        regs.edx = pixel_address;
        regs.ebx = palette_address;
        regs.ecx = length;
        EXPECT_TRUE(call_guest(entry));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // decode_pcx_rows alone, on a loaded picture whose header fields are set.
    u32 decode_rows(u32 length) {
        regs.eax = image_address;
        regs.edx = pixel_address;
        regs.ecx = length;
        EXPECT_TRUE(call_guest(decode_pcx_rows));
        EXPECT_TRUE(preserved({reg_ebx, reg_esi, reg_edi, reg_ebp}));
        // EDX comes back as the address just behind the last pixel written.
        return regs.edx;
    }
    static void fill_source_palette() {
        // The pattern also fills the first byte of each entry, so a kept colour has to be copied
        // as a whole 4-byte entry to match.
        for (u32 i = 0; i < game_palette::size; ++i) mem_write8(source_palette + i, (i * 13 + 1) & 0xff);
    }
};

// ---- pictures made by ImageMagick ------------------------------------------------------

struct picture_case {
    int width, height;
    // True sends the picture through decode_pcx, which insists on 960 bytes per line and 400 rows;
    // false uses decode_pcx_any_size.
    bool landscape_entry;
};

TEST_F(pcx_decoder_test, decoded_pictures_equal_imagemagicks_decoding_pixel_for_pixel) {
    const std::string folder = make_test_folder("pcx_decoder");
    const picture_case cases[] = {{960, 400, true}, {320, 200, false}, {37, 23, false}};
    // With the flag set, all 256 colours come from the file. Otherwise the game's fixed colours
    // would replace some of them and the comparison with ImageMagick would fail.
    mem_write32(pcx_full_palette_flag, 1);
    for (const picture_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string pcx = folder + "/" + size + ".pcx", rgb = folder + "/" + size + ".rgb";
        // The fixed seed makes the noise repeatable, and the limit of 256 colours lets the picture
        // fit one 8-bit plane with a palette.
        const std::string picture = "-seed 7 -size " + size + " plasma:fractal -colors 256";
        ASSERT_EQ(run_command("convert " + picture + " pcx:" + shell_quote(pcx)), 0);
        // The reference is decoded from the PCX file, not from the generated picture, so both
        // decoders start from the same bytes.
        ASSERT_EQ(run_command("convert " + shell_quote(pcx) + " -depth 8 rgb:" + shell_quote(rgb)), 0);
        const std::vector<u8> file = load_bytes(pcx), reference = load_bytes(rgb);
        // The least a file can hold besides pixels: a header of 128 bytes, the palette marker and
        // 256 x 3 colour bytes.
        ASSERT_GT(file.size(), 128u + 769u);
        ASSERT_EQ(file[3], 8);   // 8 bits per pixel
        ASSERT_EQ(file[65], 1);  // in one plane
        ASSERT_EQ(reference.size(), 3u * c.width * c.height);
        // Header bytes 66 and 67 hold the row length, low byte first. It may exceed the width, as
        // rows can be padded.
        const u32 bytes_per_line = file[66] | file[67] << 8;
        ASSERT_GE(bytes_per_line, static_cast<u32>(c.width));

        // A guard strip behind the last row, filled before decoding and checked at the end of the
        // round.
        fill_guest_memory(0xee, pixel_address + bytes_per_line * c.height, 64);
        ASSERT_EQ(decode(c.landscape_entry ? decode_pcx : decode_pcx_any_size, file), 1u);
        EXPECT_EQ(mem_read32(pcx_bytes_per_line), bytes_per_line);
        // The header stores the number of the last row, not the row count: 399 for 400 rows.
        EXPECT_EQ(mem_read32(pcx_ymax), static_cast<u32>(c.height - 1));
        const std::vector<u8> pixels = read_guest_bytes(pixel_address, bytes_per_line * c.height);
        const std::vector<u8> palette = read_guest_bytes(palette_address, game_palette::size);
        long differing = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Decoded rows are bytes_per_line apart, while the reference has no padding and
                // its rows are width pixels apart.
                const u8 index = pixels[y * bytes_per_line + x];
                const u8* expected = &reference[3 * (y * c.width + x)];
                // A palette entry in guest memory is a zero byte followed by red, green and blue,
                // hence the offset of 1.
                for (u32 k = 0; k < 3; ++k) differing += palette[4 * index + 1 + k] != expected[k];
            }
        }
        EXPECT_EQ(differing, 0);
        for (u32 i = 0; i < 256; ++i) ASSERT_EQ(palette[4 * i], 0) << i;
        // Nothing behind the picture.
        EXPECT_EQ(read_guest_bytes(pixel_address + bytes_per_line * c.height, 64), std::vector<u8>(64, 0xee));
    }
}

TEST_F(pcx_decoder_test, the_game_keeps_its_fixed_colours_unless_the_full_palette_flag_is_set) {
    std::vector<u8> file = pcx_header_bytes(960, 399);
    // FCh is C0h + 60, a run of 60 pixels. Each row is filled with its own number modulo 256, so a
    // row decoded to the wrong place is noticed.
    for (u32 row = 0; row < 400; ++row)
        for (u32 run = 0; run < 16; ++run) file.insert(file.end(), {0xfc, static_cast<u8>(row)});  // 16 x 60
    append_pcx_palette(file);
    // The colours are the last 768 bytes of the file, three per entry, so colour 40 begins 120
    // bytes into them.
    file[file.size() - 768 + 3 * 40] = 252;  // colour 40 is (252, 128, 4)
    file[file.size() - 768 + 3 * 40 + 1] = 128;
    file[file.size() - 768 + 3 * 40 + 2] = 4;
    fill_source_palette();
    for (u32 flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        mem_write32(pcx_full_palette_flag, flag);
        // Refilled in each round, so the second cannot pass on pixels left by the first. The 16
        // extra bytes catch writes behind the picture.
        fill_guest_memory(0xee, pixel_address, 960 * 400 + 16);
        ASSERT_EQ(decode(decode_pcx, file), 1u);
        for (u32 i = 0; i < 256; ++i) {
            const u32 entry = palette_address + 4 * i;
            // With the flag clear, entries 0 to 15 and 176 to 255 come from source_palette and the
            // 160 between them from the file. Colour 40 is among those, so it is the same in both
            // rounds.
            const bool fixed = flag == 0 && (i < 16 || i >= 176);
            // File colours land in the upper three bytes of the entry: (252, 128, 4) becomes 04h
            // << 24 | 80h << 16 | FCh << 8 = 0480FC00h. They keep all 8 bits, since the shift to
            // the DAC's 6 bits happens at the upload.
            const u32 expected = fixed ? mem_read32(source_palette + 4 * i)
                                       : u32{file[file.size() - 768 + 3 * i]} << 8 |
                                             u32{file[file.size() - 767 + 3 * i]} << 16 |
                                             u32{file[file.size() - 766 + 3 * i]} << 24;
            ASSERT_EQ(mem_read32(entry), expected) << i;
        }
        EXPECT_EQ(mem_read32(palette_address + 4 * 40), 0x0480fc00u);  // unscaled
        for (u32 row = 0; row < 400; ++row)
            ASSERT_EQ(read_guest_bytes(pixel_address + 960 * row, 960), std::vector<u8>(960, static_cast<u8>(row)));
        EXPECT_EQ(mem_read8(pixel_address + 960 * 400), 0xee);
    }
}

// ---- the checks of the entry points ----------------------------------------------------

TEST_F(pcx_decoder_test, rejected_pictures_leave_both_destinations_untouched) {
    struct reject_case {
        const char* name;
        std::vector<u8> file;
        bool any_size_too;         // rejected by decode_pcx_any_size as well
        // Even a rejected picture leaves its row length and last row here, because the entry
        // points store them before they refuse the file.
        u32 bytes_per_line, ymax;  // as stored in the globals
    };
    std::vector<u8> not_pcx = pcx_header_bytes(960, 399);
    // Byte 0 is the manufacturer, which is 10 in a PCX file.
    not_pcx[0] = 11;
    const reject_case cases[] = {
        {"640 bytes per line", pcx_header_bytes(640, 399), false, 640, 399},
        {"300 rows", pcx_header_bytes(960, 299), false, 960, 299},
        {"version 3", pcx_header_bytes(960, 399, 3), true, 960, 399},
        {"manufacturer 11", not_pcx, true, 960, 399},
    };
    for (const reject_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> file = c.file;
        // With literal pixels and a proper palette behind the header, only the header can be the
        // reason for a rejection.
        for (u32 n = 0; n < 2000; ++n) file.push_back(7);
        append_pcx_palette(file);
        for (recompiled_fn* entry : {&decode_pcx, &decode_pcx_any_size}) {
            // The two pictures that merely have the wrong size are skipped for
            // decode_pcx_any_size, which does not reject them.
            const bool rejects = entry == &decode_pcx || c.any_size_too;
            if (!rejects) continue;
            // Cleared for each call, so that the values checked below were stored by this one.
            mem_write32(pcx_bytes_per_line, 0);
            mem_write32(pcx_ymax, 0);
            load(file);
            guest_memory_snapshot snapshot(watched_first, watched_end);
            EXPECT_EQ(decode_loaded(*entry, static_cast<u32>(file.size())), 0u);
            EXPECT_EQ(mem_read32(pcx_bytes_per_line), c.bytes_per_line);
            EXPECT_EQ(mem_read32(pcx_ymax), c.ymax);
            // The allowed ranges are the two globals and 64 bytes of stack; a write to the pixels
            // or the palette would be reported.
            EXPECT_EQ(snapshot.writes_outside({{pcx_bytes_per_line, 4}, {pcx_ymax, 4}, {regs.esp - 64, 64}}), "");
        }
    }
}

TEST_F(pcx_decoder_test, a_file_shorter_than_its_header_is_rejected_unread) {
    std::vector<u8> file = pcx_header_bytes(4, 0);
    file.resize(100);
    // Unlike the rejections above, this one must not even store the row length: the header's 4
    // would replace the 1234h, and the snapshot, which allows only stack writes, would report it.
    mem_write32(pcx_bytes_per_line, 0x1234);
    load(file);
    guest_memory_snapshot snapshot(watched_first, watched_end);
    EXPECT_EQ(decode_loaded(decode_pcx_any_size, static_cast<u32>(file.size())), 0u);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(pcx_decoder_test, without_the_marker_the_pixels_decode_and_the_palette_stays) {
    std::vector<u8> file = pcx_header_bytes(4, 1);
    // C4h is a run of four, so each pair fills one row of this 4 x 2 picture.
    file.insert(file.end(), {0xc4, 9, 0xc4, 8});
    append_pcx_palette(file);
    // The marker stands 769 bytes before the end of the file and must be 12.
    file[file.size() - 769] = 11;
    fill_guest_memory(0x5a, palette_address, game_palette::size);
    // A missing palette is no failure: the result is still 1.
    ASSERT_EQ(decode(decode_pcx_any_size, file), 1u);
    EXPECT_EQ(read_guest_bytes(pixel_address, 8), (std::vector<u8>{9, 9, 9, 9, 8, 8, 8, 8}));
    EXPECT_EQ(read_guest_bytes(palette_address, game_palette::size), std::vector<u8>(game_palette::size, 0x5a));
}

TEST_F(pcx_decoder_test, the_palette_is_read_from_the_last_769_bytes_whatever_comes_before) {
    // read_pcx_palette looks only at the file's end: no header is checked, a
    // file of exactly 769 bytes is all palette, and a shorter one or a wrong
    // marker leaves the destination as it was.
    struct palette_case {
        const char* name;
        // The marker belongs at length - 769. The 768-byte file has no such place, so its 12 goes
        // to the first byte, where it must not be taken for a marker.
        u32 length, marker_offset;
        u8 marker;
        bool read;
    } const cases[] = {
        {"exactly the marker and 768 colour bytes", 769, 0, 12, true},
        {"behind pixel data", 3000, 3000 - 769, 12, true},
        {"another marker", 3000, 3000 - 769, 13, false},
        {"one byte too short", 768, 0, 12, false},
    };
    mem_write32(pcx_full_palette_flag, 1);
    for (const palette_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> file(c.length);
        for (u32 i = 0; i < c.length; ++i) file[i] = static_cast<u8>(i * 7 + 3);
        file[c.marker_offset] = c.marker;
        load(file);
        fill_guest_memory(0x5a, palette_address, game_palette::size);
        guest_memory_snapshot snapshot(watched_first, watched_end);
        // read_pcx_palette has its own register order: the image in EAX, the length in EBX and the
        // destination in EDX.
        regs.eax = image_address;
        regs.ebx = c.length;
        regs.edx = palette_address;
        ASSERT_TRUE(call_guest(read_pcx_palette));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{palette_address, game_palette::size}, {regs.esp - 64, 64}}), "");
        for (u32 i = 0; i < game_palette::entry_count; ++i) {
            // The colours start behind the marker: at offset 1 in a file of 769 bytes, at 2232 in
            // one of 3000.
            const u32 colour = c.length - 768 + 3 * i;
            const u32 expected =
                c.read ? u32{file[colour]} << 8 | u32{file[colour + 1]} << 16 | u32{file[colour + 2]} << 24
                       : 0x5a5a5a5au;
            ASSERT_EQ(mem_read32(palette_address + game_palette::entry_size * i), expected) << i;
        }
    }
}

// ---- decode_pcx_rows: run codes and malformed data ---------------------------------------

struct rows_case {
    const char* name;
    // Together they bound the output at bytes_per_line x (ymax + 1) bytes.
    u32 bytes_per_line, ymax;
    std::vector<u8> data;      // after the header
    std::vector<u8> expected;  // the bytes written from the destination on
};

TEST_F(pcx_decoder_test, rows_decode_runs_and_literals_and_stay_inside_file_and_picture) {
    const std::vector<u8> run_of_63(63, 7);
    // C0h has a run length of zero and counts as a literal, so the first three bytes stand for
    // themselves. With the run of 63 they make the 66 pixels of one row.
    std::vector<u8> runs_and_literals = {5, 0xc0, 0x12};
    runs_and_literals.insert(runs_and_literals.end(), run_of_63.begin(), run_of_63.end());
    // In the 4 x 3 pictures at most 12 bytes may be written: two runs of six fill them and the
    // third run writes nothing. The lying header claims FFFFh x 10000h = FFFF0000h bytes, and
    // adding that to the destination address overflows 32 bits, so there the end of the file has
    // to stop the decoder.
    const rows_case cases[] = {
        {"C1 05 is one pixel of 5", 1, 0, {0xc1, 5}, {5}},
        {"C0 alone is a literal pixel", 1, 0, {0xc0}, {0xc0}},
        {"FF 07 is 63 pixels of 7", 63, 0, {0xff, 7}, run_of_63},
        {"literals and runs together", 66, 0, {5, 0xc0, 0x12, 0xff, 7}, runs_and_literals},
        // A run past a row's end is written whole; the next row counts on from there.
        {"runs across row ends", 4, 2, {0xc6, 1, 0xc2, 2, 0xc3, 3}, {1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 3}},
        // In every row: the writes stop at 3 x 4 bytes.
        {"runs past the picture's end", 4, 2, {0xc6, 1, 0xc6, 2, 0xc6, 3}, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
        {"data ending early", 4, 2, {0xc3, 4, 6}, {4, 4, 4, 6}},
        {"a run without its value byte", 4, 0, {9, 0xc5}, {9}},
        {"no pixel data at all", 4, 2, {}, {}},
        // A header that claims 65536 rows of 65535 bytes.
        {"a lying header", 0xffff, 0xffff, {0xc2, 1, 3}, {1, 1, 3}},
    };
    for (const rows_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> file = pcx_header_bytes(c.bytes_per_line, c.ymax);
        file.insert(file.end(), c.data.begin(), c.data.end());
        // Whatever follows the file in memory is not read as pixel data.
        write_guest_bytes(image_address + static_cast<u32>(file.size()), "\xc9\x33\xc9\x33", 4);
        fill_guest_memory(0xee, pixel_address, 256);
        load(file);
        // The row decoder takes the picture's size from these globals. Called on its own, it needs
        // them set by hand, before the snapshot is taken.
        mem_write32(pcx_bytes_per_line, c.bytes_per_line);
        mem_write32(pcx_ymax, c.ymax);
        guest_memory_snapshot snapshot(watched_first, watched_end);
        const u32 end = decode_rows(static_cast<u32>(file.size()));
        const u32 n = static_cast<u32>(c.expected.size());
        // The returned end must count exactly the pixels written; without any pixel data it is the
        // destination itself.
        EXPECT_EQ(end, pixel_address + n);
        EXPECT_EQ(read_guest_bytes(pixel_address, n), c.expected);
        EXPECT_EQ(snapshot.writes_outside({{pixel_address, n}, {regs.esp - 64, 64}}), "");
    }
}

}  // namespace
