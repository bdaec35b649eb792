// The power and wind meters over a patterned meter picture: the widths they
// reach, when they are redrawn, the draw of a new wind, and the reset into the
// work buffer or onto the mode-13h screen of the real VGA.
#include <algorithm>
#include <vector>

#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/creatures_text/meter_picture.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "tests/game/creatures_text/creatures_text_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace turn = turn_state_block;
namespace meter = meter_picture;

// The meter picture's byte at column x, row y.
u8 picture(u32 x, u32 y) { return static_cast<u8>(x * 7 + y * 31 + 1); }

// Whether a draw wrote the pixel at `probe` (0 meanwhile, put back after).
template <typename Draw>
bool drawn_anew(u32 probe, Draw draw) {
    // The probe must be a pixel whose drawn value is not 0, or a real draw would look like none.
    // The two corners used here qualify: the power meter's gives 1 empty and 187 filled, the left
    // wind half's 97 and 27.
    const u8 kept = mem_read8(probe);
    mem_write8(probe, 0);
    draw();
    if (mem_read8(probe) != 0) return true;
    mem_write8(probe, kept);
    return false;
}

// The power meter covers columns 165-313 of rows 187-192; the wind halves cover columns 165-222
// and 255-312 of rows 176-181. The three areas never overlap, so each can be checked by itself.
constexpr u32 power_x = 165, power_y = 187, wind_y = 176, left_x = 165, right_x = 255;

// Puts a patterned meter picture in place of the real one, so that each expected pixel can be
// computed from its source column and row. The draw helpers call the guest code with source and
// target in registers, and the expect helpers compare the work buffer with the pattern.
class meters_test : public play_screen_fixture {
protected:
    void SetUp() override {
        play_screen_fixture::SetUp();
        // Rows 0-5 are the empty look and rows 6-11 the filled one. In any column the two differ
        // by 6 x 31 = 186 modulo 256, so a pixel taken from the wrong look cannot pass.
        for (u32 y = 0; y < 12; ++y)
            for (u32 x = 0; x < 320; ++x) mem_write8(meter::first + 320 * y + x, picture(x, y));
        write_i32(turn::word_628924, 16);
        // With this flag at 0 the power meter is not drawn, which the switched-off case below
        // relies on.
        mem_write32(turn::controls_enabled, 1);
    }
    // eax carries the source and edx the target; neither is among the registers checked
    // afterwards, so a caller must load both again before each draw.
    static void draw_power(u32 target = work_buffer::first) {
        regs.eax = meter::first;
        regs.edx = target;
        ASSERT_TRUE(call_guest(draw_power_bar));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    static void draw_wind(u32 target = work_buffer::first) {
        regs.eax = meter::wind_source;
        regs.edx = target;
        ASSERT_TRUE(call_guest(draw_wind_bar));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    // The power meter in the work buffer with `length` columns filled.
    static void expect_power(u32 length) {
        // Target column c always comes from source column c; only the row changes, by 6 where the
        // meter is filled.
        for (u32 r = 0; r < 6; ++r)
            for (u32 c = 0; c < meter::power_width; ++c)
                ASSERT_EQ(mem_read8(work_buffer::at(power_x + c, power_y + r)), picture(c, c < length ? r + 6 : r))
                    << "length " << length << " column " << c << " row " << r;
    }
    // Both wind halves: `left` columns filled at the middle end of the left
    // half, `right` columns at the middle end of the right half.
    static void expect_wind(u32 left, u32 right) {
        for (u32 r = 0; r < 6; ++r)
            for (u32 c = 0; c < 58; ++c) {
                // The left half fills from its right end: with left = 29, columns 29-57 are filled
                // and 0-28 empty. Its source starts at picture column 160, the right half's at
                // 218.
                ASSERT_EQ(mem_read8(work_buffer::at(left_x + c, wind_y + r)),
                          picture(160 + c, c >= 58 - left ? r + 6 : r))
                    << "left " << left << " column " << c << " row " << r;
                ASSERT_EQ(mem_read8(work_buffer::at(right_x + c, wind_y + r)), picture(218 + c, c < right ? r + 6 : r))
                    << "right " << right << " column " << c << " row " << r;
            }
    }
    // One range per row, since the rows lie 320 bytes apart and a single range would also allow
    // writes between them.
    static std::vector<guest_range> rows_of(u32 x, u32 y, u32 width) {
        std::vector<guest_range> rows;
        for (u32 r = 0; r < 6; ++r) rows.push_back({work_buffer::at(x, y + r), width});
        return rows;
    }
};

TEST_F(meters_test, the_power_meter_fills_its_149_columns_in_proportion) {
    struct power_case {
        i32 shown;
        u32 length;
    };
    // The length is (shown - 16) x 150 / 134 rounded down, at most 149. A shown power of 83 gives
    // 67 x 150 / 134 = 75, 149 gives 148, and 150 gives 150, which is cut to 149.
    for (const power_case c : {power_case{16, 0}, power_case{17, 1}, power_case{83, 75}, power_case{149, 148},
                               power_case{150, 149}, power_case{151, 149}}) {
        write_i32(turn::shot_power, 150);
        write_i32(turn::shown_power, c.shown);
        // The draw is skipped when the last drawn power equals the shot power, so 0 against 150
        // makes each case draw.
        write_i32(turn::last_drawn_power, 0);
        std::vector<guest_range> written = rows_of(power_x, power_y, meter::power_width);
        written.push_back({turn::last_drawn_power, 4});
        // Room for what the guest call itself pushes below the stack pointer.
        written.push_back({regs.esp - 64, 64});
        // Taken after the set-up writes, which would otherwise count as writes of the draw.
        guest_memory_snapshot snapshot(watched_first, watched_end);
        draw_power();
        expect_power(c.length);
        EXPECT_EQ(read_i32(turn::last_drawn_power), c.shown);
        EXPECT_EQ(snapshot.writes_outside(written), "");
    }
}

TEST_F(meters_test, the_power_meter_is_left_alone_when_caught_up_after_the_shot_or_switched_off) {
    struct skip_case {
        i32 shot, last_drawn;
        u32 flag;
    };
    // Each case has one reason to skip: last drawn equals shot power, shot power is 17, or the
    // flag is 0. The shown power of 60 differs from every last drawn value, so a comparison with
    // it would wrongly redraw.
    for (const skip_case c : {skip_case{40, 40, 1}, skip_case{17, 30, 1}, skip_case{90, 30, 0}}) {
        write_i32(turn::shot_power, c.shot);
        write_i32(turn::shown_power, 60);
        write_i32(turn::last_drawn_power, c.last_drawn);
        mem_write32(turn::controls_enabled, c.flag);
        guest_memory_snapshot snapshot(watched_first, watched_end);
        draw_power();
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "") << c.shot;
        EXPECT_EQ(read_i32(turn::last_drawn_power), c.last_drawn);
    }
}

// The shot power charged to 150 at once: the meter follows the shown power
// two units a tick and is full after 67 ticks; after the shot it stays full.
TEST_F(meters_test, the_power_meter_follows_the_shown_power_until_it_is_full) {
    write_i32(turn::shot_power, 150);
    write_i32(turn::shown_power, 16);
    write_i32(turn::last_drawn_power, 16);
    u32 redraws = 0;
    // From 16 at two units a tick, 150 is reached at tick 67 (16 + 134). The 13 ticks after that
    // show that a meter which has caught up is not drawn again.
    for (u32 t = 1; t <= 80; ++t) {
        ASSERT_TRUE(call_guest(step_shown_power_and_wind));
        // Read between the step and the draw, so that the later comparison covers the draw alone.
        const i32 before = read_i32(turn::last_drawn_power);
        if (drawn_anew(work_buffer::at(power_x, power_y), [] { draw_power(); })) ++redraws;
        const i32 shown = read_i32(turn::shown_power);
        if (t <= 67) {
            EXPECT_EQ(shown, std::min(16 + 2 * static_cast<i32>(t), 150));
            expect_power(std::min<u32>((shown - 16) * 150 / 134, 149));
        } else {
            EXPECT_EQ(read_i32(turn::last_drawn_power), before) << t;
        }
    }
    EXPECT_EQ(redraws, 67u);
    expect_power(149);
    // A shot power of 17 stops the drawing, so the full meter must stay through the ten ticks
    // although 17 differs from the last drawn 150.
    write_i32(turn::shot_power, 17);
    for (u32 t = 0; t < 10; ++t) {
        ASSERT_TRUE(call_guest(step_shown_power_and_wind));
        draw_power();
    }
    expect_power(149);
}

TEST_F(meters_test, the_wind_meter_grows_from_the_middle_toward_the_wind) {
    struct wind_case {
        i32 shown, maximum;
        u32 left, right;
    };
    // The signed length is shown x 58 / maximum, rounded toward zero and limited to 58 either way.
    // So -1 of 100 fills nothing, -2 of 100 gives -116 / 100 = -1 and one left column, and 5 of
    // -10 gives -29, to the left. A maximum of 0 leaves both halves empty.
    const wind_case cases[] = {
        {100, 100, 0, 58},
        {-100, 100, 58, 0},
        {0, 100, 0, 0},
        {37, 0, 0, 0},
        {1, 100, 0, 0},
        {50, 100, 0, 29},
        {-50, 100, 29, 0},
        {-1, 100, 0, 0},
        {-2, 100, 1, 0},
        {300, 100, 0, 58},
        {-300, 100, 58, 0},
        {5, -10, 29, 0},
        // 0x40000000 x 58 wraps to the lowest 32-bit value: the half is filled
        // and nothing is drawn beyond it.
        {0x40000000, 1, 58, 0},
    };
    for (const wind_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " of " << c.maximum);
        write_i32(turn::wind, 12345);
        // Different from the wind, so the draw is not skipped, and from every shown value below,
        // so the later check proves that the draw stored it.
        write_i32(turn::last_drawn_wind, -400);
        write_i32(turn::shown_wind, c.shown);
        write_i32(turn::wind_maximum, c.maximum);
        std::vector<guest_range> written = rows_of(left_x, wind_y, 58);
        for (const guest_range& r : rows_of(right_x, wind_y, 58)) written.push_back(r);
        written.push_back({turn::last_drawn_wind, 4});
        written.push_back({regs.esp - 64, 64});
        guest_memory_snapshot snapshot(watched_first, watched_end);
        draw_wind();
        expect_wind(c.left, c.right);
        EXPECT_EQ(read_i32(turn::last_drawn_wind), c.shown);
        EXPECT_EQ(snapshot.writes_outside(written), "");
    }
    // The wind as last drawn: nothing is drawn.
    write_i32(turn::wind, 77);
    // The shown wind is still 0x40000000 from the last case, so the skip has to come from
    // comparing the wind itself with the last drawn one.
    write_i32(turn::last_drawn_wind, 77);
    guest_memory_snapshot snapshot(watched_first, watched_end);
    draw_wind();
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(meters_test, draw_wind_half_splits_six_rows_and_removes_its_two_arguments) {
    constexpr u32 target = 0x300000;
    fill_guest_memory(0xee, target, 320 * 6);
    // Two arguments of four bytes go on the stack, and the 8 given to call_guest below is what the
    // routine must remove on return.
    push_arguments({target, meter::wind_source});
    // eax is the first column written and edx the column where filled turns to empty: 3-19 come
    // from the filled rows, 20-57 from the empty ones, and 0-2 keep 0xee.
    regs.eax = 3;
    regs.edx = 20;
    regs.ebx = meter::filled + meter::right_half;
    regs.ecx = meter::right_half;
    ASSERT_TRUE(call_guest(draw_wind_half, 8));
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    for (u32 r = 0; r < 6; ++r)
        for (u32 c = 0; c < 60; ++c) {
            const u8 expected = c < 3 || c >= 58 ? 0xee : picture(218 + c, c < 20 ? r + 6 : r);
            ASSERT_EQ(mem_read8(target + 320 * r + c), expected) << c << "," << r;
        }
}

TEST_F(meters_test, randomize_wind_draws_a_due_wind_from_the_computer_players_stream) {
    struct wind_draw_case {
        u32 due, menu;
        i32 maximum, drawn;
        i32 wind, last_drawn;
        u32 draws;
    };
    // In order: no wind due, so nothing changes; due with the menu open, so the wind becomes 0
    // without a draw; due and drawn; due with a maximum of 0, which still takes one number from
    // the stream.
    const wind_draw_case cases[] = {
        {0, 0, 40, -17, 7, 3, 0},
        {1, 1, 40, -17, 0, -400, 0},
        {1, 0, 40, -17, -17, -400, 1},
        {1, 0, 0, 0, 0, -400, 1},
    };
    for (const wind_draw_case& c : cases) {
        // Made anew for each case, so its count starts at 0. It overwrites edx as well as
        // returning in eax, which makes the check on edx below show that randomize_wind restores
        // it.
        recording_double random(ai_random_range, 0, [&](const recorded_call&) {
            regs.eax = static_cast<u32>(c.drawn);
            regs.edx = 0x1234;
        });
        mem_write32(turn::new_wind_flag, c.due);
        mem_write32(game_options_block::menu_open_flag, c.menu);
        write_i32(turn::wind_maximum, c.maximum);
        write_i32(turn::wind, 7);
        write_i32(turn::last_drawn_wind, 3);
        ASSERT_TRUE(call_guest(randomize_wind));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_i32(turn::wind), c.wind);
        EXPECT_EQ(read_i32(turn::last_drawn_wind), c.last_drawn);
        EXPECT_EQ(mem_read32(turn::new_wind_flag), 0u);
        ASSERT_EQ(random.count(), c.draws);
        if (c.draws) {
            // The range asked for runs from -maximum to +maximum, here -40 to 40.
            EXPECT_EQ(random.calls()[0].registers.eax, static_cast<u32>(-c.maximum));
            EXPECT_EQ(random.calls()[0].registers.edx, static_cast<u32>(c.maximum));
            EXPECT_EQ(random.calls()[0].return_address, randomize_wind_address);
        }
    }
}

// A new wind makes the meter redraw even when it equals the old one, then the
// meter follows the shown wind one unit a tick.
TEST_F(meters_test, the_wind_meter_follows_a_new_wind_and_redraws_for_an_equal_one) {
    recording_double random(ai_random_range, 0, [](const recorded_call&) { regs.eax = 30; });
    write_i32(turn::wind_maximum, 60);
    u32 redraws = 0;
    // The order matters: the wind is drawn first, the shown wind then moves toward it, and the
    // meter is drawn last, so the first frame already shows a wind of 1.
    const auto frame = [&] {
        ASSERT_TRUE(call_guest(randomize_wind));
        ASSERT_TRUE(call_guest(step_shown_power_and_wind));
        if (drawn_anew(work_buffer::at(left_x, wind_y), [] { draw_wind(); })) ++redraws;
    };
    mem_write32(turn::new_wind_flag, 1);
    for (u32 t = 1; t <= 40; ++t) {
        frame();
        // At tick 1 the length is 58 / 60 = 0, yet the meter is still redrawn; at tick 30 it is 30
        // x 58 / 60 = 29.
        if (t <= 30) expect_wind(0, t * 58 / 60);
    }
    EXPECT_EQ(redraws, 30u);
    expect_wind(0, 29);
    mem_write32(turn::new_wind_flag, 1);
    frame();
    frame();
    // The equal wind adds just one redraw: randomize_wind sets the last drawn wind to -400, the
    // first frame draws and stores 30 again, and the second finds nothing to do.
    EXPECT_EQ(redraws, 31u);
    EXPECT_EQ(random.count(), 2u);
}

TEST_F(meters_test, the_rectangle_copiers_copy_six_rows_of_their_width) {
    struct copier_case {
        recompiled_fn& copier;
        u32 width;
    };
    constexpr u32 target = 0x300000;
    for (const copier_case& c : {copier_case{copy_power_meter_rect, 149}, copier_case{copy_wind_half_rect, 58}}) {
        SCOPED_TRACE(c.width);
        fill_guest_memory(0xee, target, 320 * 7);
        guest_memory_snapshot snapshot(watched_first, watched_end);
        // Starting at row 1, column 5 shows that the copier follows eax; the expected pixels below
        // are shifted by the same amounts.
        regs.eax = meter::first + 320 + 5;
        regs.edx = target;
        ASSERT_TRUE(call_guest(c.copier));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        std::vector<guest_range> rows;
        for (u32 r = 0; r < 6; ++r) {
            rows.push_back({target + 320 * r, c.width});
            for (u32 x = 0; x < c.width; ++x)
                ASSERT_EQ(mem_read8(target + 320 * r + x), picture(x + 5, r + 1)) << x << "," << r;
        }
        rows.push_back({regs.esp - 64, 64});
        EXPECT_EQ(snapshot.writes_outside(rows), "");
    }
}

TEST_F(meters_test, the_reset_draws_both_meters_empty_and_resets_the_values) {
    write_i32(turn::shot_power, 90);
    write_i32(turn::shown_power, 80);
    write_i32(turn::word_628924, 3);
    write_i32(turn::last_drawn_power, 99);
    mem_write32(turn::new_wind_flag, 1);
    write_i32(turn::wind, -20);
    write_i32(turn::shown_wind, -19);
    write_i32(turn::word_62891c, 4);
    write_i32(turn::last_drawn_wind, -19);
    // A display flag of 1 sends the reset to the work buffer; the mode-13h test uses 0 for the
    // screen.
    mem_write32(frame_globals_block::display_flag, 1);
    std::vector<guest_range> written = rows_of(power_x, power_y, meter::power_width);
    for (const guest_range& r : rows_of(left_x, wind_y, 58)) written.push_back(r);
    for (const guest_range& r : rows_of(right_x, wind_y, 58)) written.push_back(r);
    // last_drawn_power is left out on purpose: the reset must not touch it, and its 99 is checked
    // below.
    for (const u32 word :
         {turn::shot_power, turn::shown_power, turn::word_628924, turn::new_wind_flag, turn::wind, turn::shown_wind,
          turn::word_62891c, turn::last_drawn_wind, meter_words::word_455307, meter_words::word_45530b})
        written.push_back({word, 4});
    written.push_back({regs.esp - 64, 64});
    guest_memory_snapshot snapshot(watched_first, watched_end);
    ASSERT_TRUE(call_guest(reset_power_and_wind));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside(written), "");
    expect_power(0);
    for (u32 r = 0; r < 6; ++r)
        for (u32 c = 0; c < 58; ++c) {
            // Both halves take columns 0-57 of the empty power meter, not their own columns 160
            // and 218, so expect_wind(0, 0) would not hold after a reset.
            ASSERT_EQ(mem_read8(work_buffer::at(left_x + c, wind_y + r)), picture(c, r)) << c;
            ASSERT_EQ(mem_read8(work_buffer::at(right_x + c, wind_y + r)), picture(c, r)) << c;
        }
    // 16 is the empty end of the power scale: (16 - 16) x 150 / 134 fills no column.
    for (const u32 word : {turn::shot_power, turn::shown_power, turn::word_628924}) EXPECT_EQ(read_i32(word), 16);
    for (const u32 word : {turn::new_wind_flag, turn::wind, turn::shown_wind, turn::word_62891c, turn::last_drawn_wind})
        EXPECT_EQ(read_i32(word), 0);
    EXPECT_EQ(read_i32(turn::last_drawn_power), 99);
    EXPECT_EQ(read_i32(meter_words::word_455307), 2);
    EXPECT_EQ(read_i32(meter_words::word_45530b), 1);
    // The empty look stays until a new wind forces a redraw: a wind of 0 is
    // what was last drawn.
    guest_memory_snapshot after_reset(watched_first, watched_end);
    draw_wind();
    EXPECT_EQ(after_reset.writes_outside({{regs.esp - 64, 64}}), "");
}

TEST_F(meters_test, in_mode_13h_the_reset_draws_onto_the_screen) {
    set_mode_13h();
    // Screen and work buffer get different fills, so a draw into the wrong one shows up in one of
    // the two checks below.
    fill_guest_memory(0x0f, 0xa0000, 64000);
    fill_guest_memory(0x0e, work_buffer::first, work_buffer::size);
    mem_write32(frame_globals_block::display_flag, 0);
    ASSERT_TRUE(call_guest(reset_power_and_wind));
    const auto frame = shown_frame();
    for (u32 y = 0; y < 200; ++y)
        for (u32 x = 0; x < 320; ++x) {
            // Everything outside the three meter areas must keep the fill; as the areas do not
            // overlap, at most one of the conditions below replaces it.
            u8 expected = 0x0f;
            if (y >= power_y && y < power_y + 6 && x >= power_x && x < power_x + 149)
                expected = picture(x - power_x, y - power_y);
            if (y >= wind_y && y < wind_y + 6 && x >= left_x && x < left_x + 58)
                expected = picture(x - left_x, y - wind_y);
            if (y >= wind_y && y < wind_y + 6 && x >= right_x && x < right_x + 58)
                expected = picture(x - right_x, y - wind_y);
            ASSERT_EQ(frame->pixels[320 * y + x], expected) << x << "," << y;
        }
    for (u32 i = 0; i < work_buffer::size; ++i) ASSERT_EQ(mem_read8(work_buffer::first + i), 0x0e) << i;
}

}  // namespace
