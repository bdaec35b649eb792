// The sound-system interface over doubles of the card drivers, the mixer
// instances and the PC speaker: which devices start in which order with
// which settings and what the request gets back, the shutdown, the one-time
// set-up, the mixer rates from the image's jump table, the timer device and
// the wait for the timer routine under real timer interrupts, the discard
// of every loaded sound and the sample arena.
#include <vector>

#include "host/core/interrupts.h"
#include "player/sound/entries.h"
#include "player/sound/mixer_rate_cases.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_name_table.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/entries.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/player/sound/sound_doubles.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
using names = std::vector<std::string>;
namespace settings = sound_device_settings;

// The sum of the six device bits: 1 speaker, 2 GUS voices, 4 GUS mixer, 16 Sound Blaster mixer,
// 256 GUS stream and 512 Sound Blaster stream.
constexpr u32 every_device = 0x317;
// Guest address that has to arrive in EAX whenever a card's timer or a mixer's tick is started.
constexpr u32 timer_routine = 0x4118f0;

// What each device's start calls when it gets as far as it can.
const names speaker_start = {"speaker_init"};
// The voices stop the GUS timer before anything else, and they start no stream.
const names gus_voices_start = {"gus_stop_timer", "gus_parse_env", "gus_init"};
// The stream has to start before the mixer instance, because mixer_gus_init is handed the rate
// that the stream start returned.
const names gus_mixer_start = {"gus_parse_env", "gus_init", "gus_start_stream", "mixer_gus_init",
                               "gus_set_voice_volume"};
// The old tick is cleared before the card is touched, and sb_init precedes mixer_sb_init because
// its result is the mixer's rate.
const names sb_mixer_start = {"mixer_sb_clear_tick", "sb_parse_env", "sb_init", "mixer_sb_init"};
// A plain stream takes the same first three steps as the GUS mixer but sets up no mixer instance
// and no volume.
const names gus_stream_start = {"gus_parse_env", "gus_init", "gus_start_stream"};
const names sb_stream_start = {"sb_parse_env", "sb_init"};

// Keeps the order of the parts, so a case lists its devices in ascending bit order, the order in
// which init starts them.
names joined(std::initializer_list<names> parts) {
    names all;
    for (const names& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class sound_interface_test : public sound_system_fixture {
protected:
    // player_sound_init on a device word; its result (the register contract checked).
    u32 init(u32 word) {
        // EAX takes the device word in and brings back the bits that did not start, so it can't be
        // among the preserved registers.
        regs.eax = word;
        EXPECT_TRUE(call_guest(player_sound_init));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

// The result holds the requested bits that are not running afterwards, including bits that belong
// to no device. With word 0x106 and GUS interrupt 8, the voices start and bits 4 and 256 do not:
// the result is 0x104 and the active mask 2. One device failing doesn't keep the later ones from
// being tried.
TEST_F(sound_interface_test, init_starts_the_devices_in_bit_order_and_returns_those_that_did_not_start) {
    struct {
        const char* name;
        // A requested device whose bit is already set is not started again and counts as a
        // success: 512 asked while 512 runs gives no calls and result 0.
        u32 running;  // sound_active_mask before
        u32 word;
        bool speaker, gus, sb;  // which cards answer
        // Compared as a signed number: 8 is refused for the mixer and the stream, while -1 passes.
        // The refusal comes after the environment parse, so gus_parse_env is still recorded once
        // for each of the two.
        i32 gus_irq;
        // One bit covers a whole card: 0x100 skips the parse for all three GUS devices, and 0x10
        // skips it for both Sound Blaster devices. The settings already in memory are then used as
        // they are.
        u32 parse_word;
        names calls;
        u32 result, running_after;
    } const cases[] = {
        {"nothing asked", 0, 0, true, true, true, 5, 0, {}, 0, 0},
        {"a bit without a device", 0, 8, true, true, true, 5, 0, {}, 8, 0},
        {"every bit, every card answering", 0, 0xffffffff, true, true, true, 5, 0,
         joined({speaker_start, gus_voices_start, gus_mixer_start, sb_mixer_start, gus_stream_start, sb_stream_start}),
         ~every_device, every_device},
        {"every bit, no card answering", 0, 0xffffffff, false, false, false, 5, 0,
         joined({speaker_start,
                 gus_voices_start,
                 {"gus_parse_env", "gus_init"},
                 {"mixer_sb_clear_tick", "sb_parse_env", "sb_init"},
                 {"gus_parse_env", "gus_init"},
                 sb_stream_start}),
         0xffffffff, 0},
        {"the Sound Blaster stream already running", 512, 512, true, true, true, 5, 0, {}, 0, 512},
        {"both Sound Blaster devices, the stream running", 512, 0x210, true, true, true, 5, 0, sb_mixer_start, 0,
         0x210},
        {"a GUS interrupt above 7 stops the mixer and the stream, not the voices", 0, 0x106, true, true, true, 8, 0,
         joined({gus_voices_start, {"gus_parse_env"}, {"gus_parse_env"}}), 0x104, 2},
        {"a negative GUS interrupt passes", 0, 256, true, true, true, -1, 0, gus_stream_start, 0, 256},
        {"the parse word keeps the environment of the GUS", 0, 0x106, true, true, true, 5, 0x100,
         joined({{"gus_stop_timer", "gus_init"},
                 {"gus_init", "gus_start_stream", "mixer_gus_init", "gus_set_voice_volume"},
                 {"gus_init", "gus_start_stream"}}),
         0, 0x106},
        {"the parse word keeps the environment of the Sound Blaster",
         0,
         0x210,
         true,
         true,
         true,
         5,
         0x10,
         {"mixer_sb_clear_tick", "sb_init", "mixer_sb_init", "sb_init"},
         0,
         0x210},
        {"the speaker failing, the rest going on", 0, 0x201, false, true, true, 5, 0,
         joined({speaker_start, sb_stream_start}), 1, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls are compared as a whole list, so each case begins with restart() and
        // writes its own state only after it.
        restart();
        mem_write32(sound_active_mask, c.running);
        mem_write32(settings::gus_irq, static_cast<u32>(c.gus_irq));
        mem_write16(environment_parse_word, c.parse_word);
        cards->speaker_starts = c.speaker;
        cards->gus_ready = c.gus;
        // sb_init answers with a rate, and 0 stands for a card that did not start.
        cards->sb_rate = c.sb ? 21739 : 0;
        EXPECT_EQ(init(c.word), c.result);
        EXPECT_EQ(cards->names(), c.calls);
        EXPECT_EQ(mem_read32(sound_active_mask), c.running_after);
    }
}

TEST_F(sound_interface_test, init_hands_each_card_its_settings_after_the_environment_parse) {
    // Each field gets a value of its own, paired by position with the list below, so a setting
    // passed in the wrong register or to the wrong card shows at once.
    const u32 values[] = {0x5a001, 0x5a002, 0x5a003, 0x5a004, 0x5a005, 0x5a006, 0x5a007, 0x5a008,
                          0x5a009, 0x5a00a, 0x5a00b, 0x5a00c, 0x5a00d, 0x5a00e, 0x5a00f};
    const u32 fields[] = {
        settings::sb_mixer_voices, settings::sb_port,         settings::sb_dma_channel,  settings::sb_irq,
        settings::sb_type,         settings::sb_stream_rate,  settings::gus_voices,      settings::gus_second_setting,
        settings::gus_port,        settings::gus_value_2,     settings::gus_value_3,     settings::gus_second_irq,
        settings::gus_stream_rate, settings::gus_refill_rate, settings::gus_mixer_voices};
    for (u32 i = 0; i < std::size(fields); ++i) mem_write32(fields[i], values[i]);
    // Kept out of the marked values because the GUS mixer and stream refuse an interrupt above 7.
    // The parse later replaces it with 11, the second register value checked below...
    mem_write32(settings::gus_irq, 5);
    mem_write32(settings::speaker_voices, 4);
    // Indexes into the mixer rates: 3 stands for 22000 and 1 for 12000. The streams take their
    // rates directly from their own fields instead.
    mem_write32(settings::gus_mixer_rate_index, 3);
    mem_write32(settings::sb_mixer_rate_index, 1);
    // The parse puts these values over the marked ones, so the inits below must see 0x240 as the
    // port and no longer 0x5a009.
    cards->gus_variable = gus_environment{{0x240, 11, 12, 7, 6}};
    cards->sb_variable = sb_environment{0x220, 1, 5, 4};
    // Differs from both requested rates, 22000 and 0x5a00d, so the checks can tell the rate the
    // card returned from the rate it was asked for.
    cards->gus_stream_result = 19293;
    EXPECT_EQ(init(every_device), 0u);

    const recorded_call speaker = cards->calls_of("speaker_init").at(0);
    EXPECT_EQ(speaker.registers.eax, 4u);
    // The recorded return address identifies the routine that made the call.
    EXPECT_EQ(speaker.return_address, player_sound_init_address);

    // Every GUS parse is given the five fields; every init their values as the parse left them.
    for (const recorded_call& parse : cards->calls_of("gus_parse_env")) {
        EXPECT_EQ(parse.registers.eax, settings::gus_port);
        EXPECT_EQ(parse.registers.edx, settings::gus_value_2);
        EXPECT_EQ(parse.registers.ebx, settings::gus_value_3);
        EXPECT_EQ(parse.registers.ecx, settings::gus_irq);
        // Four field addresses travel in registers, and the fifth goes on the stack.
        EXPECT_EQ(parse.arguments[0], settings::gus_second_irq);
    }
    // Voices, mixer and stream each initialise the card themselves, even when an earlier device
    // has just done so.
    ASSERT_EQ(cards->calls_of("gus_init").size(), 3u);
    for (const recorded_call& gus : cards->calls_of("gus_init")) {
        EXPECT_EQ(gus.registers.eax, 0x5a007u);
        EXPECT_EQ(gus.registers.edx, 0x5a008u);
        EXPECT_EQ(gus.registers.ebx, 0x240u);
        EXPECT_EQ(gus.registers.ecx, 11u);
        EXPECT_EQ(gus.arguments[0], 12u);
        EXPECT_EQ(gus.arguments[1], 7u);
        EXPECT_EQ(gus.arguments[2], 6u);
    }
    // The GUS mixer at rate index 3, the GUS stream at its own rate; voice 0, the refill rate.
    const std::vector<recorded_call> streams = cards->calls_of("gus_start_stream");
    // Two streams for three inits, because the voices don't start one. The mixer's comes first, as
    // bit 4 is below bit 256.
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].registers.edx, 22000u);
    EXPECT_EQ(streams[1].registers.edx, 0x5a00du);
    for (const recorded_call& stream : streams) {
        EXPECT_EQ(stream.registers.eax, 0u);
        EXPECT_EQ(stream.registers.ebx, 0x5a00eu);
    }
    const recorded_call gus_mixer = cards->calls_of("mixer_gus_init").at(0);
    EXPECT_EQ(gus_mixer.registers.eax, 0x5a00fu);
    // The mixer runs at the 19293 that the card returned and not at the 22000 it was asked for.
    EXPECT_EQ(gus_mixer.registers.edx, 19293u);
    const recorded_call volume = cards->calls_of("gus_set_voice_volume").at(0);
    EXPECT_EQ(volume.registers.eax, 0u);
    // The same level that volume 64 gives in player_sound_set_volume.
    EXPECT_EQ(volume.registers.edx, 511u);
    EXPECT_EQ(static_cast<i32>(mem_read32(settings::gus_rate_in_use)), 19293);

    // The Sound Blaster parse is given its four fields; the mixer at rate index 1, the stream at its rate.
    for (const recorded_call& parse : cards->calls_of("sb_parse_env")) {
        EXPECT_EQ(parse.registers.eax, settings::sb_port);
        EXPECT_EQ(parse.registers.edx, settings::sb_dma_channel);
        EXPECT_EQ(parse.registers.ebx, settings::sb_irq);
        EXPECT_EQ(parse.registers.ecx, settings::sb_type);
    }
    const std::vector<recorded_call> blasters = cards->calls_of("sb_init");
    // Mixer (bit 16) first, then stream (bit 512), each with an sb_init of its own.
    ASSERT_EQ(blasters.size(), 2u);
    EXPECT_EQ(blasters[0].registers.eax, 12000u);
    EXPECT_EQ(blasters[1].registers.eax, 0x5a006u);
    for (const recorded_call& sb : blasters) {
        EXPECT_EQ(sb.registers.edx, 0x220u);
        EXPECT_EQ(sb.registers.ebx, 1u);
        EXPECT_EQ(sb.registers.ecx, 5u);
    }
    const recorded_call sb_mixer = cards->calls_of("mixer_sb_init").at(0);
    EXPECT_EQ(sb_mixer.registers.eax, 0x5a001u);
    // As with the GUS, the mixer gets the rate returned by the card, 21739, in place of the
    // requested 12000.
    EXPECT_EQ(sb_mixer.registers.edx, 21739u);
    EXPECT_EQ(mem_read32(settings::sb_rate_in_use), 21739u);
}

// The rate fields take whatever the start returned, before success is known. A reader of these
// fields can therefore meet -4 or 0 and has to consult the active mask to learn whether a device
// runs.
TEST_F(sound_interface_test, failed_starts_leave_their_failure_values_as_the_rates_in_use) {
    mem_write32(settings::gus_irq, 5);
    cards->gus_stream_result = -4;
    cards->sb_rate = 0;
    // 0x314 is 4 + 16 + 256 + 512, the four devices whose start stores a rate. All four fail, so
    // the whole word comes back.
    EXPECT_EQ(init(0x314), 0x314u);
    EXPECT_EQ(static_cast<i32>(mem_read32(settings::gus_rate_in_use)), -4);
    EXPECT_EQ(mem_read32(settings::sb_rate_in_use), 0u);
    // Without a usable rate the mixer instances are not set up at all.
    EXPECT_TRUE(cards->calls_of("mixer_gus_init").empty());
    EXPECT_TRUE(cards->calls_of("mixer_sb_init").empty());
    EXPECT_EQ(mem_read32(sound_active_mask), 0u);
}

TEST_F(sound_interface_test, the_one_time_set_up_fills_the_slot_table_at_the_first_init_only) {
    mem_write32(settings::init_once_flag, 1);
    // A word of 0 starts no device, yet the set-up still runs: it depends on the flag alone.
    EXPECT_EQ(init(0), 0u);
    for (u32 n = 0; n < sound_slot_table::count; ++n) {
        EXPECT_EQ(mem_read32(sound_slot_table::at(n) + sound_slot_table::first_word), 0u);
        EXPECT_EQ(mem_read32(sound_slot_table::at(n) + sound_slot_table::second_word), 0xffffffffu);
    }
    // Clearing the flag is what makes the set-up happen only once.
    EXPECT_EQ(mem_read32(settings::init_once_flag), 0u);

    // A slot is changed while the flag is 0. Filling the table a second time would put 0xffffffff
    // back here and lose what the slot held.
    mem_write32(sound_slot_table::at(5) + sound_slot_table::second_word, 0x1234);
    guest_memory_snapshot snapshot(0x420000, 0x432000);
    regs.eax = 0x77;
    ASSERT_TRUE(call_guest(player_sound_init_once));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The one dword that may change is the return address pushed by the call itself.
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
}

// Devices stop in ascending bit order, and the result is the mask that is left. From 0x31f the six
// device bits go and 8 remains, since no device answers to it.
TEST_F(sound_interface_test, shutdown_stops_each_running_device_through_its_card) {
    struct {
        const char* name;
        u32 running;
        // Each device shuts its card down on its own, so three GUS devices give three gus_shutdown
        // calls. A plain stream also goes through the mixer instance's shutdown, although its
        // start did not set one up.
        names calls;
        u32 result;
    } const cases[] = {
        {"nothing running", 0, {}, 0},
        {"a bit without a device stays", 0x408, {}, 0x408},
        {"every device",
         every_device | 8,
         {"speaker_shutdown", "gus_shutdown", "mixer_gus_shutdown", "gus_shutdown", "mixer_gus_shutdown", "sb_shutdown",
          "mixer_sb_shutdown", "gus_shutdown", "mixer_gus_shutdown", "sb_shutdown", "mixer_sb_shutdown"},
         8},
        {"the Sound Blaster stream", 512, {"sb_shutdown", "mixer_sb_shutdown"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        mem_write32(sound_active_mask, c.running);
        // Non-zero values that must survive: shutdown leaves the timer device and the arena cursor
        // alone, and it is player_sound_discard_all that resets them.
        mem_write32(sound_timer_device, 16);
        mem_write32(sound_arena::cursor, 0x480010);
        ASSERT_TRUE(call_guest(player_sound_shutdown));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(mem_read32(sound_active_mask), c.result);
        EXPECT_EQ(cards->names(), c.calls);
        EXPECT_EQ(mem_read32(sound_timer_device), 16u);
        EXPECT_EQ(mem_read32(sound_arena::cursor), 0x480010u);
    }
}

// Indexes 0 to 4 have a rate. Anything else gives 0, and that includes 0xffffffff, which must not
// be taken for a small negative index into the table.
TEST_F(sound_interface_test, mixer_rates_come_from_the_images_jump_table) {
    struct {
        u32 index, rate;
    } const cases[] = {{0, 8000}, {1, 12000}, {2, 16000}, {3, 22000}, {4, 44000}, {5, 0}, {0xffffffff, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        regs.eax = c.index;
        ASSERT_TRUE(call_guest(player_sound_rate_from_index));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, c.rate);
    }
}

TEST_F(sound_interface_test, a_jump_table_entry_outside_the_cases_continues_at_its_target) {
    // The entry of index 2 patched to another routine of the program: the
    // jump lands there with the caller's return address on the stack.
    mem_write32(mixer_rate_cases::jump_table + 8, fill_silence_buffer_address);
    // The answer 0x5151 is none of the mixer rates, so finding it in EAX proves that the patched
    // target ran and its result reached the caller.
    recording_double target(fill_silence_buffer, 0, [](const recorded_call&) { regs.eax = 0x5151; });
    // Entries are four bytes wide, so index 2 picks the patched one at offset 8.
    regs.eax = 2;
    ASSERT_TRUE(call_guest(player_sound_rate_from_index));
    ASSERT_EQ(target.count(), 1u);
    // The routine is entered by a jump and not by a call, so it sees the test's own return address
    // and returns straight to the test.
    EXPECT_EQ(target.calls()[0].return_address, test_return_address);
    EXPECT_EQ(regs.eax, 0x5151u);
}

// The request must name exactly one running device; otherwise nothing changes. A valid request
// stops the old device's timer first and then starts the new one. Result 0 covers both a move and
// an ignored request, so only the stored device tells them apart.
TEST_F(sound_interface_test, the_timer_device_moves_to_a_running_device_with_a_timer) {
    // Doubled because the real wait loops until a timer interrupt clears its request, and no
    // interrupt is set up here.
    recording_double wait(player_sound_wait_timer);
    struct {
        const char* name;
        u32 running, old_device, device;
        names calls;
        // A running device without a timer gives -10. By then the old timer has been stopped, so
        // the stored device becomes 0 and the old one does not come back.
        u32 result, device_after;
        // The wait follows every accepted request, even one that ends with -10.
        bool waits;
    } const cases[] = {
        {"no device", every_device, 16, 0, {}, 0, 16, false},
        {"two devices", every_device, 16, 6, {}, 0, 16, false},
        {"a device not running", 0x201, 16, 2, {}, 0, 16, false},
        {"the GUS voices", every_device, 16, 2, {"mixer_sb_clear_tick", "gus_start_timer"}, 0, 2, true},
        {"the GUS mixer", every_device, 2, 4, {"gus_stop_timer", "mixer_gus_set_tick"}, 0, 4, true},
        {"the Sound Blaster mixer", every_device, 4, 16, {"mixer_gus_clear_tick", "mixer_sb_set_tick"}, 0, 16, true},
        {"from no timer", every_device, 0, 16, {"mixer_sb_set_tick"}, 0, 16, true},
        {"a stream has no timer", every_device, 4, 512, {"mixer_gus_clear_tick"}, static_cast<u32>(-10), 0, true},
        {"the speaker has no timer", every_device, 2, 1, {"gus_stop_timer"}, static_cast<u32>(-10), 0, true},
    };
    // A running total, because the wait double is made once and keeps counting through all the
    // cases.
    u32 waits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cards->clear();
        mem_write32(sound_active_mask, c.running);
        mem_write32(sound_timer_device, c.old_device);
        regs.eax = c.device;
        ASSERT_TRUE(call_guest(player_sound_set_timer_device));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_EQ(regs.ecx, register_marker(reg_ecx));
        EXPECT_EQ(regs.edx, register_marker(reg_edx));
        EXPECT_EQ(cards->names(), c.calls);
        EXPECT_EQ(mem_read32(sound_timer_device), c.device_after);
        if (c.waits) ++waits;
        EXPECT_EQ(wait.count(), waits);
        // Whichever start a case recorded must have been given the timer routine. Cases without a
        // start pass through with nothing to compare.
        for (const char* start : {"gus_start_timer", "mixer_gus_set_tick", "mixer_sb_set_tick"})
            for (const recorded_call& call : cards->calls_of(start)) EXPECT_EQ(call.registers.eax, timer_routine);
    }
}

// The timer is stopped before any samples are dropped. Then each running device that holds samples
// is cleared in bit order: speaker, GUS voices and each mixer. Streams add no call, so 0x310 gives
// just one clear_mixer_samples.
TEST_F(sound_interface_test, discard_all_stops_the_timer_and_forgets_every_loaded_sound) {
    struct {
        const char* name;
        u32 running, timer_device;
        names calls;
    } const cases[] = {
        {"nothing running", 0, 0, {}},
        {"every device, the GUS timing",
         every_device,
         2,
         {"gus_stop_timer", "speaker_reset_samples", "gus_reset_samples", "clear_mixer_samples",
          "clear_mixer_samples"}},
        {"the GUS mixer timing", 4, 4, {"mixer_gus_clear_tick", "clear_mixer_samples"}},
        {"the Sound Blaster mixer timing, the streams running",
         0x310,
         16,
         {"mixer_sb_clear_tick", "clear_mixer_samples"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        mem_write32(sound_active_mask, c.running);
        mem_write32(sound_timer_device, c.timer_device);
        mem_write32(sound_arena::base, 0x480000);
        mem_write32(sound_arena::size, 0x1000);
        // The cursor stands 0x200 bytes into the arena, so its return to the base can be seen.
        mem_write32(sound_arena::cursor, 0x480200);
        mem_write32(name_table_b::count, 3);
        mem_write32(sound_name_table::count, 40);
        write_guest_string(sound_name_table::first, "KICK");
        // The timer state is filled with non-zero values so that each cleared field is a visible
        // change.
        mem_write8(sound_timer_state::byte_42cf84, 0x5c);
        mem_write32(sound_timer_state::word_430048, 0x12345678);
        mem_write32(sound_timer_state::data_pointer, 0x42d000);
        ASSERT_TRUE(call_guest(player_sound_discard_all));
        EXPECT_TRUE(preserved({reg_ecx, reg_edx}));
        // EAX ends as the arena base, the same result that player_sound_arena_reset gives.
        EXPECT_EQ(regs.eax, 0x480000u);
        EXPECT_EQ(cards->names(), c.calls);
        EXPECT_EQ(mem_read32(sound_timer_device), 0u);
        // Discarding sounds does not stop devices: the active mask stays as it was.
        EXPECT_EQ(mem_read32(sound_active_mask), c.running);
        EXPECT_EQ(mem_read32(sound_arena::cursor), 0x480000u);
        EXPECT_EQ(mem_read32(name_table_b::count), 0u);
        EXPECT_EQ(mem_read32(sound_name_table::count), 0u);
        // Only the count goes back to 0. The old characters stay in the table until a new name
        // overwrites them.
        EXPECT_EQ(read_guest_string(sound_name_table::first), "KICK");
        EXPECT_EQ(mem_read8(sound_timer_state::byte_42cf84), 0u);
        EXPECT_EQ(mem_read32(sound_timer_state::word_430048), 0u);
        EXPECT_EQ(mem_read32(sound_timer_state::data_pointer), sound_timer_state::data_buffer);
    }
}

TEST_F(sound_interface_test, the_timer_state_reset_clears_bits_8_to_15_of_eax_only) {
    guest_memory_snapshot snapshot(0x400000, 0x600000);
    ASSERT_TRUE(call_guest(player_sound_reset_timer_state));
    // As an example of the mask, 0x12345678 would come back as 0x12340078.
    EXPECT_EQ(regs.eax, register_marker(reg_eax) & 0xffff00ffu);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(sound_timer_state::data_pointer), sound_timer_state::data_buffer);
    EXPECT_EQ(snapshot.writes_outside({{sound_timer_state::data_pointer, 4}, {regs.esp - 4, 4}}), "");
}

// The request is rounded up to a multiple of 4 and added to the cursor even when the block does
// not fit. With the arena ending at 0x480100 and the cursor at 0x4800f8, 8 bytes end exactly at
// the limit and fit; 9 become 12, the cursor moves to 0x480104 and the result is 0.
TEST_F(sound_interface_test, the_arena_hands_out_blocks_of_whole_dwords_while_they_fit) {
    struct {
        const char* name;
        u32 base, size, cursor, request;
        // The sum stops at 0xffffffff: 0xfff80000 + 0x500000 would wrap to 0x480000, which is
        // inside the arena and would look like a good block. A result of 0 means no block, also
        // when the base is 0 or the cursor lies below it.
        u32 result, cursor_after, rounded;
    } const cases[] = {
        {"no arena", 0, 0, 0, 16, 0, 16, 16},
        {"no arena, nothing asked", 0, 0, 0, 0, 0, 0, 0},
        {"a size but no base", 0, 0x1000, 0x40, 8, 0, 0x48, 8},
        {"a size but no base, nothing asked", 0, 0x1000, 0x40, 0, 0, 0x40, 0},
        {"a size reaching the cursor but no base", 0, 0x480100, 0x480000, 5, 0, 0x480008, 8},
        {"five bytes take eight", 0x480000, 0x100, 0x480000, 5, 0x480000, 0x480008, 8},
        {"nothing asked", 0x480000, 0x100, 0x480040, 0, 0x480040, 0x480040, 0},
        {"the last dwords", 0x480000, 0x100, 0x4800f8, 8, 0x4800f8, 0x480100, 8},
        {"one dword too many", 0x480000, 0x100, 0x4800f8, 9, 0, 0x480104, 12},
        {"past the end already", 0x480000, 0x100, 0x480104, 0, 0, 0x480104, 0},
        {"a cursor moved past 2^31", 0x480000, 0x100, 0x44be5718, 0x444e5718, 0, 0x890cae30, 0x444e5718},
        {"a cursor past 2^31 already", 0x480000, 0x100, 0x890cae30, 8, 0, 0x890cae38, 8},
        {"a cursor stopped at the top, not wrapped into the arena", 0x480000, 0x100, 0xfff80000, 0x500000, 0,
         0xffffffff, 0x500000},
        {"at the top already", 0x480000, 0x100, 0xffffffff, 8, 0, 0xffffffff, 8},
        {"a cursor below the base", 0x480000, 0x100, 0x47fff0, 8, 0, 0x47fff8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(sound_arena::base, c.base);
        mem_write32(sound_arena::size, c.size);
        mem_write32(sound_arena::cursor, c.cursor);
        regs.eax = 0x420c00;  // the caller's label
        regs.edx = c.request;
        ASSERT_TRUE(call_guest(player_sound_arena_alloc));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, c.result);
        // EDX returns the rounded size, whether or not a block was handed out.
        EXPECT_EQ(regs.edx, c.rounded);
        EXPECT_EQ(mem_read32(sound_arena::cursor), c.cursor_after);
    }
    // EDX still holds the last rounded request, so the marker has to be put back before the
    // register check below.
    regs.edx = register_marker(reg_edx);
    ASSERT_TRUE(call_guest(player_sound_arena_reset));
    // The last case left the cursor at 0x47fff8, below the base, and the reset brings it back to
    // the base as well.
    EXPECT_EQ(regs.eax, 0x480000u);
    EXPECT_EQ(mem_read32(sound_arena::cursor), 0x480000u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

// The wait under the emulated PC's timer: the interrupt handler that the
// time slice delivers inside the wait stands for the timer routine.
class sound_timer_wait_test : public player_interrupts_fixture {};

TEST_F(sound_timer_wait_test, the_wait_runs_until_an_interrupt_clears_the_request) {
    u32 interrupts_seen = 0;
    u32 request_seen = 0;
    // Entered as an interrupt, the handler finds the return address, then the code segment and the
    // flags on the stack. The 8 bytes are those last two, and arguments[1] is the flags.
    recording_double handler(retrace_timer_isr, 8, [&](const recorded_call& call) {
        ++interrupts_seen;
        // Read before it is cleared, to show that the wait itself had set the request to 1.
        request_seen = mem_read32(sound_timer_state::wait_request);
        // This releases the wait; with the request still set, the loop would go on.
        mem_write32(sound_timer_state::wait_request, 0);
        // End of interrupt to the first interrupt controller, without which it would hold back
        // further timer interrupts.
        port_out8(0x20, 0x20);
        popf_value(call.arguments[1]);  // the iret's flags
    });
    // Vector 8 is the PC's timer interrupt, IRQ 0.
    set_pm_vector(8, retrace_timer_isr_address);
    // No test code runs between the start of the wait and the interrupt, so the clock has to
    // advance by itself while the guest loops.
    fake_clock_read_step = 2000;
    mem_write32(sound_timer_device, 16);
    mem_write8(sound_timer_state::byte_42cf84, 0x33);
    // Leaves almost nothing of the current time slice, so the wait soon reaches the point where
    // interrupts are delivered.
    cycle_budget = 1;
    ASSERT_TRUE(call_guest(player_sound_wait_timer));
    EXPECT_EQ(interrupts_seen, 1u);
    EXPECT_EQ(request_seen, 1u);
    // The wait returns the current timer device in EAX, here the Sound Blaster mixer.
    EXPECT_EQ(regs.eax, 16u);
    EXPECT_EQ(mem_read8(sound_timer_state::byte_42cf84), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

// With device 0 the call has to return at once. No timer would ever clear a request, and this test
// installs no handler that could.
TEST_F(sound_timer_wait_test, without_a_timer_device_there_is_nothing_to_wait_for) {
    mem_write32(sound_timer_device, 0);
    mem_write32(sound_timer_state::wait_request, 0);
    guest_memory_snapshot snapshot(0x420000, 0x432000);
    ASSERT_TRUE(call_guest(player_sound_wait_timer));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
}

}  // namespace
