// The voices and the output rate: the rate words the DSP's time constant
// gives, the voice steps and stereo splits kept in line with them, the
// order in which a voice is silenced, given its sample and made audible,
// and the restart of the DMA output with interrupts off, against a DSP that
// may stay busy.
#include <string>
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/ports.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
namespace vt = voice_table;
namespace sds = sound_driver_state;

// Checks the words the driver keeps per voice, the rate words they depend on, and the port traffic
// that restarts the DMA output. A voice's step is its frequency divided by the mixing rate, so a
// change of rate has to recompute the steps before output resumes; the fixtures therefore store
// inputs and let the driver derive the rest. Card routines and mixers are doubles that record
// registers or the state they find. For the restart a small simulated DSP and a port observer
// write to the same log as the doubles, which puts port writes and calls into one sequence.
u32 voice_word(u32 array, u32 voice) { return mem_read32(vt::at(array, voice)); }
void set_voice_word(u32 array, u32 voice, u32 value) { mem_write32(vt::at(array, voice), value); }

class voice_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // set_voice_frequency divides by this word, and zero would end the run with a divide
        // error. 15151 is the rate a request for 15000 really gives.
        mem_write32(sds::mixing_rate, 15151);
    }
};

// The split is volume_a = volume * pan / 256 rounded down, and volume_b = volume - volume_a, so
// the two sides add up to the volume. Volume 255 at position 127 gives 32385 / 256 = 126 and
// leaves 129.
TEST_F(voice_test, volume_and_pan_are_clamped_and_split_between_the_two_words_of_a_frame) {
    struct row {
        const char* what;
        recompiled_fn* setter;
        // Signed, because a negative argument means "keep the stored value" to the setters, while
        // a negative stored volume is read as 0.
        i32 stored_volume, stored_pan, edx;
        u32 volume, pan, side_a, side_b;
    };
    const row rows[] = {
        {"volume 300 is 255", &set_voice_volume, 10, 128, 300, 255, 128, 127, 128},
        {"a negative volume keeps the stored one", &set_voice_volume, 200, 255, -1, 200, 255, 199, 1},
        {"a stored negative volume counts as 0", &set_voice_volume, -5, 100, -1, 0, 100, 0, 0},
        {"position 255", &set_voice_pan, 255, 7, 255, 255, 255, 254, 1},
        {"position 0", &set_voice_pan, 255, 7, 0, 255, 0, 0, 255},
        {"position 127", &set_voice_pan, 255, 7, 127, 255, 127, 126, 129},
        {"position 128", &set_voice_pan, 255, 7, 128, 255, 128, 127, 128},
        {"position 999 is 255", &set_voice_pan, 100, 7, 999, 100, 255, 99, 1},
        {"a negative position keeps the stored one", &set_voice_pan, 100, 64, -7, 100, 64, 25, 75},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set_voice_word(vt::volume, 5, static_cast<u32>(r.stored_volume));
        set_voice_word(vt::pan, 5, static_cast<u32>(r.stored_pan));
        // Taken after the stored words are prepared, so that only the setter's own writes count.
        guest_memory_snapshot snapshot;
        regs.eax = 5;
        regs.edx = static_cast<u32>(r.edx);
        ASSERT_TRUE(call_guest(*r.setter));
        EXPECT_EQ(voice_word(vt::volume, 5), r.volume);
        EXPECT_EQ(voice_word(vt::pan, 5), r.pan);
        EXPECT_EQ(voice_word(vt::volume_a, 5), r.side_a);
        EXPECT_EQ(voice_word(vt::volume_b, 5), r.side_b);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // Voice 5 sits 20 bytes into each array of 32-bit words. Besides its four words, only the
        // 16 bytes of stack just below the initial ESP may change, which catches a write to a
        // neighbouring voice.
        EXPECT_EQ(snapshot.writes_outside({{vt::volume + 20, 4},
                                           {vt::pan + 20, 4},
                                           {vt::volume_a + 20, 4},
                                           {vt::volume_b + 20, 4},
                                           {program_.initial_esp - 16, 16}}),
                  "");
    }
}

TEST_F(voice_test, a_gus_pair_gets_both_sides_and_the_frequency) {
    mem_write32(gus_state::gus_dram_kb, 512);
    // The double spoils EBX on purpose: the setter passes the second side in EBX, and must still
    // hand the caller's value back.
    recording_double volumes(gus_set_volumes, 0, [](const recorded_call&) { regs.ebx = 0xDEAD; });
    recording_double frequency(gus_set_frequency);
    set_voice_word(vt::volume, 2, 255);
    regs.eax = 2;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(set_voice_pan));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp})) << "EBX kept around the card's call";
    ASSERT_EQ(volumes.count(), 1u);
    EXPECT_EQ(volumes.calls()[0].registers.eax, 2u);
    EXPECT_EQ(volumes.calls()[0].registers.edx, 0u);
    EXPECT_EQ(volumes.calls()[0].registers.ebx, 255u);
    // The return address shows that the call came from within set_voice_pan.
    EXPECT_EQ(volumes.calls()[0].return_address, set_voice_pan_address);

    set_voice_word(vt::frequency, 2, 22050);
    regs.eax = 2;
    // As with volume and pan, a negative argument keeps the stored word, yet the step is still
    // recomputed and the card still told.
    regs.edx = 0xFFFFFFFFu;
    ASSERT_TRUE(call_guest(set_voice_frequency));
    ASSERT_EQ(frequency.count(), 1u);
    EXPECT_EQ(frequency.calls()[0].registers.edx, 22050u) << "the stored frequency";
    // The step is 16.16 fixed point, in source samples per mixed frame: 22050 against 15151 gives
    // 95377, about 1.455.
    EXPECT_EQ(voice_word(vt::step, 2), (22050u << 16) / 15151);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(voice_test, without_a_gus_the_setters_call_no_card_routine) {
    recording_double volumes(gus_set_volumes);
    recording_double frequency(gus_set_frequency);
    // The same arguments suit the three setters; 100 is in range for a volume, a position and a
    // frequency alike.
    for (recompiled_fn* setter : {&set_voice_volume, &set_voice_pan, &set_voice_frequency}) {
        regs.eax = 1;
        regs.edx = 100;
        ASSERT_TRUE(call_guest(*setter));
    }
    EXPECT_EQ(volumes.count() + frequency.count(), 0u);
    EXPECT_EQ(voice_word(vt::frequency, 1), 100u);
    EXPECT_EQ(voice_word(vt::step, 1), (100u << 16) / 15151);
}

#if !defined(_WIN32)
using voice_death_test = voice_test;

TEST_F(voice_death_test, a_mixing_rate_of_zero_is_the_guests_divide_error) {
    // The threadsafe style runs the test binary again for the child process instead of going on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mem_write32(sds::mixing_rate, 0);
    regs.eax = 0;
    regs.edx = 15360;
    // The guest's division by zero has to end the process with exit code 3 and this text on
    // stderr, not return a step.
    EXPECT_EXIT((void)call_guest(set_voice_frequency), ::testing::ExitedWithCode(3), "divide error");
}
#endif

// A position of 0 marks a silent voice. start_voice clears position and fraction first, then fills
// in the other words, and writes the start address last, so a mixer that interrupts it cannot play
// half of the old sample and half of the new.
TEST_F(voice_test, start_voice_silences_the_voice_before_it_changes_it_and_makes_it_audible_last) {
    struct row {
        const char* what;
        bool gus;
        u32 loop, card_loop;
    };
    for (const row& r : {row{"a one-shot on a Sound Blaster", false, 0, 0},
                         row{"a one-shot on a GUS loops at its end", true, 0, 0x600100},
                         row{"a looping sample on a GUS", true, 0x600040, 0x600040}}) {
        SCOPED_TRACE(r.what);
        mem_write32(gus_state::gus_dram_kb, r.gus ? 512 : 0);
        // Nonzero leftovers of an earlier sound; the zeros seen by the callees below can then only
        // come from start_voice.
        set_voice_word(vt::position, 6, 0x555555);
        set_voice_word(vt::fraction, 6, 0x80000000u);
        std::vector<std::string> seen;
        // The voice as each callee finds it.
        const auto state = [&seen](const char* who) {
            seen.push_back(std::string(who) + " position " + std::to_string(voice_word(vt::position, 6)) +
                           " fraction " + std::to_string(voice_word(vt::fraction, 6)) + " end " +
                           std::to_string(voice_word(vt::end, 6)));
        };
        // The 16 is the size in bytes of the four stack arguments that are checked below.
        recording_double card(gus_start_voice, 16, [&](const recorded_call&) { state("card"); });
        recording_double volumes(gus_set_volumes);
        recording_double frequency(gus_set_frequency, 0, [&](const recorded_call&) { state("frequency"); });
        // Listed in push order, so the loop address, pushed last, is the callee's first argument.
        push_arguments({200 /* position */, 128 /* volume */, r.loop});
        regs.eax = 6;
        regs.edx = 0x600000;
        regs.ebx = 0x600100;
        regs.ecx = 15360;
        ASSERT_TRUE(call_guest(start_voice, 12));
        EXPECT_EQ(regs.ebx, 0x600100u);
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(voice_word(vt::position, 6), 0x600000u) << "audible with the start";
        EXPECT_EQ(voice_word(vt::fraction, 6), 0u);
        EXPECT_EQ(voice_word(vt::loop, 6), r.loop);
        EXPECT_EQ(voice_word(vt::pan, 6), 200u);
        EXPECT_EQ(voice_word(vt::volume, 6), 128u);
        // 128 * 200 / 256 = 100, which leaves 28 for the other side.
        EXPECT_EQ(voice_word(vt::volume_a, 6), 100u);
        EXPECT_EQ(voice_word(vt::volume_b, 6), 28u);
        EXPECT_EQ(voice_word(vt::frequency, 6), 15360u);
        // (15360 << 16) / 15151 rounded down, slightly more than one source sample per frame.
        EXPECT_EQ(voice_word(vt::step, 6), 66440u);
        if (r.gus) {
            // 6291712 is 0x600100: the end is already the new one while position and fraction are
            // still 0.
            const std::string silent = " position 0 fraction 0 end 6291712";
            EXPECT_EQ(seen, (std::vector<std::string>{"card" + silent, "frequency" + silent}));
            ASSERT_EQ(card.count(), 1u);
            const recorded_call& c = card.calls()[0];
            EXPECT_EQ(c.registers.eax, 6u);
            EXPECT_EQ(c.registers.edx, 0x600000u);
            EXPECT_EQ(c.registers.ebx, 0x600100u);
            EXPECT_EQ(c.registers.ecx, 0u);
            // For a one-shot the card gets the end address as its loop start, while the voice's
            // own loop word stays 0.
            EXPECT_EQ(c.arguments[0], r.card_loop);
            EXPECT_EQ(c.arguments[1], 0x600100u);
            EXPECT_EQ(c.arguments[2], 0u);
            EXPECT_EQ(c.arguments[3], 0u);
            EXPECT_EQ(volumes.count(), 2u) << "pan, then volume";
        } else {
            EXPECT_EQ(card.count() + volumes.count() + frequency.count(), 0u);
        }
    }
}

// ---- rate --------------------------------------------------------------

class rate_test : public voice_test {
protected:
    void SetUp() override {
        voice_test::SetUp();
        mem_write32(sb_state::sb_in_use, 0x220);
        // Only the inputs of voice 3 are stored. Its step and its two sides can be right later
        // only if the rate change recomputes them.
        set_voice_word(vt::frequency, 3, 15360);
        set_voice_word(vt::volume, 3, 255);
        set_voice_word(vt::pan, 3, 128);
    }
    recording_double restart{sb_restart_output};
};

// The request is limited to 4000 to 40000, then rounded to what a time constant can express:
// 1000000 / 15000 = 66, the constant is 256 - 66 = 190, and the real rate is 1000000 / 66 = 15151.
// With sb_pro set the mixing rate is half of that, 7575. The frames per block agree with a
// seventieth of the mixing rate: 15151 / 70 = 216.
TEST_F(rate_test, the_rate_words_follow_the_time_constant_the_dsp_plays) {
    struct row {
        u32 requested;
        bool sb_pro;
        u32 time_constant, output, frames, mixing;
    };
    // 0xFFFFFFFF ends at 40000, which shows that the request is compared as unsigned and not taken
    // for a negative number.
    const row rows[] = {
        {15000, false, 190, 15151, 216, 15151}, {15000, true, 190, 15151, 108, 7575},
        {3000, false, 6, 4000, 57, 4000},       {44100, false, 231, 40000, 571, 40000},
        {22050, false, 211, 22222, 317, 22222}, {0xFFFFFFFFu, false, 231, 40000, 571, 40000},
        {4000, true, 6, 4000, 28, 2000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.requested << (r.sb_pro ? " on a DSP 3.x" : ""));
        mem_write32(sb_state::sb_pro, r.sb_pro ? 1 : 0);
        // The double counts across the rows, so a row compares against the count before its own
        // call.
        const u32 restarts = restart.count();
        regs.eax = r.requested;
        ASSERT_TRUE(call_guest(set_sb_rate));
        EXPECT_EQ(mem_read32(sds::sb_time_constant), r.time_constant);
        EXPECT_EQ(mem_read32(sds::output_rate), r.output);
        EXPECT_EQ(mem_read32(sds::block_frames), r.frames);
        EXPECT_EQ(mem_read32(sds::mixing_rate), r.mixing);
        // The divisor is the mixing rate, not the output rate; with sb_pro set the two differ by a
        // factor of two.
        EXPECT_EQ(voice_word(vt::step, 3), (15360u << 16) / r.mixing);
        EXPECT_EQ(voice_word(vt::volume_a, 3), 127u);
        EXPECT_EQ(voice_word(vt::volume_b, 3), 128u);
        EXPECT_EQ(voice_word(vt::step, 0), 0u) << "a voice without a frequency";
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(restart.count(), restarts + 1);
        // The restart is issued from within sound_set_rate, although the test entered through
        // set_sb_rate.
        EXPECT_EQ(restart.calls().back().return_address, sound_set_rate_address);
    }
    mem_write32(sb_state::sb_pro, 0);
    regs.eax = 15000;
    // Entered directly, sound_set_rate does the same work: 15000 becomes 15151 and the step
    // follows.
    ASSERT_TRUE(call_guest(sound_set_rate));
    EXPECT_EQ(voice_word(vt::step, 3), 66440u);
}

TEST_F(rate_test, without_a_sound_blaster_set_sb_rate_changes_nothing) {
    mem_write32(sb_state::sb_in_use, 0);
    mem_write32(sds::output_rate, 11111);
    guest_memory_snapshot snapshot;
    regs.eax = 22050;
    ASSERT_TRUE(call_guest(set_sb_rate));
    EXPECT_EQ(restart.count(), 0u);
    // The one permitted write is the return address of the call itself.
    EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 4, 4}}), "");
}

// ---- output restart ----------------------------------------------------

// A DSP whose write port reads busy for the first `busy_reads` reads.
struct test_dsp {
    // Static, because port_device takes plain functions that cannot carry an object; SetUp resets
    // them before a test.
    static u32 busy_reads, write_reads, status_reads;
    static std::vector<std::string>* log;
    // 0x22C is the command port, whose reads tell whether the DSP is busy, and 0x22E is the read
    // status port.
    static bool claims(u16 port) { return port == 0x22C || port == 0x22E; }
    static u8 in8(u16 port) {
        if (port == 0x22E) {
            ++status_reads;
            log->push_back("status read");
            return 0;
        }
        ++write_reads;
        // Bit 7 set means busy. The first comparison keeps the counter from wrapping below zero
        // once it is used up.
        return busy_reads > 0 && busy_reads-- > 0 ? 0x80 : 0x00;
    }
    static void out8(u16 port, u8 value) {
        char text[32];
        std::snprintf(text, sizeof text, "%03x<%02x", port, value);
        log->push_back(text);
    }
};
u32 test_dsp::busy_reads, test_dsp::write_reads, test_dsp::status_reads;
std::vector<std::string>* test_dsp::log;
const port_device dsp_device = {test_dsp::claims, test_dsp::in8, test_dsp::out8};

std::vector<std::string>* port_log;
void note_port_write(u32, u16 port, u32 value) {
    // Without this, a write to the DSP would appear in the log twice.
    if (test_dsp::claims(port)) return;  // the device notes its own
    char text[32];
    std::snprintf(text, sizeof text, "%03x<%02x", port, value);
    port_log->push_back(text);
}

class restart_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Both writers share the fixture's log, so DSP bytes, DMA writes and calls keep their true
        // order.
        test_dsp::log = port_log = &log;
        test_dsp::busy_reads = test_dsp::write_reads = test_dsp::status_reads = 0;
        plug_port_device(&dsp_device);
        set_port_observer(note_port_write);
        mem_write32(sb_state::sb_port_write, 0x22C);
        mem_write32(sb_state::sb_port_read_status, 0x22E);
        mem_write32(sb_state::sb_dma_mask_port, 0x0A);
        // To the DMA controller's mask register, 5 means "mask channel 1" and 1 means "unmask
        // channel 1"; ports 2 and 3 are that channel's address and count.
        mem_write32(sb_state::sb_dma_mask_value, 5);
        mem_write32(sb_state::sb_dma_unmask_value, 1);
        mem_write32(sb_state::sb_dma_flipflop_port, 0x0C);
        mem_write32(sb_state::sb_dma_address_port, 2);
        mem_write32(sb_state::sb_dma_count_port, 3);
        // The bytes of this address differ, so the log shows which of them is sent and when.
        mem_write32(sds::dma_current_half, 0x12345);
        mem_write32(sds::block_frames, 216);
    }
    void TearDown() override {
        // Both hooks lead to the log of this fixture, which is destroyed after the test, so they
        // are removed first.
        set_port_observer(nullptr);
        plug_port_device(nullptr);
        game_fixture::TearDown();
    }
    // A double that logs its name and whether interrupts were off.
    recording_double::behaviour note(const char* name) {
        // Interrupts left on add a suffix to the entry, and the comparison of the log then fails.
        return
            [this, name](const recorded_call&) { log.push_back(std::string(name) + (regs.if_ ? " with IF set" : "")); };
    }
    std::vector<std::string> log;
    recording_double stereo{sb_mix_stereo_block, 0, note("mix stereo")};
    recording_double mono{sb_mix_mono_block, 0, note("mix mono")};
    recording_double program{sb_set_rate_and_dma_page, 0, note("program rate")};
    recording_double start{sb_start_dsp_block, 0, note("start block")};
};

// The count is the block's length in bytes minus one. With 216 frames, stereo takes 432 bytes and
// sends 431, 0x1AF, while mono takes 216 and sends 215, 0xD7. Both counts go out low byte first.
TEST_F(restart_test, the_block_is_mixed_and_the_dma_reprogrammed_with_interrupts_off) {
    struct row {
        const char* what;
        u32 sb_pro, sb_16, sb_mono;
        const char* mixer;
        const char* count_low;
        const char* count_high;
    };
    const row rows[] = {
        {"DSP 3.x", 1, 0, 0, "mix stereo", "003<af", "003<01"},
        {"DSP 4.x", 0, 1, 0, "mix stereo", "003<af", "003<01"},
        {"DSP 2.x", 0, 0, 1, "mix mono", "003<d7", "003<00"},
        {"no version flag", 0, 0, 0, nullptr, "003<d7", "003<00"},
    };
    for (const row& r : rows) {
        // Starting with interrupts off as well proves that the caller's setting is restored, not
        // simply switched on.
        for (u8 interrupts : {1, 0}) {
            SCOPED_TRACE(::testing::Message() << r.what << ", IF " << int{interrupts});
            log.clear();
            mem_write32(sb_state::sb_pro, r.sb_pro);
            mem_write32(sb_state::sb_16, r.sb_16);
            mem_write32(sb_state::sb_mono, r.sb_mono);
            regs.if_ = interrupts;
            // Carry and zero are set beforehand to show that the flags come back unchanged, not
            // only the interrupt flag.
            regs.cf = 1;
            regs.zf = 1;
            ASSERT_TRUE(call_guest(sb_restart_output));
            std::vector<std::string> expected;
            if (r.mixer) expected.push_back(r.mixer);
            // Pausing the DSP (command D0) and masking the channel are repeated four times, in
            // this order, before the channel is reprogrammed.
            for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {"22c<d0", "00a<05"});
            // Clearing the flip-flop first makes the controller take the next byte as a low one:
            // 45, then 23 of the address 0x12345. The channel is unmasked only after address and
            // count are complete, and the status port is read before the new block starts.
            expected.insert(expected.end(), {"program rate", "00c<00", "002<45", "002<23", r.count_low, r.count_high,
                                             "00a<01", "status read", "start block"});
            EXPECT_EQ(log, expected);
            EXPECT_EQ(regs.if_, interrupts);
            EXPECT_EQ(regs.cf, 1);
            EXPECT_EQ(regs.zf, 1);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
    }
}

// A byte is held back until a read shows the DSP ready or 65535 reads have passed, and is then
// written regardless, so a dead card cannot hang the game.
TEST_F(restart_test, a_busy_dsp_delays_each_byte_by_at_most_65535_reads) {
    mem_write32(sb_state::sb_mono, 1);
    for (u32 busy : {0u, 3u, 65534u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(busy);
        test_dsp::busy_reads = busy;
        test_dsp::write_reads = 0;
        log.clear();
        ASSERT_TRUE(call_guest(sb_restart_output));
        const u32 per_byte_limit = 65535;
        // Four bytes need four reads that find the DSP ready, plus the busy ones: 3 busy reads
        // make 7. At 65534 the first byte uses its full 65535 reads and the other three one
        // apiece, 65538 in total. A DSP that stays busy costs 4 * 65535.
        const u32 expected = busy >= 4 * per_byte_limit ? 4 * per_byte_limit
                             : busy < per_byte_limit    ? 4 + busy
                                                        : per_byte_limit + 3;
        // The routines that program the rate and start the block are doubles and read no port, so
        // these reads belong to the four pause bytes alone.
        EXPECT_EQ(test_dsp::write_reads, expected);
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("22c<d0")), 4) << "written busy or not";
    }
}

}  // namespace
