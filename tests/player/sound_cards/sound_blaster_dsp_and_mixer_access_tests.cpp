// The DSP and mixer routines on the machine's DSP model at 220h and on a
// test card of any version with a mixer: the delay's port reads, the reset's
// polls, the version cases read from the jump table, the handshakes, the
// time constants, the block size and the mixer registers.
#include <vector>

#include "host/devices/sound_blaster.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "player/sound_cards/sb_mixer_volume_cases.h"
#include "tests/player/sound_cards/sb_driver_fixture.h"
#include "tests/player/sound_cards/sb_test_card.h"

namespace {

using namespace zuzi;
namespace state = sb_driver_state;
namespace caps = sb_capability_set;

// Apart from the machine's card at 220h, so a routine that ignored the stored base port would miss
// the test card.
constexpr u32 test_base = 0x240;

// Starts each test on the machine's card at 220h; tests that plug in a card of their own store its
// base port afterwards.
class player_sb_dsp_test : public player_sb_driver_test {
protected:
    void SetUp() override {
        player_sb_driver_test::SetUp();
        mem_write16(state::base_port, 0x220);
    }
    // The six capability words, in the table's order.
    static std::vector<u32> capability_words() {
        return {mem_read16(caps::mixer),           mem_read16(caps::mono_switch), mem_read16(caps::sixteen_bit),
                mem_read16(caps::auto_initialise), mem_read16(caps::lowest_rate), mem_read16(caps::highest_rate)};
    }
    // Same order as capability_words, so the memory and a table case compare as whole vectors.
    static std::vector<u32> words_of(const caps::version_case& c) {
        return {c.mixer, c.mono_switch, c.sixteen_bit, c.auto_initialise, c.lowest_rate, c.highest_rate};
    }
};

// Only AX counts: 10000h reads nothing and comes back unchanged, while FFFF0003h reads three
// times. After at least one read EAX holds the last byte, 5Ah, with the upper bits cleared.
TEST_F(player_sb_dsp_test, the_delay_reads_port_0_ax_times_and_leaves_eax_alone_for_none) {
    sb_test_card card(test_base, 2, 1);
    struct row {
        u32 eax, reads, result;
    };
    for (const row& r : {row{0, 0, 0}, row{0x10000, 0, 0x10000}, row{0xFFFF0003, 3, 0x5A}, row{100, 100, 0x5A}}) {
        SCOPED_TRACE(r.eax);
        const u32 before = card.delay_reads();
        regs.eax = r.eax;
        ASSERT_TRUE(call_guest(player_sb_delay));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(card.delay_reads() - before, r.reads);
        EXPECT_EQ(regs.eax, r.result);
    }
}

TEST_F(player_sb_dsp_test, a_reset_of_the_machines_card_reads_version_2_01_and_the_case_of_table_entry_2) {
    for (const u32 code : {auto_initialised_case, single_cycle_case}) {
        SCOPED_TRACE(code);
        // Patches the entry for major version 2, so the same card ends with either set of
        // capabilities. This shows that the case is looked up in memory and not fixed by the
        // version number.
        use_version_case(code);
        recorded_port_writes.clear();
        ASSERT_TRUE(call_guest(player_sb_reset_dsp));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(mem_read16(state::dsp_major), 2);
        EXPECT_EQ(mem_read16(state::dsp_minor), 1);
        EXPECT_EQ(capability_words(), words_of(code == auto_initialised_case ? caps::cases[2] : caps::cases[1]));
        // The pulse is a 1 followed by a 0, both written with the caller's interrupts still on.
        EXPECT_EQ(writes_to(0x226), (std::vector<port_write>{{0x226, 1, 1}, {0x226, 0, 1}}));
        EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0xE1}));
        EXPECT_EQ(sb_dsp.fifo_count, 0) << "both version bytes taken";
    }
}

// A delay is 100 port reads. An AAh at once costs 200 + 100 + 100 = 400 of them, and one wrong
// byte ahead of it adds another 100. Silence, or a hundred bytes of 55h, uses up all hundred
// polls: 10200 reads, result 0 and no version query.
TEST_F(player_sb_dsp_test, the_reset_polls_a_hundred_times_and_consumes_bytes_that_are_not_aah) {
    struct row {
        std::vector<u8> answer;
        u32 result, delay_reads;
    };
    // Two delays before the pulses, then a delay before each poll; the
    // version adds 100 after E1h.
    const row rows[] = {
        {{0xAA}, 1, 200 + 100 + 100},
        {{0x12, 0xAA}, 1, 200 + 200 + 100},
        {{}, 0, 200 + 100 * 100},
        {std::vector<u8>(100, 0x55), 0, 200 + 100 * 100},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.answer.size());
        sb_test_card card(test_base, 3, 2);
        card.reset_answer = r.answer;
        mem_write16(state::base_port, test_base);
        // Marks two of the capability words, so a set stored in spite of a failed reset would
        // show.
        for (const u32 word : {caps::mixer, caps::lowest_rate}) mem_write16(word, 0x7777);
        ASSERT_TRUE(call_guest(player_sb_reset_dsp));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.result);
        EXPECT_EQ(card.pulses(), 1u);
        EXPECT_EQ(card.delay_reads(), r.delay_reads);
        EXPECT_EQ(mem_read16(caps::lowest_rate), r.result ? 4000 : 0x7777) << "no answer changes nothing";
        EXPECT_EQ(card.dsp_bytes(), r.result ? std::vector<u8>{0xE1} : std::vector<u8>{});
    }
}

// Versions 1 to 4 take the case of their own number, and 5 and F0h take that of version 2. Version
// 0 returns 0 and keeps the capability words, yet its major and minor numbers are stored all the
// same.
TEST_F(player_sb_dsp_test, each_major_version_takes_its_case_and_the_refused_one_keeps_the_set) {
    struct row {
        u8 major;
        u32 result;
        u32 case_index;  // 9: the set stays as it was
    };
    for (const row& r :
         {row{0, 0, 9}, row{1, 1, 1}, row{2, 1, 2}, row{3, 1, 3}, row{4, 1, 4}, row{5, 1, 2}, row{0xF0, 1, 2}}) {
        SCOPED_TRACE(r.major);
        sb_test_card card(test_base, r.major, 0x2A);
        // Each of the two version bytes shows only after two empty status reads, so the routine
        // has to wait for both of them separately.
        card.empty_reads_per_byte = 2;
        mem_write16(state::base_port, test_base);
        const std::vector<u32> before = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
        const u32 words[] = {caps::mixer,           caps::mono_switch, caps::sixteen_bit,
                             caps::auto_initialise, caps::lowest_rate, caps::highest_rate};
        for (u32 i = 0; i < 6; ++i) mem_write16(words[i], before[i]);
        ASSERT_TRUE(call_guest(player_sb_read_version));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.result);
        EXPECT_EQ(mem_read16(state::dsp_major), r.major);
        EXPECT_EQ(mem_read16(state::dsp_minor), 0x2A);
        EXPECT_EQ(capability_words(), r.case_index == 9 ? before : words_of(caps::cases[r.case_index]));
        EXPECT_EQ(card.dsp_bytes(), std::vector<u8>{0xE1});
    }
}

// A table entry that names no known case: that code goes on in place of the
// rest, with ECX and EDX still saved on the stack.
TEST_F(player_sb_dsp_test, a_case_address_from_outside_continues_with_the_saved_registers_on_the_stack) {
    mem_write32(caps::jump_table + 4 * 2, player_sb_set_stereo_address);
    recording_double elsewhere(player_sb_set_stereo, 8);  // pops EDX, ECX and returns
    ASSERT_TRUE(call_guest(player_sb_read_version));
    ASSERT_EQ(elsewhere.count(), 1u);
    // The jump leaves the stack as it was, so the word on top, where a called routine expects its
    // return address, is the saved EDX. The saved ECX follows, then the real return address.
    EXPECT_EQ(elsewhere.calls()[0].return_address, register_marker(reg_edx));
    EXPECT_EQ(elsewhere.calls()[0].arguments[0], register_marker(reg_ecx));
    EXPECT_EQ(elsewhere.calls()[0].arguments[1], test_return_address);
}

// Three busy reads of the write status mean three delay reads, one after each, and the fourth
// status read lets D1h out. The command byte comes back in EAX.
TEST_F(player_sb_dsp_test, the_handshakes_poll_the_status_with_one_delay_read_between) {
    sb_test_card card(test_base, 2, 1);
    mem_write16(state::base_port, test_base);
    card.busy_reads_per_byte = 3;
    // Sent to the card directly and not through the driver, since a byte is what reloads the
    // card's busy countdown.
    card.out8(test_base + 0xC, 0x00);  // the card is busy for three reads now
    ASSERT_TRUE(call_guest(player_sb_enable_speaker));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0xD1u);
    EXPECT_EQ(card.delay_reads(), 3u);
    EXPECT_EQ(card.dsp_bytes(), (std::vector<u8>{0x00, 0xD1}));

    card.reset_answer = {0xC4};
    card.empty_reads_per_byte = 5;
    // The pulse goes straight to the card as well, to queue C4h without the driver's reset reading
    // it away.
    card.out8(test_base + 6, 1);
    card.out8(test_base + 6, 0);
    const u32 delays = card.delay_reads();
    ASSERT_TRUE(call_guest(player_sb_read_dsp));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0xC4u);
    EXPECT_EQ(card.delay_reads() - delays, 5u);

    ASSERT_TRUE(call_guest(player_sb_disable_speaker));
    EXPECT_EQ(regs.eax, 0xD3u);
    EXPECT_EQ(card.dsp_bytes().back(), 0xD3);
}

// The constant is the high byte of 65536 - 256000000 / rate. For 22050 the quotient is 11609, the
// difference D2A7h and the byte D2h. Dropping the low byte lengthens the period to 46
// microseconds, so the rate in effect is 1000000 / 46 = 21739, never above the one asked for in
// these rows.
TEST_F(player_sb_dsp_test, a_rate_becomes_the_time_constant_and_the_rate_that_constant_gives) {
    struct row {
        u32 rate;
        u8 time_constant;
        u32 in_effect;
    };
    for (const row& r : {row{4000, 0x06, 4000}, row{10000, 0x9C, 10000}, row{11025, 0xA5, 10989},
                         row{22000, 0xD2, 21739}, row{22050, 0xD2, 21739}, row{44100, 0xE9, 43478}}) {
        SCOPED_TRACE(r.rate);
        recorded_port_writes.clear();
        regs.eax = r.rate;
        ASSERT_TRUE(call_guest(player_sb_set_sample_rate));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.in_effect);
        // The same rate worked out from the byte that was sent: for D2h, 256000000 / 11776 gives
        // 21739.
        EXPECT_EQ(regs.eax, 256000000u / (65536 - 256u * r.time_constant));
        EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0x40, r.time_constant}));
        EXPECT_EQ(sb_dsp.time_constant, r.time_constant);
    }
}

// 7246 - 1 is 1C4Dh, sent after the command 48h as 4Dh and then 1Ch.
TEST_F(player_sb_dsp_test, the_block_size_goes_out_less_one_low_byte_first) {
    regs.eax = 7246;
    ASSERT_TRUE(call_guest(player_sb_set_block_size));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0x48, 0x4D, 0x1C}));
    EXPECT_EQ(sb_dsp.block_length, 0x1C4Du);
}

TEST_F(player_sb_dsp_test, mixer_registers_are_read_and_written_through_index_and_data_with_their_delays) {
    sb_test_card card(test_base, 4, 5);
    mem_write16(state::base_port, test_base);
    card.mixer[0x80] = 0x42;
    // The upper bits are set to show that only AL selects the register; below, only DL gives the
    // value written.
    regs.eax = 0xFFFFFF80;
    ASSERT_TRUE(call_guest(player_sb_read_mixer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x42u);
    EXPECT_EQ(card.delay_reads(), 10u);

    regs.eax = 0x22;
    regs.edx = 0xABCD00F7;
    ASSERT_TRUE(call_guest(player_sb_write_mixer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(card.mixer_writes(), (std::vector<sb_test_card::mixer_write>{{0x22, 0xF7}}));
    // The read took 10 delay reads and the write adds 40 to the same counter.
    EXPECT_EQ(card.delay_reads(), 10u + 40u);
}

// Without a mixer the routines return 0 and must not touch the card's ports at all; with one they
// return 1 and write back the other seven bits of register 0Eh as they were read.
TEST_F(player_sb_dsp_test, the_output_register_settings_change_one_bit_only_with_the_mixer) {
    struct row {
        recompiled_fn routine;
        u32 eax;
        u8 before, after;
    };
    // Stereo sets bit 1 and mono clears it. A filter argument other than 0 clears bit 5 and 0 sets
    // it; 100h shows that all of EAX is tested and not just AL.
    const row rows[] = {
        {player_sb_set_stereo, 0, 0x11, 0x13},
        {player_sb_set_mono, 0, 0x13, 0x11},
        {player_sb_set_mono, 0, 0xFF, 0xFD},
        {player_sb_set_output_filter, 1, 0xFF, 0xDF},
        {player_sb_set_output_filter, 0x100, 0x31, 0x11},
        {player_sb_set_output_filter, 0, 0x11, 0x31},
    };
    for (const row& r : rows) {
        for (const u16 mixer : {1, 0}) {
            SCOPED_TRACE(r.eax);
            SCOPED_TRACE(mixer);
            sb_test_card card(test_base, 3, 2);
            mem_write16(state::base_port, test_base);
            mem_write16(caps::mixer, mixer);
            card.mixer[0x0E] = r.before;
            regs.eax = r.eax;
            ASSERT_TRUE(call_guest(r.routine));
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(regs.eax, mixer);
            EXPECT_EQ(card.mixer[0x0E], mixer ? r.after : r.before);
            if (!mixer) {
                EXPECT_EQ(card.reads(), 0u) << "no port touched";
            }
        }
    }
}

// Each volume is limited to 0 to 256 and scaled by 15 / 256, rounded down; the first becomes the
// high nibble and the second the low one. So 256 and 128 give F7h, and 255 and 16 give E0h.
TEST_F(player_sb_dsp_test, a_volume_becomes_two_nibbles_in_the_channels_register) {
    struct row {
        u32 channel, first, second;
        u32 result, clamped_second;
        std::vector<sb_test_card::mixer_write> writes;
    };
    // FFFFFFFBh is -5 and counts as 0, while 300 counts as 256, which gives 0Fh. Channels 4, 6 and
    // FFFFFFFFh have no register: the result is 0 and nothing is written.
    const row rows[] = {
        {0, 256, 128, 1, 128, {{0x22, 0xF7}}},
        {1, 0xFFFFFFFB, 300, 1, 256, {{0x04, 0x0F}}},
        {2, 255, 16, 1, 16, {{0x26, 0xE0}}},
        {3, 35, 18, 1, 18, {{0x2E, 0x21}}},
        {4, 256, 256, 0, 256, {}},
        {5, 100, 200, 1, 200, {{0x28, 0x5B}}},
        {6, 256, 256, 0, 256, {}},
        {0xFFFFFFFF, 256, 999, 0, 256, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.channel);
        sb_test_card card(test_base, 3, 2);
        mem_write16(state::base_port, test_base);
        mem_write16(caps::mixer, 1);
        regs.eax = r.channel;
        regs.edx = r.first;
        regs.ebx = r.second;
        ASSERT_TRUE(call_guest(player_sb_set_mixer_volume));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.result);
        // EBX comes back holding the limited second volume, even for a channel without a register:
        // 999 returns as 256.
        EXPECT_EQ(regs.ebx, r.clamped_second);
        EXPECT_EQ(card.mixer_writes(), r.writes);
    }
    // A valid channel is refused too when the capability word says there is no mixer, before any
    // port is read or written.
    sb_test_card card(test_base, 3, 2);
    mem_write16(caps::mixer, 0);
    regs.eax = 0;
    ASSERT_TRUE(call_guest(player_sb_set_mixer_volume));
    EXPECT_EQ(regs.eax, 0u);
    EXPECT_EQ(card.reads(), 0u);
    EXPECT_TRUE(card.mixer_writes().empty());
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using player_sb_dsp_death_test = player_sb_dsp_test;

// The division by the rate has 256000000, 0F424000h, as its dividend in EDX:EAX, which is what the
// message must show. The fatal error ends the process with exit code 3.
TEST_F(player_sb_dsp_death_test, a_rate_of_0_hz_is_a_divide_error) {
    // This style runs the test binary again for the child process, so the child does not depend on
    // a fork taken in the middle of the emulated machine's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    regs.eax = 0;
    EXPECT_EXIT((void)call_guest(player_sb_set_sample_rate), ::testing::ExitedWithCode(3),
                "divide error \\(eax=0f424000 edx=00000000\\)");
}
#endif

}  // namespace
