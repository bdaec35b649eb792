// The voice pairs on the test card: the frequency control from the card's
// output rate in signed 32-bit arithmetic, the logarithmic volume of each
// side, and a sample started on both voices of a pair with its DRAM
// addresses, its loop and the enable mask.
#include <cstdio>

#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "tests/game/sound/gus_card.h"
#include "tests/support/game_fixture.h"

namespace {
using namespace krnx;
using lines = std::vector<std::string>;

constexpr u32 base = 0x240;
// Stands for DRAM address 0 in these tests: a sample pointer minus this value is its place on the
// card, so 500080h means DRAM 80h.
constexpr u32 sample_base = 0x500000;

class gus_voice_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The voice routines find their ports through these guest words, so they must be built
        // from the same base the card member is plugged at, or the writes would miss the card and
        // its log.
        set_gus_port_words(base);
        mem_write32(gus_state::gus_output_rate, 44100);
        mem_write32(gus_state::gus_sample_base, sample_base);
        mem_write32(gus_state::gus_voice_enable_mask, 0xFFFFFFFFu);
    }
    gus_card card{base, 1024};
};

TEST_F(gus_voice_test, the_frequency_control_goes_to_both_voices_of_the_pair) {
    struct row {
        i32 output_rate, rate;
        u16 control;
    };
    // The expected words fit ((rate << 9) + output_rate / 2) / output_rate, doubled. For 11025 at
    // 19293 that is (5644800 + 9646) / 19293 = 293, doubled 586 or 24Ah. For -44100 at 44100 the
    // quotient -511.5 becomes -511, doubled -1022 or FC02h.
    for (const row& r : {
             row{44100, 44100, 0x400}, row{44100, 22050, 0x200}, row{44100, 0, 0},
             row{19293, 11025, 0x24A},  // rounded to the nearest step, then doubled
             row{19293, 15360, 0x330}, row{3, 1, 0x156},
             row{44100, -44100, 0xFC02},    // the division truncates toward zero
             row{44100, 0x800000, 0},       // the shift wraps at 32 bits
             row{44100, 0x400000, 0x8392},  // ... to a negative dividend
         }) {
        SCOPED_TRACE(::testing::Message() << r.rate << " Hz at " << r.output_rate);
        card.clear_log();
        mem_write32(gus_state::gus_output_rate, static_cast<u32>(r.output_rate));
        regs.eax = 3;
        regs.edx = static_cast<u32>(r.rate);
        ASSERT_TRUE(call_guest(gus_set_frequency));
        char control[8];
        std::snprintf(control, sizeof control, "%04x", r.control);
        // Comparing the whole log also shows that no other register was touched and that voice v
        // is written before voice v + 8.
        EXPECT_EQ(card.register_log(), (lines{std::string("v03 01=") + control, std::string("v0b 01=") + control}));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

#if !defined(_WIN32)
using gus_voice_death_test = gus_voice_test;

TEST_F(gus_voice_death_test, an_output_rate_of_zero_is_the_guests_divide_error) {
    // In this style the child process starts the test binary again, so it goes through the
    // fixture's setup and the writes below before it reaches the call that ends it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mem_write32(gus_state::gus_output_rate, 0);
    regs.eax = 0;
    regs.edx = 11025;
    EXPECT_EXIT((void)call_guest(gus_set_frequency), ::testing::ExitedWithCode(3), "divide error");
}
#endif

TEST_F(gus_voice_test, each_level_becomes_an_exponent_and_mantissa_volume) {
    struct row {
        i32 level;
        u16 volume;
    };
    // The words fit the level scaled up, less one, then normalised: the top digit is the exponent
    // and the next two are the leading eight bits with their leading one kept. Level 100 (64h)
    // becomes 63FF...h, whose leading bits are C7h under exponent Eh, so EC70h. A power of two
    // therefore falls to the exponent below: 128 gives EFF0h, not an F word.
    const row rows[] = {{0, 0x0000},   {1, 0x7FF0},   {2, 0x8FF0},   {10, 0xB9F0},  {64, 0xDFF0}, {100, 0xEC70},
                        {127, 0xEFD0}, {128, 0xEFF0}, {200, 0xFC70}, {254, 0xFFD0}, {255, 0xFFE0}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const row& left = rows[i];
        // Pairing each row with the one three further on, wrapping at the end, tries every level
        // on both sides and never the same level twice in a pair, so swapped sides would fail.
        const row& right = rows[(i + 3) % std::size(rows)];
        SCOPED_TRACE(::testing::Message() << left.level << " and " << right.level);
        card.clear_log();
        regs.eax = 5;
        regs.edx = static_cast<u32>(left.level);
        regs.ebx = static_cast<u32>(right.level);
        ASSERT_TRUE(call_guest(gus_set_volumes));
        EXPECT_EQ(card.values_written(0x09, 5), (std::vector<u32>{left.volume}));
        EXPECT_EQ(card.values_written(0x09, 13), (std::vector<u32>{right.volume}));
        ASSERT_EQ(card.register_log().size(), 2u);
        EXPECT_EQ(card.register_log()[0].substr(0, 3), "v05") << "voice v first";
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(gus_voice_test, a_negative_level_leaves_that_voices_volume_alone) {
    struct row {
        i32 left, right;
        lines log;
    };
    // Level 40 gives D9F0h on whichever side has it. With both levels negative the log must be
    // empty, down to the smallest 32-bit value.
    for (const row& r : {row{-1, 40, {"v0d 09=d9f0"}}, row{40, -1, {"v05 09=d9f0"}}, row{INT32_MIN, -255, {}}}) {
        SCOPED_TRACE(::testing::Message() << r.left << " and " << r.right);
        card.clear_log();
        regs.eax = 5;
        regs.edx = static_cast<u32>(r.left);
        regs.ebx = static_cast<u32>(r.right);
        ASSERT_TRUE(call_guest(gus_set_volumes));
        EXPECT_EQ(card.register_log(), r.log);
    }
}

// A sample in the buffer uploaded from DRAM 0: start, end and loop as DRAM
// addresses; the levels are pushed last-argument first, the loop on top.
void start_voice(u32 voice, u32 start, u32 end, u32 loop, i32 rate, u32 left, u32 right) {
    push_arguments({right, left, sample_base + end, sample_base + loop});
    regs.eax = voice;
    regs.edx = sample_base + start;
    regs.ebx = sample_base + end;
    regs.ecx = static_cast<u32>(rate);
    // 16 is the size of the four 32-bit arguments pushed above. A failed ASSERT returns from this
    // helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(call_guest(gus_start_voice, 16));
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_voice_test, a_started_pair_is_stopped_programmed_with_its_addresses_and_volumes_and_started) {
    start_voice(2, 0x80, 0x1000, 0x100, 0, 10, 20);
    // An address is split into address >> 7 for the high register and (address & 7Fh) << 9 for the
    // low one. The end is exclusive, so 1000h is written as FFFh: 1Fh and FE00h. The loop start
    // 100h likewise goes out as FFh: 1 and FE00h.
    EXPECT_EQ(card.register_log(), (lines{
                                       "v02 00=0002", "v0a 00=0002",                                // stopped
                                       "v02 01=0000", "v0a 01=0000",                                // rate 0
                                       "v02 02=0001", "v02 03=fe00", "v0a 02=0001", "v0a 03=fe00",  // loop at ff
                                       "v02 04=001f", "v02 05=fe00", "v02 0a=0001", "v02 0b=0000",  // end fff, start 80
                                       "v0a 04=001f", "v0a 05=fe00", "v0a 0a=0001", "v0a 0b=0000",  //
                                       "v02 09=b9f0", "v0a 09=c9f0",                                // levels 10, 20
                                       "v02 00=0008", "v0a 00=0008",                                // looping
                                   }));
}

TEST_F(gus_voice_test, the_loop_the_enable_mask_and_the_rate_decide_how_the_pair_plays) {
    struct row {
        const char* name;
        u32 voice, start, end, loop;
        u32 mask;
        i32 rate;
        u16 loop_high, loop_low, mode, frequency;
    };
    // Where there is no loop, the loop registers are expected to hold the sample start, 80h, as 1
    // and 0. Several masks have just the bit of the first voice set, such as 80h for voice 7, so
    // the voice eight above must follow that bit and not one of its own.
    const row rows[] = {
        {"no loop: loop start at the end", 1, 0x80, 0x1000, 0x1000, 0xFF, 0, 0x0001, 0x0000, 0, 0},
        {"loop start at DRAM 0 counts as none", 1, 0x80, 0x1000, 0, 0xFF, 0, 0x0001, 0x0000, 0, 0},
        {"loop start written one byte early", 7, 0x80, 0x1000, 0x100, 0x80, 22050, 0x0001, 0xFE00, 8, 0x200},
        {"loop start at 1: address 0", 4, 0x2345, 0x3000, 1, 0x10, 44100, 0x0000, 0x0000, 8, 0x400},
        {"mask bit clear: programmed, left stopped", 3, 0x80, 0x1000, 0x100, ~(1u << 3), 0, 0x0001, 0xFE00, 2, 0},
        {"negative rate: frequency kept", 6, 0x80, 0x1000, 0x1000, 0xFF, -1, 0x0001, 0x0000, 0, 0x1234},
        {"high addresses", 0, 0x7FF80, 0x80000, 0x7FFC0, 0x01, 0, 0x0FFF, 0x7E00, 8, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        card.clear_log();
        for (u32 v : {r.voice, r.voice + 8}) {
            // Known values set directly, without a log entry: 1234h shows whether the frequency
            // was kept or rewritten, and 55h shows that the mode is replaced as a whole and not
            // merged with old bits.
            card.set_voice_register(v, 0x01, 0x1234);
            card.set_voice_register(v, 0x00, 0x55);
        }
        mem_write32(gus_state::gus_voice_enable_mask, r.mask);
        start_voice(r.voice, r.start, r.end, r.loop, r.rate, 255, 0);
        for (u32 v : {r.voice, r.voice + 8}) {
            SCOPED_TRACE(v);
            EXPECT_EQ(card.voice_register(v, 0x00), r.mode);
            EXPECT_EQ(card.voice_register(v, 0x01), r.frequency);
            EXPECT_EQ(card.voice_register(v, 0x02), r.loop_high);
            EXPECT_EQ(card.voice_register(v, 0x03), r.loop_low);
            EXPECT_EQ(card.voice_register(v, 0x04), ((r.end - 1) >> 7) & 0xFFFF);
            EXPECT_EQ(card.voice_register(v, 0x05), ((r.end - 1) & 0x7F) << 9);
            EXPECT_EQ(card.voice_register(v, 0x0A), (r.start >> 7) & 0xFFFF);
            EXPECT_EQ(card.voice_register(v, 0x0B), (r.start & 0x7F) << 9);
        }
        EXPECT_EQ(card.voice_register(r.voice, 0x09), 0xFFE0);
        EXPECT_EQ(card.voice_register(r.voice + 8, 0x09), 0x0000);
        // The final mode hides the earlier writes to register 0, so the order is checked in the
        // log. When the mask bit is clear, this stop value 2 is also what remains at the end.
        EXPECT_EQ(card.values_written(0x00, r.voice).front(), 2u) << "stopped first";
    }
}

}  // namespace
