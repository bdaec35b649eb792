// The DSP bytes of the rate and block start for each class of card (a test
// card records them), the 8237 and controller writes of the interrupt
// handler on the machine's models, the block mixers over a voice mixer that
// keeps its contract, and the whole double buffer on the machine's own
// Sound Blaster, 8237 and interrupt controller, heard in the sample ring.
#include <vector>

#include "game/sound/entries.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "host/dos/program_exec.h"
#include "runtime/entries.h"
#include "tests/game/sound/gus_card.h"
#include "tests/game/sound/sb_card.h"
#include "tests/support/fake_clock.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {
using namespace krnx;
using bytes = std::vector<u8>;
using writes = std::vector<sb_card::port_write>;
namespace sd = sound_driver_state;

// Runs the guest's Sound Blaster routines in growing circles: the rate and block commands, the
// interrupt handler with the mixers replaced, the mixers with the voice routine replaced, and then
// all of them together. The first three parts share a fixture that sets the port words and the two
// buffer halves, and read the results from a recording card, the 8237 model and guest memory.
// State passes between the routines through the sound driver's words: the current half, its index,
// the block's frames and the busy flag. The last part plays through the machine's own card and
// measures the output.
constexpr u32 half_0 = 0x2A340, half_1 = half_0 + 0x4000;

void set_rate(u32 rate, u32 time_constant, u32 frames) {
    mem_write32(sd::output_rate, rate);
    // The upper bytes hold junk, so a routine that sends more than the low byte of the time
    // constant is found out.
    mem_write32(sd::sb_time_constant, 0xABCDEF00 | time_constant);
    mem_write32(sd::block_frames, frames);
}

// Sets the two halves 16 KiB apart and keeps the index and the current half in step: index 0 goes
// with first, index 1 with first + 4000h. The handler reads both, so they must agree.
void set_halves(u32 first, u8 index) {
    mem_write32(sd::dma_halves, first);
    mem_write32(sd::dma_halves + 4, first + 0x4000);
    mem_write8(sd::dma_half_index, index);
    mem_write32(sd::dma_current_half, index ? first + 0x4000 : first);
}

class sb_transfer_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        reset_sound_blaster();
        set_sb_port_words(0x220, 7, 1);
        set_halves(half_0, 0);
    }
};

struct command_row {
    const char* name;
    u32 version, rate, time_constant, frames;
    bytes rate_bytes, block_bytes;
};

TEST_F(sb_transfer_test, each_card_gets_its_rate_and_block_commands) {
    // The rates lie on both sides of 23000, where the older cards change to the high-speed
    // commands: 22999 on 1.05 still gets 14h, 23000 gets 91h. Block lengths are samples less one,
    // low byte first: 216 mono frames give 215 (D7 00), while 216 stereo frames on an SB16 give
    // 431 (AF 01). An SB16 takes the rate itself, high byte first, so 15151 is sent as 3B 2F.
    const command_row rows[] = {
        {"sb16", 0x405, 15151, 190, 216, {0x41, 0x3B, 0x2F}, {0xC6, 0x20, 0xAF, 0x01}},
        {"sb16 fast", 0x405, 40000, 231, 285, {0x41, 0x9C, 0x40}, {0xC6, 0x20, 0x39, 0x02}},
        {"2.01", 0x201, 15151, 190, 216, {0x40, 0xBE}, {0x48, 0xD7, 0x00, 0x1C}},
        {"2.01 fast", 0x201, 23000, 213, 328, {0x40, 0xD5}, {0x48, 0x47, 0x01, 0x90}},
        {"1.05", 0x105, 22999, 212, 328, {0x40, 0xD4}, {0x14, 0x47, 0x01}},
        {"1.05 fast", 0x105, 23000, 213, 328, {0x40, 0xD5}, {0x48, 0x47, 0x01, 0x91}},
        {"pro", 0x302, 22727, 212, 162, {0x40, 0xD4}, {0x48, 0x43, 0x01, 0x1C}},
        {"pro fast", 0x302, 31250, 223, 223, {0x40, 0xDF}, {0x48, 0xBD, 0x01, 0x90}},
    };
    for (const command_row& r : rows) {
        SCOPED_TRACE(r.name);
        set_sb_class(r.version);
        set_rate(r.rate, r.time_constant, r.frames);
        // The version here does not matter, as the routines go by the flags from set_sb_class. A
        // new card for each row starts with an empty log.
        sb_card card(0x220, 0, 0);
        ASSERT_TRUE(call_guest(sb_set_rate_and_dma_page));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(card.dsp_bytes(), r.rate_bytes);
        // Channel 1, the half in page 2.
        EXPECT_EQ(card.machine_writes(), (writes{{0x0B, 0x49}, {0x83, 0x02}}));
        EXPECT_EQ(dma.channels[1].mode, 0x49);
        EXPECT_EQ(dma.channels[1].page, 2);

        // Drops the rate bytes, so the log that follows belongs to the block start alone.
        card.clear_log();
        ASSERT_TRUE(call_guest(sb_start_dsp_block));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(card.dsp_bytes(), r.block_bytes);
        EXPECT_TRUE(card.machine_writes().empty());
        EXPECT_EQ(card.write_status_reads(), r.block_bytes.size()) << "one ready read before each byte";
    }
}

// The handler's writes to the 8237 and the controllers, in order.
writes handler_writes(u32 channel, u32 address, u32 count, bool slave) {
    writes w = {{0x0A, static_cast<u8>(channel + 4)},
                {0x0C, 0},
                {static_cast<u16>(2 * channel), static_cast<u8>(address)},
                {static_cast<u16>(2 * channel), static_cast<u8>(address >> 8)},
                {static_cast<u16>(2 * channel + 1), static_cast<u8>(count)},
                {static_cast<u16>(2 * channel + 1), static_cast<u8>(count >> 8)},
                {0x0A, static_cast<u8>(channel)},
                {0x20, 0x20}};
    if (slave) w.push_back({0xA0, 0x20});
    return w;
}

class sb_handler_test : public sb_transfer_test {
protected:
    interrupt_doubles runtime;
    std::vector<u32> busy_seen;
    // The mixers are replaced by doubles that note the busy flag at the moment of the call, which
    // cannot be seen once the handler has returned.
    recording_double mono{sb_mix_mono_block, 0,
                          [this](const recorded_call&) { busy_seen.push_back(mem_read32(sb_state::sb_mix_busy)); }};
    recording_double stereo{sb_mix_stereo_block, 0,
                            [this](const recorded_call&) { busy_seen.push_back(mem_read32(sb_state::sb_mix_busy)); }};
};

struct handler_row {
    const char* name;
    u32 version, irq, channel, frames;
    u32 count;  // DMA count register
    bytes restart;
    bool stereo;
};

TEST_F(sb_handler_test, the_handler_rearms_the_channel_acknowledges_switches_halves_and_mixes_the_other) {
    // The count is the samples in a block less one, so 216 stereo frames give 431, and 108 stereo
    // frames give the same 215 as 216 mono ones. The rows cover IRQs on both controllers and three
    // DMA channels.
    const handler_row rows[] = {
        {"sb16", 0x405, 7, 1, 216, 431, {}, true},
        {"2.01", 0x201, 5, 3, 216, 215, {}, false},
        {"1.05", 0x105, 10, 1, 216, 215, {0x14, 0xD7, 0x00}, false},
        {"pro", 0x302, 15, 0, 108, 215, {}, true},
    };
    for (const handler_row& r : rows) {
        SCOPED_TRACE(r.name);
        set_sb_class(r.version);
        set_sb_port_words(0x220, r.irq, r.channel);
        set_rate(15151, 190, r.frames);
        set_halves(half_0, 0);
        // The doubles live through all rows, so calls are counted from these starting values.
        const u32 mono_calls = mono.count(), stereo_calls = stereo.count();
        const u32 data_segment_loads = runtime.load_data_segment.count();
        busy_seen.clear();
        sb_card card(0x220, 0, 0);
        regs.if_ = 1;
        // Gives each segment register a different selector and sets the direction flag, so that a
        // handler which fails to restore one of them is noticed.
        load_seg(seg_ds, flat_data2_selector);
        load_seg(seg_es, psp_selector);
        load_seg(seg_fs, environment_selector);
        load_seg(seg_gs, bios_data_selector);
        regs.df = 1;
        const guest_registers before = regs;
        deliver_int(sb_isr_address);

        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.esp, before.esp);
        EXPECT_EQ(regs.ds, flat_data2_selector);
        EXPECT_EQ(regs.es, psp_selector);
        EXPECT_EQ(regs.fs, environment_selector);
        EXPECT_EQ(regs.gs, bios_data_selector);
        EXPECT_EQ(regs.df, 1);
        EXPECT_EQ(regs.if_, 1);
        EXPECT_EQ(runtime.load_data_segment.count() - data_segment_loads, 1u);

        // The half mixed last, 2A340h, goes to the card.
        EXPECT_EQ(card.machine_writes(), handler_writes(r.channel, half_0, r.count, r.irq >= 8));
        EXPECT_EQ(dma.channels[r.channel].base_address, 0xA340);
        EXPECT_EQ(dma.channels[r.channel].base_count, r.count);
        EXPECT_EQ(dma.channels[r.channel].masked, 0);
        EXPECT_EQ(card.read_status_reads(), 1u) << "the DSP's interrupt acknowledged";
        EXPECT_EQ(card.dsp_bytes(), r.restart) << "only a single-cycle DSP is told again";
        EXPECT_EQ(mem_read8(sd::dma_half_index), 1);
        EXPECT_EQ(mem_read32(sd::dma_current_half), half_1);
        EXPECT_EQ(stereo.count() - stereo_calls, r.stereo ? 1u : 0u);
        EXPECT_EQ(mono.count() - mono_calls, r.stereo ? 0u : 1u);
        // The flag was 1 during the single mix and is cleared afterwards. Left at 1, it would keep
        // later interrupts from mixing.
        EXPECT_EQ(busy_seen, std::vector<u32>{1});
        EXPECT_EQ(mem_read32(sb_state::sb_mix_busy), 0u);
    }
}

TEST_F(sb_handler_test, successive_interrupts_give_the_card_the_two_halves_in_turn) {
    set_sb_class(0x201);
    set_rate(15151, 190, 216);
    set_halves(0x30000, 0);
    sb_card card(0x220, 0, 0);
    std::vector<u32> programmed, mixed;
    for (int n = 0; n < 4; ++n) {
        card.clear_log();
        deliver_int(sb_isr_address);
        const writes w = card.machine_writes();
        ASSERT_GE(w.size(), 4u);
        // Entries 2 and 3 follow the mask and the byte pointer reset and carry the address, low
        // byte first. The page is not in them, so 30000h shows as 0000h.
        programmed.push_back(u32{w[3].value} << 8 | w[2].value);
        mixed.push_back(mem_read32(sd::dma_current_half));
    }
    EXPECT_EQ(programmed, (std::vector<u32>{0x0000, 0x4000, 0x0000, 0x4000}));
    // The half mixed in one interrupt is the one programmed in the next: 34000h is mixed first and
    // appears as 4000h in the second interrupt.
    EXPECT_EQ(mixed, (std::vector<u32>{0x34000, 0x30000, 0x34000, 0x30000}));
}

TEST_F(sb_handler_test, a_handler_entered_during_a_mix_rearms_and_ends_the_interrupt_but_does_not_mix) {
    for (u32 irq : {7u, 10u}) {
        SCOPED_TRACE(irq);
        set_sb_class(0x201);
        set_sb_port_words(0x220, irq, 1);
        set_rate(15151, 190, 216);
        set_halves(half_0, 1);
        // Stands for an interrupt that arrives while an earlier one is still mixing.
        mem_write32(sb_state::sb_mix_busy, 1);
        sb_card card(0x220, 0, 0);
        const u32 calls = mono.count();
        deliver_int(sb_isr_address);
        EXPECT_EQ(mono.count(), calls);
        EXPECT_EQ(card.machine_writes(), handler_writes(1, half_1, 215, irq >= 8));
        EXPECT_EQ(card.read_status_reads(), 1u);
        // The halves change places even though nothing is mixed, so the next interrupt programs
        // half_0 with whatever it then holds.
        EXPECT_EQ(mem_read32(sd::dma_current_half), half_0);
        EXPECT_EQ(mem_read32(sb_state::sb_mix_busy), 1u) << "the mix in progress still owns it";
    }
}

// mix_voice_mono and mix_voice_stereo as their contract has it: words from
// EBX up to ECX, stored for EDX = 0 and added for EDX = 1; word i of voice
// v is voice_word(v, i).
i16 voice_word(u32 v, u32 i) { return static_cast<i16>((v * 0x1234 + i * 0x0777) & 0xFFFF) / 4; }
void mix_voice_contract(const recorded_call& call) {
    const u32 v = call.registers.eax;
    for (u32 a = call.registers.ebx, i = 0; a < call.registers.ecx; a += 2, ++i) {
        const u16 own = static_cast<u16>(voice_word(v, i));
        mem_write16(a, call.registers.edx ? static_cast<u16>(mem_read16(a) + own) : own);
    }
    mem_write32(voice_table::at(voice_table::position, v), mem_read32(voice_table::at(voice_table::position, v)) + 1);
}

class sb_mixer_test : public sb_transfer_test {
protected:
    recording_double voice_mono{mix_voice_mono, 0, mix_voice_contract};
    recording_double voice_stereo{mix_voice_stereo, 0, mix_voice_contract};
};

TEST_F(sb_mixer_test, sounding_voices_are_summed_and_the_high_bytes_packed_as_unsigned_samples) {
    struct row {
        bool stereo;
        u32 frames, count, statics, entry;
        recompiled_fn* mixer;
    };
    for (const row& r : {row{false, 7, 7, sb_mix_statics::mono, sb_mix_mono_block_address, &sb_mix_mono_block},
                         row{true, 7, 14, sb_mix_statics::stereo, sb_mix_stereo_block_address, &sb_mix_stereo_block}}) {
        SCOPED_TRACE(r.stereo ? "stereo" : "mono");
        mem_write32(sd::block_frames, r.frames);
        for (u32 v = 0; v < 8; ++v) mem_write32(voice_table::at(voice_table::position, v), 0);
        // A voice sounds when its position is not zero. Leaving gaps between the three shows that
        // the mixer skips silent voices and that the first sounding one, not voice 0, is the one
        // to store.
        for (u32 v : {2u, 5u, 7u}) mem_write32(voice_table::at(voice_table::position, v), 0x500000 + v * 0x100);
        for (u32 i = 0; i < 64; ++i) mem_write8(half_0 + i, 0xEE);
        const recording_double& voice = r.stereo ? voice_stereo : voice_mono;
        const u32 before = voice.count();
        guest_memory_snapshot snapshot(0, 0x1000000);
        ASSERT_TRUE(call_guest(*r.mixer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_ebp}));

        ASSERT_EQ(voice.count() - before, 3u);
        const u32 voices[] = {2, 5, 7};
        for (u32 n = 0; n < 3; ++n) {
            const recorded_call& c = voice.calls()[before + n];
            EXPECT_EQ(c.registers.eax, voices[n]);
            EXPECT_EQ(c.registers.ebx, half_0);
            // The voices are mixed as 16-bit words in the half itself, so a block needs twice its
            // final size there: 14 bytes for 7 mono samples.
            EXPECT_EQ(c.registers.ecx, half_0 + 2 * r.count);
            EXPECT_EQ(c.registers.edx, n == 0 ? 0u : 1u) << "the first voice stores, the others add";
            EXPECT_EQ(c.return_address, r.entry);
        }
        for (u32 j = 0; j < r.count; ++j) {
            const u16 sum = static_cast<u16>(voice_word(2, j) + voice_word(5, j) + voice_word(7, j));
            // For sample 0 the voices give 2330 + 5825 + 8155 = 16310 (3FB6h); the high byte 3Fh
            // with its top bit flipped is BFh, the unsigned form. Packing in place works from the
            // front, because byte j comes from the word at 2 * j and so does not overwrite a word
            // still to be read.
            EXPECT_EQ(mem_read8(half_0 + j), static_cast<u8>((sum >> 8) ^ 0x80)) << "sample " << j;
        }
        EXPECT_EQ(mem_read32(r.statics + sb_mix_statics::count), r.count);
        EXPECT_EQ(mem_read32(r.statics + sb_mix_statics::mixed), 1u);
        EXPECT_EQ(mem_read32(r.statics + sb_mix_statics::voice), 8u);
        EXPECT_EQ(mem_read32(r.statics + sb_mix_statics::byte_index), r.count);
        // Allowed are the mixed words, the mixer's own statics, the eight position dwords and a
        // little stack.
        EXPECT_EQ(snapshot.writes_outside({{half_0, 2 * r.count},
                                           {r.statics, sb_mix_statics::size},
                                           {voice_table::position, 32},
                                           {program_.initial_esp - 64, 64}}),
                  "");
    }
}

TEST_F(sb_mixer_test, with_no_voice_sounding_the_block_is_silence_in_whole_dwords) {
    struct row {
        recompiled_fn* mixer;
        u32 frames, filled;
    };
    // The fill is rounded up to whole dwords: 3 stereo frames are 6 bytes and fill 8, and 1 mono
    // frame fills 4. Up to three bytes after the block are thus set to 80h, the middle level of
    // unsigned samples.
    for (const row& r : {row{&sb_mix_mono_block, 6, 8}, row{&sb_mix_mono_block, 8, 8}, row{&sb_mix_mono_block, 1, 4},
                         row{&sb_mix_stereo_block, 6, 12}, row{&sb_mix_stereo_block, 3, 8}}) {
        SCOPED_TRACE(r.frames);
        mem_write32(sd::block_frames, r.frames);
        for (u32 i = 0; i < 64; ++i) mem_write8(half_0 + i, 0xEE);
        ASSERT_TRUE(call_guest(*r.mixer));
        EXPECT_EQ(voice_mono.count() + voice_stereo.count(), 0u);
        for (u32 i = 0; i < 64; ++i) EXPECT_EQ(mem_read8(half_0 + i), i < r.filled ? 0x80 : 0xEE) << i;
    }
}

// ---- the whole cycle on the machine's card ---------------------------------------

// What the sound API's restart does with these routines: the first block
// mixed, output halted, rate and page, the channel armed, the DSP started.
void start_output() {
    const u32 flags = pushf_value();
    // Interrupts stay off until the flags come back at the end, so the handler cannot run on a
    // half-programmed channel.
    cli();
    // Mixes into the current half without switching. The first interrupt therefore programs the
    // same half once more, which is why the first block is heard twice.
    EXPECT_TRUE(call_guest(sb_mix_mono_block));
    const u16 write_port = static_cast<u16>(mem_read32(sb_state::sb_port_write));
    for (int n = 0; n < 4; ++n) {
        // D0h halts 8-bit output on the DSP, and 5 written to 0Ah masks DMA channel 1.
        port_out8(write_port, 0xD0);
        port_out8(0x0A, 5);
    }
    EXPECT_TRUE(call_guest(sb_set_rate_and_dma_page));
    // The 8237 moves one byte more than its count register says. One byte a frame holds for mono,
    // which the test asserts before it calls this.
    const u32 half = mem_read32(sd::dma_current_half), count = mem_read32(sd::block_frames) - 1;
    // The byte pointer is reset first, then address and count go out low byte first, and the
    // channel is unmasked last, when both are complete.
    for (const auto& [port, value] :
         {std::pair<u16, u32>{0x0C, 0}, {0x02, half}, {0x02, half >> 8}, {0x03, count}, {0x03, count >> 8}, {0x0A, 1}})
        port_out8(port, static_cast<u8>(value));
    // Reading this port acknowledges an interrupt that the DSP may still have pending.
    port_in8(static_cast<u16>(mem_read32(sb_state::sb_port_read_status)));
    EXPECT_TRUE(call_guest(sb_start_dsp_block));
    popf_value(flags);
}

class sb_cycle_test : public timed_game_fixture {
protected:
    interrupt_doubles runtime;
    recording_double delay{rt_delay};
    // Each block the mixer asks for is one level: the k-th block mixed holds
    // levels[k] throughout.
    std::vector<i16> levels = {0x4000, -0x4000, 0x2000, -0x2000, 0x1000};
    u32 blocks_mixed = 0;
    // One voice sounds in this test, so one call is one block and the counter picks its level. A
    // constant level lets the blocks be told apart in the output.
    recording_double voice{mix_voice_mono, 0, [this](const recorded_call& c) {
                               const i16 level = levels[blocks_mixed++ % levels.size()];
                               for (u32 a = c.registers.ebx; a < c.registers.ecx; a += 2)
                                   mem_write16(a, static_cast<u16>(level));
                           }};
};

TEST_F(sb_cycle_test, the_machines_card_plays_each_mixed_half_the_first_twice_and_the_mask_comes_back) {
    build_psp(0x2000, "", "C:\\BIN\\KRNX.EXE");
    write_guest_text(sb_state::sb_environment_name, "BLASTER");
    mem_write32(sb_state::sb_max_dsp_version, 0x302);
    ASSERT_TRUE(call_guest(sb_detect));
    ASSERT_EQ(regs.eax, 1u);
    ASSERT_EQ(mem_read32(sb_state::sb_mono), 1u);
    // Bit 7 is set, so IRQ 7 starts masked. Installing the handler clears that bit (B8h to 38h),
    // and removing it must bring it back.
    pic.mask[0] = 0xB8;
    ASSERT_TRUE(call_guest(sb_install_isr));
    EXPECT_EQ(pic.mask[0], 0x38);
    // IRQ 7 arrives at vector 08h + 7 = 0Fh.
    EXPECT_EQ(get_pm_vector(0x0F), sb_isr_address);

    set_rate(15151, 190, 216);
    set_halves(0x30000, 0);
    mem_write32(voice_table::at(voice_table::position, 3), 0x500000);
    start_output();
    EXPECT_EQ(sb_dsp.time_constant, 190);
    EXPECT_EQ(sb_dsp.block_length, 215u);
    EXPECT_EQ(sb_dsp.auto_init, 1);

    // About 629 frames at 44100 Hz per block of 216 samples at 15151.5 Hz;
    // a time slice every 4 frames delivers the card's interrupts.
    const u32 first = sample_ring.write;
    // 44100 * 216 / 15151.5 is about 628.7 frames a block, so this runs for five blocks. The
    // unsigned difference stays right even if the write counter wraps.
    while (sample_ring.write - first < 5 * 629) {
        // Interrupts are taken between steps of 4 frames, so a block can end a few frames late;
        // the tolerances below leave room for that.
        mix_frames(4);
        time_slice();
    }
    std::vector<i16> left;
    for (u32 i = first; i != sample_ring.write; ++i)
        left.push_back(sample_ring.frames[i & (sample_ring_frames - 1)][0]);
    EXPECT_EQ(pic.in_service[0], 0) << "every interrupt ended";
    // Runs of one value: the speaker's level is 3/4 of the DAC's.
    std::vector<std::pair<i16, u32>> runs;
    for (i16 s : left) {
        if (runs.empty() || runs.back().first != s)
            runs.push_back({s, 1});
        else
            ++runs.back().second;
    }
    std::vector<std::pair<i16, u32>> plateaus;
    for (const auto& run : runs)
        if (run.second > 100) plateaus.push_back(run);
    ASSERT_GE(plateaus.size(), 4u);
    // 4000h at three quarters is 16384 * 3 / 4 = 12288, and 2000h likewise gives 6144.
    EXPECT_EQ(plateaus[0].first, 12288) << "the first block";
    EXPECT_NEAR(plateaus[0].second, 2 * 629, 8) << "played twice";
    EXPECT_EQ(plateaus[1].first, -12288);
    EXPECT_NEAR(plateaus[1].second, 629, 4);
    EXPECT_EQ(plateaus[2].first, 6144);
    EXPECT_NEAR(plateaus[2].second, 629, 4);
    // The recording stops around the end of this fifth block, so its level is checked but not its
    // length.
    EXPECT_EQ(plateaus[3].first, -6144);

    ASSERT_TRUE(call_guest(sb_remove_isr));
    EXPECT_EQ(pic.mask[0], 0xB8);
    EXPECT_EQ(get_pm_vector(0x0F), 0u) << "the default handler again";
    EXPECT_EQ(sb_dsp.dma_active, 0) << "reset";
    EXPECT_EQ(dma.channels[1].masked, 1);
}

}  // namespace
