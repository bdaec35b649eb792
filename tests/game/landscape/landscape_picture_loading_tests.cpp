// load_landscape_picture over a game folder: a 960 x 400 picture made by
// ImageMagick with two own scenery pictures and a number file gives the
// round's map, scenery, palette and physics; number texts by case; pictures
// that cannot be used take the failure steps, oversized ones without a byte
// written past the load area. set_landscape_physics by case.
#include <cstdio>
#include <string>
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_picture.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/music_table.h"
#include "game/main/palettes.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/palettes.h"
#include "game/system/pcx_globals.h"
#include "runtime/entries.h"
#include "tests/game/landscape/landscape_picture_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/packer.h"

namespace {

using namespace krnx;

// The buffers lie 82944 bytes apart, which is 256 rows of 324. A row holds 320 pixels, so 4 bytes
// at its end are not part of the picture.
constexpr u32 first_buffer = 0x5fc8b0, second_buffer = 0x610cb0, stride = 324;
constexpr u32 map = landscape_map::first;

// Ground has the indices 16..115 and never 80h, the value of empty map cells. It starts at row 201
// + x % 50; hills(10, 300) is 16 + 310 % 100 = 26.
u8 hills(u32 x, u32 y) { return y > 200 + x % 50 ? static_cast<u8>(16 + (x + y) % 100) : 0x80; }
// Neighbouring pixels differ, and many bytes are C0h or more, which make_raw_pcx codes in two
// bytes. Even one byte a pixel, 384000 in all, is more than the load area holds.
u8 noise(u32 x, u32 y) { return static_cast<u8>((x * 7919 + y * 104729) >> 3); }

using set_landscape_physics_test = game_fixture;

// A choice below 0 takes entry 0 and one past the end takes the last entry, which is 2 for gravity
// and friction but 3 for wind.
TEST_F(set_landscape_physics_test, each_choice_is_clamped_to_its_table) {
    for (u32 i = 0; i < 3; ++i) mem_write32(landscape_physics::gravity_table + 4 * i, gravity_values[i]);
    for (u32 i = 0; i < 3; ++i) mem_write32(landscape_physics::friction_table + 4 * i, friction_values[i]);
    for (u32 i = 0; i < 4; ++i) mem_write32(wind_maximum_table::first + 4 * i, wind_values[i]);
    struct physics_case {
        i32 gravity, friction, wind;
        u32 gravity_index, friction_index, wind_index;
    };
    // The negative choices need a signed comparison: taken as unsigned, -1 would end at the last
    // entry and not at 0. The two 32-bit limits would also show a comparison made by a subtraction
    // that overflows.
    const physics_case cases[] = {
        {0, 1, 2, 0, 1, 2},
        {2, 2, 3, 2, 2, 3},
        {-1, -7, -100, 0, 0, 0},
        {3, 9, 4, 2, 2, 3},
        {INT32_MIN, INT32_MAX, 1, 0, 2, 1},
    };
    for (const physics_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gravity << " " << c.friction << " " << c.wind);
        regs.eax = static_cast<u32>(c.gravity);
        regs.edx = static_cast<u32>(c.friction);
        regs.ebx = static_cast<u32>(c.wind);
        // Taken after the tables and registers are set, so that only the routine's own writes
        // count.
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(set_landscape_physics));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The routine hands back values in the registers it was called with: eax the wind maximum
        // itself, edx and ebx the clamped indices. Only the other four have to keep their
        // contents.
        EXPECT_EQ(regs.eax, wind_values[c.wind_index]);
        EXPECT_EQ(regs.edx, c.friction_index);
        EXPECT_EQ(regs.ebx, c.wind_index);
        EXPECT_EQ(mem_read32(turn_state_block::gravity), gravity_values[c.gravity_index]);
        EXPECT_EQ(mem_read32(turn_state_block::speed_damping), friction_values[c.friction_index]);
        EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), wind_values[c.wind_index]);
        // The 12 bytes from gravity on are the three results, 4 bytes each; the 64 bytes below esp
        // are left to the stack.
        EXPECT_EQ(snapshot.writes_outside({{turn_state_block::gravity, 12}, {regs.esp - 64, 64}}), "");
    }
}

// What load_scenery_set found when it was called.
struct scenery_request {
    // Copied at the moment of the call, because the round may change these words afterwards.
    u32 set, set_loaded, pair, extra;
};

class picture_loading_test : public landscape_picture_test {
protected:
    // Every area starts with a value the round must replace or leave alone: 4 and 2 as loaded
    // scenery, 6Bh in the occupancy mask and 55h in the map. A step that is left out, or a write
    // that should not happen, then shows. load_scenery_set is not watched here, so that the
    // ImageMagick round can run the real one.
    void SetUp() override {
        landscape_picture_test::SetUp();
        mem_write32(game_options_block::level_file_flag, 1);
        mem_write32(game_options_block::landscape_source, 1);
        mem_write32(game_options_block::scenery_pair_loaded, 4);
        mem_write32(game_options_block::scenery_extra_loaded, 2);
        fill_guest_memory(0x6b, occupancy_mask::first, occupancy_mask::size);
        fill_guest_memory(0x55, map, landscape_map::size);
        // Stale digits in the scenery sheet's room, where the number text goes.
        write_guest_string(landscape_picture::number_text, std::string(300, '7'));
        // The passed routines do their real work and are only noted, as the tests check the map,
        // palette and physics they produce.
        trace.pass(load_own_scenery, "load_own_scenery");
        trace.pass(decode_pcx, "decode_pcx");
        trace.pass(set_landscape_physics, "set_landscape_physics");
        trace.pass(restore_scenery_colours, "restore_scenery_colours");
        trace.pass(clear_occupancy, "clear_occupancy");
        trace.watch(compute_surface_heights, "compute_surface_heights");
        // The double empties rows 384..399 by itself, so the empty bottom rows in the map checks
        // depend on this call being made.
        trace.watch(clear_bottom_rows, "clear_bottom_rows", 0,
                    [](const recorded_call&) { fill_guest_memory(0x80, map + 960 * 384, 960 * 16); });
        // Reads placement_fails when the call comes, so a test can change it between two runs.
        trace.watch(place_creatures_on_map, "place_creatures_on_map", 0, [this](const recorded_call&) {
            if (placement_fails) mem_write32(round_globals_block::placement_failed, 1);
        });
        trace.watch(place_mines, "place_mines");
    }

    // Call it before the round starts. Tests with a usable hand-made picture need it, as they
    // check what is asked of the scenery loader and not what it loads.
    void watch_scenery_requests() {
        trace.watch(load_scenery_set, "load_scenery_set", 0, [this](const recorded_call&) {
            requests.push_back(
                {mem_read32(frame_globals_block::scenery_set), mem_read32(frame_globals_block::scenery_set_loaded),
                 mem_read32(game_options_block::picture_pair), mem_read32(game_options_block::picture_extra)});
        });
    }
    // For pictures that are used. No exit code means the loader came back by itself. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void run() {
        ASSERT_EQ(run_until_exit(load_landscape_picture), std::nullopt);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(game_options_block::level_file_flag), 0u);
        // The loader changes the extension in the name itself, even if there is no number file, so
        // the picture's name must be planted again before another round.
        EXPECT_EQ(read_guest_string(level_file::name), "C:\\HILLS.NUM");
    }
    // The two loaded words at -1 no longer name the scenery 4 and 2 from the set-up. The trace
    // counts cover the whole test, and the map must still be full of 55h, so no usable picture may
    // have been loaded earlier in the same test.
    void expect_failure_steps() {
        EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 1u);
        EXPECT_EQ(mem_read32(game_options_block::scenery_pair_loaded), 0xffffffffu);
        EXPECT_EQ(mem_read32(game_options_block::scenery_extra_loaded), 0xffffffffu);
        EXPECT_EQ(trace.count("compute_surface_heights"), 0u);
        EXPECT_EQ(trace.count("place_creatures_on_map"), 0u);
        EXPECT_EQ(read_guest_bytes(map, landscape_map::size), std::vector<u8>(landscape_map::size, 0x55));
    }

    call_trace trace;
    std::vector<scenery_request> requests;
    bool placement_fails = false;
};

// The number text by case, on a hand-made picture without own scenery.
TEST_F(picture_loading_test, the_number_file_sets_the_physics_scenery_and_track) {
    watch_scenery_requests();
    add(picture_file, make_pcx(960, 400, hills));
    struct number_case {
        const char* what;
        std::string text;  // "" = no number file
        // gravity, friction and wind are indices into the planted tables; pair, extra and track
        // are the values stored.
        u32 gravity, friction, wind, pair, extra, track;
    };
    // The track is the sixth number plus 3 and at least 3: 10 gives 13, -9 gives 3, and 2147483647
    // + 3 wraps to a negative number and gives 3. A pair of 6 and an extra of 4 are out of range
    // and become 0. Where the text ends early, the default's numbers stay: "3" gives gravity 3,
    // clamped to 2, then 2 0 4 3 5. A word counts as 0. In the last case only four of the ones lie
    // within the first 128 bytes.
    const number_case cases[] = {
        {"spaces", "2 1 3 5 2 10", 2, 1, 3, 5, 2, 13},
        {"commas, out of range", "9,-4,7,6,4,-9", 2, 0, 3, 0, 0, 3},
        {"CR LF lines", "2\r\n1\r\n3\r\n5\r\n2\r\n10\r\n", 2, 1, 3, 5, 2, 13},
        {"two commas", "2,,1,3,5,2\r\n", 2, 0, 1, 3, 0, 5},
        {"no number file: the default text", "", 1, 2, 0, 4, 3, 8},
        {"shorter than the default text", "3", 2, 2, 0, 4, 3, 8},
        {"three numbers and then blanks", "0 1 1                  \r\n", 0, 1, 1, 4, 3, 8},
        {"a sixth number at the 32-bit limit (the track wraps below 3)", "0 0 0 0 0 2147483647", 0, 0, 0, 0, 0, 3},
        {"four numbers and a word", "2 2 2 1 xyz", 2, 2, 2, 1, 0, 3},
        {"more than 128 bytes", std::string(120, ' ') + "1 1 1 1 1 1 1 1 1", 1, 1, 1, 1, 3, 8},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_guest_string(level_file::name, picture_name);
        // Without this the case with no number file would read the text of the case before it.
        std::remove((folders.game + "/" + number_file).c_str());
        if (!c.text.empty()) add(number_file, c.text);
        requests.clear();
        run();
        EXPECT_EQ(mem_read32(turn_state_block::gravity), gravity_values[c.gravity]);
        EXPECT_EQ(mem_read32(turn_state_block::speed_damping), friction_values[c.friction]);
        EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), wind_values[c.wind]);
        EXPECT_EQ(mem_read32(game_options_block::picture_pair), c.pair);
        EXPECT_EQ(mem_read32(game_options_block::picture_extra), c.extra);
        EXPECT_EQ(mem_read32(game_options_block::picture_number), c.track);
        // Entry 18 of the music table receives the track and its play time. Track 13 is the last
        // one planted, with 5130.
        EXPECT_EQ(mem_read32(music_table::at(18) + music_table::track), c.track);
        EXPECT_EQ(mem_read32(music_table::at(18) + music_table::play_time), play_time_of_track(c.track));
        // Must stop the test on failure, since the next lines read requests[0].
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].set, 0xffffffffu);
        EXPECT_EQ(requests[0].set_loaded, 0xffffffffu);
        EXPECT_EQ(requests[0].pair, c.pair);
        EXPECT_EQ(requests[0].extra, c.extra);
    }
}

TEST_F(picture_loading_test, a_usable_picture_is_the_map_with_empty_top_and_bottom_rows) {
    watch_scenery_requests();
    add(picture_file, make_pcx(960, 400, hills));
    // The runs without a placement failure come first, as the loop does not set placement_failed
    // back to 0.
    for (bool fails : {false, true}) {
        for (u32 rule : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "placement fails " << fails << ", rule " << rule);
            write_guest_string(level_file::name, picture_name);
            mem_write32(game_options_block::level_file_flag, 1);
            mem_write32(game_options_block::landscape_source, 1);
            mem_write32(settings_image::same_landscape_option, rule);
            placement_fails = fails;
            // The trace grows over all four runs, so each run compares only the names added since
            // this point.
            const std::size_t first = trace.names().size();
            run();
            // The order is checked exactly. restore_scenery_colours is traced as well, so its
            // absence shows that it is not called without own scenery. place_mines follows even
            // when the creatures could not be placed.
            EXPECT_EQ(trace.names_from(first),
                      (std::vector<std::string>{"load_own_scenery", "decode_pcx", "set_landscape_physics",
                                                "compute_surface_heights", "load_scenery_set", "clear_bottom_rows",
                                                "clear_occupancy", "place_creatures_on_map", "place_mines"}));
            // Wrong pixels are counted, so a bad map gives one failure and not up to 384000.
            long wrong = 0;
            for (u32 y = 0; y < 400; ++y)
                for (u32 x = 0; x < 960; ++x)
                    wrong += mem_read8(map + 960 * y + x) != (y < 32 || y >= 384 ? 0x80 : hills(x, y));
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(read_guest_bytes(occupancy_mask::first, occupancy_mask::size),
                      std::vector<u8>(occupancy_mask::size, 0));
            EXPECT_EQ(mem_read32(round_globals_block::placement_failed), fails ? 1u : 0u);
            // The source drops to 0 only if placement failed and the option is 1; this is why the
            // loop sets it to 1 before each run.
            EXPECT_EQ(mem_read32(game_options_block::landscape_source), fails && rule ? 0u : 1u);
            // The palette: the picture's colours 16..175, the game's own elsewhere.
            const std::vector<u8> file = make_pcx(960, 400, hills);
            // At the lower border entry 15 stays the game's 0x772d5500, while entry 16 is the
            // picture's 0x08ef1000.
            for (u32 i = 0; i < 256; ++i)
                EXPECT_EQ(mem_read32(work_palette + 4 * i),
                          i >= 16 && i < 176 ? file_colour(file, i) : source_colour(i))
                    << i;
        }
    }
}

TEST_F(picture_loading_test, pictures_that_cannot_be_used_take_the_failure_steps) {
    watch_scenery_requests();
    struct refused_case {
        const char* what;
        std::vector<u8> file;
    };
    // The size is asserted so that this case is refused for its length and not for some other
    // reason.
    const std::vector<u8> oversized = make_raw_pcx(960, 400, noise);
    ASSERT_GT(oversized.size(), landscape_picture::largest_file);
    const refused_case cases[] = {
        {"bytes per line 320", make_pcx(320, 400, hills)},
        {"ymax 199", make_pcx(960, 200, hills)},
        {"version 4", make_pcx(960, 400, hills, 4)},
        {"not a picture", std::vector<u8>(5000, 'x')},
        {"a file larger than the load area", oversized},
        {"a packed file that unpacks larger than the load area",
         pack_bytes(padded_to(make_pcx(960, 400, hills), 330000), "PACK")},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        add(picture_file, c.file);
        write_guest_string(level_file::name, picture_name);
        mem_write32(game_options_block::level_file_flag, 1);
        mem_write32(game_options_block::scenery_pair_loaded, 4);
        mem_write32(game_options_block::scenery_extra_loaded, 2);
        // The load area runs from 0x466350 up to 0x4b4f50, so this is the first byte past it. The
        // snapshot below watches the same 1024 bytes.
        fill_guest_memory(0x3e, 0x4b4f50, 0x400);  // behind the load area's 322560 bytes
        const std::size_t first = trace.names().size();
        guest_memory_snapshot snapshot(0x4b4f50, 0x4b5350);
        ASSERT_EQ(run_until_exit(load_landscape_picture), std::nullopt);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(game_options_block::level_file_flag), 0u);
        // The name still ends in PCX: a refused picture is given up before the loader turns to the
        // number file. run() expects the changed name and so cannot be used here.
        EXPECT_EQ(read_guest_string(level_file::name), picture_name);
        expect_failure_steps();
        EXPECT_EQ(snapshot.writes_outside({}), "");
        EXPECT_TRUE(requests.empty());
        const std::vector<std::string> names = trace.names_from(first);
        EXPECT_EQ(names.front(), "load_own_scenery");
        // A file that is too long, as stored or once unpacked, is refused before decode_pcx, so
        // load_own_scenery is the only call. The other pictures fit and are turned down only after
        // the decoder, the second call. 'P' picks out the packed file, whose own length is not
        // over the limit.
        EXPECT_EQ(names.size(), c.file.size() > landscape_picture::largest_file || c.file[0] == 'P' ? 1u : 2u);
    }
}

// ImageMagick's plasma at full size hardly packs: its file is larger than the
// load area, and the round falls back to a random landscape.
TEST_F(picture_loading_test, an_imagemagick_picture_too_large_to_load_is_refused) {
    const magick_picture land = make_magick_pcx(960, 400, 256, 11);
    ASSERT_GT(land.pcx.size(), landscape_picture::largest_file);
    add(picture_file, land.pcx);
    add(number_file, "2 2 2 2 2 2");
    // 32768 bytes are watched here, as a file this size could run far past the area's end.
    fill_guest_memory(0x3e, 0x4b4f50, 0x8000);
    guest_memory_snapshot snapshot(0x4b4f50, 0x4bcf50);
    ASSERT_EQ(run_until_exit(load_landscape_picture), std::nullopt);
    EXPECT_EQ(mem_read32(game_options_block::level_file_flag), 0u);
    expect_failure_steps();
    EXPECT_EQ(snapshot.writes_outside({}), "");
    EXPECT_EQ(trace.count("decode_pcx"), 0u);
}

TEST_F(picture_loading_test, the_load_area_takes_a_file_of_up_to_322560_bytes) {
    watch_scenery_requests();
    // The longest file that fits and one byte more. The padding goes in front of the palette, so
    // both files hold the same usable picture.
    for (const u32 size : {322560u, 322561u}) {
        SCOPED_TRACE(size);
        add(picture_file, padded_to(make_pcx(960, 400, hills), size));
        write_guest_string(level_file::name, picture_name);
        // The first size leaves its picture in the map, so the map is filled again before the
        // second; otherwise the refused file would seem to have been used.
        fill_guest_memory(0x55, map, landscape_map::size);
        mem_write32(round_globals_block::placement_failed, 0);
        fill_guest_memory(0x3e, 0x4b4f50, 0x400);
        guest_memory_snapshot snapshot(0x4b4f50, 0x4b5350);
        ASSERT_EQ(run_until_exit(load_landscape_picture), std::nullopt);
        EXPECT_EQ(mem_read32(round_globals_block::placement_failed), size == 322560 ? 0u : 1u);
        // The pixel is 26 if the picture was used and still 55h if not.
        EXPECT_EQ(mem_read8(map + 960 * 300 + 10), size == 322560 ? hills(10, 300) : 0x55);
        // Behind the load area lie the last 512 bytes of the occupancy mask,
        // which a used picture's round clears.
        if (size == 322560) {
            // Only the first 512 of the 1024 watched bytes may change; the rest must keep 3Eh.
            EXPECT_EQ(read_guest_bytes(0x4b4f50, 512), std::vector<u8>(512, 0));
            EXPECT_EQ(snapshot.writes_outside({{0x4b4f50, 512}}), "");
        } else {
            EXPECT_EQ(snapshot.writes_outside({}), "");
        }
    }
}

TEST_F(picture_loading_test, a_missing_picture_ends_the_program_with_the_loaders_message) {
    // The picture is never added to the folder, so the open fails and the program exits with code
    // 1.
    EXPECT_EQ(run_until_exit(load_landscape_picture), std::optional<u32>(1));
    ASSERT_EQ(messages.printf.count(), 1u);
    // Arguments are guest addresses: the first is compared as the address of the format string,
    // the second is followed to the name.
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], file_loader_strings::cannot_open);
    EXPECT_EQ(read_guest_string(messages.printf.calls()[0].arguments[1]), picture_name);
}

// The whole picture round from ImageMagick's pictures, with the real
// scenery loader for set -1 (own scenery: no pair; third scenery file 3: none).
TEST_F(picture_loading_test, an_imagemagick_round_gives_map_scenery_palette_and_physics) {
    cd_player_model cd;
    start_real_cd_player();
    watch_real_cd_player(trace, cd);
    trace.watch(wait_retrace, "wait_retrace");
    mem_write32(0x400b58, 0x400dd0);  // the scenery loader's case of set -1
    const magick_picture land = make_magick_pcx(960, 400, 256, 11, 4);
    // Scaling by 4 gives runs of equal pixels, which bring the file below the limit that the
    // unscaled plasma exceeds.
    ASSERT_LT(land.pcx.size(), landscape_picture::largest_file);
    // The 16 and 48 colours fill exactly the palette ranges given to the two sceneries, 16..31 and
    // 128..175.
    const magick_picture first = make_magick_pcx(320, 200, 16, 12), second = make_magick_pcx(320, 200, 48, 13);
    ASSERT_EQ(land.bytes_per_line, 960u);
    add(picture_file, land.pcx);
    add(first_scenery_file, first.pcx);
    add(second_scenery_file, second.pcx);
    // Gives gravity 2, friction 0, wind 1, pair 4, extra 3 and track 7 + 3 = 10.
    add(number_file, "2\r\n0\r\n1\r\n4\r\n3\r\n7\r\n");
    run();
    EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 0u);
    EXPECT_EQ(mem_read32(frame_globals_block::scenery_set), 0xffffffffu);
    // Physics from the number file; the fourth number consumed but ignored.
    EXPECT_EQ(mem_read32(turn_state_block::gravity), gravity_values[2]);
    EXPECT_EQ(mem_read32(turn_state_block::speed_damping), friction_values[0]);
    EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), wind_values[1]);
    // With own scenery pictures the pair is not taken from the number file, so the 4 must not
    // appear here.
    EXPECT_EQ(mem_read32(game_options_block::picture_pair), game_options_block::no_picture_pair);
    EXPECT_EQ(mem_read32(game_options_block::picture_extra), 3u);
    EXPECT_EQ(mem_read32(game_options_block::picture_number), 10u);
    EXPECT_EQ(mem_read32(game_options_block::scenery_extra_loaded), 3u);
    // Rows 32..383 hold the picture's own indices: the colour each index has
    // in the picture's palette is the one ImageMagick shows there.
    auto shown = [](const magick_picture& p, u32 x, u32 y, u32 width) {
        const u8* c = &p.rgb[3 * (width * y + x)];
        return u32{c[0]} << 8 | u32{c[1]} << 16 | u32{c[2]} << 24;
    };
    long wrong = 0;
    for (u32 y = 0; y < 400; ++y) {
        for (u32 x = 0; x < 960; ++x) {
            const u8 index = mem_read8(map + 960 * y + x);
            if (y < 32 || y >= 384)
                wrong += index != 0x80;
            else
                wrong += file_colour(land.pcx, index) != shown(land, x, y, 960);
        }
    }
    EXPECT_EQ(wrong, 0);
    // The scenery buffers: each picture's indices moved up by 16 and 128.
    long wrong_scenery = 0;
    // Rows 0..198 are compared; row 199 is left out.
    for (u32 y = 0; y < 199; ++y) {
        for (u32 x = 0; x < 320; ++x) {
            // The cast keeps the index within 0..255, so a wrong pixel cannot lead file_colour
            // past the end of the file: a stored 20 gives index 4, a stored 3 gives 243.
            wrong_scenery += file_colour(first.pcx, static_cast<u8>(mem_read8(first_buffer + stride * y + x) - 16)) !=
                             shown(first, x, y, 320);
            wrong_scenery +=
                file_colour(second.pcx, static_cast<u8>(mem_read8(second_buffer + stride * y + x) - 128)) !=
                shown(second, x, y, 320);
        }
    }
    EXPECT_EQ(wrong_scenery, 0);
    // The palette: entry 0 black, 1..15 and 176..255 the game's, 16..31 the
    // first scenery's 0..15, 32..127 the landscape's, 128..175 the second's 0..47.
    for (u32 i = 0; i < 256; ++i) {
        // Starts from the game's colour and replaces it by range; the ranges do not overlap. Entry
        // 20 is the first scenery's 4, entry 130 the second's 2. Without own scenery the landscape
        // would have all of 16..175.
        u32 expected = source_colour(i);
        if (i >= 16 && i < 32) expected = file_colour(first.pcx, i - 16);
        if (i >= 32 && i < 128) expected = file_colour(land.pcx, i);
        if (i >= 128 && i < 176) expected = file_colour(second.pcx, i - 128);
        EXPECT_EQ(mem_read32(work_palette + 4 * i), expected) << i;
    }
    EXPECT_EQ(mem_read32(pcx_full_palette_flag), 0u);
}

}  // namespace
