// The GUS driver's voices on the test card: volumes, ramps, rate, start and
// stop sequences with their register values, and the channel layer's caches
// and toggles, with the level table left alone by 16 channels.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_channel_record.h"
#include "player/sound_cards/gus_driver_state.h"
#include "player/sound_cards/gus_level_table.h"
#include "player/sound_cards/gus_ramp_base_table.h"
#include "player/sound_cards/gus_rate_table.h"
#include "player/sound_cards/gus_sample_record.h"
#include "tests/support/guest_memory.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;

class gus_voice_control_test : public gus_fixture {
protected:
    void SetUp() override {
        gus_fixture::SetUp();
        plug_card();
        mem_write32(voice_count, 14);
        // The working levels are simply 4 * level, so expected volumes can be worked out by hand:
        // level 255 is 1020 and level 511 is 2044.
        for (u32 i = 0; i < 512; ++i) mem_write32(working_levels + 4 * i, 4 * i);
    }
    std::vector<std::string> log() const { return card->register_log(); }
};

TEST_F(gus_voice_control_test, volumes_are_clamped_and_written_to_register_09) {
    mem_write32(gus_level_table::at(0), 0x010);
    // 5000 is larger than the 12-bit maximum of 4095, so this entry shows that a volume is limited
    // again after the table lookup.
    mem_write32(gus_level_table::at(511), 5000);
    struct row {
        recompiled_fn* fn;
        u32 value;
        u32 written;
    };
    // The first function takes a level, limited to 0 to 511 and looked up; the second takes the
    // volume itself, limited to 0 to 4095. For 600 both limits act: level 511, entry 5000, volume
    // 4095, written as 0xFFF0. Negative values end at the low limit.
    const row rows[] = {
        {&player_gus_set_voice_volume, static_cast<u32>(-5), 0x0100},
        {&player_gus_set_voice_volume, 600, 0xFFF0},
        {&player_gus_write_voice_volume, 0x123, 0x1230},
        {&player_gus_write_voice_volume, 4096, 0xFFF0},
        {&player_gus_write_voice_volume, static_cast<u32>(-1), 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.written);
        card->clear_log();
        // Each call must give back the interrupt flag as it found it, so the flag is set
        // beforehand.
        regs.if_ = 1;
        call(*r.fn, 3, r.value);
        EXPECT_EQ(card->values_written(0x09, 3), std::vector<u32>{r.written});
        EXPECT_EQ(regs.if_, 1);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    card->set_voice_register(3, 0x09, 0x8000);
    // The calls above passed their value in edx. Its marker is put back so that the read can be
    // checked for preserving it.
    regs.edx = register_marker(reg_edx);
    call(player_gus_read_voice_volume, 3);
    EXPECT_EQ(regs.eax, 0x800u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_voice_control_test, the_ramp_rate_picks_the_range_from_the_step_time) {
    // A base of 2 puts the limits between the ranges at 2, 16 and 128 microseconds per step.
    mem_write32(gus_ramp_base_table::at(14), 2);
    struct row {
        u32 a, b, ms;
        u32 rate;
    };
    // The step time is ms * 1000 / |a - b|. The top two bits of the result are the range and the
    // rest the increment, one and a half times the range's limit divided by the step time. From 64
    // times the base on, the increment is 1.
    const row rows[] = {
        {0, 1000, 1, 0x03},     // 1 us per step: range 0, (2 + 1) / 1 = 3
        {0, 500, 1, 0x4C},      // 2 us, the base itself: range 1, (16 + 8) / 2 = 12
        {0, 200, 1, 0x44},      // 5 us: range 1, (16 + 8) / 5
        {1000, 0, 15, 0x41},    // 15 us, just below 8 x the base: range 1, 24 / 15
        {0, 125, 2, 0x8C},      // 16 us, 8 x the base: range 2, (128 + 64) / 16 = 12
        {0, 1000, 127, 0x81},   // 127 us, just below 64 x the base: range 2, 192 / 127
        {125, 0, 16, 0xC1},     // 128 us, 64 x the base: range 3
        {1000, 0, 1000, 0xC1},  // 1000 us, at or above 64 x the base
        {0, 1, 1, 0xC1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.rate);
        call(player_gus_compute_ramp_rate, r.a, r.b, r.ms);
        EXPECT_EQ(regs.eax, r.rate);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(gus_voice_control_test, a_ramp_programs_its_ends_the_start_volume_and_its_direction) {
    mem_write32(gus_ramp_base_table::at(14), 23);
    // The roll-over bit shares register 0x0D with the ramp's control bits, so starting a ramp must
    // carry it over: 0x78 as passed becomes 0x7C.
    card->set_voice_register(2, 0x0D, 0x04);  // roll-over on
    push_arguments({0x78});
    regs.eax = 2;
    regs.edx = 0x20;
    regs.ebx = 0xFFF;
    regs.ecx = 10;
    ASSERT_TRUE(call_guest(player_gus_start_volume_ramp, 4));
    // 10000 us over the 4063 steps is 2 us, and (23 + 11) / 2 = 17 is the rate 0x11. The ramp's
    // ends are kept within 0x40 and 0xFC0, giving 0x04 and 0xFC, while the start volume 0x20 is
    // written as it is, 0x0200. The control register is written twice, since the card may change
    // it itself.
    EXPECT_EQ(log(), (std::vector<std::string>{"v02 06=0011", "v02 07=0004", "v02 08=00fc", "v02 09=0200",
                                               "v02 0d=007c", "v02 0d=007c"}));
    card->clear_log();
    card->set_voice_register(2, 0x0D, 0);
    push_arguments({0});
    regs.eax = 2;
    regs.edx = 0x800;
    regs.ebx = 0x100;
    regs.ecx = 10;
    ASSERT_TRUE(call_guest(player_gus_start_volume_ramp, 4));
    // Bit 0x40 is the downward direction. The card takes the lower end in 0x07 and the higher one
    // in 0x08 whichever way the ramp runs, so 0x100 and 0x800 change places.
    EXPECT_EQ(card->values_written(0x0D, 2), (std::vector<u32>{0x40, 0x40})) << "downwards";
    EXPECT_EQ(card->values_written(0x07, 2), std::vector<u32>{0x10});
    EXPECT_EQ(card->values_written(0x08, 2), std::vector<u32>{0x80});
    card->clear_log();
    push_arguments({0});
    regs.eax = 2;
    regs.edx = regs.ebx = 0x300;
    ASSERT_TRUE(call_guest(player_gus_start_volume_ramp, 4));
    EXPECT_TRUE(card->port_writes().empty()) << "equal ends write nothing, not even the volume";
}

TEST_F(gus_voice_control_test, a_level_ramp_stops_the_running_one_and_ramps_from_the_current_volume) {
    mem_write32(gus_ramp_base_table::at(14), 23);
    card->set_voice_register(5, 0x09, 0x1000);  // current volume 0x100
    card->set_voice_register(5, 0x0D, 0x00);
    // Level 600 is limited to 511. The running ramp is halted with 3 before the volume is read, so
    // the new ramp begins at a value that no longer moves.
    call(player_gus_ramp_voice_volume, 5, 600);
    // From 256 to 2044 are 1788 steps, 5 us each in 10 ms, and (23 + 11) / 5 = 6 is the rate.
    EXPECT_EQ(log(), (std::vector<std::string>{"v05 0d=0003", "v05 0d=0003", "v05 06=0006", "v05 07=0010",
                                               "v05 08=007f", "v05 09=1000", "v05 0d=0000", "v05 0d=0000"}))
        << "to working level 511 (2044) within 10 ms";
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_voice_control_test, the_rate_is_twice_the_rounded_frequency_word) {
    mem_write32(gus_rate_table::at(14), 44100);
    call(player_gus_set_voice_rate, 1, 22050);
    // (22050 * 512 + 22050) / 44100 = 256, doubled to 0x0200.
    EXPECT_EQ(card->values_written(0x01, 1), std::vector<u32>{0x0200});
    mem_write32(voice_count, 32);
    // The rate table is indexed by the number of active voices, since more voices lower the card's
    // output rate. At 19293 Hz the same sound needs the word 585, written as 1170.
    mem_write32(gus_rate_table::at(32), 19293);
    call(player_gus_set_voice_rate, 1, 22050);
    EXPECT_EQ(card->values_written(0x01, 1).back(), 2u * ((22050u << 9) + 19293 / 2) / 19293 / 2 * 2);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_voice_control_test, start_and_stop_write_the_voice_in_the_cards_order) {
    card->set_voice_register(4, 0x0D, 0x00);
    // Bit 0x01 requests roll-over and ends up as 0x04 in register 0x0D; it is not passed on to the
    // voice's own control register.
    push_arguments({0x09});  // loop, roll-over
    regs.eax = 4;
    regs.edx = 0x1234;
    regs.ebx = 0x2000;
    regs.ecx = 0x1000;
    ASSERT_TRUE(call_guest(player_gus_start_voice, 4));
    // The start 0x1234 splits into 0x24 and 0x34 << 9 = 0x6800. The voice control register comes
    // last, so the voice begins to run only with its position and both ends in place. Its 0x48 is
    // loop plus the backward direction.
    EXPECT_EQ(log(),
              (std::vector<std::string>{"v04 0d=0004", "v04 0d=0004", "v04 0b=6800", "v04 0a=0024", "v04 02=0020",
                                        "v04 03=0000", "v04 04=0040", "v04 05=0000", "v04 00=0048"}))
        << "the loop ends swapped and played backwards";
    card->clear_log();
    push_arguments({0x04});  // 16-bit data
    regs.eax = 4;
    // For 16-bit data the bank 0x40000 stays and the offset 2 is halved, so the card gets 0x40001.
    // Reading a voice's position undoes the same conversion.
    regs.edx = 0x40002;
    regs.ebx = 0x40002;
    regs.ecx = 0x40102;
    ASSERT_TRUE(call_guest(player_gus_start_voice, 4));
    EXPECT_EQ(card->values_written(0x0A, 4), std::vector<u32>{0x0800});
    EXPECT_EQ(card->values_written(0x0B, 4), std::vector<u32>{0x0200});
    card->clear_log();
    // With all bits set beforehand, the log shows exactly which ones the stop clears: roll-over
    // (0x04) in 0x0D and the interrupt enable (0x20) in 0x00. The stop bits remain set.
    card->set_voice_register(4, 0x00, 0xFF);
    card->set_voice_register(4, 0x0D, 0xFF);
    regs.ebx = register_marker(reg_ebx);
    regs.ecx = register_marker(reg_ecx);
    regs.edx = register_marker(reg_edx);
    call(player_gus_stop_voice, 4);
    EXPECT_EQ(log(), (std::vector<std::string>{"v04 0d=00fb", "v04 0d=00fb", "v04 00=00df", "v04 00=00df"}));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_voice_control_test, period_and_volume_are_cached_per_voice) {
    mem_write32(gus_rate_table::at(14), 44100);
    mem_write32(gus_ramp_base_table::at(14), 23);
    // Periods below 113 are raised to 113. The comparison with the cache comes after that, so 100
    // counts as unchanged.
    mem_write32(gus_channel_record::at(3) + gus_channel_record::period, 113);
    call(player_gus_set_voice_period, 3, 100);
    EXPECT_TRUE(card->port_writes().empty()) << "100 is 113, as cached";
    call(player_gus_set_voice_period, 3, 428);
    // 3579968 / 428 = 8364 Hz, cut to a whole number before the shift. The word is then 97 and the
    // register gets 194.
    const u32 word = ((3579968u / 428 << 9) + 22050) / 44100;
    EXPECT_EQ(card->values_written(0x01, 3), std::vector<u32>{2 * word});
    EXPECT_EQ(mem_read32(gus_channel_record::at(3) + gus_channel_record::period), 428u);
    // Voices run from 0 to 13 here. 14 is the first one outside, and -1 has to be turned away as
    // well.
    call(player_gus_set_voice_period, 14, 300);
    call(player_gus_set_voice_volume64, static_cast<u32>(-1), 3);
    EXPECT_EQ(card->values_written(0x01, 3).size(), 1u) << "voices outside the count do nothing";
    card->clear_log();
    call(player_gus_set_voice_volume64, 3, 32);
    // Register 0x08 is the upper end of a rising ramp, so it shows the target: 1020 >> 4 = 63.
    EXPECT_EQ(card->values_written(0x08, 3), std::vector<u32>{4 * 255 >> 4}) << "level 255";
    EXPECT_EQ(mem_read32(gus_channel_record::at(3) + gus_channel_record::volume), 32u);
    card->clear_log();
    call(player_gus_set_voice_volume64, 3, 32);
    EXPECT_TRUE(card->port_writes().empty());
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_voice_control_test, voices_above_15_keep_no_cache_and_leave_the_level_table_alone) {
    mem_write32(voice_count, 32);
    mem_write32(gus_rate_table::at(32), 19293);
    mem_write32(gus_ramp_base_table::at(32), 52);
    const std::vector<u8> levels = read_guest_bytes(working_levels, 512 * 4);
    // Only 16 voices have a channel record. From 16 on nothing may be cached, because such a write
    // would land beyond the records; the level table is compared before and after for that reason.
    for (u32 voice = 16; voice < 32; ++voice) {
        card->clear_log();
        call(player_gus_set_voice_period, voice, 300);
        call(player_gus_set_voice_period, voice, 300);
        // The same period twice gives two writes, as there is no cached value to compare with.
        EXPECT_EQ(card->values_written(0x01, voice).size(), 2u) << voice;
        // Setting the current volume to 0 makes the ramp rise, so the target is found in register
        // 0x08.
        card->set_voice_register(voice, 0x09, 0);
        call(player_gus_set_voice_volume64, voice, 64);
        EXPECT_EQ(card->values_written(0x08, voice), std::vector<u32>{2044 >> 4});
    }
    EXPECT_EQ(read_guest_bytes(working_levels, 512 * 4), levels);
}

TEST_F(gus_voice_control_test, a_channel_starts_its_idle_voice_and_ramps_the_other_down) {
    mem_write32(gus_rate_table::at(14), 44100);
    mem_write32(gus_ramp_base_table::at(14), 23);
    // Sample numbers start at 1, since 0 means no sample; number 5 is therefore record 4.
    const u32 record = gus_sample_record::at(4);  // sample 5
    mem_write32(record + gus_sample_record::start, 0x1000);
    mem_write32(record + gus_sample_record::loop_start, 0x1800);
    mem_write32(record + gus_sample_record::end, 0x2000);
    mem_write8(record + gus_sample_record::mode, 8);
    // Channel 2 owns voices 4 and 5, and its toggle picks the one that sounds. 0 means voice 4 is
    // sounding and voice 5 is free for the new sample.
    mem_write32(gus_channel_record::at(2) + gus_channel_record::toggle, 0);
    for (u32 v = 4; v <= 5; ++v) mem_write32(gus_channel_record::at(v) + gus_channel_record::period, 113);
    card->set_voice_register(4, 0x09, 0x8000);
    // Voice 4 must not already have 0 cached, or its ramp down to 0 would be skipped as unchanged.
    mem_write32(gus_channel_record::at(4) + gus_channel_record::volume, 64);
    push_arguments({428});
    regs.eax = 2;
    regs.edx = 5;
    // The offset 0x5000 exceeds the sample's 0x1000 bytes, so it is cut to the length and the
    // voice begins at 0x1000 + 0x1000.
    regs.ebx = 0x5000;  // past the end
    regs.ecx = 64;
    ASSERT_TRUE(call_guest(player_gus_play_channel, 4));
    EXPECT_EQ(card->values_written(0x0A, 5), std::vector<u32>{0x2000 >> 7}) << "begins at the end";
    EXPECT_EQ(card->values_written(0x00, 5).back(), 0x08u);
    EXPECT_EQ(card->values_written(0x08, 5), std::vector<u32>{0x7F}) << "voice 5 ramps up to level 511";
    EXPECT_EQ(card->values_written(0x0D, 4).back(), 0x40u) << "voice 4 ramps down";
    EXPECT_EQ(mem_read32(gus_channel_record::at(2) + gus_channel_record::toggle), 1u);
    EXPECT_EQ(mem_read32(gus_channel_record::at(4) + gus_channel_record::volume), 0u);

    card->clear_log();
    // The limits are 7 channels and 384 samples. A refused call must also leave the toggle alone,
    // or the next one would fade the wrong voice.
    for (auto [channel, number] : {std::pair{7u, 5u}, {2u, 385u}, {0xFFFFFFFFu, 5u}}) {
        push_arguments({428});
        regs.eax = channel;
        regs.edx = number;
        ASSERT_TRUE(call_guest(player_gus_play_channel, 4));
    }
    EXPECT_TRUE(card->port_writes().empty());
    EXPECT_EQ(mem_read32(gus_channel_record::at(2) + gus_channel_record::toggle), 1u);

    // The ramp needs a current volume above 0 for the way to 0 to lead downwards.
    card->set_voice_register(5, 0x09, 0x8000);  // as its ramp left it
    push_arguments({0});
    regs.eax = 2;
    // Sample 0 silences the channel: the sounding voice fades and the toggle flips back, but voice
    // 4 is not started.
    regs.edx = 0;
    regs.ebx = regs.ecx = 0;
    ASSERT_TRUE(call_guest(player_gus_play_channel, 4));
    EXPECT_EQ(card->values_written(0x0D, 5).back(), 0x40u) << "only the sounding voice ramps down";
    EXPECT_TRUE(card->values_written(0x00, 4).empty());
    EXPECT_EQ(mem_read32(gus_channel_record::at(2) + gus_channel_record::toggle), 0u);
}

TEST_F(gus_voice_control_test, the_offset_is_capped_at_the_samples_length_by_a_signed_compare) {
    mem_write32(gus_rate_table::at(14), 44100);
    mem_write32(gus_ramp_base_table::at(14), 23);
    const u32 record = gus_sample_record::at(4);  // sample 5: 0x1000 bytes from 0x1000
    mem_write32(record + gus_sample_record::start, 0x1000);
    mem_write32(record + gus_sample_record::loop_start, 0x2000);
    mem_write32(record + gus_sample_record::end, 0x2000);
    mem_write8(record + gus_sample_record::mode, 0);
    struct row {
        u32 offset;
        u32 begin;
    };
    // Compared as unsigned, -0x10 would be a huge offset and be cut to the length. The signed
    // comparison lets it through, so the voice begins 16 bytes before the sample.
    const row rows[] = {
        {0, 0x1000},                        // from the start
        {static_cast<u32>(-0x10), 0x0FF0},  // negative: below the cap, taken as it is
        {0x0FFF, 0x1FFF},                   // the last byte
        {0x1000, 0x2000},                   // the length itself
        {0x1001, 0x2000},                   // past it: the end
        {0x7FFFFFFF, 0x2000},               // the largest positive offset
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<i32>(r.offset));
        // Each call flips the toggle. Without this reset every other row would start voice 4 while
        // the checks look at voice 5.
        mem_write32(gus_channel_record::at(2) + gus_channel_record::toggle, 0);
        push_arguments({428});
        regs.eax = 2;
        regs.edx = 5;
        regs.ebx = r.offset;
        regs.ecx = 64;
        ASSERT_TRUE(call_guest(player_gus_play_channel, 4));
        EXPECT_EQ(card->voice_position(5) >> 9, r.begin) << "voice 5 begins there";
        // The end does not depend on the offset: 0x2000 >> 7 = 0x40 in all rows.
        EXPECT_EQ(card->voice_register(5, 0x04), 0x2000 >> 7) << "and ends at the sample's end";
    }
}

}  // namespace
