// What the player sees of the message bar and the meters: frames built by the
// real VGA in mode 13h, compared with pictures ImageMagick draws from the
// expected rectangles.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/message_queue.h"
#include "game/creatures_text/meter_picture.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/round_tables.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/work_buffer.h"
#include "game/video_primitives/entries.h"
#include "host/devices/vga.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/picture_files.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;

struct painted_rect {
    u8 index;
    int x0, y0, x1, y1;  // inclusive
};

void paint(u32 buffer, const std::vector<painted_rect>& rects) {
    for (const painted_rect& r : rects)
        for (int y = r.y0; y <= r.y1; ++y)
            fill_guest_memory(r.index, buffer + 320 * static_cast<u32>(y) + static_cast<u32>(r.x0),
                              static_cast<u32>(r.x1 - r.x0 + 1));
}

// The shown frame against ImageMagick's drawing of the rectangles in the
// DAC's colours: the number of differing pixels.
long differing_pixels(const std::string& name, const std::vector<painted_rect>& expected) {
    const std::string folder = make_test_folder(name);
    const std::string built = folder + "/built.png", reference = folder + "/expected.png";
    const auto frame = shown_frame();
    std::vector<u32> colours(320 * 200);
    for (u32 i = 0; i < colours.size(); ++i) colours[i] = frame->palette[frame->pixels[i]];
    if (!write_png(built, colours.data(), 320, 200)) return -1;
    std::string steps;
    for (const painted_rect& r : expected) {
        const dac_colour c = get_dac_entry(r.index);
        steps += rectangle({c.red, c.green, c.blue}, r.x0, r.y0, r.x1, r.y1);
    }
    if (run_command("convert -size 320x200 xc:black +antialias" + steps + " PNG24:" + shell_quote(reference)) != 0)
        return -1;
    return count_differing_pixels(built, reference);
}

class pictures_test : public play_screen_fixture {
protected:
    void SetUp() override {
        play_screen_fixture::SetUp();
        set_mode_13h();
    }
    // The work buffer onto the mode-13h screen, as the frame drawer shows it.
    static void show_work_buffer() {
        regs.eax = work_buffer::first;
        regs.edx = 0xa0000;
        ASSERT_TRUE(call_guest(copy_screen_buffer));
    }
};

// A queued round-start message with a creature's name, at two moments of its
// slide-in: the band above the panel shows the strip rows the bar position
// picks, glyph pixels of 0x80 and above keeping the picture behind.
TEST_F(pictures_test, the_message_bar_slides_a_centred_name_into_the_band) {
    // Glyphs: a 6 x 6 square of the code's own colour in a see-through cell;
    // the space all see-through.
    fill_guest_memory(0x80, font_8x8::first, font_8x8::size);
    for (u32 c = 33; c <= 91; ++c)
        for (u32 y = 1; y <= 6; ++y)
            fill_guest_memory(static_cast<u8>(c), font_8x8::first + 480 * y + 8 * (c - 32) + 1, 6);
    fill_guest_memory(0x80, round_tables::message_bar_strip, round_tables::message_bar_strip_size);
    write_guest_bytes(message_templates::creature_prefix, "GO NOW: X");
    write_guest_bytes(creature_names::at(6), "KRANXY          ");
    mem_write32(creature_record::at(6) + creature_record::name_length, 6);
    mem_write32(frame_globals_block::message_bar_state, 2);
    regs.eax = text_line_table::round_start_line;
    regs.ebx = 6;
    regs.ecx = 50;
    ASSERT_TRUE(call_guest(queue_message));

    const std::vector<painted_rect> background = {{1, 0, 0, 319, 199}, {2, 0, 150, 319, 170}};
    const std::string line = "             GO NOW: KRANXY";
    struct moment {
        u32 ticks;
        int first_row, last_row;  // work-buffer rows of the squares
    };
    u32 ticks = 0;
    for (const moment m : {moment{10, 164, 166}, moment{21, 159, 164}}) {
        SCOPED_TRACE(m.ticks);
        for (; ticks < m.ticks; ++ticks) ASSERT_TRUE(call_guest(update_message_bar));
        paint(work_buffer::first, background);
        const u32 position = mem_read32(frame_globals_block::message_bar_position);
        regs.eax = round_tables::message_bar_strip + position / 512 * 640;
        regs.edx = work_buffer::at(0, 158);
        ASSERT_TRUE(call_guest(overlay_strip));
        show_work_buffer();
        std::vector<painted_rect> expected = background;
        for (u32 column = 0; column < line.size(); ++column)
            if (line[column] != ' ')
                expected.push_back({static_cast<u8>(line[column]), static_cast<int>(8 * column + 1), m.first_row,
                                    static_cast<int>(8 * column + 6), m.last_row});
        EXPECT_EQ(differing_pixels("message_bar_" + std::to_string(m.ticks), expected), 0);
    }
}

// Both meters drawn straight onto the mode-13h screen as the frame drawer
// does there: first the empty meters of the reset, then a wind of -25 of 50
// and a shown power of 100.
TEST_F(pictures_test, the_meters_on_the_mode_13h_screen) {
    for (int r = 0; r < 6; ++r) {
        const u8 row = static_cast<u8>(r);
        paint(meter_picture::first, {{static_cast<u8>(20 + row), 0, r, 148, r},
                                     {static_cast<u8>(40 + row), 0, r + 6, 148, r + 6},
                                     {static_cast<u8>(60 + row), 160, r, 217, r},
                                     {static_cast<u8>(80 + row), 160, r + 6, 217, r + 6},
                                     {static_cast<u8>(100 + row), 218, r, 275, r},
                                     {static_cast<u8>(120 + row), 218, r + 6, 275, r + 6}});
    }
    fill_guest_memory(3, 0xa0000, 64000);
    mem_write32(frame_globals_block::display_flag, 0);
    ASSERT_TRUE(call_guest(reset_power_and_wind));
    std::vector<painted_rect> expected = {{3, 0, 0, 319, 199}};
    for (int r = 0; r < 6; ++r) {
        const u8 empty = static_cast<u8>(20 + r);
        expected.push_back({empty, 165, 187 + r, 313, 187 + r});
        expected.push_back({empty, 165, 176 + r, 222, 176 + r});
        expected.push_back({empty, 255, 176 + r, 312, 176 + r});
    }
    EXPECT_EQ(differing_pixels("meters_reset", expected), 0);

    mem_write32(turn::wind, static_cast<u32>(-25));
    mem_write32(turn::shown_wind, static_cast<u32>(-25));
    mem_write32(turn::wind_maximum, 50);
    mem_write32(turn::shot_power, 150);
    mem_write32(turn::shown_power, 100);
    mem_write32(turn::controls_enabled, 1);
    regs.eax = meter_picture::wind_source;
    regs.edx = 0xa0000;
    ASSERT_TRUE(call_guest(draw_wind_bar));
    regs.eax = meter_picture::first;
    regs.edx = 0xa0000;
    ASSERT_TRUE(call_guest(draw_power_bar));
    // Power: (100 - 16) x 150 / 134 = 94 columns; wind: -25 x 58 / 50 = -29.
    expected = {{3, 0, 0, 319, 199}};
    for (int r = 0; r < 6; ++r) {
        const u8 row = static_cast<u8>(r);
        expected.push_back({static_cast<u8>(40 + row), 165, 187 + r, 165 + 93, 187 + r});
        expected.push_back({static_cast<u8>(20 + row), 165 + 94, 187 + r, 313, 187 + r});
        expected.push_back({static_cast<u8>(60 + row), 165, 176 + r, 165 + 28, 176 + r});
        expected.push_back({static_cast<u8>(80 + row), 165 + 29, 176 + r, 222, 176 + r});
        expected.push_back({static_cast<u8>(100 + row), 255, 176 + r, 312, 176 + r});
    }
    EXPECT_EQ(differing_pixels("meters_drawn", expected), 0);
}

}  // namespace
