// The option scan of player_main with the real string and number functions
// of the run-time library on the test image's option texts: what each
// option sets, the faults and their messages, the usage text with the values
// the scan has reached, and print_usage.
#include <bit>

#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_strings.h"
#include "runtime/entries.h"
#include "tests/player/main/player_main_program_doubles.h"

namespace {

using namespace player_display_state;
namespace strings = player_main_strings;

// The formats of the whole usage text, in order.
const std::vector<u32> usage_text = {
    strings::usage_1,  strings::usage_2,  strings::usage_3,     strings::usage_4,       strings::usage_5,
    strings::usage_6,  strings::usage_7,  strings::usage_gamma, strings::usage_prefill, strings::usage_8,
    strings::usage_9,  strings::usage_10, strings::usage_11,    strings::usage_12,      strings::usage_13,
    strings::usage_14, strings::usage_15, strings::usage_16,    strings::usage_17,      strings::usage_18,
};

// A double takes two 32-bit words among the arguments of a print, the low half first.
double printed_double(const printed& p) {
    return std::bit_cast<double>(static_cast<u64>(p.arguments[0]) | static_cast<u64>(p.arguments[1]) << 32);
}

TEST_F(player_main_test, each_option_sets_its_field_and_the_last_argument_is_the_movie) {
    struct option_case {
        std::vector<std::string> options;
        u32 sound_device, quiet, mode_x;
        bool skipping_off, keeps_mode, crtc;
    };
    const option_case cases[] = {
        {{"/sb"}, 512, 0, 0, false, false, false},
        {{"/gus"}, 256, 0, 0, false, false, false},
        {{"-nosnd"}, 0xffffffff, 0, 0, false, false, false},
        {{"/sb", "/gus", "/nosnd", "/gus"}, 256, 0, 0, false, false, false},  // the last sound option holds
        {{"/noskip"}, 0, 0, 0, true, false, false},
        {{"/quiet"}, 0, 1, 0, false, false, false},
        {{"/keep"}, 0, 0, 0, false, true, false},
        {{"/crtc"}, 0, 0, 0, false, false, true},
        {{"/modex"}, 0, 0, 1, false, false, false},
        {{"-modex", "/modex"}, 0, 0, 1, false, false, false},
    };
    for (const option_case& c : cases) {
        std::string name;
        for (const std::string& o : c.options) name += o + " ";
        SCOPED_TRACE(name);
        // Each case must start from the fixture's fresh state, or the flags and trace of the case
        // before would still be there.
        restart();
        recording_double& skipping = trace.watch(zuzi::set_frame_skipping, "set_frame_skipping");
        // Reports success, so that player_main goes on to the steps after opening the movie, which
        // the checks below look at.
        recording_double& open = trace.watch(zuzi::open_avi, "open_avi", 0, [](const recorded_call&) { regs.eax = 1; });
        std::vector<std::string> arguments = c.options;
        arguments.push_back("D:\\FMV\\FILM.AVI");
        EXPECT_EQ(run_main(arguments), 0u);
        ASSERT_EQ(open.count(), 1u);
        // The program's own name is argument 0, so the last argument has the index
        // arguments.size(): with "/sb" and the movie that is 2.
        EXPECT_EQ(open.calls()[0].registers.eax, argument_address(static_cast<u32>(arguments.size())));
        EXPECT_EQ(mem_read32(sound_device_word), c.sound_device);
        EXPECT_EQ(mem_read32(quiet_flag), c.quiet);
        EXPECT_EQ(mem_read32(mode_x_flag), c.mode_x);
        // The engine is told about skipping only when the option turns it off, and then with 0.
        EXPECT_EQ(skipping.count(), c.skipping_off ? 1u : 0u);
        if (c.skipping_off) {
            EXPECT_EQ(skipping.calls()[0].registers.eax, 0u);
        }
        EXPECT_EQ(trace.contains("player_set_video_mode"), !c.keeps_mode);
        EXPECT_EQ(trace.contains("player_write_crtc_table"), c.crtc);
        EXPECT_TRUE(prints.empty());
    }
}

TEST_F(player_main_test, the_options_with_values_take_the_arguments_after_them) {
    recording_double& prefill = trace.watch(zuzi::prefill_chunk_ring, "prefill_chunk_ring");
    // The blank before 30 shows that the number reader passes over leading spaces. Gamma 4 and
    // prefill 256 are the highest values accepted; the second run below takes the lowest, 0.25 and
    // 1.
    EXPECT_EQ(run_main({"/pos", "40", " 30", "/pal", "D:\\FMV\\FILM.PAL", "/gamma", "4", "/pre", "256", "FILM.AVI"}),
              0u);
    EXPECT_EQ(palette_files, std::vector<std::string>{"D:\\FMV\\FILM.PAL"});
    EXPECT_EQ(prefill.calls()[0].registers.eax, 256u);
    // The movie is 320 x 200 here: the position is held at the screen's corner.
    EXPECT_EQ(mem_read32(back_page_origin), 0xa0000u);
    // The product is about 63.006 and is stored as 63, the top of the VGA palette's 6-bit range.
    EXPECT_EQ(mem_read8(gamma_table + 255), 63);  // (255 / 256)^4 x 64

    restart();
    // A picture of 100 x 50 at 40, 30 ends at 140, 80, inside the screen, so the position is kept
    // as given. The origin is then 0xa0000 + 9640 = 0xa25a8.
    video.width = 100;
    video.rows = 50;
    EXPECT_EQ(run_main({"/pos", "40", "30", "/pre", "1", "/gamma", "0.25", "FILM.AVI"}), 0u);
    EXPECT_EQ(mem_read32(back_page_origin), 0xa0000u + 30 * 320 + 40);
}

// An argument of 0 means that no message argument is checked, both for the usage text and for a
// fault that prints nothing.
struct fault_case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<u32> formats;  // a message, or the usage text
    u32 argument;              // the message's argument, by its index in argv (0: none)
};

TEST_F(player_main_test, a_wrong_command_line_returns_1_after_its_message_or_the_usage_text) {
    // Some cases turn on what an option consumes: "/pos" takes "3" and "A.AVI" as its two values,
    // which leaves no movie name and brings the usage text. Words without digits read as 0 and so
    // fall below the lower limits of gamma and prefill. "/quiet" acts from its place in the scan
    // onward: it silences a later fault but not an earlier one, and the result is 1 either way.
    const fault_case cases[] = {
        {"no argument", {}, usage_text, 0},
        {"an option as the last argument", {"/modex"}, usage_text, 0},
        {"options only", {"/sb", "/keep"}, usage_text, 0},
        {"two names", {"A.AVI", "B.AVI"}, usage_text, 0},
        {"a name before an option", {"A.AVI", "/modex", "B.AVI"}, usage_text, 0},
        {"position alone", {"/pos"}, {strings::position_missing}, 1},
        {"position with one value", {"/pos", "3"}, {strings::position_missing}, 1},
        {"position eats the name", {"/pos", "3", "A.AVI"}, usage_text, 0},
        {"palette alone", {"/sb", "/pal"}, {strings::palette_missing}, 2},
        {"gamma alone", {"/gamma"}, {strings::gamma_missing}, 1},
        {"gamma too low", {"/gamma", "0.24", "A.AVI"}, {strings::gamma_out_of_range}, 1},
        {"gamma too high", {"/gamma", "4.01", "A.AVI"}, {strings::gamma_out_of_range}, 1},
        {"gamma without digits", {"/gamma", "x", "A.AVI"}, {strings::gamma_out_of_range}, 1},
        {"prefill alone", {"/pre"}, {strings::prefill_missing}, 1},
        {"prefill 0", {"/pre", "0", "A.AVI"}, {strings::prefill_out_of_range}, 1},
        {"prefill 257", {"/pre", "257", "A.AVI"}, {strings::prefill_out_of_range}, 1},
        {"prefill -1", {"/pre", "-1", "A.AVI"}, {strings::prefill_out_of_range}, 1},
        {"prefill without digits", {"/pre", "many", "A.AVI"}, {strings::prefill_out_of_range}, 1},
        {"another case", {"/MODEX", "A.AVI"}, {strings::unknown_option}, 1},
        {"a name that looks like an option", {"/A.AVI"}, {strings::unknown_option}, 1},
        {"quiet after the fault", {"/bad", "/quiet", "A.AVI"}, {strings::unknown_option}, 1},
        {"quiet before the fault", {"/quiet", "/bad", "A.AVI"}, {}, 0},
        {"quiet does not silence the usage", {"/quiet"}, usage_text, 0},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        EXPECT_EQ(run_main(c.arguments), 1u);
        EXPECT_EQ(formats(), c.formats);
        if (c.argument != 0) {
            // Messages name the option at fault by its address in argv. For "/sb", "/pal" that is
            // argument 2.
            EXPECT_EQ(prints.at(0).arguments[0], argument_address(c.argument));
        }
        // A fault in the command line must be found before the movie is opened or the screen mode
        // changed.
        EXPECT_FALSE(trace.contains("open_avi"));
        EXPECT_FALSE(trace.contains("player_set_video_mode"));
    }
}

TEST_F(player_main_test, the_usage_text_shows_the_gamma_and_prefill_the_scan_has_reached) {
    // Gamma starts at 1.0 and prefill at 256, and the text shows whatever the scan has stored by
    // then. Gamma is kept as a float, so 0.3 is expected as the float nearest to it, widened to
    // double; 2.5 is exact in both.
    struct {
        std::vector<std::string> arguments;
        double gamma;
        u32 prefill;
    } const cases[] = {
        {{}, 1.0, 256},
        {{"/pre", "64", "/modex"}, 1.0, 64},
        {{"/gamma", "2.5", "/pre", "64"}, 2.5, 64},
        {{"/gamma", "0.3", "A.AVI", "B.AVI"}, static_cast<double>(0.3f), 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefill);
        restart();
        EXPECT_EQ(run_main(c.arguments), 1u);
        // This must stop the case on a mismatch, since the next lines index the prints: 7 is the
        // gamma line and 8 the prefill line of the list above.
        ASSERT_EQ(formats(), usage_text);
        EXPECT_EQ(printed_double(prints[7]), c.gamma);
        EXPECT_EQ(prints[8].arguments[0], c.prefill);
    }
}

TEST_F(player_main_test, print_usage_prints_its_four_lines_from_one_stack_slot) {
    ASSERT_TRUE(call_guest(zuzi::print_usage));
    // These are the first four formats of the whole usage text, in the same order.
    EXPECT_EQ(formats(), std::vector<u32>(usage_text.begin(), usage_text.begin() + 4));
    // An equal stack position at each print shows that the argument of one print is dropped before
    // the next, so that nothing piles up.
    for (const printed& p : prints) EXPECT_EQ(p.stack, prints[0].stack);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

}  // namespace
