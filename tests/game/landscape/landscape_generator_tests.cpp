// generate_landscape: the seeded draws and the scenery set, the steps of a new
// landscape and of a kept one with their arguments, the scenery cases from
// the game's case table (another address handed on as a jump), the wind
// maximum; and whole rounds on the real steps and the real scenery loader
// over a game folder of synthetic files, their map the same to the byte on
// every run and every host.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/surface_heights.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/round_globals.h"
#include "game/main/scenery.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/system/entries.h"
#include "game/system/random_stream.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/landscape/landscape_round_fixture.h"
#include "tests/game/main/main_doubles.h"

namespace {

using namespace krnx;

// The seed word after n draws of the game's stream from a seed.
u32 seed_word_after(u32 seed, u32 draws) {
    // The low half of the seed starts the stream and the high half is added at each draw. Seed 9
    // has a high half of 0, so one draw gives 9 x 25173 + 13849 = 240406, which is 43798 in 16
    // bits.
    u32 s = seed & 0xFFFF;
    for (u32 i = 0; i < draws; ++i) s = (s * 25173 + (seed >> 16) + 13849) & 0xFFFF;
    return s;
}

// Both current lines have 15 characters and the saved name 14, so a copy of the saved name leaves
// the last character of each line visible.
void set_previous_name() {
    write_guest_string(landscape_name::first, "NEW NAME TYPED!");
    write_guest_string(landscape_name::copy, "NEW NAME COPY!!");
    write_guest_bytes(landscape_name::previous, std::string("OLD LANDSCAPE!"));
}

// Runs the generator itself while the steps it calls are watched in one trace, so a test can
// compare their order, their registers and the state of guest memory at the moment of a call.
class landscape_generator_test : public game_fixture {
protected:
    // Some tests call this again by hand after replacing the trace. It then watches every step
    // anew and refills registers_at and scatters, which pointed at the doubles of the former
    // trace.
    void SetUp() override {
        game_fixture::SetUp();
        landscape_fixtures::plant_generator_tables();
        // All bits set, or -1, means that no particular set is required, so any drawn set is
        // accepted.
        mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
        // 12 plays the previous landscape's set and 99 a gravity that the generator does not set
        // itself, so a test can tell a value that was kept from one that was written.
        mem_write32(frame_globals_block::scenery_set, 12);
        mem_write32(turn_state_block::gravity, 99);
        mem_write32(settings_image::wind_option, 1);
        // The set is read during the call because the loader finds it in guest memory: it has to
        // be stored before the load, which a look after the run could not show.
        trace.watch(load_scenery_set, "load_scenery_set", 0,
                    [this](const recorded_call&) { loaded_set = mem_read32(frame_globals_block::scenery_set); });
        for (auto [slot, name] : std::initializer_list<std::pair<recompiled_fn*, const char*>>{
                 {&clear_landscape_map, "clear_landscape_map"},
                 {&draw_terrain_outline, "draw_terrain_outline"},
                 {&mark_ground_runs, "mark_ground_runs"},
                 {&fill_ground_runs, "fill_ground_runs"},
                 {&edge_run_tops, "edge_run_tops"},
                 {&edge_run_bottoms, "edge_run_bottoms"},
                 {&build_bridge, "build_bridge"},
                 {&clear_bottom_rows, "clear_bottom_rows"},
                 {&compute_surface_heights, "compute_surface_heights"},
                 {&place_mines, "place_mines"},
             })
            registers_at[name] = &trace.watch(*slot, name);
        // Each call overwrites the value, so after a run it holds the gravity seen by the second
        // of the two scatters.
        scatters = &trace.watch(scatter_scenery_objects, "scatter_scenery_objects", 0, [this](const recorded_call&) {
            gravity_at_scatter = mem_read32(turn_state_block::gravity);
        });
        trace.watch(place_creatures_on_map, "place_creatures_on_map", 0, [this](const recorded_call&) {
            // The flag is read before the double may set it, which shows whether the generator
            // cleared an old failure before placing the creatures.
            flag_at_placement = mem_read32(round_globals_block::placement_failed);
            if (placement_fails) mem_write32(round_globals_block::placement_failed, 1);
        });
    }

    // The seed goes in EAX, the one general register besides ESP that is not checked for being
    // preserved. A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
    void generate(u32 seed) {
        regs.eax = seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // The set a seed draws, from a run that stops at the set test.
    u32 set_of(u32 seed) {
        // Sets run from 0 to 13, so a required set of 14 matches none: the run draws and stores
        // its set, then stops before any step. The requirement is lifted again for later runs.
        mem_write32(round_globals_block::special_landscape, 14);
        generate(seed);
        mem_write32(round_globals_block::special_landscape, 0xFFFFFFFFu);
        return mem_read32(frame_globals_block::scenery_set);
    }

    call_trace trace;
    std::map<std::string, recording_double*> registers_at;
    recording_double* scatters = nullptr;
    // 0xFFFF is no set number, so a loader that was never called cannot pass for one that saw a
    // set. SetUp does not reset these fields or placement_fails; they carry over when a test calls
    // it again.
    u32 loaded_set = 0xFFFF, gravity_at_scatter = 0, flag_at_placement = 0;
    bool placement_fails = false;
};

TEST_F(landscape_generator_test, a_new_landscape_runs_its_steps_in_order_with_their_arguments) {
    // Both halves of the seed are in use: 0xe1f7 starts the stream and 0xa5c3 is its addend, so a
    // mix-up of the two would change the draws.
    constexpr u32 seed = 0xa5c3e1f7;
    // These three words start out nonzero so that the zeros expected below can only come from the
    // run.
    mem_write32(game_options_block::landscape_reuse_block, 1);
    mem_write32(game_options_block::landscape_source, 5);
    mem_write32(round_globals_block::placement_failed, 1);
    generate(seed);
    // compute_surface_heights is watched as well but does not appear: the generator calls it
    // directly only when it keeps the previous landscape.
    EXPECT_EQ(trace.names(),
              (std::vector<std::string>{"load_scenery_set", "clear_landscape_map", "draw_terrain_outline",
                                        "mark_ground_runs", "fill_ground_runs", "edge_run_tops", "edge_run_bottoms",
                                        "scatter_scenery_objects", "scatter_scenery_objects", "build_bridge",
                                        "clear_bottom_rows", "place_creatures_on_map", "place_mines"}));
    // The top edge's address lies 0xa000 = 320 x 128 bytes after the fill's, which is row 128 of a
    // sheet 320 wide, and the bottom edge's 32 columns further on. That is where
    // scenery_sheet_bytes draws its two edge strips.
    EXPECT_EQ(registers_at["fill_ground_runs"]->calls()[0].registers.eax, 0x4da290u);
    EXPECT_EQ(registers_at["edge_run_tops"]->calls()[0].registers.eax, 0x4e4290u);
    EXPECT_EQ(registers_at["edge_run_tops"]->calls()[0].registers.edx, 0x81u);
    EXPECT_EQ(registers_at["edge_run_bottoms"]->calls()[0].registers.eax, 0x4e42b0u);
    EXPECT_EQ(registers_at["edge_run_bottoms"]->calls()[0].registers.edx, 0x82u);
    // Four draws from the seeded stream: three unused, then the set.
    EXPECT_EQ(mem_read32(random_stream::seed), seed_word_after(seed, 4));
    EXPECT_EQ(mem_read32(random_stream::addend), seed >> 16);
    const u32 set = mem_read32(frame_globals_block::scenery_set);
    // The product is formed before the shift, which scales a 16-bit word to 0 to 13. The fourth
    // word of this seed is 29271, and 14 x 29271 = 409794 >> 16 gives set 6.
    EXPECT_EQ(set, (13 + 1) * seed_word_after(seed, 4) >> 16);
    EXPECT_EQ(loaded_set, set);
    EXPECT_EQ(mem_read32(game_options_block::landscape_reuse_block), 0u);
    EXPECT_EQ(mem_read32(game_options_block::landscape_source), 0u);
    EXPECT_EQ(flag_at_placement, 0u);
    EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 0u);
    // SetUp chose wind option 1, whose entry in the planted table is 10.
    EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), 10u);
    // 61 is the gravity in force while objects are scattered; the scenery case may replace it
    // afterwards.
    EXPECT_EQ(gravity_at_scatter, 61u);
}

TEST_F(landscape_generator_test, each_scenery_case_scatters_its_objects_and_two_set_gravity_40) {
    for (const scenery_cases::scenery_case& c : scenery_cases::cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // With the same case in every entry it does not matter which set the seed draws.
        for (u32 n = 0; n < scenery_cases::count; ++n) mem_write32(scenery_cases::jump_table + 4 * n, c.code);
        mem_write32(turn_state_block::gravity, 99);
        // The double keeps its calls from all rounds of this loop, so the two calls of this round
        // are found by their offset from the count so far.
        const u32 before = scatters->count();
        generate(0x1000 + c.code);
        ASSERT_EQ(scatters->count(), before + 2);
        for (u32 i = 0; i < 2; ++i) {
            const guest_registers& r = scatters->calls()[before + i].registers;
            const scenery_cases::scatter& s = i == 0 ? c.first_call : c.second_call;
            EXPECT_EQ(r.eax, s.step);
            EXPECT_EQ(r.edx, s.chance);
            EXPECT_EQ(r.ebx, s.range);
            EXPECT_EQ(r.ecx, s.first);
        }
        // The second scatter still sees 61, so a case with another gravity writes it only after
        // both scatters. Starting from 99 shows that the final value was written even where it is
        // 61.
        EXPECT_EQ(gravity_at_scatter, 61u);
        EXPECT_EQ(mem_read32(turn_state_block::gravity), c.gravity);
    }
}

TEST_F(landscape_generator_test, another_case_address_continues_there_in_place_of_the_rest) {
    // The entry at the set's index names a routine of the program: it runs
    // with the generator's saved registers still on the stack and ends the
    // routine itself (here: popping them and returning).
    trace = call_trace{};
    // This needs clear_bottom_rows free of the double from SetUp, hence the new trace above. The
    // 16 bytes are the four words checked below as arguments: three saved registers and the
    // caller's return address.
    recording_double continuation(clear_bottom_rows, 16);
    for (u32 n = 0; n < scenery_cases::count; ++n)
        mem_write32(scenery_cases::jump_table + 4 * n, clear_bottom_rows_address);
    trace.watch(scatter_scenery_objects, "scatter_scenery_objects");
    trace.watch(build_bridge, "build_bridge");
    trace.watch(place_creatures_on_map, "place_creatures_on_map");
    trace.watch(load_scenery_set, "load_scenery_set");
    // These steps come before the jump and still need doubles. They share one name because only
    // the absence of the later steps is checked.
    for (auto slot : {&clear_landscape_map, &draw_terrain_outline, &mark_ground_runs, &fill_ground_runs, &edge_run_tops,
                      &edge_run_bottoms})
        trace.watch(*slot, "map step");
    // The generator is called directly rather than through generate(), so the check for preserved
    // registers is not made here.
    regs.eax = 77;
    ASSERT_TRUE(call_guest(generate_landscape));
    ASSERT_EQ(continuation.count(), 1u);
    const recorded_call& c = continuation.calls()[0];
    // A jump pushes no return address, so the double finds the last saved register, EDI, in that
    // place. Above it lie EDX, ECX and EBX, then the address the generator itself was to return
    // to.
    EXPECT_EQ(c.return_address, register_marker(reg_edi));
    EXPECT_EQ(c.arguments[0], register_marker(reg_edx));
    EXPECT_EQ(c.arguments[1], register_marker(reg_ecx));
    EXPECT_EQ(c.arguments[2], register_marker(reg_ebx));
    EXPECT_EQ(c.arguments[3], test_return_address);
    EXPECT_EQ(trace.count("scatter_scenery_objects"), 0u);
    EXPECT_EQ(trace.count("build_bridge"), 0u);
    EXPECT_EQ(trace.count("place_creatures_on_map"), 0u);
}

TEST_F(landscape_generator_test, the_previous_landscape_is_kept_when_asked_and_not_blocked) {
    struct {
        // Keeping needs the first two words nonzero, not exactly 1, and the third zero. The rows
        // 7, 3, 0 show the former, and each refused row breaks just one of the three conditions.
        u32 same_landscape, reuse_state, reuse_block;
        bool kept;
    } const cases[] = {{1, 1, 0, true}, {7, 3, 0, true}, {1, 1, 1, false}, {0, 1, 0, false}, {1, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.same_landscape << c.reuse_state << c.reuse_block);
        // Each row starts from fresh doubles and planted values. The name and the options have to
        // follow SetUp, which writes guest memory itself.
        trace = call_trace{};
        SetUp();
        set_previous_name();
        mem_write32(settings_image::same_landscape_option, c.same_landscape);
        mem_write32(game_options_block::landscape_source, c.reuse_state);
        mem_write32(game_options_block::landscape_reuse_block, c.reuse_block);
        constexpr u32 seed = 0x00424242;
        generate(seed);
        // The four draws are made whether the landscape is kept or not, so the stream stands at
        // the same word in both cases.
        EXPECT_EQ(mem_read32(random_stream::seed), seed_word_after(seed, 4));
        if (!c.kept) {
            // The full 13 steps of a new landscape ran, and the typed name was left alone.
            EXPECT_EQ(trace.names().size(), 13u);
            EXPECT_EQ(read_guest_string(landscape_name::first), "NEW NAME TYPED!");
            continue;
        }
        EXPECT_EQ(trace.names(), (std::vector<std::string>{"compute_surface_heights", "load_scenery_set",
                                                           "place_creatures_on_map", "place_mines"}));
        // A set was drawn here too, but the kept landscape needs its own scenery, so the loader
        // must see the old set 12.
        EXPECT_EQ(loaded_set, 12u);
        EXPECT_EQ(mem_read32(frame_globals_block::scenery_set), 12u);
        // Both 1 and 3 become 2 once the landscape has been kept.
        EXPECT_EQ(mem_read32(game_options_block::landscape_source), 2u);
        // No scenery case runs for a kept landscape, so the 99 from SetUp survives.
        EXPECT_EQ(mem_read32(turn_state_block::gravity), 99u);
        EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), 10u);
        // 14 characters of the saved name over both lines; their ends stay.
        EXPECT_EQ(read_guest_string(landscape_name::first), "OLD LANDSCAPE!!");
        EXPECT_EQ(read_guest_string(landscape_name::copy), "OLD LANDSCAPE!!");
    }
    // A kept landscape whose creatures find no place asks for a new one next
    // time; the wind maximum is set all the same.
    trace = call_trace{};
    SetUp();
    // Set after SetUp and before the run, it makes the placement double raise the failure flag
    // during the call.
    placement_fails = true;
    mem_write32(settings_image::same_landscape_option, 1);
    mem_write32(game_options_block::landscape_source, 1);
    mem_write32(settings_image::wind_option, 3);
    generate(9);
    EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 1u);
    EXPECT_EQ(mem_read32(game_options_block::landscape_source), 0u);
    EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), 40u);
}

TEST_F(landscape_generator_test, a_required_set_refuses_every_other_and_the_limit_keeps_sets_below_10) {
    constexpr u32 seed = 0x31415926;
    // This seed draws set 13 when all 14 sets are open, so the neighbour (set + 1) % 14 below
    // wraps to 0 and stays a valid set number. The 14 in the last row can match no draw.
    const u32 set = set_of(seed);
    struct {
        i32 required;
        bool made;
    } const cases[] = {
        {-1, true}, {static_cast<i32>(set), true}, {static_cast<i32>((set + 1) % 14), false}, {14, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.required);
        trace = call_trace{};
        SetUp();
        mem_write32(round_globals_block::special_landscape, static_cast<u32>(c.required));
        // Cleared first so that a 1 afterwards can only mean the refusal.
        mem_write32(round_globals_block::placement_failed, 0);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        generate(seed);
        // The drawn set is stored even when it is refused, because the test against the required
        // set comes after the draw.
        EXPECT_EQ(mem_read32(frame_globals_block::scenery_set), set);
        if (c.made) {
            EXPECT_EQ(trace.names().size(), 13u);
            continue;
        }
        EXPECT_TRUE(trace.names().empty());
        EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 1u);
        // A refused run may touch only the set, the failure flag, 8 bytes of the random stream and
        // 64 bytes of stack below ESP. The previous map, the names and the other options must stay
        // as they were.
        EXPECT_EQ(snapshot.writes_outside({{frame_globals_block::scenery_set, 4},
                                           {round_globals_block::placement_failed, 4},
                                           {random_stream::seed, 8},
                                           {regs.esp - 64, 64}}),
                  "");
    }
    for (u32 limit : {1u, 0u}) {
        SCOPED_TRACE(limit);
        mem_write32(settings_image::scenery_rule, limit);
        std::set<u32> sets;
        // The multiplier spreads the 400 seeds over both halves of the word, so start and addend
        // vary together. The seeds are fixed, so the result is the same on every run.
        for (u32 s = 0; s < 400; ++s) sets.insert(set_of(s * 0x9e3779b9u));
        // The count and the highest number together prove the range has no gaps: ten different
        // sets with 9 the highest are exactly 0 to 9.
        EXPECT_EQ(sets.size(), limit ? 10u : 14u);
        EXPECT_EQ(*sets.rbegin(), limit ? 9u : 13u);
    }
}

TEST_F(landscape_generator_test, the_wind_maximum_comes_from_its_table_with_the_option_clamped) {
    struct {
        u32 option;
        u32 entry;
    } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {1000, 3}, {0xFFFFFFFF, 0}, {0x80000000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        mem_write32(settings_image::wind_option, c.option);
        guest_memory_snapshot snapshot(0x400000, 0x700000);
        ASSERT_TRUE(call_guest(set_wind_maximum));
        EXPECT_EQ(regs.eax, static_cast<u32>(landscape_fixtures::wind_maxima[c.entry]));
        EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), regs.eax);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Apart from the result, only the word just below ESP may change, where the call's return
        // address was.
        EXPECT_EQ(snapshot.writes_outside({{turn_state_block::wind_maximum, 4}, {regs.esp - 4, 4}}), "");
    }
}

// ---- whole rounds -----------------------------------------------------------

// Rounds with mines, some of them duds.
class landscape_round_test : public landscape_round_fixture {
protected:
    void SetUp() override {
        landscape_round_fixture::SetUp();
        // Eight mines leave most of the 24 records unused, so the round test can also check that
        // the ninth stays empty.
        mem_write32(settings_image::mine_count_option, 8);  // mine_count_option
        mem_write32(settings_image::dud_mines_option, 1);
    }

    void generate(u32 seed) {
        regs.eax = seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    static std::string digest(u32 address, u32 size) { return guest_sha1(address, size); }
    static u8 pixel(i32 x, i32 y) { return mem_read8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y))); }
    // The search starts at row 16 and takes any pixel other than the empty 0x80 as ground. A
    // column without ground gives 400, one past the last row.
    static i32 first_ground_row(i32 x) {
        for (i32 y = 16; y < 400; ++y)
            if (pixel(x, y) != 0x80) return y;
        return 400;
    }
};

// Set 13 (a gravity-40 case), a bridge, ground in every spread column.
constexpr u32 round_seed = 2256916;

TEST_F(landscape_round_test, a_seed_gives_a_whole_round) {
    // fill_shape as it is, noting who pastes.
    std::vector<u32> pasted_by;
    // Each paste is still carried out; only the return address is noted, which tells pastes made
    // by the scatter from those made by the bridge.
    pass_through pastes(fill_shape,
                        [&pasted_by](const recorded_call& call) { pasted_by.push_back(call.return_address); });
    generate(round_seed);
    u32 objects = 0, bridge_pieces = 0;
    for (u32 from : pasted_by) {
        objects += from == scatter_scenery_objects_address;
        bridge_pieces += from == build_bridge_address;
    }
    EXPECT_GT(objects, 0u);
    EXPECT_GE(bridge_pieces, 5u);
    const u32 set = mem_read32(frame_globals_block::scenery_set);
    ASSERT_LE(set, 13u);
    EXPECT_EQ(mem_read32(round_globals_block::placement_failed), 0u);
    // Set 13 reaches case 65 mod 14 = 9 through the planted jump table, so the expected gravity
    // has to be looked up by case and not by set.
    EXPECT_EQ(mem_read32(turn_state_block::gravity),
              scenery_cases::cases[landscape_fixtures::case_of_set(set)].gravity);
    EXPECT_EQ(mem_read32(turn_state_block::wind_maximum), 20u);
    // The scenery set's picture came from its file.
    const std::string sheet = landscape_fixtures::scenery_sheet_bytes(set);
    EXPECT_EQ(read_guest_bytes(scenery_sheet::first, 64000), std::vector<u8>(sheet.begin(), sheet.end()));
    // The bottom rows are empty and no outline pixel is left.
    EXPECT_EQ(read_guest_bytes(landscape_map::at(0, 384), 960 * 16), std::vector<u8>(960 * 16, 0x80));
    u32 outline_left = 0;
    // The planted sheet has no colour 1, so a 1 anywhere in the map would be an outline pixel that
    // no fill or edge replaced.
    for (u32 i = 0; i < landscape_map::size; ++i) outline_left += mem_read8(landscape_map::first + i) == 1;
    EXPECT_EQ(outline_left, 0u);

    // The 16 creatures stand at the spread columns, each on the first ground
    // of its column.
    constexpr i32 columns[16] = {33, 58, 83, 108, 261, 286, 311, 336, 489, 514, 539, 564, 717, 742, 767, 792};
    for (u32 k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // Positions are held in 1/512 of a pixel, and the division gives whole pixels. The columns
        // are four groups of four, 25 apart within a group and 228 from group to group: creature 5
        // stands at 33 + 228 + 25 = 286.
        const i32 x = static_cast<i32>(mem_read32(creature_record::at(k) + creature_record::x)) / 512;
        const i32 y = static_cast<i32>(mem_read32(creature_record::at(k) + creature_record::y)) / 512;
        EXPECT_EQ(x, columns[k]);
        EXPECT_EQ(y, first_ground_row(x));
        EXPECT_LE(y, 333);
        EXPECT_NE(pixel(x, y), 0x80);
        EXPECT_EQ(pixel(x, y - 1), 0x80);
    }
    // Eight mines two rows above the top surface of their column, apart from
    // each other and from the creatures.
    u32 duds = 0;
    for (u32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const u32 mine = mine_record::at(i);
        const i32 x = static_cast<i32>(mem_read32(mine + mine_record::x)) / 512;
        const i32 y = static_cast<i32>(mem_read32(mine + mine_record::y)) / 512;
        // An x of 0 marks a record without a mine, so this stops the test before the position
        // checks if fewer than eight were placed.
        ASSERT_NE(x, 0);
        EXPECT_GE(x, 32);
        EXPECT_LE(x, 928);
        EXPECT_EQ(first_ground_row(x), y + 2);
        EXPECT_EQ(pixel(x, y), 0x80);
        EXPECT_GE(y, 17);
        EXPECT_LE(y, 373);
        for (u32 j = 0; j < i; ++j) {
            const i32 ox = static_cast<i32>(mem_read32(mine_record::at(j) + mine_record::x)) / 512;
            const i32 oy = static_cast<i32>(mem_read32(mine_record::at(j) + mine_record::y)) / 512;
            // A distance of 24 on one axis is enough, the exact opposite of near_mine, which needs
            // both under 24. Comparing with earlier mines only takes each pair once.
            EXPECT_TRUE(std::abs(ox - x) >= 24 || std::abs(oy - y) >= 24) << j;
        }
        for (u32 k = 0; k < 16; ++k) {
            const i32 cx = static_cast<i32>(mem_read32(creature_record::at(k) + creature_record::x)) / 512;
            const i32 cy = static_cast<i32>(mem_read32(creature_record::at(k) + creature_record::y)) / 512;
            EXPECT_TRUE(std::abs(cx - x) >= 24 || std::abs(cy - y) >= 24) << k;
        }
        const u32 kind = mem_read32(mine + mine_record::trigger_mode);
        EXPECT_TRUE(kind == 0 || kind == mine_record::dud);
        duds += kind == mine_record::dud;
    }
    EXPECT_EQ(mem_read32(mine_record::at(8) + mine_record::x), 0u);
    // The dud option allows duds but must not make every mine one.
    EXPECT_LT(duds, 8u);
    EXPECT_EQ(clock.unbalanced_resumes, 0u);
    EXPECT_TRUE(clock.stack.empty());
}

TEST_F(landscape_round_test, a_seeded_landscape_is_the_same_to_the_byte_on_every_run_and_host) {
    generate(round_seed);
    const std::string map = digest(landscape_map::first, landscape_map::size);
    const std::string surface = digest(surface_heights::first, surface_heights::size);
    const std::string creatures = digest(creature_record::first, creature_record::size * creature_record::count);
    // The fixed digest ties the map to one result across hosts. The surface and the creatures are
    // only compared between the two runs below.
    EXPECT_EQ(map, "07010572e09263fbb3df91247f24f56a72e9ed10");
    // Another landscape in between, another computer player's stream and
    // another previous set change nothing of the landscape.
    generate(0x12345678);
    EXPECT_NE(digest(landscape_map::first, landscape_map::size), map);
    // Clearing x in all 24 records removes the mines of the round in between, so the repeated
    // round starts without them.
    for (u32 i = 0; i < 24; ++i) mem_write32(mine_record::at(i) + mine_record::x, 0);
    mem_write32(frame_globals_block::scenery_set, 3);
    generate(round_seed);
    EXPECT_EQ(digest(landscape_map::first, landscape_map::size), map);
    EXPECT_EQ(digest(surface_heights::first, surface_heights::size), surface);
    EXPECT_EQ(digest(creature_record::first, creature_record::size * creature_record::count), creatures);
}

}  // namespace
