// The Sound Blaster stream over the real code of the driver and the sound
// system's services, on the machine's DSP, 8237, interrupt controllers,
// DOS vectors, DPMI pools and time slice on the fake clock: the interrupt
// test, the start in both transfer modes, the refills at the block
// interrupts, the stop; the start's bounds and half sizes; each handler and
// entry on its own.
#include <algorithm>
#include <string>
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/memory_pools.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/bios.h"
#include "host/devices/sound_blaster.h"
#include "player/main/entries.h"
#include "player/sound/entries.h"
#include "player/sound/raster_colour_flag.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/sb_driver_state.h"
#include "tests/player/sound_cards/sb_driver_fixture.h"
#include "runtime/entries.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;
namespace state = sb_driver_state;
namespace buffer = sb_dma_buffer;
namespace caps = sb_capability_set;

// IRQ 0 to 7 arrive at vectors 8 to 0Fh, so this is the card's IRQ 7.
constexpr u32 card_vector = 0x0F;
constexpr u32 bios_tick_us = 54925;

// One call of the refill callback.
struct refill {
    u32 address, length;
};

class player_sb_stream_test : public player_sb_driver_test {
protected:
    void SetUp() override {
        player_sb_driver_test::SetUp();
        fake_clock_read_step = 100;  // the clock moves on while the guest polls
        // Three blocks a second: at 21739 Hz a half is 21739 / 3 = 7246 bytes, the number seen
        // throughout these tests.
        mem_write16(state::refill_rate, 3);
        mem_write32(state::refill_callback, audio_refill_callback_address);
    }
    // The refill callback (the player's, replaced): each part filled with
    // the number of the call.
    std::vector<refill> refills;
    // The call is noted before the fill, so the first part is filled with 1. The writes go through
    // guest memory and therefore show in snapshots, which lets a test catch a refill outside the
    // buffer.
    recording_double callback{audio_refill_callback, 0, [this](const recorded_call& call) {
                                  refills.push_back({call.registers.eax, call.registers.edx});
                                  for (u32 i = 0; i < call.registers.edx; ++i)
                                      mem_write8(call.registers.eax + i, static_cast<u8>(refills.size()));
                              }};

    // Arguments go in EAX, EDX, EBX and ECX. The result is the rate the card really plays, which
    // can differ from the one asked for, or 0 when the start failed.
    u32 init(u32 rate, u32 port, u32 dma, u32 irq) {
        regs.eax = rate;
        regs.edx = port;
        regs.ebx = dma;
        regs.ecx = irq;
        cycle_budget = 1;  // time slices from the first back edge on
        EXPECT_TRUE(call_guest(player_sb_init));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // The stop may change EAX alone among the general registers checked here.
    void shutdown() {
        mark_registers();
        EXPECT_TRUE(call_guest(player_sb_shutdown));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The card at 220h on IRQ 7 and channel 1, the buffer at 30000h, as a
    // start leaves them.
    static void set_card_words() {
        mem_write16(state::base_port, 0x220);
        mem_write16(state::dma_channel, 1);
        mem_write16(state::irq, 7);
        mem_write32(buffer::first_half, 0x30000);
    }
    // The machine on for a time in slices of a millisecond.
    static void run_for(u64 us) {
        for (u64 t = 0; t < us; t += 1000) {
            fake_clock_now += 1000;
            time_slice();
        }
    }
};

// DSP bytes up to the first 14h FFh 00h, the number of those, and the rest.
struct dsp_log {
    std::vector<u32> before;
    u32 restarts = 0;
    std::vector<u32> after;
};
// Splitting lets a test compare the fixed bytes exactly while the number of restarts, which
// depends on timing, is checked by range. For E1 14 E7 03 14 FF 00 14 FF 00 E1 the first part is
// E1 14 E7 03, the restarts are 2 and the rest is E1. Without a restart all bytes are in the first
// part.
dsp_log split_restarts(const std::vector<u32>& bytes) {
    const std::vector<u32> restart = {0x14, 0xFF, 0x00};
    dsp_log log;
    auto at = std::search(bytes.begin(), bytes.end(), restart.begin(), restart.end());
    log.before.assign(bytes.begin(), at);
    while (at != bytes.end() && std::equal(restart.begin(), restart.end(), at)) {
        ++log.restarts;
        at += 3;
    }
    log.after.assign(at, bytes.end());
    return log;
}

// Both modes run on one machine without a reset between them, so the second pass also shows that
// the first stop left the driver able to start again.
TEST_F(player_sb_stream_test, a_start_at_22050_hz_tests_the_line_plays_both_halves_by_turns_and_the_stop_restores_it) {
    for (const u32 mode : {auto_initialised_case, single_cycle_case}) {
        SCOPED_TRACE(mode);
        const bool auto_mode = mode == auto_initialised_case;
        use_version_case(mode);
        refills.clear();
        recorded_port_writes.clear();
        mark_registers();
        const u32 ticks_before = mem_read32(bda_tick_count);

        // The card counts in whole microseconds per sample. 1000000 / 22050 is a little over 45
        // and is rounded up to 46, so the rate never exceeds the request: 1000000 / 46 = 21739.
        EXPECT_EQ(init(22050, 0x220, 1, 7), 21739u);
        const dsp_log log = split_restarts(dsp_bytes());
        // The test is played with the speaker off (D3h). Time constant 9Ch is 256 - 100, or 10000
        // Hz, and length 03E7h means 1000 bytes, as the DSP takes the length less one: a first
        // block of a tenth of a second.
        EXPECT_EQ(log.before, (std::vector<u32>{0xE1, 0xD3, 0x40, 0x9C, 0x14, 0xE7, 0x03}));
        EXPECT_GE(log.restarts, 4u) << "the test entry restarts 256 bytes at every interrupt";
        EXPECT_LE(log.restarts, 6u);
        // The speaker goes on (D1h), D2h is 256 - 46, and 1C4Dh is 7246 - 1, low byte first. In
        // the auto-initialised list the first 1Ch is the high byte of that length and the second
        // is the command that starts the transfer; the single-cycle list has command and length
        // together after 14h.
        const std::vector<u32> start_auto = {0xE1, 0xD0, 0xE1, 0xD1, 0x40, 0xD2, 0x48, 0x4D, 0x1C, 0x1C};
        const std::vector<u32> start_single = {0xE1, 0xD0, 0xE1, 0xD1, 0x40, 0xD2, 0x14, 0x4D, 0x1C};
        EXPECT_EQ(log.after, auto_mode ? start_auto : start_single);
        EXPECT_LE(mem_read32(bda_tick_count) - ticks_before, 5u) << "the interrupts came well within 36 ticks";

        const u32 first = mem_read32(buffer::first_half);
        EXPECT_EQ(mem_read32(buffer::half_size), 7246u);
        EXPECT_EQ(mem_read32(buffer::second_half), first + 7246);
        // The 8237 counts in 16 bits beside a fixed page register, so a transfer cannot cross a 64
        // KB boundary. The check covers two halves of the largest size, not just the 7246 bytes in
        // use.
        EXPECT_EQ(first >> 16, (first + 2 * player_image::sb_largest_half - 1) >> 16);
        EXPECT_EQ(get_pm_vector(card_vector), auto_mode ? player_sb_auto_isr_address : player_sb_single_isr_address);
        EXPECT_EQ(pic.mask[0] & 0x80, 0) << "IRQ 7 unmasked";
        ASSERT_EQ(refills.size(), 2u) << "both halves filled at the start";
        EXPECT_EQ(refills[0].address, first);
        EXPECT_EQ(refills[1].address, first + 7246);

        // About three refills a second, on alternate halves, each the half
        // that has just played.
        const u32 count_before = mem_read32(state::interrupt_count);
        // Two seconds at 21739 / 7246 blocks a second give six interrupts; one either way is
        // allowed for the position at the start.
        run_for(2000000);
        EXPECT_GE(refills.size(), 2u + 5u);
        EXPECT_LE(refills.size(), 2u + 7u);
        for (u32 n = 2; n < refills.size(); ++n) {
            SCOPED_TRACE(n);
            // Calls 0 and 1 filled the buffer at the start. Call 2 comes at the end of the first
            // half, so even calls belong to the first half and odd ones to the second.
            EXPECT_EQ(refills[n].address, n % 2 == 0 ? first : first + 7246);
            EXPECT_EQ(refills[n].length, 7246u);
        }
        // One refill for each interrupt, neither lost nor doubled.
        EXPECT_EQ(mem_read32(state::interrupt_count) - count_before, refills.size() - 2);

        recorded_port_writes.clear();
        shutdown();
        // E1h comes with the reset, then the speaker goes off and the transfer is halted.
        EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0xE1, 0xD3, 0xD0}));
        EXPECT_EQ(get_pm_vector(card_vector), 0u) << "the vector as it was: not hooked";
        EXPECT_EQ(pic.mask[0] & 0x80, 0x80) << "IRQ 7 masked";
        EXPECT_EQ(dma.channels[1].masked, 1);
        const u32 after_stop = static_cast<u32>(refills.size());
        // A stream still running would have refilled about three times in this second.
        run_for(1000000);
        EXPECT_EQ(refills.size(), after_stop) << "silent after the stop";
    }
}

// The buffer is placed for the largest half the start may compute, not for
// the half size at the first interrupt test: with 2048 at first and 8192 the
// largest, the 7246-byte halves at 22050 Hz stay inside it, and the block
// allocated next keeps every byte.
TEST_F(player_sb_stream_test, the_halves_of_a_start_stay_inside_the_buffer_allocated_by_the_first_test) {
    // The premise of the test: if these two initial values were equal, a buffer placed for the
    // wrong one would go unnoticed.
    EXPECT_EQ(mem_read32(buffer::half_size), 2048u);
    EXPECT_EQ(mem_read32(state::largest_half), 8192u);
    // The conventional memory in use up to 1F000h, so that the buffer's
    // block straddles the page boundary 20000h.
    const u32 next = pool_alloc(conventional_pool, 16);
    ASSERT_NE(pool_alloc(conventional_pool, 0x1F000 - next - 16), 0u);
    guest_memory_snapshot snapshot(0, 0xA0000);

    EXPECT_EQ(init(22050, 0x220, 1, 7), 21739u);
    const u32 first = mem_read32(buffer::first_half);
    // Two halves of 8192 from 1F000h would cross 20000h. One largest half further on, 21000h to
    // 24FFFh lies in one page and inside the block.
    EXPECT_EQ(first, 0x21000u) << "block 1F000h-26FFFh: the second start";
    const u32 ring = pool_alloc(conventional_pool, 0x10000);  // what open_avi takes next
    EXPECT_EQ(ring, 0x27000u);
    // A pattern in the neighbouring block; with numbered refills of small values, a write past the
    // buffer would change it.
    for (u32 i = 0; i < 0x100; ++i) mem_write8(ring + i, 0xC3);
    run_for(3000000);
    EXPECT_GE(refills.size(), 10u);
    // Besides the buffer, just the BIOS tick count and the test's own pattern may differ in
    // conventional memory.
    EXPECT_EQ(snapshot.writes_outside({{first, 2 * 8192}, {bda_tick_count, 4}, {ring, 0x100}}), "");
    for (u32 i = 0; i < 0x100; ++i) ASSERT_EQ(mem_read8(ring + i), 0xC3);
}

TEST_F(player_sb_stream_test, no_room_in_one_page_inside_the_block_fails_the_start_with_nothing_installed) {
    // Two halves now need 60000 bytes. From 1F000h they cross 20000h, and from 30000 bytes further
    // on, 26530h, they cross 30000h, so neither start can serve.
    mem_write32(state::largest_half, 30000);
    const u32 next = pool_alloc(conventional_pool, 16);
    ASSERT_NE(pool_alloc(conventional_pool, 0x1F000 - next - 16), 0u);
    recorded_port_writes.clear();
    EXPECT_EQ(init(22050, 0x220, 1, 7), 0u);
    // The index doubles as the mark for "no buffer", so it must still say so after a failed
    // allocation.
    EXPECT_EQ(mem_read32(buffer::half_index), buffer::not_allocated);
    EXPECT_EQ(get_pm_vector(card_vector), 0u);
    EXPECT_TRUE(writes_to(0x21).empty());
    EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0xE1})) << "only the reset";
}

TEST_F(player_sb_stream_test, a_line_or_channel_out_of_range_returns_0_before_any_port) {
    struct row {
        u32 dma, irq;
    };
    // Lines above 7 and channels 4 and 5 are refused. FFFF0004h is refused for its low word, 4,
    // which ties in with the accepted FFFF0001h below.
    for (const row& r : {row{1, 8}, row{1, 0xFFFFFFFF}, row{5, 7}, row{0xFFFF0004, 7}}) {
        SCOPED_TRACE(r.irq);
        SCOPED_TRACE(r.dma);
        recorded_port_writes.clear();
        guest_memory_snapshot snapshot(0, 0x420000);
        EXPECT_EQ(init(22050, 0x220, r.dma, r.irq), 0u);
        EXPECT_TRUE(recorded_port_writes.empty());
        // Not one word of driver state may change before the check, only the stack of the call.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
    }
    // Only the low 16 bits of the channel count.
    EXPECT_EQ(init(22050, 0x220, 0xFFFF0001, 7), 21739u);
}

// The card raises IRQ 7 whatever the environment says: with I5 the test
// hears nothing for 36 BIOS ticks and puts everything back.
TEST_F(player_sb_stream_test, a_line_the_card_does_not_raise_fails_after_36_ticks_with_everything_restored) {
    port_out8(0x21, 0xA5);
    port_out8(0xA1, 0x3C);
    const u32 ticks_before = mem_read32(bda_tick_count);
    EXPECT_EQ(init(22050, 0x220, 1, 5), 0u);
    // At 18.2 ticks a second the wait is about two seconds. The equality is exact: the test
    // neither gives up early nor waits on.
    EXPECT_EQ(mem_read32(bda_tick_count) - ticks_before, 36u);
    EXPECT_EQ(mem_read32(state::interrupt_count), 0u);
    EXPECT_EQ(pic.mask[0], 0xA5);
    EXPECT_EQ(pic.mask[1], 0x3C);
    EXPECT_EQ(get_pm_vector(8 + 5), 0u);
    EXPECT_EQ(dma.channels[1].masked, 1);
    EXPECT_EQ(sb_dsp.dma_active, 0) << "the DSP reset";
    EXPECT_TRUE(refills.empty());
    const std::vector<u32> bytes = dsp_bytes();
    // Whatever the test sent before, it ends with a reset and a halt of the transfer.
    EXPECT_EQ(std::vector<u32>(bytes.end() - 2, bytes.end()), (std::vector<u32>{0xE1, 0xD0}));
}

// The road of the movie sound: the sound system reads the card from the
// environment and starts the stream; the system's value plays, one naming
// a line the card does not raise leaves the stream off.
TEST_F(player_sb_stream_test, the_sound_system_starts_the_stream_where_the_environment_says) {
    std::string value;
    // The lambda refers to the local string, so each row changes what the environment says without
    // a new double.
    recording_double getenv(rt_getenv, 0, [&](const recorded_call&) {
        write_guest_string(0x500000, value.c_str());
        regs.eax = 0x500000;
    });
    recording_double mixer_shutdown(player_mixer_sb_shutdown);
    mem_write32(sound_device_settings::sb_stream_rate, 22050);
    // player_sound_init takes the wanted devices as bits in EAX and returns the bits that did not
    // start: 0 on success, 512 when the stream failed.
    struct row {
        const char* value;
        u32 not_started, rate;
    };
    for (const row& r : {row{"A220 I7 D1 T4", 0, 21739}, row{"A220 I5 D1 T4", 512, 0}}) {
        SCOPED_TRACE(r.value);
        value = r.value;
        refills.clear();
        port_out8(0x21, 0xB8);
        regs.eax = 512;
        cycle_budget = 1;
        ASSERT_TRUE(call_guest(player_sound_init));
        EXPECT_EQ(regs.eax, r.not_started);
        EXPECT_EQ(mem_read32(sound_device_settings::sb_rate_in_use), r.rate);
        // The IRQ read from the environment stays in the settings even when the start fails; the
        // rate in use, 0, is what tells that nothing plays.
        EXPECT_EQ(mem_read32(sound_device_settings::sb_irq), r.not_started ? 5u : 7u);
        run_for(1000000);
        if (r.not_started) {
            EXPECT_TRUE(refills.empty());
            EXPECT_EQ(pic.mask[0], 0xB8) << "the masks as they were";
            continue;
        }
        // Two fills at the start and about three more in the second that has passed; two of those
        // are enough.
        EXPECT_GE(refills.size(), 2u + 2u);
        ASSERT_TRUE(call_guest(player_sound_shutdown));
        // The failing row leaves the loop before this point, so one call is the total for the
        // test.
        EXPECT_EQ(mixer_shutdown.count(), 1u);
        EXPECT_EQ(pic.mask[0], 0xB8);
        EXPECT_EQ(get_pm_vector(card_vector), 0u);
    }
}

// The start over doubles of the test, the reset and the preparation, on the
// machine's DSP: bounds, half sizes, the mono switch.
class player_sb_start_test : public player_sb_stream_test {
protected:
    recording_double test{player_sb_test_irq, 0, [](const recorded_call&) { regs.eax = 1; }};
    recording_double reset{player_sb_reset_dsp, 0, [](const recorded_call&) { regs.eax = 1; }};
    recording_double prepare{player_sb_prepare_buffer, 0, [](const recorded_call&) { regs.eax = 1; }};
    recording_double mono{player_sb_set_mono};
    void SetUp() override {
        player_sb_stream_test::SetUp();
        // The real interrupt test would store port, channel, line and buffer; its double does not,
        // so they are set here.
        set_card_words();
    }
};

TEST_F(player_sb_start_test, the_rate_is_bounded_by_the_card_and_the_half_is_one_refill_period) {
    struct row {
        u32 rate, refill_rate;
        const caps::version_case& set;
        i32 largest;
        u8 time_constant;
        u32 result, half;
    };
    // The rate is bounded first, as a signed number: FFFFFFFFh is -1 and becomes the lowest, 4000.
    // The half is the rate in effect over the refill rate, an odd quotient raised to even: 10000 /
    // 3 = 3333 gives 3334, 8000 / 3 = 2666 stays. 4000 / 200 = 20 is raised to 128. The largest
    // half is applied last and wins over that minimum, as the row with 100 shows.
    const row rows[] = {
        {8000, 3, caps::cases[2], 8192, 0x83, 8000, 2666},   {10000, 3, caps::cases[2], 8192, 0x9C, 10000, 3334},
        {3000, 3, caps::cases[2], 8192, 0x06, 4000, 1334},   {4000, 200, caps::cases[2], 8192, 0x06, 4000, 128},
        {44100, 3, caps::cases[2], 8192, 0xD2, 21739, 7246}, {44100, 3, caps::cases[4], 65536, 0xE9, 43478, 14492},
        {22050, 3, caps::cases[2], 4000, 0xD2, 21739, 4000}, {0xFFFFFFFF, 3, caps::cases[1], 8192, 0x06, 4000, 1334},
        {22050, 3, caps::cases[2], 100, 0xD2, 21739, 100},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.rate);
        SCOPED_TRACE(r.half);
        mem_write16(caps::lowest_rate, r.set.lowest_rate);
        mem_write16(caps::highest_rate, r.set.highest_rate);
        mem_write16(caps::auto_initialise, r.set.auto_initialise);
        mem_write16(caps::mono_switch, r.set.mono_switch);
        mem_write16(state::refill_rate, r.refill_rate);
        mem_write32(state::largest_half, static_cast<u32>(r.largest));
        // Starts at 1 so that the 0 checked below must have been written by the start.
        mem_write32(buffer::half_index, 1);
        refills.clear();
        recorded_port_writes.clear();
        EXPECT_EQ(init(r.rate, 0x220, 1, 7), r.result);
        EXPECT_EQ(sb_dsp.time_constant, r.time_constant);
        EXPECT_EQ(mem_read16(state::rate_in_effect), r.result);
        EXPECT_EQ(mem_read32(buffer::half_size), r.half);
        EXPECT_EQ(mem_read32(buffer::second_half), 0x30000 + r.half);
        EXPECT_EQ(mem_read32(buffer::half_index), 0u);
        ASSERT_EQ(refills.size(), 2u);
        EXPECT_EQ(refills[1].address, 0x30000 + r.half);
        EXPECT_EQ(refills[1].length, r.half);
        // The test is handed the same port, channel and line, but in EAX, EDX and EBX, as it takes
        // no rate.
        const recorded_call& t = test.calls().back();
        EXPECT_EQ(t.registers.eax, 0x220u);
        EXPECT_EQ(t.registers.edx, 1u);
        EXPECT_EQ(t.registers.ebx, 7u);
        EXPECT_EQ(t.return_address, player_sb_init_address);
    }
    // One of the nine rows uses the fifth version case; the other sets must not cause the call.
    EXPECT_EQ(mono.count(), 1u) << "the card of the 16-bit set switched to mono";
}

TEST_F(player_sb_start_test, without_a_refill_callback_both_halves_start_silent) {
    mem_write32(state::refill_callback, 0);
    // The bound of 22000 lowers 22050, yet the result is the same: 1000000 / 22000 also rounds up
    // to 46.
    mem_write16(caps::lowest_rate, 4000);
    mem_write16(caps::highest_rate, 22000);
    for (u32 i = 0; i < 0x4000; ++i) mem_write8(0x30000 + i, 0x11);
    EXPECT_EQ(init(22050, 0x220, 1, 7), 21739u);
    EXPECT_TRUE(refills.empty());
    // Unsigned 8-bit samples rest at 80h; zeros would be full deflection. The byte after the
    // second half keeps its 11h, so the fill has the exact length.
    for (u32 i = 0; i < 2 * 7246; ++i) ASSERT_EQ(mem_read8(0x30000 + i), 0x80) << i;
    EXPECT_EQ(mem_read8(0x30000 + 2 * 7246), 0x11);
}

TEST_F(player_sb_start_test, a_failing_step_ends_the_start_with_0) {
    for (recording_double* failing : {&test, &reset, &prepare}) {
        // This inner double replaces the fixture's for one pass of the loop; the other two steps
        // go on answering 1, so a single failure is tested at a time.
        recording_double fails(failing == &test    ? player_sb_test_irq
                               : failing == &reset ? player_sb_reset_dsp
                                                   : player_sb_prepare_buffer,
                               0, [](const recorded_call&) { regs.eax = 0; });
        recorded_port_writes.clear();
        EXPECT_EQ(init(22050, 0x220, 1, 7), 0u);
        EXPECT_TRUE(dsp_bytes().empty());
        EXPECT_TRUE(writes_to(0x21).empty()) << "the line untouched";
    }
}

// The handlers on their own, over the machine's DSP and 8237.
class player_sb_handler_test : public player_sb_stream_test {
protected:
    void SetUp() override {
        player_sb_stream_test::SetUp();
        set_card_words();
        // Halves of 2048 bytes at 30000h and 30800h, with the first marked as playing.
        mem_write32(buffer::second_half, 0x30000 + 0x800);
        mem_write32(buffer::half_size, 0x800);
        mem_write32(buffer::half_index, 0);
        // A start other than 0, so that a handler that set the counter instead of adding to it
        // would be noticed.
        mem_write32(state::interrupt_count, 41);
    }
    // The port record is cleared first, so the checks after it see the writes of one handler run.
    // A failing ASSERT ends this helper, not the test that called it.
    void handle(recompiled_fn handler) {
        recorded_port_writes.clear();
        mark_registers();
        ASSERT_TRUE(call_guest(handler));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(player_sb_handler_test, single_cycle_blocks_start_the_other_half_and_refill_the_one_that_finished) {
    struct row {
        u32 started, refilled, index;
    };
    u32 count = 41;
    // The rows depend on each other: each leaves the index the next one starts from, 0, 1, 0, 1.
    // With index 0 the first half has finished, so 30800h is started and 30000h refilled.
    for (const row& r : {row{0x30800, 0x30000, 1}, row{0x30000, 0x30800, 0}, row{0x30800, 0x30000, 1}}) {
        SCOPED_TRACE(r.started);
        sb_dsp.irq_pending = 1;
        handle(player_sb_handle_single_block);
        EXPECT_EQ(sb_dsp.irq_pending, 0) << "acknowledged";
        // Length 07FFh is 2048 - 1: a whole half, where the test handler plays 256 bytes.
        EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0x14, 0xFF, 0x07}));
        EXPECT_EQ(u32{dma.channels[1].page} << 16 | dma.channels[1].base_address, r.started);
        EXPECT_EQ(refills.back().address, r.refilled);
        EXPECT_EQ(refills.back().length, 0x800u);
        EXPECT_EQ(mem_read32(buffer::half_index), r.index);
        EXPECT_EQ(mem_read32(state::interrupt_count), ++count);
        EXPECT_EQ(writes_to(0x20), (std::vector<port_write>{{0x20, 0x67, 0}}));
        EXPECT_TRUE(writes_to(0x3C9).empty()) << "no raster colour without the flag";
    }
}

TEST_F(player_sb_handler_test, auto_initialised_blocks_refill_the_half_the_dma_is_not_reading) {
    struct row {
        u32 position, refilled, index;
    };
    // The half is chosen from the 8237's position, not from the stored index. 30800h is the first
    // byte of the second half, so the first is refilled; 307FFh is the last byte of the first, so
    // the second is. The index then names the half that was refilled.
    for (const row& r :
         {row{0x30800, 0x30000, 0}, row{0x307FF, 0x30800, 1}, row{0x30000, 0x30800, 1}, row{0x30FFF, 0x30000, 0}}) {
        SCOPED_TRACE(r.position);
        dma.channels[1].page = static_cast<u8>(r.position >> 16);
        // The full address is split as the hardware keeps it, the page beside a 16-bit counter.
        dma.channels[1].current_address = static_cast<u16>(r.position);
        handle(player_sb_handle_auto_block);
        EXPECT_TRUE(dsp_bytes().empty()) << "nothing reprogrammed";
        EXPECT_EQ(refills.back().address, r.refilled);
        EXPECT_EQ(mem_read32(buffer::half_index), r.index);
        EXPECT_EQ(writes_to(0x20), (std::vector<port_write>{{0x20, 0x67, 0}}));
    }
    // 41 at the start and one for each of the four rows.
    EXPECT_EQ(mem_read32(state::interrupt_count), 45u);
}

TEST_F(player_sb_handler_test, the_raster_colour_marks_the_work_of_each_handler) {
    mem_write32(raster_colour_flag, 1);
    struct row {
        recompiled_fn handler;
        // 63 is full brightness in the 6-bit DAC: red for the block handlers, green for the test
        // handler.
        u32 red, green;
        u16 last_port;  // the block handlers end the interrupt after the black, the test handler before
    };
    for (const row& r : {row{player_sb_handle_single_block, 63, 0, 0x20}, row{player_sb_handle_auto_block, 63, 0, 0x20},
                         row{player_sb_handle_test_irq, 0, 63, 0x3C9}}) {
        handle(r.handler);
        std::vector<u32> dac;
        for (const port_write& w : recorded_port_writes)
            if (w.port == 0x3C8 || w.port == 0x3C9) dac.push_back(w.value);
        // Two rounds of colour number and three components: number 0 in the handler's colour, then
        // number 0 in black.
        EXPECT_EQ(dac, (std::vector<u32>{0, r.red, r.green, 0, 0, 0, 0, 0}));
        EXPECT_EQ(recorded_port_writes.back().port, r.last_port);
    }
}

TEST_F(player_sb_handler_test, the_test_handler_restarts_256_bytes_from_the_first_half) {
    // A line of the second controller, so that the handler has to end the interrupt at both.
    mem_write16(state::irq, 10);
    handle(player_sb_handle_test_irq);
    EXPECT_EQ(dsp_bytes(), (std::vector<u32>{0x14, 0xFF, 0x00}));
    // 30000h splits into page 3 and address 0. The index is not consulted for the test block, and
    // no half is refilled.
    EXPECT_EQ(dma.channels[1].base_address, 0x0000);
    EXPECT_EQ(dma.channels[1].page, 3);
    EXPECT_EQ(mem_read32(state::interrupt_count), 42u);
    EXPECT_TRUE(refills.empty());
    EXPECT_EQ(writes_to(0x20), (std::vector<port_write>{{0x20, 0x62, 0}}));
    EXPECT_EQ(writes_to(0xA0), (std::vector<port_write>{{0xA0, 0x62, 0}})) << "60h + IRQ - 8";
}

TEST_F(player_sb_handler_test, the_entries_run_their_handler_with_interrupts_on_and_the_data_selectors) {
    // The handler is held by the address of its variable, so the double replaces the variable
    // itself and not a copy in the row.
    struct row {
        recompiled_fn entry;
        recompiled_fn* handler;
        u32 return_address;
    };
    for (const row& r : {row{player_sb_single_isr, &player_sb_handle_single_block, player_sb_single_isr_address},
                         row{player_sb_auto_isr, &player_sb_handle_auto_block, player_sb_auto_isr_address},
                         row{player_sb_test_isr, &player_sb_handle_test_irq, player_sb_test_isr_address}}) {
        SCOPED_TRACE(r.return_address);
        guest_registers seen{};
        recording_double handler(*r.handler, 0, [&](const recorded_call& call) { seen = call.registers; });
        // A selector that differs from the 178h expected inside the handler, so that loading and
        // restoring both show.
        load_seg(seg_ds, 0x17f);
        load_seg(seg_es, 0x17f);
        // Direction flag set and interrupts off, the opposite of what the handler must see, and
        // what must be back after the return.
        regs.df = 1;
        regs.if_ = 0;
        mark_registers();
        // Flags and code selector are pushed as an interrupt would push them. The 8 in the call
        // accounts for these two dwords, which the entry's return takes off the stack beyond the
        // return address.
        push32(pushf_value());
        push32(regs.cs);
        ASSERT_TRUE(call_guest(r.entry, 8));
        ASSERT_EQ(handler.count(), 1u);
        EXPECT_EQ(handler.calls()[0].return_address, r.return_address);
        EXPECT_EQ(seen.if_, 1);
        EXPECT_EQ(seen.df, 0);
        EXPECT_EQ(seen.ds, 0x178);
        EXPECT_EQ(seen.es, 0x178);
        // EAX is in this list, unlike the handlers' own: interrupted code expects it unchanged, so
        // the entry has to save it.
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.ds, 0x17f);
        EXPECT_EQ(regs.es, 0x17f);
        EXPECT_EQ(regs.if_, 0) << "the flags of the interrupt back";
        EXPECT_EQ(regs.df, 1);
    }
}

TEST_F(player_sb_handler_test, a_refill_without_a_callback_is_silence_through_memset) {
    mem_write32(state::refill_callback, 0);
    for (u32 i = 0; i < 0x20; ++i) mem_write8(0x30000 + i, 0x11);
    regs.eax = 0x30004;
    regs.edx = 0x10;
    ASSERT_TRUE(call_guest(player_sb_refill_half));
    EXPECT_TRUE(preserved({reg_ebx, reg_esi, reg_edi, reg_ebp}));
    // The part filled is 30004h to 30013h; the bytes on both sides keep 11h, which shows start and
    // length to be exact.
    for (u32 i = 0; i < 0x20; ++i) EXPECT_EQ(mem_read8(0x30000 + i), i >= 4 && i < 0x14 ? 0x80 : 0x11) << i;
    EXPECT_TRUE(refills.empty());

    mem_write32(state::refill_callback, audio_refill_callback_address);
    mark_registers();
    regs.eax = 0x30004;
    regs.edx = 0x10;
    ASSERT_TRUE(call_guest(player_sb_refill_half));
    ASSERT_EQ(refills.size(), 1u);
    // The return address shows that the callback was called from the refill routine itself.
    EXPECT_EQ(callback.calls()[0].return_address, player_sb_refill_half_address);
    EXPECT_EQ(refills[0].address, 0x30004u);
    EXPECT_EQ(refills[0].length, 0x10u);
}

TEST_F(player_sb_handler_test, the_setters_keep_the_callback_and_the_clamped_refill_rate) {
    mark_registers();
    regs.eax = 0x12345678;
    ASSERT_TRUE(call_guest(player_sb_set_refill_callback));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x12345678u);
    EXPECT_EQ(mem_read32(state::refill_callback), 0x12345678u);
    struct row {
        u32 asked, kept;
    };
    // The rate is kept within 1 to 280 and compared as signed: FFFFFFFBh is -5 and becomes 1, not
    // 280.
    for (const row& r : {row{0, 1}, row{300, 280}, row{280, 280}, row{3, 3}, row{0xFFFFFFFB, 1}}) {
        SCOPED_TRACE(r.asked);
        // The pattern in the upper half must survive, since the driver's refill rate is 16 bits
        // wide.
        mem_write32(state::refill_rate, 0xAAAAAAAA);
        regs.eax = r.asked;
        ASSERT_TRUE(call_guest(player_sb_set_refill_rate));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.kept);
        EXPECT_EQ(mem_read32(state::refill_rate), 0xAAAA0000u | r.kept) << "a word";
    }
}

TEST_F(player_sb_handler_test, the_stop_masks_a_line_that_was_open_before_the_start) {
    port_out8(0x21, 0x00);
    shutdown();
    EXPECT_EQ(pic.mask[0], 0x80);
    EXPECT_EQ(writes_to(0x20), (std::vector<port_write>{{0x20, 0x67, 0}}));
}

}  // namespace
