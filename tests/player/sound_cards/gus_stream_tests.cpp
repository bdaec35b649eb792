// The GUS stream on the test card: its set-up in card memory and on its
// voice, then the voice running at its rate, each loop end's interrupt
// delivered through the machine's interrupt controller to the refill, which
// repoints the loop, has the producer fill the buffer and uploads it by DMA
// from the 8237 into the half just played, top bits inverted. Also the
// release of every sample.
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_channel_record.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "player/sound_cards/gus_level_table.h"
#include "player/sound_cards/gus_sample_record.h"
#include "runtime/entries.h"
#include "tests/player/player_image.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;

class gus_stream_test : public gus_fixture {
protected:
    void SetUp() override {
        gus_fixture::SetUp();
        plug_card(1024);
        // The card's register holds the number of active voices less one in its low bits, so 13
        // stands for 14 voices and must agree with voice_count below.
        card->set_global_register(0x0E, 0xC0 | 13);
        mem_write32(voice_count, 14);
        mem_write32(transfer_channel, 1);
        mem_write32(first_line, 5);
        mem_write32(second_line, 5);
        mem_write32(memory_size, 0x100000);
        pic.mask[0] = 0xFF;
        call(player_gus_hook_vectors, 5, 5);
        call(player_gus_unmask_irqs, 5, 5);
        // The calls above leave their arguments in registers. The markers are set anew so that the
        // check in start() sees only what the stream's start changes.
        restore_markers();
    }
    i32 start(u32 voice, u32 rate, u32 refills) {
        call(player_gus_start_stream, voice, rate, refills);
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return static_cast<i32>(regs.eax);
    }
    // Output samples in steps, each followed by the card's interrupt if one
    // is pending, until n refills have been delivered.
    void run_refills(u32 n) {
        // The count adds up over the whole test: run_refills(2) after run_refills(1) waits for one
        // more. The limit on steps ends the loop if interrupts stop coming.
        for (u32 steps = 0; refills < n && steps < 100000; ++steps) {
            // A 576-byte chunk at 11025 Hz lasts 2304 output samples at 44100 Hz, or 36 of these
            // steps, so an interrupt is served long before the next one is due.
            card->run(64);
            regs.if_ = 1;
            // The wavetable bit is read before the delivery, because serving the interrupt can
            // clear it. Interrupts from other sources are delivered but not counted.
            const bool wavetable = card->status() & 0x20;
            if (card->deliver() && wavetable) ++refills;
        }
        // A fatal assertion returns from this helper only; the calling test goes on.
        ASSERT_EQ(refills, n);
        card->run(1);  // the last upload's DMA
    }
    u32 refills = 0;
};

TEST_F(gus_stream_test, the_start_takes_a_block_of_two_chunks_and_starts_the_voice_over_the_first) {
    mem_write32(next_free, 0x1000);
    card->fill_dram(0x55);
    EXPECT_EQ(start(0, 22000, 3), 22000);
    // 22000 / 3 = 7333, and the chunk is 7360, a multiple of 64 just above it.
    const u32 base = 0x1000, chunk = 7360;
    EXPECT_EQ(mem_read32(stream_base), base);
    EXPECT_EQ(mem_read32(stream_chunk), chunk);
    // The block is two chunks and 32 bytes, 14752 in all, which rounds up to 14848, so next_free
    // moves to 0x4A00.
    EXPECT_EQ(mem_read32(next_free), base + ((14752 + 255) & ~255u));
    // stream_half names the half filled last. Beginning with 1 means the first refill goes to the
    // first half, once the voice has left it.
    EXPECT_EQ(mem_read32(stream_half), 1u);
    EXPECT_EQ(mem_read32(stream_refill_callback), 0u);
    EXPECT_EQ(mem_read32(wavetable_hook), player_gus_refill_stream_address);
    EXPECT_NE(mem_read32(stream_buffer), 0u);
    // Every 97th byte is sampled to keep the check short. The next line makes sure that the
    // clearing stops right at the block's end.
    for (u32 i = 0; i < 2 * chunk + 32; i += 97) ASSERT_EQ(card->dram(base + i), 0) << i;
    EXPECT_EQ(card->dram(base + 2 * chunk + 32), 0x55);
    // Positions carry 9 fraction bits below the byte address.
    EXPECT_EQ(card->voice_position(0), base << 9);
    // The loop starts at base + 31, one byte before the samples at base + 32. That extra byte is
    // where the refill of the second half puts a copy of its last sample.
    EXPECT_EQ(card->voice_register(0, 0x02), (base + 31) >> 7);
    // The end is 4096 + 7391 = 11487. The high register takes 11487 >> 7 = 89 and the low one the
    // remaining 95, shifted left by 9: 0xBE00.
    EXPECT_EQ(card->voice_register(0, 0x04), (base + 7391) >> 7);
    EXPECT_EQ(card->voice_register(0, 0x05), ((base + 7391) & 0x7F) << 9);
    // 0x20 asks for an interrupt at the end without looping. Together with the roll-over bit the
    // voice signals there and plays straight on.
    EXPECT_EQ(card->voice_register(0, 0x00), 0x20);
    EXPECT_EQ(card->voice_register(0, 0x0D) & 0x04, 0x04) << "roll-over into the second half";
    // (11264000 + 22050) / 44100 = 255, doubled to 510 because the lowest bit of the register is
    // not used.
    EXPECT_EQ(card->voice_register(0, 0x01), 2 * (((22000u << 9) + 44100 / 2) / 44100)) << "44100 Hz at 14 voices";
    EXPECT_EQ(card->voice_register(5, 0x0C), 8) << "panned to the middle";
}

TEST_F(gus_stream_test, a_small_buffer_caps_the_chunk_and_failures_leave_the_stream_unset) {
    mem_write32(gus_driver_data::stream_buffer_size, 1000);
    EXPECT_EQ(start(0, 22000, 3), 22000);
    EXPECT_EQ(mem_read32(stream_chunk), 1000u);
    // The successful start above has set the hook. It is cleared here so that the failing start
    // can be seen to leave it alone.
    mem_write32(wavetable_hook, 0);
    mem_write32(next_free, 0x100000);
    EXPECT_EQ(start(0, 22000, 3), -5);
    EXPECT_EQ(mem_read32(wavetable_hook), 0u);
    // Card memory is still full from the case before, yet the result is now -4: the transfer
    // buffer is obtained before the card's block.
    mem_write32(stream_buffer, 0);
    recording_double no_memory(player_sound_alloc_dma_buffer, 0, [](const recorded_call&) { regs.eax = 0; });
    card->clear_log();
    EXPECT_EQ(start(0, 22000, 3), -4);
    EXPECT_TRUE(card->port_writes().empty()) << "before touching the voice";
}

TEST_F(gus_stream_test, the_refills_fill_each_finished_half_as_the_voice_plays_on) {
    u8 next = 1;
    // The producer receives the buffer in eax and the byte count in edx. Its counter runs on from
    // refill to refill, so a half that is skipped, repeated or swapped shows up as wrong bytes.
    recording_double producer(player_speaker_init, 0, [&next](const recorded_call& call) {
        for (u32 i = 0; i < call.registers.edx; ++i) mem_write8(call.registers.eax + i, next++);
    });
    EXPECT_EQ(start(0, 11025, 20), 11025);
    // The callback has to be set after the start, which clears it.
    mem_write32(stream_refill_callback, player_speaker_init_address);
    const u32 base = mem_read32(stream_base), chunk = mem_read32(stream_chunk);
    ASSERT_EQ(chunk, 576u);

    // The voice leaves the first half: the first half is refilled, the loop
    // closes over the second.
    run_refills(1);
    EXPECT_EQ(mem_read32(stream_half), 0u);
    // The mask drops bit 7, the card's own flag for a pending interrupt. 0x28 is interrupt plus
    // loop, so with roll-over off the voice returns to the loop start at the next end.
    EXPECT_EQ(card->voice_register(0, 0x00) & 0x7F, 0x28);
    EXPECT_EQ(card->voice_register(0, 0x04), (base + 2 * chunk + 31) >> 7);
    EXPECT_EQ(card->voice_register(0, 0x0D) & 0x04, 0);
    ASSERT_EQ(producer.count(), 1u);
    EXPECT_EQ(producer.calls()[0].registers.eax, mem_read32(stream_buffer));
    EXPECT_EQ(producer.calls()[0].registers.edx, chunk);
    // The producer's bytes are unsigned and the card plays signed ones, so the top bit is inverted
    // on the way: the first byte, 1, arrives as 0x81.
    for (u32 i = 0; i < chunk; ++i) ASSERT_EQ(card->dram(base + 32 + i), static_cast<u8>(1 + i) ^ 0x80) << i;

    // At the block's end it loops back to the start and the second half
    // is refilled, its last byte copied before the loop start.
    run_refills(2);
    EXPECT_EQ(mem_read32(stream_half), 1u);
    EXPECT_EQ(card->voice_register(0, 0x00) & 0x7F, 0x20);
    EXPECT_EQ(card->voice_register(0, 0x04), (base + chunk + 31) >> 7);
    EXPECT_LT(card->voice_position(0) >> 9, base + chunk) << "looped back";
    // The counter has reached 577 here, which is 0x41 in a byte, so this half begins with 0xC1.
    for (u32 i = 0; i < chunk; ++i)
        ASSERT_EQ(card->dram(base + 32 + chunk + i), static_cast<u8>(1 + chunk + i) ^ 0x80) << i;
    // The loop's first and last positions hold the same sample, so jumping from one to the other
    // makes no step in the sound.
    EXPECT_EQ(card->dram(base + 31), card->dram(base + 31 + 2 * chunk));
    EXPECT_EQ(mem_read32(wavetable_hook), player_gus_refill_stream_address);
    EXPECT_EQ(card->voice_register(0, 0x00) & 0x03, 0) << "the voice never stops";

    run_refills(4);
    EXPECT_EQ(producer.count(), 4u);
    EXPECT_EQ(card->dma_bytes(), 4 * chunk);
}

TEST_F(gus_stream_test, without_a_producer_the_halves_get_silence) {
    EXPECT_EQ(start(0, 11025, 20), 11025);
    const u32 base = mem_read32(stream_base), chunk = mem_read32(stream_chunk);
    // The start has already cleared the block. Filling it with 0x33 afterwards makes sure that the
    // zeros found below come from the refill.
    card->fill_dram(0x33);
    recording_double fill(rt_memset, 0, [](const recorded_call& call) {
        for (u32 i = 0; i < call.registers.ebx; ++i) mem_write8(call.registers.eax + i, call.registers.edx);
    });
    run_refills(1);
    ASSERT_EQ(fill.count(), 1u);
    // 0x80 is the middle of the unsigned range and becomes 0 on the card once its top bit is
    // inverted.
    EXPECT_EQ(fill.calls()[0].registers.edx, 0x80u);
    for (u32 i = 0; i < chunk; ++i) ASSERT_EQ(card->dram(base + 32 + i), 0) << i;
}

TEST_F(gus_stream_test, the_refill_of_another_voice_does_nothing) {
    EXPECT_EQ(start(2, 11025, 20), 11025);
    card->clear_log();
    // The stream runs on voice 2 and the refill is called for 3. The snapshot shows that nothing
    // changes in this range of guest memory either, neither the half nor the hook.
    guest_memory_snapshot snapshot(0x420000, 0x430000);
    restore_markers();
    call(player_gus_refill_stream, 3);
    EXPECT_TRUE(card->port_writes().empty());
    EXPECT_EQ(snapshot.writes_outside({}), "");
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(gus_stream_test, the_half_follows_the_position_with_b_plus_c_in_the_second) {
    EXPECT_EQ(start(0, 11025, 20), 11025);
    const u32 base = mem_read32(stream_base), chunk = mem_read32(stream_chunk);
    recording_double upload(player_gus_upload, 4);
    // The half being played is taken from the voice's position. The first byte past the chunk
    // already counts as the second half, the byte before it as the first.
    for (auto [position, half] : {std::pair{base + chunk, 1u}, {base + chunk - 1, 0u}}) {
        // An address is split over two registers: 0x1240 gives 0x1240 >> 7 = 0x24 here and 0x40 <<
        // 9 = 0x8000 in the low one.
        card->set_voice_register(0, 0x0A, static_cast<u16>(position >> 7));
        card->set_voice_register(0, 0x0B, static_cast<u16>((position & 0x7F) << 9));
        call(player_gus_refill_stream, 0);
        EXPECT_EQ(mem_read32(stream_half), half ^ 1) << "flipped after the refill";
        // The upload goes to the half that is not being played: a position in the second half
        // refills the first at base + 32.
        EXPECT_EQ(upload.calls().back().registers.ebx, half ? base + 32 : base + 32 + chunk);
        EXPECT_EQ(upload.calls().back().registers.edx, 0x80u);
        EXPECT_EQ(upload.calls().back().arguments[0], 0u) << "no wait";
    }
}

TEST_F(gus_stream_test, the_hook_is_off_while_the_refill_runs_and_back_on_after_it) {
    EXPECT_EQ(start(0, 11025, 20), 11025);
    const u32 base = mem_read32(stream_base), chunk = mem_read32(stream_chunk);
    std::vector<u32> hook_seen;
    recording_double producer(player_speaker_init, 0,
                              [&hook_seen](const recorded_call&) { hook_seen.push_back(mem_read32(wavetable_hook)); });
    recording_double upload(player_gus_upload, 4,
                            [&hook_seen](const recorded_call&) { hook_seen.push_back(mem_read32(wavetable_hook)); });
    mem_write32(stream_refill_callback, player_speaker_init_address);
    // One position on each side of the boundary, so that refilling either half is checked for
    // clearing the hook and for setting it again.
    for (u32 position : {base + chunk, base + chunk - 1}) {
        SCOPED_TRACE(position - base);
        hook_seen.clear();
        card->set_voice_register(0, 0x0A, static_cast<u16>(position >> 7));
        card->set_voice_register(0, 0x0B, static_cast<u16>((position & 0x7F) << 9));
        call(player_gus_refill_stream, 0);
        // Two entries, the producer's before the upload's. With the hook clear, a wavetable
        // interrupt in the middle of a refill cannot start a second one.
        EXPECT_EQ(hook_seen, (std::vector<u32>{0, 0})) << "the producer and the upload run with the hook clear";
        EXPECT_EQ(mem_read32(wavetable_hook), player_gus_refill_stream_address) << "and it is set again after";
    }
}

TEST_F(gus_stream_test, positions_of_16_bit_voices_come_back_as_bytes) {
    card->set_voice_register(1, 0x0A, 0x0800);
    card->set_voice_register(1, 0x0B, 0x0200);
    card->set_voice_register(1, 0x00, 0x04);
    call(player_gus_read_voice_position, 1);
    // The registers give 0x0800 << 7 plus 1, or 0x40001. For 16-bit data the 256 KB bank, 0x40000,
    // is kept and only the offset within it is doubled, hence 0x40002.
    EXPECT_EQ(regs.eax, 0x40002u);
    card->set_voice_register(1, 0x00, 0x00);
    restore_markers();
    call(player_gus_read_voice_position, 1);
    EXPECT_EQ(regs.eax, 0x40001u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    call(player_gus_set_refill_callback, 0x40abcd);
    EXPECT_EQ(mem_read32(stream_refill_callback), 0x40abcdu);
}

TEST_F(gus_stream_test, the_sound_systems_stream_volume_sets_the_voice_to_its_level) {
    mem_write32(gus_level_table::at(511), 0xABC);
    mem_write32(gus_level_table::at(255), 0x123);
    // Channel 256 addresses the stream. The volume v becomes level v * 8 - 1, and the 12-bit table
    // entry goes into the upper bits of the register: 0xABC is written as 0xABC0.
    call(player_sound_set_volume, 256, 64);
    EXPECT_EQ(card->values_written(0x09, 0), std::vector<u32>{0xABC0}) << "volume 64: level 511";
    call(player_sound_set_volume, 256, 32);
    EXPECT_EQ(card->values_written(0x09, 0).back(), 0x1230u) << "volume 32: level 255";
}

TEST_F(gus_stream_test, the_reset_releases_every_channel_and_sample_and_the_card_memory) {
    recording_double play(player_gus_play_channel, 4);
    // Record 383 is the last one. Marking it as taken shows that the release runs to the end of
    // the table.
    mem_write32(gus_sample_record::at(383) + gus_sample_record::start, 0x100);
    mem_write32(next_free, 0x5000);
    call(player_gus_reset_samples);
    EXPECT_EQ(regs.eax, 0x100000u);
    ASSERT_EQ(play.count(), 7u);
    // Each of the 7 channels is given sample 0, which lets its sounding voice fade without
    // starting another.
    for (u32 c = 0; c < 7; ++c) {
        EXPECT_EQ(play.calls()[c].registers.eax, c);
        EXPECT_EQ(play.calls()[c].registers.edx, 0u);
        EXPECT_EQ(play.calls()[c].arguments[0], 0u);
    }
    for (u32 n = 0; n < 384; ++n) ASSERT_EQ(mem_read32(gus_sample_record::at(n)), 0xFFFFFFFFu) << n;
    EXPECT_EQ(mem_read32(next_free), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi}));
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using gus_stream_death_test = gus_stream_test;

TEST_F(gus_stream_death_test, a_refill_rate_of_0_or_the_lowest_rate_over_minus_1_is_the_guests_divide_error) {
    // In this style the child process runs the test binary again from its beginning instead of
    // continuing a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Dividing by 0 refills raises the error with the dividend in the registers: 22000 is 0x55F0,
    // sign-extended into edx.
    EXPECT_EXIT(call(player_gus_start_stream, 0, 22000, 0), ::testing::ExitedWithCode(3),
                "divide error \\(eax=000055f0 edx=00000000\\)");
    // -2147483648 / -1 would be 2147483648, one more than a signed 32-bit quotient can hold, so
    // the processor raises the same error as for 0.
    EXPECT_EXIT(call(player_gus_start_stream, 0, 0x80000000u, 0xffffffffu), ::testing::ExitedWithCode(3),
                "divide error \\(eax=80000000 edx=ffffffff\\)");
}
#endif

}  // namespace
