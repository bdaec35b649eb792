// The monochrome read-out on the emulated VGA with its memory map at
// 0xB0000 (map 2), where the writes land and read back, and with map 1
// (mode 13h), where they are dropped; the status picture with the real
// rt_sprintf on the test image's formats.
#include <cstring>

#include "host/devices/vga.h"
#include "player/main/sound_feed.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/monochrome_read_out.h"
#include "tests/player/player_image.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace monochrome_read_out;

constexpr u32 text_address = 0x600000;
constexpr u8 attr = player_image::mono_attribute;

class mono_test : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        reset_vga();
        vga.graphics[6] = static_cast<u8>((vga.graphics[6] & ~0x0c) | 0x08);  // memory map 2: 0xB0000-0xB7FFF
        write_player_image_data();
    }
    // The characters of a row as text (a cell whose character is 0 as '.').
    static std::string row_text(u32 row, u32 columns = 80) {
        std::string out;
        for (u32 c = 0; c < columns; ++c) {
            const u8 ch = mem_read8(screen + row * row_bytes + c * 2);
            out += ch ? static_cast<char>(ch) : '.';
        }
        return out;
    }
    static void fill_screen(u8 value) {
        for (u32 i = 0; i < screen_bytes; ++i) mem_write8(screen + i, value);
    }
};

TEST_F(mono_test, mono_clear_zeroes_every_character_and_attribute) {
    fill_screen(0x41);
    ASSERT_TRUE(call_guest(zuzi::mono_clear));
    EXPECT_EQ(regs.eax, 4000u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(screen, screen_bytes), std::vector<u8>(screen_bytes, 0));
}

TEST_F(mono_test, mono_print_and_mono_put_char_write_cells_with_the_attribute_and_nothing_clips) {
    struct {
        u32 column, row;
        std::string text;
        u32 first_cell;  // offset of the first cell from the screen
    } const cases[] = {
        {0, 0, "slots", 0},        {5, 2, "lag", 2 * 160 + 10}, {78, 3, "wrap", 3 * 160 + 156},  // runs on into row 4
        {80, 0, "x", 160},  // column 80 is row 1, column 0
        {3, 24, "", 24 * 160 + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fill_screen(0);
        write_guest_string(text_address, c.text);
        regs.eax = c.column;
        regs.edx = c.row;
        regs.ebx = text_address;
        ASSERT_TRUE(call_guest(zuzi::mono_print));
        EXPECT_EQ(regs.eax, screen + c.first_cell + 2 * static_cast<u32>(c.text.size()));
        EXPECT_EQ(regs.ebx, text_address + static_cast<u32>(c.text.size()));
        if (!c.text.empty()) {
            EXPECT_EQ(lo8(regs.edx), attr);
        }
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        std::vector<u8> expected(screen_bytes, 0);
        for (u32 i = 0; i < c.text.size(); ++i) {
            expected[c.first_cell + 2 * i] = static_cast<u8>(c.text[i]);
            expected[c.first_cell + 2 * i + 1] = attr;
        }
        EXPECT_EQ(read_guest_bytes(screen, screen_bytes), expected);
    }

    fill_screen(0);
    regs.eax = 80;
    regs.edx = 0;
    set_lo8(regs.ebx, '#');
    ASSERT_TRUE(call_guest(zuzi::mono_put_char));
    EXPECT_EQ(regs.eax, screen + 161);
    EXPECT_EQ(lo8(regs.edx), attr);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read8(screen + 160), '#');
    EXPECT_EQ(mem_read8(screen + 161), attr);
}

TEST_F(mono_test, the_status_picture_marks_the_slots_and_shows_the_drift_the_offset_and_the_time) {
    mem_write32(chunk_ring::slot_count, 6);
    const u8 flags[6] = {0, 1, 2, 3, 2, 0};
    for (u32 s = 0; s < 6; ++s) mem_write8(chunk_ring::slot_flags + s, flags[s]);
    mem_write32(sound_feed::sync_lag, 0xfffffffe);
    mem_write32(sound_feed::timer_current_divisor, 39772);
    mem_write32(sound_feed::sync_frame_offset, 3);
    fill_screen(0);
    regs.eax = 185;    // frame number
    regs.edx = 12345;  // hundredths: 2 minutes, 3 seconds, 45
    ASSERT_TRUE(call_guest(zuzi::show_engine_status));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(row_text(0, 8), "  *** ..");
    EXPECT_EQ(row_text(1, 8), " * *  ..");
    EXPECT_EQ(row_text(2, 16), "lag -2 div 39772");
    EXPECT_EQ(row_text(3, 8), "off 3...");
    EXPECT_EQ(row_text(24, 14), "02:03.45 #185.");
    EXPECT_EQ(read_guest_string(status_buffer), "02:03.45 #185");
}

TEST_F(mono_test, with_100_slots_the_marks_of_the_later_slots_run_into_the_next_rows) {
    mem_write32(chunk_ring::slot_count, 100);
    for (u32 s = 0; s < 100; ++s) mem_write8(chunk_ring::slot_flags + s, s < 80 ? 1 : 2);
    fill_screen(0);
    regs.eax = 0;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(zuzi::show_engine_status));
    // Row 0: frame marks of 0-79 are blanks; row 1 starts with the frame marks
    // of 80-99 over the sound marks of 0-19; row 2 starts with the sound
    // marks (blanks) of 80-99, partly covered by the drift line.
    EXPECT_EQ(row_text(0), std::string(80, ' '));
    EXPECT_EQ(row_text(1), std::string(20, '*') + std::string(60, '*'));
    EXPECT_EQ(row_text(2, 20), "lag 0 div 0         ");
}

TEST_F(mono_test, under_the_memory_map_of_mode_13h_the_read_out_reaches_no_plane) {
    vga_set_mode(0x13);
    std::memset(vga.planes, 0x55, sizeof vga.planes);
    const std::vector<u8> planes(&vga.planes[0][0], &vga.planes[0][0] + sizeof vga.planes);
    ASSERT_TRUE(call_guest(zuzi::mono_clear));
    write_guest_string(text_address, "text");
    regs.eax = 0;
    regs.edx = 0;
    regs.ebx = text_address;
    ASSERT_TRUE(call_guest(zuzi::mono_print));
    EXPECT_EQ(std::vector<u8>(&vga.planes[0][0], &vga.planes[0][0] + sizeof vga.planes), planes);
}

}  // namespace
