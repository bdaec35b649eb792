// The GUS driver's interrupt side on the test card: vectors hooked through
// the DPMI host and restored, lines unmasked and masked at the machine's
// interrupt controllers, and every source the card raises served through
// the real entry routines as the card's interrupt is delivered: voices
// reaching their loop ends, DMA ends (a split transfer's second piece
// started from the first end), MIDI and the timers, each reaching its hook.
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/devices/sound_blaster.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"
#include "tests/player/sound_cards/gus_fixture.h"

namespace {

using namespace zuzi;
using namespace gus_driver_state;
namespace dma_record = dma_channel_record;

// A recording double behind each hook word, on an entry that nothing else
// here reaches.
struct hook_row {
    // Guest address of the driver's hook word. SetUp stores the row's address there, so that the
    // driver's indirect call lands on the entry whose slot a recording double has taken over.
    u32 word;
    recompiled_fn* slot;
    u32 address;
};
const hook_row hook_rows[] = {
    {dma_done_hook, &player_speaker_reset_voice, player_speaker_reset_voice_address},
    {sampling_done_hook, &player_speaker_shutdown, player_speaker_shutdown_address},
    {wavetable_hook, &player_speaker_play, player_speaker_play_address},
    {ramp_hook, &player_speaker_set_volume, player_speaker_set_volume_address},
    {midi_transmit_hook, &player_speaker_set_period, player_speaker_set_period_address},
    {midi_receive_hook, &player_speaker_set_tone, player_speaker_set_tone_address},
    {timer1_hook, &player_speaker_on, player_speaker_on_address},
    {timer2_hook, &player_speaker_step_voice, player_speaker_step_voice_address},
    {service_end_hook, &player_speaker_tick, player_speaker_tick_address},
};

// Gives each test a plugged card, 14 voices and a recording double on every hook, so a test can
// tell which hooks the driver called, how often and with what registers.
class gus_interrupts_test : public gus_fixture {
protected:
    void SetUp() override {
        gus_fixture::SetUp();
        plug_card();
        mem_write32(voice_count, 14);
        // Every line starts masked at both controllers, so a line the driver unmasks shows as a
        // cleared bit, and the expected masks are written as 0xFF less those bits.
        pic.mask[0] = pic.mask[1] = 0xFF;
        for (const hook_row& h : hook_rows) {
            // The doubles are pushed in table order; hook() depends on it, since it finds a row by
            // its word and uses the same index here.
            hooks.push_back(std::make_unique<recording_double>(*h.slot));
            mem_write32(h.word, h.address);
        }
    }
    void TearDown() override {
        hooks.clear();
        gus_fixture::TearDown();
    }
    const recording_double& hook(u32 word) const {
        for (std::size_t i = 0; i < std::size(hook_rows); ++i)
            if (hook_rows[i].word == word) return *hooks[i];
        // A word that is not in the table ends the test with an exception, as there is no double
        // to return.
        throw 0;
    }
    // Puts the lines both into the driver's state and into the registers of the two calls. The
    // vectors are hooked before the lines are unmasked, so no interrupt can come through to a
    // vector that is not yet the driver's.
    void start_lines(u32 first, u32 second) {
        mem_write32(first_line, first);
        mem_write32(second_line, second);
        call(player_gus_hook_vectors, first, second);
        call(player_gus_unmask_irqs, first, second);
    }
    std::vector<std::unique_ptr<recording_double>> hooks;
};

TEST_F(gus_interrupts_test, the_lines_are_hooked_unmasked_and_put_back) {
    set_pm_vector(0x0D, 0x401234);
    set_pm_vector(0x73, 0x405678);
    start_lines(5, 11);
    EXPECT_EQ(get_pm_vector(0x0D), player_gus_enter_irq1_address);
    EXPECT_EQ(get_pm_vector(0x73), player_gus_enter_irq2_address);
    EXPECT_EQ(mem_read32(first_saved_offset), 0x401234u);
    EXPECT_EQ(mem_read32(second_saved_offset), 0x405678u);
    EXPECT_EQ(pic.mask[0], 0xFF & ~0x24);
    EXPECT_EQ(pic.mask[1], 0xFF & ~0x08);
    call(player_gus_mask_irqs, 5, 11);
    EXPECT_EQ(pic.mask[0], 0xFF & ~0x04) << "line 2 stays unmasked";
    EXPECT_EQ(pic.mask[1], 0xFF);
    call(player_gus_restore_vectors, 5, 11);
    EXPECT_EQ(get_pm_vector(0x0D), 0x401234u);
    EXPECT_EQ(get_pm_vector(0x73), 0x405678u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi}));
}

TEST_F(gus_interrupts_test, equal_lines_and_line_0_hook_one_vector) {
    start_lines(7, 7);
    // The first entry being here shows that the second line was not hooked as well: with equal
    // lines that would have left the second entry in the vector and the first entry as its saved
    // handler.
    EXPECT_EQ(get_pm_vector(0x0F), player_gus_enter_irq1_address);
    EXPECT_EQ(pic.mask[0], 0xFF & ~0x80);
    EXPECT_EQ(pic.mask[1], 0xFF) << "no cascade for low lines";
    call(player_gus_restore_vectors, 7, 7);
    EXPECT_EQ(get_pm_vector(0x0F), 0u);

    pic.mask[0] = 0xFF;
    start_lines(0, 3);
    EXPECT_EQ(get_pm_vector(0x08), 0u) << "line 0 is none";
    EXPECT_EQ(get_pm_vector(0x0B), player_gus_enter_irq2_address);
    EXPECT_EQ(pic.mask[0], 0xFF & ~0x08);
    call(player_gus_mask_irqs, 0, 3);
    EXPECT_EQ(pic.mask[0], 0xFF);
}

TEST_F(gus_interrupts_test, masking_leaves_line_0_and_the_cascade_line_2_unmasked) {
    struct row {
        u32 first, second;
        u8 master, slave;  // the controllers' masks afterwards, from all unmasked
    };
    const row rows[] = {
        {5, 11, 0x20, 0x08},  // each line at its controller, the cascade left
        {2, 5, 0x20, 0x00},   // line 2 never
        {11, 2, 0x00, 0x08},  // nor as the second line
        {2, 2, 0x00, 0x00},   // nor twice
        {0, 2, 0x00, 0x00},   // line 0 is none
        {3, 3, 0x08, 0x00},   // masked twice
        {0, 15, 0x00, 0x80},  // the second line alone
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.first << ", " << r.second);
        // With all lines open beforehand, each bit set afterwards is the routine's own work, and a
        // line wrongly masked cannot hide behind an older mask.
        pic.mask[0] = pic.mask[1] = 0x00;
        call(player_gus_mask_irqs, r.first, r.second);
        EXPECT_EQ(pic.mask[0], r.master);
        EXPECT_EQ(pic.mask[1], r.slave);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
    }
}

TEST_F(gus_interrupts_test, a_voice_at_its_loop_end_is_served_once_and_stopped_unless_it_loops) {
    start_lines(5, 5);
    // Voice 3 plays once up to 0x100 with its end interrupt; voice 4 loops.
    for (u32 v : {3u, 4u}) {
        card->set_voice_register(v, 0x01, 0x0400);  // one byte a sample
        card->set_voice_register(v, 0x0A, 0);
        card->set_voice_register(v, 0x0B, 0);
        // The end address is split over two registers. The high one holds it from bit 7 up, so
        // 0x100 >> 7 = 2, and the low one takes the remaining bits, here 0.
        card->set_voice_register(v, 0x04, 0x100 >> 7);
        card->set_voice_register(v, 0x05, 0);
        // Bit 0x20 asks for an interrupt at the end and 0x08 makes the voice loop; 0x28 is both.
        card->set_voice_register(v, 0x00, v == 3 ? 0x20 : 0x28);
    }
    // The low bits hold the number of active voices less one, so 13 stands for the 14 put into
    // voice_count.
    card->set_global_register(0x0E, 0xC0 | 13);
    card->run(0x100);
    // Voice 3 now reports its wave end twice within one service. The second report must not reach
    // the wavetable hook again, so that hook counts 2 calls and not 3, but the ramp end that comes
    // with it still counts.
    card->queue_voice_interrupt(3, true, true);  // again, and a ramp end
    regs.if_ = 1;
    ASSERT_TRUE(card->deliver());
    EXPECT_EQ(regs.if_, 1) << "the interrupt return restores the flag";
    const recording_double& wave = hook(wavetable_hook);
    ASSERT_EQ(wave.count(), 2u);
    EXPECT_EQ(wave.calls()[0].registers.eax, 3u);
    EXPECT_EQ(wave.calls()[1].registers.eax, 4u);
    EXPECT_EQ(wave.calls()[0].registers.if_, 0) << "as the delivery left it";
    EXPECT_EQ(hook(ramp_hook).count(), 1u);
    // Bits 0 and 1 of the voice control are the stopped state and the stop command; the driver
    // leaves both set.
    EXPECT_EQ(card->voice_register(3, 0x00) & 3, 3) << "stopped";
    EXPECT_EQ(card->voice_register(4, 0x00) & 3, 0) << "a looping voice runs on";
    EXPECT_EQ(hook(service_end_hook).count(), 1u);
    EXPECT_EQ(pic.in_service[0], 0) << "acknowledged with the line's end of interrupt";
    EXPECT_EQ(card->status(), 0);
    EXPECT_FALSE(card->deliver()) << "nothing left";
}

// Drives the voice service directly, without a delivered interrupt. Voice 6 reports in every row
// and is served each time, so the rule of serving a voice once holds within a single service and
// is not remembered into the next.
TEST_F(gus_interrupts_test, a_wavetable_interrupt_stops_a_voice_only_if_it_neither_loops_nor_rolls_over) {
    struct row {
        const char* name;
        // Bit 0x08 of the voice control is the loop and bit 0x04 of the volume control the
        // rollover, in which a voice interrupts at its end and plays on. Either one alone keeps
        // the voice running.
        u8 voice_control, volume_control;
        bool stopped;
    };
    const row rows[] = {
        {"one-shot", 0x20, 0x00, true},
        {"rolling over", 0x20, 0x04, false},
        {"looping", 0x28, 0x00, false},
        {"looping and rolling over", 0x28, 0x04, false},
    };
    const recording_double& wave = hook(wavetable_hook);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The doubles live through the whole test, so each row counts from where the last one
        // ended.
        const u32 calls = wave.count();
        card->set_voice_register(6, 0x00, r.voice_control);
        card->set_voice_register(6, 0x0D, r.volume_control);
        card->queue_voice_interrupt(6, true, false);
        call(player_gus_service_voices);
        EXPECT_EQ(card->voice_register(6, 0x00) & 3, r.stopped ? 3 : 0);
        EXPECT_EQ(card->voice_register(6, 0x0D) & 4, r.stopped ? 0 : r.volume_control & 4);
        ASSERT_EQ(wave.count(), calls + 1) << "the hook is called all the same";
        EXPECT_EQ(wave.calls().back().registers.eax, 6u);
        EXPECT_EQ(hook(ramp_hook).count(), 0u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(gus_interrupts_test, midi_and_timer_sources_reach_their_hooks) {
    start_lines(5, 11);
    // Bit 0 says that a byte was received and bit 1 that the transmitter is free, so this one
    // status must reach both MIDI hooks. With timer 1 pending too, a single delivery has three
    // kinds of source to serve.
    card->midi_status = 0x03;
    card->midi_data = 0x9C;
    card->timer_status = 0x04;
    // Both timers are enabled in the image, though only timer 1 has run out.
    mem_write32(timer_control_image, 0x0C);
    regs.if_ = 1;
    ASSERT_TRUE(card->deliver());
    ASSERT_EQ(hook(midi_transmit_hook).count(), 1u);
    EXPECT_EQ(hook(midi_transmit_hook).calls()[0].registers.eax, 0x03u);
    ASSERT_EQ(hook(midi_receive_hook).count(), 1u);
    EXPECT_EQ(hook(midi_receive_hook).calls()[0].registers.eax, 0x03u) << "one status read for both";
    EXPECT_EQ(hook(midi_receive_hook).calls()[0].registers.edx, 0x9Cu);
    ASSERT_EQ(hook(timer1_hook).count(), 1u);
    EXPECT_EQ(hook(timer1_hook).calls()[0].registers.if_, 0);
    EXPECT_EQ(hook(timer2_hook).count(), 0u);
    // Timer 1 is acknowledged by writing the image without its bit, 0x0C & ~0x04 = 0x08, and then
    // the full image again. Timer 2's bit stays set in both writes, so its interrupt is not
    // disturbed.
    EXPECT_EQ(card->values_written(0x45), (std::vector<u32>{0x08, 0x0C}));
}

TEST_F(gus_interrupts_test, a_line_above_7_also_acknowledges_the_master) {
    start_lines(11, 0);
    EXPECT_EQ(pic.mask[0], 0xFF & ~0x04);
    EXPECT_EQ(pic.mask[1], 0xFF & ~0x08);
    card->irq_line = 11;
    card->timer_status = 0x08;
    mem_write32(timer_control_image, 0x08);
    regs.if_ = 1;
    ASSERT_TRUE(card->deliver());
    EXPECT_EQ(hook(timer2_hook).count(), 1u);
    EXPECT_EQ(pic.in_service[0], 0);
    EXPECT_EQ(pic.in_service[1], 0);
}

TEST_F(gus_interrupts_test, status_0_calls_only_the_end_of_service_hook) {
    // The card has raised nothing, so the dispatcher reads a status of 0 and must still run the
    // end-of-service hook once.
    call(player_gus_dispatch_irq);
    EXPECT_EQ(hook(service_end_hook).count(), 1u);
    for (const auto& h : hooks) {
        if (h.get() == &hook(service_end_hook)) continue;
        EXPECT_EQ(h->count(), 0u);
    }
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
}

TEST_F(gus_interrupts_test, a_split_transfer_ends_after_its_second_piece) {
    start_lines(5, 5);
    mem_write32(transfer_channel, 1);
    const u32 record = dma_record::at(1);
    // Two pieces of 0x10 and 0x08 bytes from 0x1FFF0 and 0x20000.
    for (u32 i = 0; i < 0x18; ++i) mem_write8(0x1FFF0 + i, i);
    mem_write8(record + dma_record::state_flags, 0x12);
    regs.eax = 0x1FFF0;
    regs.edx = 2;
    regs.ebx = 0x18;
    regs.ecx = 1;
    mem_write8(record + dma_record::state_flags, 0);
    ASSERT_TRUE(call_guest(player_gus_start_pc_dma));
    ASSERT_EQ(regs.eax, 1u);
    // The PC side was started on its own, so the test itself sets the busy bit and the control
    // byte that the interrupt service works from when it restarts the card.
    mem_write32(dma_state, upload_running);
    mem_write8(record + dma_record::gus_dma_control, 0x80);
    card->set_voice_register(0, 0, 3);
    call(player_gus_set_dma_control, 0x80);
    card->run(1);
    regs.if_ = 1;
    ASSERT_TRUE(card->deliver());
    // The first end only leads on to the next piece, so the caller must not hear of it yet.
    EXPECT_EQ(hook(dma_done_hook).count(), 0u);
    EXPECT_EQ(mem_read8(record + dma_record::state_flags) & 0x06, 0x02) << "the second piece runs";
    EXPECT_EQ(mem_read32(record + dma_record::part_length), 8u);
    EXPECT_EQ(mem_read32(dma_state), upload_running);
    // 0xA1 is the record's 0x80 with bit 0x01, which starts the transfer, and 0x20, which asks for
    // an interrupt at its end. Without the latter the second piece would finish unnoticed.
    EXPECT_EQ(card->values_written(0x41).back(), 0xA1u) << "restarted";
    card->run(1);
    ASSERT_TRUE(card->deliver());
    ASSERT_EQ(hook(dma_done_hook).count(), 1u);
    EXPECT_EQ(hook(dma_done_hook).calls()[0].registers.eax, record);
    // The lengths of both pieces add up, 0x10 + 0x08.
    EXPECT_EQ(mem_read32(record + dma_record::done_length), 0x18u);
    EXPECT_EQ(mem_read8(record + dma_record::state_flags) & 0x02, 0);
    EXPECT_EQ(mem_read32(dma_state), 0u);
    EXPECT_EQ(card->dma_bytes(), 0x18u);
    // Control bit 0x80 makes the card invert the top bit of each byte as it arrives, so index 5 is
    // stored as 0x85.
    for (u32 i = 0; i < 0x18; ++i) EXPECT_EQ(card->dram(i), i ^ 0x80) << i;
}

TEST_F(gus_interrupts_test, each_kind_of_dma_end_clears_its_own_busy_bit_and_keeps_the_other) {
    mem_write32(transfer_channel, 1);
    mem_write32(sampling_channel, 3);
    struct row {
        const char* name;
        bool sampling;
        // One channel ends while the other stays busy. Its record is checked as well, so that a
        // service which took the wrong channel would fail here.
        u32 ended, running;  // channels
        u32 hook_word, other_hook_word;
        u32 busy_left;
    };
    const row rows[] = {
        {"card-memory transfer", false, 1, 3, dma_done_hook, sampling_done_hook, sampling_running},
        {"sampling transfer", true, 3, 1, sampling_done_hook, dma_done_hook, upload_running},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (u32 channel : {1u, 3u}) {
            mem_write8(dma_record::at(channel) + dma_record::state_flags, 0x12);
            // The finished part is added to what was done before: 0x100 + 0x40 = 0x140. The
            // running channel must stay at 0x100.
            mem_write32(dma_record::at(channel) + dma_record::done_length, 0x100);
            mem_write32(dma_record::at(channel) + dma_record::part_length, 0x40);
        }
        mem_write32(dma_state, upload_running | sampling_running);
        const u32 calls = hook(r.hook_word).count(), other_calls = hook(r.other_hook_word).count();
        card->raise_dma_interrupt(r.sampling);
        call(player_gus_service_dma);
        EXPECT_EQ(mem_read32(dma_state), r.busy_left);
        // Bit 0x02, the running mark, goes; 0x10 must survive the end of the transfer.
        EXPECT_EQ(mem_read8(dma_record::at(r.ended) + dma_record::state_flags), 0x10);
        EXPECT_EQ(mem_read32(dma_record::at(r.ended) + dma_record::done_length), 0x140u);
        EXPECT_EQ(mem_read8(dma_record::at(r.running) + dma_record::state_flags), 0x12);
        EXPECT_EQ(mem_read32(dma_record::at(r.running) + dma_record::done_length), 0x100u);
        ASSERT_EQ(hook(r.hook_word).count(), calls + 1);
        EXPECT_EQ(hook(r.hook_word).calls().back().registers.eax, dma_record::at(r.ended));
        EXPECT_EQ(hook(r.other_hook_word).count(), other_calls);
        EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
    }
}

TEST_F(gus_interrupts_test, a_dma_end_with_register_bit_6_clear_leaves_the_record) {
    const u32 record = dma_record::at(1);
    mem_write32(transfer_channel, 1);
    mem_write8(record + dma_record::state_flags, 0x12);
    mem_write32(dma_state, upload_running);
    // No DMA interrupt was raised, so bit 6 of the control register, the card's sign of a finished
    // transfer, reads clear. The record and the busy bit must then stay as they are, or a transfer
    // still running would be taken for done.
    call(player_gus_service_dma);
    EXPECT_EQ(mem_read8(record + dma_record::state_flags), 0x12);
    EXPECT_EQ(mem_read32(dma_state), upload_running);
    EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
}

}  // namespace
