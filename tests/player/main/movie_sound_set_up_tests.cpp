// The movie sound set-up over doubles of the sound system and rt_getenv: the
// device chosen by the option or the environment, the start of a device, the
// format check that shuts the sound system down again, and the close
// callback's tail jump.
#include <set>

#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_strings.h"
#include "player/sound/entries.h"
#include "runtime/entries.h"
#include "tests/player/main/player_main_program_doubles.h"
#include "tests/player/player_image.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace player_display_state;
namespace strings = player_main_strings;

// The two rates differ so that a result of 21739 can only have come from the device's report, not
// from the movie's rate handed back.
constexpr u32 movie_rate = 22050, device_rate = 21739;

// The sound system as the two stream devices answer: 8 bits, word 0, one
// channel, word 0 and the rate the device settled on.
struct sound_system_model {
    std::set<u32> starting;  // devices whose start succeeds
    u32 bits = 8, second_word = 0, channels = 1, fourth_word = 0;
};

class movie_sound_test : public player_fixture {
protected:
    // Setting up again gives a fresh model and an empty environment, but `started` and
    // `getenv_names` keep their entries; a test that loops over cases has to clear those itself.
    void SetUp() override {
        player_fixture::SetUp();
        write_player_image_data();
        model = sound_system_model{};
        variables.clear();
        // Set variables get a non-null pointer and others get null. The fixture writes no string
        // at 0x480000, so the tests rest on whether a variable exists, not on its value.
        trace.watch(rt_getenv, "rt_getenv", 0, [this](const recorded_call& call) {
            const std::string name = read_guest_string(call.registers.eax);
            regs.eax = variables.count(name) ? 0x480000 : 0;
            getenv_names.push_back(name);
        });
        trace.watch(zuzi::player_sound_set_refill_rate, "set_refill_rate");
        // The 8 covers two 32-bit stack arguments, which the tests read as arguments[0] and
        // arguments[1].
        trace.watch(zuzi::player_sound_set_rate, "set_rate", 8, [](const recorded_call&) { regs.eax = 0; });
        trace.watch(zuzi::player_sound_init, "init", 0, [this](const recorded_call& call) {
            started.push_back(call.registers.eax);
            // Zero means success here, so a failing device answers with its own non-zero number.
            // player_start_sound turns this round and returns 1 for a device that started.
            regs.eax = model.starting.count(call.registers.eax) ? 0 : call.registers.eax;
        });
        // The results go out through pointers: three in edx, ebx and ecx, the last two on the
        // stack. The rate is the device's own, whatever rate was asked for.
        trace.watch(zuzi::player_sound_get_format, "get_format", 8, [this](const recorded_call& call) {
            mem_write32(call.registers.edx, model.bits);
            mem_write32(call.registers.ebx, model.second_word);
            mem_write32(call.registers.ecx, model.channels);
            mem_write32(call.arguments[0], model.fourth_word);
            mem_write32(call.arguments[1], device_rate);
            regs.eax = 0;
        });
        trace.watch(zuzi::player_sound_shutdown, "shutdown");
        trace.watch(zuzi::player_sound_set_volume, "set_volume");
        trace.watch(zuzi::player_sound_set_refill_callback, "set_refill_callback");
    }
    // The doubles go first, while the player fixture they were set up on still stands, in the
    // reverse order of SetUp.
    void TearDown() override {
        trace.reset();
        player_fixture::TearDown();
    }

    // audio_open_callback as open_avi calls it; its result.
    u32 open(u32 bits, u32 channels) {
        regs.eax = movie_rate;
        regs.edx = bits;
        regs.ebx = channels;
        // The bits go in twice, in edx and ecx. Only ecx is checked to come back unchanged; ebx
        // and edx are free to change.
        regs.ecx = bits;
        EXPECT_TRUE(call_guest(zuzi::audio_open_callback));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ecx, bits);
        return regs.eax;
    }

    player_call_trace trace;
    sound_system_model model;
    std::set<std::string> variables;
    std::vector<std::string> getenv_names;
    std::vector<u32> started;
};

// A non-zero word decides alone: with 512 failing, device 256 is not tried even though ULTRASND is
// set and it would start, and the word becomes 0. Only a word of 0 leads to the environment,
// BLASTER before ULTRASND. With both set and 512 failing, init is asked for 512, then 256, and the
// word ends as 256. The word 0xffffffff starts nothing and stays as it is.
TEST_F(movie_sound_test, the_device_comes_from_the_option_or_else_from_the_environment) {
    struct {
        const char* name;
        u32 word;
        std::set<std::string> variables;
        std::set<u32> starting;
        std::vector<u32> started;  // the devices player_sound_init was asked for
        u32 device;                // the word afterwards (0: no sound)
    } const cases[] = {
        {"no sound", 0xffffffff, {"BLASTER", "ULTRASND"}, {256, 512}, {}, 0xffffffff},
        {"the Sound Blaster option", 512, {}, {512}, {512}, 512},
        {"the Sound Blaster option, failing", 512, {"ULTRASND"}, {256}, {512}, 0},
        {"the GUS option", 256, {"BLASTER"}, {256, 512}, {256}, 256},
        {"BLASTER set", 0, {"BLASTER"}, {256, 512}, {512}, 512},
        {"ULTRASND set", 0, {"ULTRASND"}, {256, 512}, {256}, 256},
        {"both set", 0, {"BLASTER", "ULTRASND"}, {256, 512}, {512}, 512},
        {"both set, the Sound Blaster failing", 0, {"BLASTER", "ULTRASND"}, {256}, {512, 256}, 256},
        {"both set, both failing", 0, {"BLASTER", "ULTRASND"}, {}, {512, 256}, 0},
        {"neither set", 0, {}, {256, 512}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so a case first tears that down; the last
        // SetUp is matched by the framework's own TearDown.
        TearDown();
        started.clear();
        getenv_names.clear();
        SetUp();
        mem_write32(sound_device_word, c.word);
        // This must follow SetUp, which empties the variables and resets the model.
        variables = c.variables;
        model.starting = c.starting;
        const u32 result = open(8, 1);
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(mem_read32(sound_device_word), c.device);
        // Both 0 and 0xffffffff count as silent, so a plain non-zero test would not do here.
        const bool playing = c.device == 256 || c.device == 512;
        EXPECT_EQ(result, playing ? device_rate : 0u);
        EXPECT_EQ(trace.contains("set_refill_callback"), playing);
        // A device that failed to start needs no shutdown; that call belongs to a started device
        // whose format is refused.
        EXPECT_FALSE(trace.contains("shutdown"));
        if (c.word != 0) {
            EXPECT_TRUE(getenv_names.empty());
        }
    }
}

// The volume call answers 0xffffffff, yet the open still returns the device rate and goes on to
// set the refill callback: its result does not decide the outcome. The callback comes last, once
// the format has been accepted.
TEST_F(movie_sound_test, a_device_that_plays_the_format_gets_volume_64_and_the_refill_callback) {
    mem_write32(sound_device_word, 512);
    model.starting = {512};
    recording_double& volume = trace.watch(zuzi::player_sound_set_volume, "set_volume", 0,
                                           [](const recorded_call&) { regs.eax = 0xffffffff; });
    recording_double& refill = trace.watch(zuzi::player_sound_set_refill_callback, "set_refill_callback");
    EXPECT_EQ(open(8, 1), device_rate);
    EXPECT_EQ(volume.calls()[0].registers.eax, 512u);
    EXPECT_EQ(volume.calls()[0].registers.edx, 64u);
    EXPECT_EQ(refill.calls()[0].registers.eax, 512u);
    EXPECT_EQ(refill.calls()[0].registers.edx, zuzi::audio_refill_callback_address);
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"set_refill_rate", "set_rate", "init", "get_format",
                                                       "set_volume", "set_refill_callback"}));
}

// The movie's bits and channels must match what the device reports, and a stereo match also needs
// a non-zero fourth word: 8 bits with 2 channels on both sides is refused with 0 and accepted with
// 1. Mono passes with 0. The model reports 8 bits throughout, which is why the 16-bit movie fails.
// A refusal also clears the device word.
TEST_F(movie_sound_test, a_format_the_device_does_not_play_shuts_the_whole_sound_system_down) {
    struct {
        const char* name;
        u32 bits, channels;                  // the movie's
        u32 reported_channels, fourth_word;  // the device's
        bool accepted;
    } const cases[] = {
        {"8-bit mono", 8, 1, 1, 0, true},
        {"16-bit mono", 16, 1, 1, 0, false},
        {"8-bit stereo", 8, 2, 1, 0, false},
        {"a stereo device without its fourth word", 8, 2, 2, 0, false},
        {"a stereo device with its fourth word", 8, 2, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        mem_write32(sound_device_word, 256);
        model.starting = {256};
        model.channels = c.reported_channels;
        model.fourth_word = c.fourth_word;
        EXPECT_EQ(open(c.bits, c.channels), c.accepted ? device_rate : 0u);
        EXPECT_EQ(trace.contains("shutdown"), !c.accepted);
        EXPECT_EQ(trace.contains("set_volume"), c.accepted);
        EXPECT_EQ(mem_read32(sound_device_word), c.accepted ? 256u : 0u);
    }
}

// player_start_sound is called directly here, with the device in eax, the rate in edx and 8 in
// ebx. It returns with ebx cleared, so a caller cannot count on that register.
TEST_F(movie_sound_test, starting_a_device_sets_three_refills_a_second_and_the_rate_first) {
    recording_double& refill_rate = trace.watch(zuzi::player_sound_set_refill_rate, "set_refill_rate");
    recording_double& rate = trace.watch(zuzi::player_sound_set_rate, "set_rate", 8);
    // The doubles are not reset between the two rounds, so calls()[0] below belongs to the start
    // that succeeds, while `started` holds the device from both.
    for (const bool starts : {true, false}) {
        model.starting = starts ? std::set<u32>{512} : std::set<u32>{};
        regs.eax = 512;
        regs.edx = movie_rate;
        regs.ebx = 8;
        ASSERT_TRUE(call_guest(zuzi::player_start_sound));
        EXPECT_EQ(regs.eax, starts ? 1u : 0u);
        EXPECT_EQ(regs.ebx, 0u);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    EXPECT_EQ(refill_rate.calls()[0].registers.eax, 512u);
    EXPECT_EQ(refill_rate.calls()[0].registers.edx, 3u);
    EXPECT_EQ(rate.calls()[0].registers.eax, 512u);
    // The values sit in the same places as the pointers of get_format: 8 in edx, the second word
    // in ebx, the fourth word and the rate on the stack.
    EXPECT_EQ(rate.calls()[0].registers.edx, 8u);
    EXPECT_EQ(rate.calls()[0].registers.ebx, 0u);
    EXPECT_EQ(rate.calls()[0].arguments[0], 0u);
    EXPECT_EQ(rate.calls()[0].arguments[1], movie_rate);
    EXPECT_EQ(started, (std::vector<u32>{512, 512}));
}

TEST_F(movie_sound_test, the_close_callback_hands_its_caller_straight_to_the_shutdown) {
    recording_double& shutdown =
        trace.watch(zuzi::player_sound_shutdown, "shutdown", 0, [](const recorded_call&) { regs.eax = 0x210; });
    ASSERT_TRUE(call_guest(zuzi::audio_close_callback));
    ASSERT_EQ(shutdown.count(), 1u);
    // The shutdown sees the test's own return address, which holds only if it was reached by a
    // jump; a call would have pushed an address inside the callback. Its eax therefore reaches the
    // caller untouched.
    EXPECT_EQ(shutdown.calls()[0].return_address, test_return_address);
    EXPECT_EQ(regs.eax, 0x210u);
}

}  // namespace
