// The stream settings over doubles of the card drivers: refill rates,
// refill callbacks, rates, the format read back and the GUS volume; then the
// movie sound set-up of player/main through the real interface, as the
// player starts a stream for a movie.
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/sound/entries.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_stream_hooks.h"
#include "tests/player/sound/sound_doubles.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
namespace hooks = sound_stream_hooks;

// A pattern that no case uses as a rate or a callback. A field that still holds it was not
// written.
constexpr u32 untouched = 0xdddddddd;
// The same pattern at the width of the Sound Blaster's refill rate, which is a 16-bit field.
constexpr u16 untouched16 = 0xdddd;

class stream_settings_test : public sound_system_fixture {
protected:
    // The patterns go in after the base set-up. The refill-rate test relies on finding them again
    // after each restart().
    void SetUp() override {
        sound_system_fixture::SetUp();
        mem_write32(hooks::gus_refill_rate, untouched);
        mem_write16(hooks::sb_refill_rate, untouched16);
    }
};

// Bits 4 and 256 lead to the GUS, 16 and 512 to the Sound Blaster. The result is what remains of
// the word without those four: 0x311 leaves 1, and 0xffffffff leaves 0xfffffceb.
TEST_F(stream_settings_test, refill_rates_are_clamped_and_go_to_the_card_of_each_device_bit) {
    struct {
        u32 word;
        // Signed, with a range of 1 to 200: -5 becomes 1, whereas an unsigned comparison would
        // turn it into 200.
        i32 rate;
        u32 result, gus_rate;
        u16 sb_rate;
    } const cases[] = {
        {256, 0, 0, 1, untouched16},
        {256, 1000, 0, 200, untouched16},
        {4, -5, 0, 1, untouched16},
        {256, 200, 0, 200, untouched16},
        {512, 3, 0, untouched, 3},
        {16, 250, 0, untouched, 200},
        {0x311, 3, 1, 3, 3},
        {2, 50, 2, untouched, untouched16},
        {0xffffffff, 7, 0xfffffceb, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        SCOPED_TRACE(c.rate);
        restart();
        regs.eax = c.word;
        regs.edx = static_cast<u32>(c.rate);
        ASSERT_TRUE(call_guest(player_sound_set_refill_rate));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi}));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(mem_read32(hooks::gus_refill_rate), c.gus_rate);
        EXPECT_EQ(mem_read16(hooks::sb_refill_rate), c.sb_rate);
        for (const recorded_call& call : cards->calls_of("sb_set_refill_rate")) {
            // The driver's argument is checked as a full 32-bit number, since the 16-bit field
            // above could not show a wrong upper half.
            EXPECT_GE(static_cast<i32>(call.registers.eax), 1);
            EXPECT_LE(static_cast<i32>(call.registers.eax), 200);
        }
    }
}

// The device must be exactly 256 or exactly 512. Both bits together, 0x300, are refused, as are
// the mixers, and a refused device reaches no driver.
TEST_F(stream_settings_test, refill_callbacks_are_registered_for_the_two_streams_only) {
    struct {
        u32 device;
        u32 result;
        const char* driver;  // nullptr: none called
        u32 gus_callback, sb_callback;
    } const cases[] = {
        {256, 0, "gus_set_refill_callback", 0x407850, untouched},
        {512, 0, "sb_set_refill_callback", untouched, 0x407850},
        {4, 0xffffffff, nullptr, untouched, untouched},
        {16, 0xffffffff, nullptr, untouched, untouched},
        {0x300, 0xffffffff, nullptr, untouched, untouched},
        {0, 0xffffffff, nullptr, untouched, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        restart();
        mem_write32(hooks::gus_refill_callback, untouched);
        mem_write32(hooks::sb_refill_callback, untouched);
        regs.eax = c.device;
        regs.edx = 0x407850;
        ASSERT_TRUE(call_guest(player_sound_set_refill_callback));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The callback's address travels in EDX and is still there afterwards, on refusal too.
        EXPECT_EQ(regs.edx, 0x407850u);
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(cards->names(), c.driver ? std::vector<std::string>{c.driver} : std::vector<std::string>{});
        EXPECT_EQ(mem_read32(hooks::gus_refill_callback), c.gus_callback);
        EXPECT_EQ(mem_read32(hooks::sb_refill_callback), c.sb_callback);
    }
}

TEST_F(stream_settings_test, the_rate_comes_from_the_second_stack_argument) {
    struct {
        u32 device, result, gus_rate, sb_rate;
    } const cases[] = {
        {256, 0, 22050, untouched},
        {512, 0, untouched, 22050},
        {16, 0xffffffff, untouched, untouched},
        {768, 0xffffffff, untouched, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // There is no restart in this loop, so each case puts the patterns back itself.
        mem_write32(hooks::gus_stream_rate, untouched);
        mem_write32(hooks::sb_stream_rate, untouched);
        // 0x4444 takes the place of the first argument. It would show up in the rate fields if the
        // wrong stack slot were read.
        push_arguments({22050, 0x4444});  // the rate pushed first: the second argument
        regs.eax = c.device;
        regs.edx = 8;
        ASSERT_TRUE(call_guest(player_sound_set_rate, 8));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_ebp}));
        EXPECT_EQ(regs.eax, c.result);
        // EDX went in as 8 and comes out as the rate, even for a device that is refused.
        EXPECT_EQ(regs.edx, 22050u);
        EXPECT_EQ(mem_read32(hooks::gus_stream_rate), c.gus_rate);
        EXPECT_EQ(mem_read32(hooks::sb_stream_rate), c.sb_rate);
    }
}

// The reported rate is the stored one, with no check that the device runs. After a failed GUS
// start the field holds -4, and 0xfffffffc is what the caller gets.
TEST_F(stream_settings_test, the_format_reports_8_bit_mono_at_the_rate_in_use_even_after_a_failed_start) {
    constexpr u32 format = 0x500000;  // five dwords
    struct {
        u32 device;
        u32 gus_rate, sb_rate;  // in use
        // Only the two streams are served. For a mixer the call returns -1 and writes none of the
        // five dwords.
        bool served;
        u32 rate;
    } const cases[] = {
        {512, 0xfffffffc, 21739, true, 21739}, {512, 22050, 0, true, 0},     {256, 0xfffffffc, 21739, true, 0xfffffffc},
        {256, 19293, 0, true, 19293},          {16, 19293, 21739, false, 0}, {4, 19293, 21739, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        mem_write32(hooks::gus_rate_in_use, c.gus_rate);
        mem_write32(hooks::sb_rate_in_use, c.sb_rate);
        for (u32 i = 0; i < 5; ++i) mem_write32(format + 4 * i, untouched);
        // The fourth and the fifth dword through the stack, in a scattered order.
        push_arguments({format + 4, format + 16});
        // Every output has an address out of line with its argument position, so swapped pointers
        // would put a value in the wrong dword.
        regs.eax = c.device;
        regs.edx = format + 8;
        regs.ebx = format + 12;
        regs.ecx = format + 0;
        guest_memory_snapshot snapshot(0x400000, 0x600000);
        ASSERT_TRUE(call_guest(player_sound_get_format, 8));
        EXPECT_TRUE(preserved({reg_ebp}));
        EXPECT_EQ(regs.ebx, format + 12);
        EXPECT_EQ(regs.ecx, format + 0);
        if (!c.served) {
            EXPECT_EQ(regs.eax, 0xffffffffu);
            // The snapshot includes the five dwords at 0x500000, so this also proves that they
            // kept their pattern. Only the 16 bytes of stack just below ESP may change.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
            continue;
        }
        EXPECT_EQ(regs.eax, 0u);
        // EDX ends as the address the rate was written to, which was the second stack argument.
        EXPECT_EQ(regs.edx, format + 4);
        EXPECT_EQ(mem_read32(format + 8), 8u);   // bits
        EXPECT_EQ(mem_read32(format + 12), 0u);  // second word
        EXPECT_EQ(mem_read32(format + 0), 1u);   // channels
        EXPECT_EQ(mem_read32(format + 16), 0u);  // fourth word
        EXPECT_EQ(mem_read32(format + 4), c.rate);
    }
}

// The level is volume * 511 / 64, rounded toward zero: 32 gives 255 from 255.5, and -1 gives -7
// from -7.98. There is no clamping, so 100 gives 798.
TEST_F(stream_settings_test, only_the_gus_stream_has_a_volume) {
    struct {
        u32 device;
        i32 volume;
        u32 result;
        bool sets;
        i32 level;
    } const cases[] = {
        {256, 64, 0, true, 511},
        {256, 32, 0, true, 255},
        {256, 1, 0, true, 7},
        {256, 0, 0, true, 0},
        {256, 100, 0, true, 798},
        {256, -1, 0, true, -7},
        {512, 64, 0xffffffff, false, 0},
        {4, 64, 0xffffffff, false, 0},
        {0, 64, 0xffffffff, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        SCOPED_TRACE(c.volume);
        restart();
        regs.eax = c.device;
        regs.edx = static_cast<u32>(c.volume);
        ASSERT_TRUE(call_guest(player_sound_set_volume));
        EXPECT_EQ(regs.eax, c.result);
        const std::vector<recorded_call> calls = cards->calls_of("gus_set_voice_volume");
        ASSERT_EQ(calls.size(), c.sets ? 1u : 0u);
        if (!c.sets) continue;
        // The stream plays on voice 0, the same voice that its start is given.
        EXPECT_EQ(calls[0].registers.eax, 0u);
        EXPECT_EQ(static_cast<i32>(calls[0].registers.edx), c.level);
    }
}

// The movie sound set-up of player/main on the real interface and stream
// settings, the card drivers doubled.
class movie_stream_test : public sound_system_fixture {
protected:
    // audio_open_callback for 8-bit mono at the rate; its result.
    u32 open_movie_sound(u32 rate) {
        regs.eax = rate;
        regs.edx = 8;
        regs.ebx = 1;
        regs.ecx = 8;
        EXPECT_TRUE(call_guest(audio_open_callback));
        // The result is the rate the card really runs at, or 0 when the stream did not start.
        return regs.eax;
    }
};

TEST_F(movie_stream_test, the_sound_blaster_stream_starts_at_the_movies_rate_with_the_refill_callback) {
    mem_write32(player_display_state::sound_device_word, 512);
    cards->sb_variable = sb_environment{0x220, 1, 7, 4};
    // The movie asks for 22050 and is told 21739, the rate returned by the card.
    EXPECT_EQ(open_movie_sound(22050), 21739u);
    // The refill rate is set before the card starts and the callback after it. Storing the stream
    // rate calls no driver, so it leaves no entry here.
    EXPECT_EQ(cards->names(),
              (std::vector<std::string>{"sb_set_refill_rate", "sb_parse_env", "sb_init", "sb_set_refill_callback"}));
    const recorded_call start = cards->calls_of("sb_init").at(0);
    EXPECT_EQ(start.registers.eax, 22050u);
    EXPECT_EQ(start.registers.edx, 0x220u);
    EXPECT_EQ(start.registers.ebx, 1u);
    EXPECT_EQ(start.registers.ecx, 7u);
    EXPECT_EQ(mem_read16(hooks::sb_refill_rate), 3u);
    EXPECT_EQ(mem_read32(hooks::sb_refill_callback), audio_refill_callback_address);
    EXPECT_EQ(mem_read32(sound_active_mask), 512u);
    // The chosen device stays stored, separate from the mask of running devices.
    EXPECT_EQ(mem_read32(player_display_state::sound_device_word), 512u);

    // The movie's end: the card stopped, its callback cleared by the mixer instance's stop.
    cards->clear();
    ASSERT_TRUE(call_guest(audio_close_callback));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(cards->names(), (std::vector<std::string>{"sb_shutdown", "mixer_sb_shutdown"}));
    // Closing stops the device that opening had started, so no bit is left in the mask.
    EXPECT_EQ(mem_read32(sound_active_mask), 0u);
}

TEST_F(movie_stream_test, the_gus_stream_gets_its_callback_after_the_start_and_full_volume) {
    mem_write32(player_display_state::sound_device_word, 256);
    // Needed for the start to succeed, since the GUS stream refuses an interrupt above 7.
    mem_write32(sound_device_settings::gus_irq, 5);
    // An older callback is already in place, so the check below shows that it was replaced.
    mem_write32(hooks::gus_refill_callback, 0x40aaaa);
    cards->gus_stream_result = 22050;
    EXPECT_EQ(open_movie_sound(22050), 22050u);
    EXPECT_EQ(mem_read32(hooks::gus_refill_rate), 3u);
    EXPECT_EQ(mem_read32(hooks::gus_stream_rate), 22050u);
    EXPECT_EQ(cards->calls_of("gus_start_stream").at(0).registers.edx, 22050u);
    EXPECT_EQ(mem_read32(hooks::gus_refill_callback), audio_refill_callback_address);
    // Starting the GUS stream sets no volume by itself. This call comes from the movie set-up and
    // is the level for volume 64.
    EXPECT_EQ(cards->calls_of("gus_set_voice_volume").at(0).registers.edx, 511u);
    EXPECT_EQ(static_cast<i32>(mem_read32(hooks::gus_rate_in_use)), 22050);
}

TEST_F(movie_stream_test, a_sound_blaster_that_does_not_start_leaves_the_movie_silent) {
    mem_write32(player_display_state::sound_device_word, 512);
    cards->sb_rate = 0;
    EXPECT_EQ(open_movie_sound(11025), 0u);
    // The requested rate is stored before the start is tried, so it stays there after the failure.
    EXPECT_EQ(mem_read32(hooks::sb_stream_rate), 11025u);
    EXPECT_EQ(mem_read32(sound_active_mask), 0u);
    // The callback is registered only after a successful start, so a failed one leaves nothing to
    // undo, and no shutdown is called either.
    EXPECT_TRUE(cards->calls_of("sb_set_refill_callback").empty());
    EXPECT_TRUE(cards->calls_of("sb_shutdown").empty());
}

}  // namespace
