// setup_round: the callees in the order of the set-up for a level picture, a
// picture that fails and a generated landscape; the words it sets; the
// scenario's landscape name, also one full of conversions.
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/main/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "runtime/entries.h"
#include "tests/game/main/main_doubles.h"

#include <functional>

namespace {

// Passed to setup_round in EAX and expected unchanged in EAX at generate_landscape, even after a
// picture was tried first.
constexpr u32 seed = 0x5eed1234;
constexpr u32 level_file_flag = 0x45dd7b, placement_failed = 0x45f3a4, scenery_set = 0x6254d0;
constexpr u32 speed_damping = 0x6289c0, slippery_flag = 0x45ddb3, scenario_mode = 0x45f6fc;
constexpr u32 landscape_name = 0x454313, landscape_name_copy = 0x45433c;
constexpr u32 scenario_name = 0x452000;

// Runs the real setup_round against doubles of its callees. Most doubles only log their name; the
// others write the guest words that setup_round reads next, so the flags in this fixture decide
// which way the set-up goes. A test sets those flags first and then calls run.
class round_set_up_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        watch_clock_freeze(trace, clock);
        // The list holds pointers to the slots because the elements of an initializer_list are
        // copies, and the trace has to replace the real function slots.
        for (auto [slot, name] : std::initializer_list<std::pair<recompiled_fn*, const char*>>{
                 {&krnx::set_border_colour, "set_border_colour"},
                 {&krnx::fade_run, "fade_run"},
                 {&krnx::restore_under_crates, "restore_under_crates"},
                 {&krnx::reset_round_tables, "reset_round_tables"},
                 {&krnx::setup_creatures, "setup_creatures"},
                 {&krnx::load_sound_banks, "load_sound_banks"},
                 {&krnx::setup_teams, "setup_teams"},
                 {&krnx::count_creatures_in_play, "count_creatures_in_play"},
                 {&krnx::refresh_tool_names, "refresh_tool_names"},
                 {&krnx::draw_status_strip, "draw_status_strip"},
                 {&krnx::draw_panel_background, "draw_panel_background"},
                 {&krnx::reset_power_and_wind, "reset_power_and_wind"},
                 {&krnx::setup_display, "setup_display"},
                 {&krnx::enable_option_mode, "enable_option_mode"},
                 {&krnx::disable_option_mode, "disable_option_mode"},
                 {&krnx::select_tool_slot_5, "select_tool_slot_5"},
                 {&krnx::select_tool_slot_3, "select_tool_slot_3"},
                 {&krnx::select_tool_slot_9, "select_tool_slot_9"},
                 {&krnx::apply_creature_options, "apply_creature_options"},
                 {&krnx::start_fade_in, "start_fade_in"},
             })
            trace.watch(*slot, name);
        // The double is kept so that a test can read its registers afterwards. The hook is tested
        // before the call because calling an empty std::function throws.
        bars = &trace.watch(krnx::update_team_bars, "update_team_bars", 0, [this](const recorded_call&) {
            if (at_bars) at_bars();
        });
        // reset_turn_state leaves the turn length as it is; here it sets one of its
        // own.
        trace.watch(krnx::reset_turn_state, "reset_turn_state", 0,
                    [](const recorded_call&) { mem_write32(0x62893c, 1299); });
        // The name arrives in EAX and the answer goes back through the level file flag, not
        // through a register.
        trace.watch(krnx::check_level_file, "check_level_file", 0, [this](const recorded_call& call) {
            checked_name = call.registers.eax;
            mem_write32(level_file_flag, scenario_file_exists ? 1 : 0);
        });
        trace.watch(krnx::pick_random_level_file, "pick_random_level_file", 0, [this](const recorded_call&) {
            // The flag is set here but never cleared: setup_round makes this call in a scenario
            // too, and a file found by check_level_file has to remain found.
            if (random_file) mem_write32(level_file_flag, 1);
        });
        trace.watch(krnx::load_landscape_picture, "load_landscape_picture", 0, [this](const recorded_call& call) {
            EXPECT_EQ(call.registers.edx, 1u);
            mem_write32(level_file_flag, 0);
            mem_write32(placement_failed, picture_fails ? 1 : 0);
            // 240 is neither of the two dampings that belong to generated landscapes, 248 and 230,
            // so a test can tell that setup_round left the picture's own value alone.
            if (!picture_fails) mem_write32(speed_damping, 240);
        });
        trace.watch(krnx::generate_landscape, "generate_landscape", 0, [this](const recorded_call& call) {
            generated_from = call.registers.eax;
            mem_write32(scenery_set, drawn_set);
            // Clears the failure a rejected picture left behind, so the generated landscape counts
            // as placed.
            mem_write32(placement_failed, 0);
        });
        trace.watch(krnx::sum_team_health, "sum_team_health", 0, [](const recorded_call&) {
            // Each team has a 12-byte record: the total shown at +0, the health sum at +4 and the
            // rounds won at +8. The sums become 100, 200, 300 and 400, different for each team so
            // that a mixed-up index shows.
            for (u32 t = 0; t < 4; ++t) mem_write32(0x45dcff + 12 * t + 4, 100 * (t + 1));
        });
        for (u32 t = 0; t < 4; ++t) {
            // Start healths of 100, 110, 120 and 130, from which the shown totals of 400, 440, 480
            // and 520 follow.
            mem_write32(0x45dcef + 4 * t, 100 + 10 * t);
            mem_write32(0x45dcff + 12 * t + 8, 7 + t);  // rounds won
        }
        // Neighbouring bytes differ by 5 modulo 256, so a copy that is shifted by a byte or cut
        // short does not compare equal.
        for (u32 i = 0; i < 4032; ++i) mem_write8(0x52f1b0 + i, static_cast<u8>(i * 5 + 1));
        // A marker that the set-up must leave as it is; the level picture test reads it back.
        mem_write32(0x6335e4, 777);
    }

    void run() {
        regs.eax = seed;
        ASSERT_TRUE(call_guest(krnx::setup_round));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // Builds the expected call order. Only the landscape calls and the two scenario calls vary;
    // the rest is fixed, with the clock frozen before everything else and resumed last. The list
    // assumes that the option mode flag is clear, since it names disable_option_mode.
    static std::vector<std::string> with_landscape(std::initializer_list<const char*> landscape,
                                                   bool scenario = false) {
        std::vector<std::string> names{"freeze_game_clock",    "set_border_colour",  "fade_run",
                                       "restore_under_crates", "reset_round_tables", "reset_turn_state",
                                       "setup_creatures"};
        if (scenario) names.push_back("check_level_file");
        names.push_back("pick_random_level_file");
        names.insert(names.end(), landscape.begin(), landscape.end());
        for (const char* n :
             {"load_sound_banks", "setup_teams", "count_creatures_in_play", "refresh_tool_names", "update_team_bars",
              "draw_status_strip", "draw_panel_background", "reset_power_and_wind", "setup_display", "sum_team_health",
              "disable_option_mode", "select_tool_slot_5", "select_tool_slot_3", "select_tool_slot_9"})
            names.push_back(n);
        if (scenario) names.push_back("apply_creature_options");
        names.push_back("start_fade_in");
        names.push_back("resume_game_clock");
        return names;
    }

    call_trace trace;
    clock_freeze_model clock;
    bool random_file = false, picture_fails = false, scenario_file_exists = false;
    u32 drawn_set = 2, generated_from = 0, checked_name = 0;
    recording_double* bars = nullptr;
    std::function<void()> at_bars;
};

TEST_F(round_set_up_test, a_level_picture_that_takes_every_creature_is_the_landscape) {
    random_file = true;
    // Set 6 would give damping 248 and the slippery flag if the landscape were generated. With a
    // picture the expected values are 240 and 0, so the scenery rule must depend on how the
    // landscape was made.
    mem_write32(scenery_set, 6);  // left from an earlier round: no rule applies
    run();
    EXPECT_EQ(trace.names(), with_landscape({"load_landscape_picture"}));
    EXPECT_EQ(mem_read32(speed_damping), 240u);
    EXPECT_EQ(mem_read32(slippery_flag), 0u);
    EXPECT_EQ(mem_read32(0x6335e4), 777u);
    // An empty stack means that each freeze of the game clock was matched by a resume.
    EXPECT_TRUE(clock.stack.empty());
}

TEST_F(round_set_up_test, a_picture_that_fails_gives_way_to_a_generated_landscape) {
    random_file = true;
    picture_fails = true;
    // Set 9 is one of the slippery sets, so the results below can only come from the generated
    // landscape and not from the failed picture.
    drawn_set = 9;
    run();
    EXPECT_EQ(trace.names(), with_landscape({"load_landscape_picture", "generate_landscape"}));
    EXPECT_EQ(generated_from, seed);
    EXPECT_EQ(mem_read32(speed_damping), 248u);
    EXPECT_EQ(mem_read32(slippery_flag), 1u);
}

TEST_F(round_set_up_test, a_generated_landscape_takes_the_damping_of_its_scenery_set) {
    // The rounds run one after another on the same memory. Set 1 leaves the slippery flag at 1 and
    // set 2 expects 0 again, so the set-up has to write the flag in both cases.
    for (u32 set = 0; set <= 13; ++set) {
        SCOPED_TRACE(set);
        drawn_set = set;
        // The trace keeps growing over the 14 rounds, so each comparison starts at the number of
        // names already there.
        const std::size_t before = trace.names().size();
        run();
        EXPECT_EQ(trace.names_from(before), with_landscape({"generate_landscape"}));
        const bool slippery = set == 1 || set == 6 || set == 9;
        EXPECT_EQ(mem_read32(speed_damping), slippery ? 248u : 230u);
        EXPECT_EQ(mem_read32(slippery_flag), slippery ? 1u : 0u);
    }
}

TEST_F(round_set_up_test, the_round_starts_from_its_fixed_values) {
    // The words are dirtied first, since a word that was already zero would not show that the
    // set-up clears it. This list and the one after the run must stay the same.
    for (u32 a : {0x628990u, 0x628944u, 0x628a3cu, 0x628988u, 0x62895cu, 0x628afcu, 0x628980u,
                  0x6289d0u, 0x628964u, 0x45f398u, 0x6254c8u, 0x45f6b8u, 0x628900u, 0x62892cu,
                  0x628b7cu, 0x628ba4u, 0x6288e0u, 0x6288e4u, 0x6289f8u, 0x6289f4u, 0x6288c2u})
        mem_write32(a, 0x99);
    mem_write32(0x45dd8f, 5);
    run();
    for (u32 a : {0x628990u, 0x628944u, 0x628a3cu, 0x628988u, 0x62895cu, 0x628afcu, 0x628980u,
                  0x6289d0u, 0x628964u, 0x45f398u, 0x6254c8u, 0x45f6b8u, 0x628900u, 0x62892cu,
                  0x628b7cu, 0x628ba4u, 0x6288e0u, 0x6288e4u, 0x6289f8u, 0x6289f4u, 0x6288c2u})
        EXPECT_EQ(mem_read32(a), 0u) << std::hex << a;
    struct word {
        u32 address, value;
    };
    // The 1299 at 0x6288dc is the number that the reset_turn_state double puts at 0x62893c. The
    // cast on -40960 is needed because a negative constant in braces does not convert to u32; it
    // is stored as 0xFFFF6000.
    for (const word& w :
         {word{0x628940, 1}, word{0x628938, 1}, word{0x628b88, 0x20000}, word{0x6288dc, 1299}, word{0x45dd57, 640},
          word{0x45dd5b, 16}, word{0x45dd8f, 0xFFFFFFFF}, word{0x628b98, 928}, word{0x628ba0, 928},
          word{0x628b94, 1280}, word{0x628b9c, 1280}, word{0x6288e8, 1}, word{0x6288f0, static_cast<u32>(-40960)}})
        EXPECT_EQ(mem_read32(w.address), w.value) << std::hex << w.address;
    // Team totals: 4 x start health shown, the health sum from sum_team_health,
    // rounds won kept.
    for (u32 t = 0; t < 4; ++t) {
        // For team 2 this gives 4 x 120 = 480 shown, a health sum of 300 and 9 rounds won.
        EXPECT_EQ(mem_read32(0x45dcff + 12 * t), 4 * (100 + 10 * t));
        EXPECT_EQ(mem_read32(0x45dcff + 12 * t + 4), 100 * (t + 1));
        EXPECT_EQ(mem_read32(0x45dcff + 12 * t + 8), 7 + t);
    }
    // The 4032 patterned bytes must end up at 0x465390, the same address that update_team_bars
    // receives in EAX.
    EXPECT_EQ(read_guest_bytes(0x465390, 4032), read_guest_bytes(0x52f1b0, 4032));
    ASSERT_EQ(bars->count(), 1u);
    EXPECT_EQ(bars->calls()[0].registers.eax, 0x465390u);
    EXPECT_EQ(bars->calls()[0].registers.edx, 288u);
    EXPECT_EQ(bars->calls()[0].return_address, krnx::setup_round_address);
}

TEST_F(round_set_up_test, the_team_totals_show_four_times_the_start_health_until_the_bars_move) {
    // The starting values differ from the expected 400 and 0, so the test also fails if the hook
    // never runs.
    u32 shown_at_bars = 0, health_at_bars = 99;
    at_bars = [&] {
        shown_at_bars = mem_read32(0x45dcff);
        health_at_bars = mem_read32(0x45dcff + 4);
    };
    // A leftover sum. It has to be zero by the time the bars are drawn, and sum_team_health fills
    // it in only later, so a look at the end of the round could not show this.
    mem_write32(0x45dcff + 4, 55);
    run();
    EXPECT_EQ(shown_at_bars, 400u);
    EXPECT_EQ(health_at_bars, 0u);
}

TEST_F(round_set_up_test, the_option_mode_flag_chooses_the_option_routine) {
    // Counts are used here because the order from with_landscape names the other routine.
    mem_write32(0x45dd73, 1);
    run();
    EXPECT_EQ(trace.count("enable_option_mode"), 1u);
    EXPECT_EQ(trace.count("disable_option_mode"), 0u);
}

// Adds a scenario to the set-up: the mode word, a scenario number and a name pointer in that
// scenario's record.
class scenario_round_test : public round_set_up_test {
protected:
    void SetUp() override {
        round_set_up_test::SetUp();
        mem_write32(scenario_mode, 1);
        mem_write32(0x4645f6, 3);
        // Records are 294 bytes apart, so number 3 has its pointer 882 bytes after the first one.
        // A number other than 0 makes a wrong stride show.
        mem_write32(0x462964 + 294 * 3, scenario_name);
        write_guest_string(0x450477, "            ");
        // Differs from the scenario's name, so the tests can tell a replaced name from one that
        // was kept.
        write_guest_string(landscape_name, "TYPED NAME   ");
    }
};

TEST_F(scenario_round_test, a_scenario_with_a_level_file_names_the_landscape) {
    // random_file stays false, so the picture can be loaded only because check_level_file found
    // the scenario's file.
    scenario_file_exists = true;
    write_guest_string(scenario_name, "ISLAND");
    run();
    EXPECT_EQ(checked_name, scenario_name);
    EXPECT_EQ(trace.names(), with_landscape({"load_landscape_picture"}, true));
    EXPECT_EQ(read_guest_string(landscape_name), "ISLAND");
    // ISLAND and its terminator take 7 bytes; comparing 14 also covers what follows the
    // terminator.
    EXPECT_EQ(read_guest_bytes(landscape_name_copy, 14), read_guest_bytes(landscape_name, 14));
}

TEST_F(scenario_round_test, a_scenario_without_a_level_file_keeps_the_name_and_generates) {
    write_guest_string(scenario_name, "ISLAND");
    run();
    EXPECT_EQ(trace.names(), with_landscape({"generate_landscape"}, true));
    // The trailing blanks must survive as well, so the name is not even rewritten in a trimmed
    // form.
    EXPECT_EQ(read_guest_string(landscape_name), "TYPED NAME   ");
    EXPECT_EQ(generated_from, seed);
}

// The name is the format of the second rt_sprintf: its conversions take the
// dwords above the format on the guest stack (the set-up's saved registers,
// made guest addresses here), read and store only there, inside guest memory.
TEST_F(scenario_round_test, a_name_full_of_conversions_formats_inside_guest_memory) {
    scenario_file_exists = true;
    write_guest_string(scenario_name, "%s%n%s%n");
    // The real rt_sprintf runs here and is only recorded, since the effect of its conversions is
    // what the test looks at.
    const pass_through& formats = trace.pass(rt_sprintf, "rt_sprintf");
    constexpr u32 first_text = 0x700000, first_count = 0x700100, second_text = 0x700200, second_count = 0x700300;
    // The four registers serve the conversions in this order: EBP for the first %s, EDI for the
    // first %n, ESI for the second %s and EDX for the second %n. run is not used because the test
    // needs its own register values and checks.
    regs.ebp = first_text;
    regs.edi = first_count;
    regs.esi = second_text;
    regs.edx = second_count;
    write_guest_string(first_text, "AB");
    write_guest_string(second_text, "CDE");
    // Taken after the strings are written, so that they do not count as changes.
    guest_memory_snapshot snapshot;
    regs.eax = seed;
    ASSERT_TRUE(call_guest(krnx::setup_round));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
    EXPECT_EQ(regs.ebp, first_text);
    EXPECT_EQ(regs.edx, second_count);
    ASSERT_EQ(formats.count(), 2u);
    const recorded_call& named = formats.calls()[1];
    EXPECT_EQ(named.arguments[0], landscape_name);
    EXPECT_EQ(named.arguments[1], scenario_name);
    EXPECT_EQ(named.arguments[2], first_text);
    EXPECT_EQ(named.arguments[3], first_count);
    EXPECT_EQ(read_guest_string(landscape_name), "ABCDE");
    EXPECT_EQ(read_guest_string(landscape_name_copy), "ABCDE");
    // %n stores the number of characters written so far: 2 after AB, then 5 after CDE.
    EXPECT_EQ(mem_read32(first_count), 2u);
    // The allowed game range ends at 0x680000, below the texts and counts at 0x700000, so a stray
    // write next to them would be reported.
    EXPECT_EQ(mem_read32(second_count), 5u);
    // Outside the game's data only the two counts change.
    EXPECT_EQ(snapshot.writes_outside({{first_count, 4}, {second_count, 4}, {0x400000, 0x280000}}), "");
}

}  // namespace
