// The palette fader on the game tick count, uploading through the real
// set_palette into the real DAC (the fake clock ends the retrace waits).
#include <vector>

#include "game/main/palettes.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/system/palette_fader_state.h"
#include "game/system/palettes.h"
#include "host/devices/vga.h"
#include "tests/game/system/system_doubles.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace krnx;
namespace fader = palette_fader_state;

class palette_fader_test : public system_fixture {
protected:
    // A base palette with a different value in every byte that the DAC shows.
    static void fill_palette(u32 palette, u32 seed) {
        // 37 is odd, so the low byte runs through 256 different values before it repeats. Two
        // palettes with different seeds differ in every byte.
        for (u32 i = 0; i < game_palette::size; ++i) mem_write8(palette + i, (i * 37 + seed) & 0xff);
    }
    // Time in these tests is this word alone: a fade moves on only when a test changes it.
    static void set_ticks(u32 n) { mem_write32(turn_state_block::game_tick_count, n); }
    static void tick() { set_ticks(mem_read32(turn_state_block::game_tick_count) + 1); }
    static i32 level() { return static_cast<i32>(mem_read32(fader::level)); }
};

// ---- fade_step -----------------------------------------------------------------

struct step_case {
    i32 level, target;
    u32 elapsed;  // ticks since the start tick
    i32 expected_level;
};

// The move is elapsed * 288 / 50 with the fraction dropped: 1 tick gives 5, 2 give 11 and 5 give
// 28. It stops at the target: 250 + 11 ends at 255, 3 - 11 at 0, and 100 - 57 at 80.
TEST_F(palette_fader_test, fade_step_moves_288_50_per_elapsed_tick_toward_the_target) {
    const step_case cases[] = {
        {0, 255, 1, 5}, {0, 255, 2, 11},   {0, 255, 5, 28}, {250, 255, 2, 255}, {200, 0, 1, 195},
        {3, 0, 2, 0},   {100, 80, 10, 80}, {0, 255, 0, 0},  {255, 255, 7, 255},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " -> " << c.target << " after " << c.elapsed);
        mem_write32(fader::level, static_cast<u32>(c.level));
        mem_write32(fader::target, static_cast<u32>(c.target));
        mem_write32(fader::entries, 176);
        mem_write32(fader::start_tick, 1000);
        mem_write32(fader::upload_flag, 0);
        set_ticks(1000 + c.elapsed);
        ASSERT_TRUE(call_guest(fade_step));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(level(), c.expected_level);
        // A step needs both elapsed time and a distance to go; failing either, neither the start
        // tick nor the upload flag is written.
        const bool moved = c.elapsed != 0 && c.level != c.target;
        // Without a step the start tick stays, so elapsed ticks accumulate.
        EXPECT_EQ(mem_read32(fader::start_tick), moved ? 1000 + c.elapsed : 1000u);
        EXPECT_EQ(mem_read32(fader::upload_flag), moved ? 1u : 0u);
    }
}

TEST_F(palette_fader_test, a_timed_fade_in_takes_51_ticks_with_the_dac_following_the_level) {
    fill_palette(work_palette, 3);
    fill_palette(faded_palette, 99);  // entries 176-255 keep what they hold
    // An entry has 4 bytes, so 176 entries end at byte 704 and the other 80 fill the last 320.
    const std::vector<u8> untouched = read_guest_bytes(faded_palette + 704, 320);
    mem_write32(fader::entries, 176);
    set_ticks(5000);
    ASSERT_TRUE(call_guest(start_fade_in));
    EXPECT_EQ(regs.eax, 5000u);
    std::vector<i32> levels;
    // The limit of 100 ends the loop should the level never arrive; the count of 51 then fails.
    while (level() != 255 && levels.size() < 100) {
        tick();
        // The order matters: the step recomputes the faded palette and raises the upload flag, and
        // the upload then sends that result to the DAC.
        ASSERT_TRUE(call_guest(fade_step));
        ASSERT_TRUE(call_guest(upload_faded_palette));
        levels.push_back(level());
        for (u32 i = 0; i < 256; ++i) {
            // Red, green and blue are at offsets 1, 2 and 3; byte 0 of an entry is not shown. A
            // scale of 255 leaves the upper entries unchanged.
            const u32 entry = (i < 176 ? work_palette : faded_palette) + 4 * i;
            const u32 scale = i < 176 ? static_cast<u32>(level()) : 255;
            const dac_colour d = get_dac_entry(i);
            // The DAC takes 6 bits per component, hence the shift by 2. A byte of 200 at level 130
            // becomes 200 * 130 / 255 = 101, then 25.
            ASSERT_EQ(d.red, (mem_read8(entry + 1) * scale / 255) >> 2) << "entry " << i << " level " << level();
            ASSERT_EQ(d.green, (mem_read8(entry + 2) * scale / 255) >> 2) << i;
            ASSERT_EQ(d.blue, (mem_read8(entry + 3) * scale / 255) >> 2) << i;
        }
    }
    ASSERT_EQ(levels.size(), 51u);
    // With a step on every tick the fraction of 5.76 is lost each time, so the level moves by 5.
    // Fifty steps reach 250 and the 51st stops at 255.
    for (u32 n = 0; n < 50; ++n) EXPECT_EQ(levels[n], static_cast<i32>(5 * (n + 1)));
    EXPECT_EQ(levels[50], 255);
    EXPECT_EQ(read_guest_bytes(faded_palette + 704, 320), untouched);
    EXPECT_EQ(mem_read32(fader::entries), 176u);
    // Idle again: a further tick neither recomputes nor uploads.
    tick();
    ASSERT_TRUE(call_guest(fade_step));
    EXPECT_EQ(mem_read32(fader::upload_flag), 0u);
}

TEST_F(palette_fader_test, a_step_recomputes_only_the_entries_asked_for) {
    fill_palette(work_palette, 1);
    mem_write32(fader::level, 0);
    mem_write32(fader::target, 255);
    mem_write32(fader::entries, 176);
    mem_write32(fader::start_tick, 0);
    set_ticks(10);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(fade_step));
    // The base palette is not in this list, so a step may only read it.
    EXPECT_EQ(snapshot.writes_outside({{faded_palette, 704},
                                       {fader::level, 4},
                                       {fader::start_tick, 4},
                                       {fader::upload_flag, 4},
                                       {regs.esp - 64, 64}}),
              "");
    // 10 * 288 / 50 = 57.6, cut to 57.
    EXPECT_EQ(level(), 57);
    // Each step scales from the base palette and not from the previous faded one, so rounding
    // losses do not add up over a fade.
    for (u32 i = 0; i < 704; ++i) ASSERT_EQ(mem_read8(faded_palette + i), mem_read8(work_palette + i) * 57 / 255) << i;
}

TEST_F(palette_fader_test, a_cross_fade_blends_and_ends_with_the_new_palette_as_the_base) {
    constexpr u32 new_palette = 0x700000;
    fill_palette(work_palette, 5);
    fill_palette(new_palette, 200);
    // A separate copy of the new colours, so the final comparisons do not depend on the guest
    // memory they came from.
    const std::vector<u8> target_bytes = read_guest_bytes(new_palette, 1024);
    mem_write32(fader::entries, 256);
    set_ticks(100);
    // The palette's address goes in EAX and is kept as it is in crossfade_palette.
    regs.eax = new_palette;
    ASSERT_TRUE(call_guest(start_crossfade));
    EXPECT_TRUE(preserved({reg_edx}));
    EXPECT_EQ(mem_read32(fader::crossfade_palette), new_palette);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(mem_read32(fader::target), 255u);
    EXPECT_EQ(mem_read32(fader::start_tick), 100u);

    set_ticks(110);  // 57
    ASSERT_TRUE(call_guest(fade_step));
    for (u32 i = 0; i < 1024; ++i) {
        const i32 base = mem_read8(work_palette + i), cross = mem_read8(new_palette + i);
        // The difference is signed and the division cuts toward zero: from 200 to 100 at level 57
        // it is -5700 / 255 = -22, which gives 178.
        ASSERT_EQ(mem_read8(faded_palette + i), static_cast<u8>(base + (cross - base) * 57 / 255)) << i;
    }
    // 90 more ticks are worth 518, far past the end, so the level stops at 255 in a single step.
    set_ticks(200);
    ASSERT_TRUE(call_guest(fade_step));
    EXPECT_EQ(level(), 255);
    // The last step makes the new palette the base, clears the cross-fade pointer and goes back to
    // 176 entries. Later fades then scale from the new colours.
    EXPECT_EQ(read_guest_bytes(work_palette, 1024), target_bytes);
    EXPECT_EQ(read_guest_bytes(faded_palette, 1024), target_bytes);
    EXPECT_EQ(mem_read32(fader::crossfade_palette), 0u);
    EXPECT_EQ(mem_read32(fader::entries), 176u);
}

// ---- the start routines ------------------------------------------------------------

struct start_case {
    const char* name;
    recompiled_fn* routine;
    u32 target;
    // True when EAX comes back holding the start tick; start_fade leaves its argument there.
    bool returns_tick;
};

TEST_F(palette_fader_test, the_start_routines_set_the_target_and_the_start_tick) {
    const start_case cases[] = {
        {"start_fade", &start_fade, 77, false},
        {"start_fade_dim", &start_fade_dim, 80, true},
        {"start_fade_out", &start_fade_out, 0, true},
        {"start_fade_in", &start_fade_in, 255, true},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that is no case's target, so a routine that failed to write the target would be
        // caught.
        mem_write32(fader::target, 1234);
        // The start routines leave the level alone, so a fade sets out from the present
        // brightness.
        mem_write32(fader::level, 40);
        set_ticks(0x4242);
        // The argument of start_fade, which takes its target from EAX. The other three have fixed
        // targets and must ignore it.
        regs.eax = 77;
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(*c.routine));
        EXPECT_EQ(mem_read32(fader::target), c.target);
        EXPECT_EQ(mem_read32(fader::start_tick), 0x4242u);
        EXPECT_EQ(level(), 40);
        EXPECT_EQ(regs.eax, c.returns_tick ? 0x4242u : 77u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{fader::target, 4}, {fader::start_tick, 4}, {regs.esp - 8, 8}}), "");
    }
}

TEST_F(palette_fader_test, the_quit_fade_runs_the_screen_to_black_and_then_reports_done) {
    fill_palette(faded_palette, 17);
    const std::vector<u8> screen = read_guest_bytes(faded_palette, 1024);
    mem_write32(fader::level, 255);
    mem_write32(fader::target, 255);
    mem_write32(fader::entries, 176);
    set_ticks(300);
    ASSERT_TRUE(call_guest(quit_fade_done));
    EXPECT_EQ(regs.eax, 0u);
    ASSERT_TRUE(call_guest(start_quit_fade));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
    // What is on the screen becomes the base palette, so the fade to black starts from the picture
    // shown, whatever the base held before.
    EXPECT_EQ(read_guest_bytes(work_palette, 1024), screen);
    EXPECT_EQ(level(), 255);
    // The whole palette takes part, not the usual 176 entries, as the screen has to end fully
    // black.
    EXPECT_EQ(mem_read32(fader::entries), 256u);
    EXPECT_EQ(mem_read32(fader::target), 0u);
    EXPECT_EQ(mem_read32(fader::start_tick), 300u);
    EXPECT_EQ(mem_read32(fader::quit_flag), 1u);

    u32 ticks = 0;
    for (;;) {
        ASSERT_TRUE(call_guest(quit_fade_done));
        // The question comes before the tick, so ticks counts just the steps really taken. The
        // limit of 100 ends a fade that never finishes.
        if (regs.eax == 1 || ticks == 100) break;
        tick();
        ++ticks;
        ASSERT_TRUE(call_guest(fade_step));
        ASSERT_TRUE(call_guest(upload_faded_palette));
    }
    EXPECT_EQ(regs.eax, 1u);
    // 50 steps of 5 bring 255 down to 5, and the 51st stops at 0.
    EXPECT_EQ(ticks, 51u);
    for (u32 i = 0; i < 256; ++i) {
        const dac_colour d = get_dac_entry(i);
        ASSERT_EQ(d.red | d.green | d.blue, 0) << i;
    }
}

// ---- fade_run and the blocking fades ---------------------------------------------------

TEST_F(palette_fader_test, fade_run_to_black_takes_51_uploads_one_retrace_apart) {
    fill_palette(work_palette, 9);
    mem_write32(fader::level, 255);
    mem_write32(fader::target, 255);
    mem_write32(fader::entries, 256);
    set_ticks(40);
    // Puts colours into the DAC first, so that black at the end must have come from the uploads.
    load_default_dac();
    const u64 start = fake_clock_now;
    // The target level goes in EAX.
    regs.eax = 0;
    ASSERT_TRUE(call_guest(fade_run));
    EXPECT_TRUE(preserved({reg_edx}));
    EXPECT_EQ(level(), 0);
    for (u32 i = 0; i < 256; ++i) {
        const dac_colour d = get_dac_entry(i);
        ASSERT_EQ(d.red | d.green | d.blue, 0) << i;
    }
    // One upload per retrace: 51 display periods, give or take the first.
    const double periods = static_cast<double>(fake_clock_now - start) / vga_frame_period_us;
    EXPECT_GT(periods, 50.0);
    EXPECT_LT(periods, 52.0);
    // The game tick count stands still during the call: fade_run is paced by the retrace, and each
    // pass moves the level by one tick's worth, 5.
    EXPECT_EQ(mem_read32(turn_state_block::game_tick_count), 40u);
}

TEST_F(palette_fader_test, fade_run_at_its_target_returns_without_an_upload) {
    recording_double uploads(set_palette);
    mem_write32(fader::level, 255);
    // The target is 12 beforehand, so the 255 found afterwards shows that fade_run stores it even
    // when there is nothing to fade.
    mem_write32(fader::target, 12);
    mem_write32(fader::upload_flag, 0);
    regs.eax = 255;
    ASSERT_TRUE(call_guest(fade_run));
    EXPECT_EQ(uploads.count(), 0u);
    EXPECT_EQ(mem_read32(fader::target), 255u);

    mem_write32(fader::level, 0);  // and from 0 to 255: 51 of them
    regs.eax = 255;
    ASSERT_TRUE(call_guest(fade_run));
    EXPECT_EQ(uploads.count(), 51u);
    EXPECT_EQ(level(), 255);
    for (const recorded_call& call : uploads.calls()) {
        EXPECT_EQ(call.registers.eax, faded_palette);
        // The return address shows that set_palette is reached through upload_faded_palette and
        // not called directly.
        EXPECT_EQ(call.return_address, upload_faded_palette_address);
    }
}

TEST_F(palette_fader_test, the_blocking_fades_upload_32_steps_between_the_picture_and_black) {
    fill_palette(faded_palette, 60);
    const std::vector<u8> picture = read_guest_bytes(faded_palette, 1024);
    mem_write32(fader::level, 99);
    std::vector<std::vector<u8>> uploaded;
    // The bytes are copied at each call, because the uploads share one buffer that the next step
    // overwrites.
    recording_double uploads(set_palette, 0, [&](const recorded_call& call) {
        uploaded.push_back(read_guest_bytes(call.registers.eax, 1024));
    });
    ASSERT_TRUE(call_guest(fade_out_blocking));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_ebp}));
    ASSERT_EQ(uploaded.size(), 32u);
    EXPECT_EQ(uploaded.front(), picture);
    EXPECT_EQ(uploaded.back(), std::vector<u8>(1024, 0));
    // 32 uploads span 31 intervals: upload k of the fade out has the scale (31 - k) / 31, so
    // number 16 has 15 / 31, the first is the full picture and the last is black.
    for (u32 i = 0; i < 1024; ++i) ASSERT_EQ(uploaded[16][i], picture[i] * 15 / 31) << i;
    // The fade out leaves the picture here and black in the faded palette. The fade in needs this
    // copy, so it has to come second.
    EXPECT_EQ(read_guest_bytes(fade_saved_palette, 1024), picture);

    uploaded.clear();
    ASSERT_TRUE(call_guest(fade_in_blocking));
    ASSERT_EQ(uploaded.size(), 32u);
    EXPECT_EQ(uploaded.front(), std::vector<u8>(1024, 0));
    // Coming back the scale rises as k / 31, so upload 10 shows 10 / 31 of the picture.
    for (u32 i = 0; i < 1024; ++i) ASSERT_EQ(uploaded[10][i], picture[i] * 10 / 31) << i;
    EXPECT_EQ(uploaded.back(), picture);
    EXPECT_EQ(read_guest_bytes(faded_palette, 1024), picture);
    EXPECT_EQ(level(), 99);  // the fader's state is not touched
}

}  // namespace
