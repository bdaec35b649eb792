// The PC speaker driver over the real retrace timer, interval timer and
// port dispatch, with the writes to port 61h and PIT channel 2 recorded
// (the host ignores both): voices served in turn, volume as duty, pitch to
// PIT counts, patterns and their loops, the default pattern, resets, the
// start and the stop; and the GUS's 16-bit address halving.
#include <vector>

#include "host/core/ports.h"
#include "host/devices/pit.h"
#include "player/sound/entries.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound/speaker_pattern.h"
#include "tests/player/player_image.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/player/sound/register_checks.h"

namespace {

using namespace zuzi;
namespace voice = speaker_voice_record;

// Most tests start the driver with init, lay out patterns in guest memory with pattern, hand
// voices to them with play, then step the driver with tick and read the port writes it returns.
// tone_count and closed sort those writes into a sounding tick and a silent one. Two tests go
// through real timer interrupts, and a derived fixture replaces port 61h so that its read value
// can be chosen. This address is where pattern steps are stored, in areas of 1000h bytes, one for
// each pattern index.
constexpr u32 steps = 0x600000;

class pc_speaker_test : public player_interrupts_fixture {
protected:
    void SetUp() override {
        player_interrupts_fixture::SetUp();
        // The default pattern's step comes from the player's image, so without this data a voice
        // on that pattern would have nothing valid to play.
        write_player_image_data();
    }
    // init opens the timer and adds a client, so tests that start the driver once per table row go
    // through here to avoid piling up opens and clients from earlier rows.
    void restart_timer() {
        TearDown();
        SetUp();
    }
    void init(u32 count) {
        regs.eax = count;
        // Copied after the argument is loaded, so the comparison covers the registers exactly as
        // the routine received them.
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(player_speaker_init));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 1u);
        // Drops the writes made by the start itself, so a test sees only what follows.
        recorded_port_writes.clear();
    }
    // number counts from 1: number n plays the pattern at table index n - 1, and 0 asks for the
    // default pattern. EAX and EDX are not checked afterwards.
    void play(u32 v, u32 number, u32 volume, u32 period) {
        regs.eax = v;
        regs.edx = number;
        regs.ebx = volume;
        regs.ecx = period;
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(player_speaker_play));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    // One tick; the port writes it made.
    std::vector<port_write> tick() {
        recorded_port_writes.clear();
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(player_speaker_tick));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The tick returns a timer divisor in EAX, the same 5965 that the PIT runs with after
        // init.
        EXPECT_EQ(regs.eax, 5965u);
        return recorded_port_writes;
    }
    // A pattern of n steps (value step_value + i, or the given ones) under
    // name index `index` with its loop at step `loop`.
    static void pattern(u32 index, u32 n, u32 loop, u32 scale = 0x10000, u32 step_value = 0x10000) {
        // An area holds 1024 steps of four bytes; a longer pattern would run into the next index's
        // area.
        const u32 first = steps + 0x1000 * index;
        // Every step gets the same value. Tests that need a tune or a rest overwrite single steps
        // afterwards.
        for (u32 i = 0; i < n; ++i) mem_write32(first + 4 * i, step_value);
        const u32 entry = speaker_pattern_table::at(index);
        mem_write32(entry + speaker_pattern::first_step, first);
        mem_write32(entry + speaker_pattern::loop_start, first + 4 * loop);
        // The end is exclusive, the address just after the last step.
        mem_write32(entry + speaker_pattern::end, first + 4 * n);
        mem_write32(entry + speaker_pattern::pitch_scale, scale);
    }
    // The step index voice v stands at in the pattern of `index`.
    static u32 step_of(u32 v, u32 index) {
        // Meaningful only while voice v plays the pattern at this index. On any other pattern the
        // unsigned difference is an arbitrary large number.
        return (mem_read32(voice::at(v) + voice::step) - steps - 0x1000 * index) / 4;
    }
    // The PIT channel 2 count of a tick that sounded.
    static u32 tone_count(const std::vector<port_write>& w) {
        EXPECT_EQ(w.size(), 4u);
        // EXPECT_EQ does not stop the function, so this return guards the indexing below. The
        // value given back cannot be mistaken for a 16-bit count.
        if (w.size() != 4) return 0xFFFFFFFF;
        // The write's own flag is put into the expected value, so the comparison ignores it and
        // the helper works with interrupts on or off.
        EXPECT_EQ(w[0], (port_write{0x61, 0x23, w[0].interrupt_flag})) << "the gate opened first";
        EXPECT_EQ(w[1].port, 0x43);
        EXPECT_EQ(w[1].value, 0xb6u);
        EXPECT_EQ(w[2].port, 0x42);
        EXPECT_EQ(w[3].port, 0x42);
        // Low byte first: 97h then 0Ah make 0A97h, which is 2711.
        return w[2].value | w[3].value << 8;
    }
    static bool closed(const std::vector<port_write>& w) {
        // True only for a single write of 20h to port 61h. An empty list gives false, and the
        // empty() test keeps w[0] from being read in that case.
        return w == std::vector<port_write>{{0x61, 0x20, w.empty() ? u8(0) : w[0].interrupt_flag}};
    }
};

TEST_F(pc_speaker_test, init_resets_the_voices_opens_the_timer_and_adds_the_tick) {
    // A recognisable value planted before the start, to show which field the reset leaves alone.
    mem_write32(voice::at(1) + voice::pitch_scale, 0x1234);
    init(3);
    EXPECT_EQ(mem_read32(speaker_voice_count), 3u);
    EXPECT_EQ(mem_read32(speaker_next_voice), 0u);
    for (u32 v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(mem_read32(voice::at(v) + voice::frequency), 600u);
        EXPECT_EQ(mem_read32(voice::at(v) + voice::step), speaker_default_pattern::first);
        EXPECT_EQ(mem_read32(voice::at(v) + voice::loop_start), speaker_default_pattern::first);
        EXPECT_EQ(mem_read32(voice::at(v) + voice::end), speaker_default_pattern::end);
        EXPECT_EQ(mem_read32(voice::at(v) + voice::volume), 0u);
    }
    EXPECT_EQ(mem_read32(voice::at(1) + voice::pitch_scale), 0x1234u) << "the reset keeps the scale";
    EXPECT_EQ(mem_read32(retrace_timer_state::open_count), 1u);
    // The timer's own chain client takes slot 0, so the driver's tick is found in slot 1.
    EXPECT_EQ(mem_read32(retrace_timer_state::client_count), 2u);
    EXPECT_EQ(mem_read32(retrace_timer_client::at(1) + retrace_timer_client::routine), player_speaker_tick_address);
    EXPECT_EQ(pit.divisor, 5965u);
}

TEST_F(pc_speaker_test, a_voice_count_outside_1_to_4_is_clamped) {
    struct row {
        i32 asked;
        u32 kept;
    };
    // The count is treated as signed: -3 becomes 1, whereas an unsigned comparison would have made
    // it 4.
    for (const row r : {row{0, 1}, row{-3, 1}, row{4, 4}, row{9, 4}}) {
        SCOPED_TRACE(r.asked);
        restart_timer();
        // Records the reset passes over keep this filler, and the snapshot below proves that it
        // touches just the voices in use.
        fill_guest_memory(0x5a, voice::first, voice::size * voice::capacity);
        // An index beyond every voice. Left in place, it would send the first tick to a record
        // that does not exist.
        mem_write32(speaker_next_voice, 7);
        guest_memory_snapshot snapshot(voice::first, speaker_next_voice + 8);
        init(static_cast<u32>(r.asked));
        EXPECT_EQ(mem_read32(speaker_voice_count), r.kept);
        EXPECT_EQ(snapshot.writes_outside({{voice::first, voice::size * r.kept}, {speaker_next_voice, 4}}), "");
        EXPECT_EQ(mem_read32(speaker_next_voice), 0u);
        // Every tick serves a voice that was reset.
        for (u32 t = 0; t < 2 * r.kept; ++t) EXPECT_TRUE(closed(tick())) << "volume 0 is silent";
    }
}

TEST_F(pc_speaker_test, voices_are_served_in_turn_and_each_moves_on_by_the_voice_count) {
    init(3);
    // Forty steps are plenty: each voice is served twice and reaches step 6, so no loop interferes
    // with the counting.
    for (u32 v = 0; v < 3; ++v) pattern(v, 40, 0);
    for (u32 v = 0; v < 3; ++v) play(v, v + 1, 64, 8136);
    std::vector<u32> served;
    for (u32 t = 0; t < 6; ++t) {
        // All three positions are noted before the tick, since the voice served is recognised only
        // by its step having moved.
        const u32 before[3] = {step_of(0, 0), step_of(1, 1), step_of(2, 2)};
        tick();
        for (u32 v = 0; v < 3; ++v)
            if (step_of(v, v) != before[v]) {
                served.push_back(v);
                // A voice is served on every third tick, so it must skip three steps to keep its
                // pattern at one step per tick.
                EXPECT_EQ(step_of(v, v), before[v] + 3);
            }
    }
    EXPECT_EQ(served, (std::vector<u32>{0, 1, 2, 0, 1, 2}));
}

TEST_F(pc_speaker_test, volume_is_clamped_and_sounds_on_its_share_of_the_ticks) {
    init(1);
    struct row {
        i32 asked;
        u32 kept;
    };
    for (const row r : {row{-5, 0}, row{100, 64}, row{48, 48}}) {
        // A nonzero duty planted before each call, so the 0 found later must come from the call.
        mem_write32(voice::at(0) + voice::duty, 99);
        regs.eax = 0;
        regs.edx = static_cast<u32>(r.asked);
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(player_speaker_set_volume));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The clamped volume comes back in EDX, so EDX is missing from the registers kept.
        EXPECT_EQ(regs.edx, r.kept);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::volume), r.kept);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::duty), 0u) << "cleared";
    }
    // 48: three of every four ticks sound.
    pattern(0, 8, 0);
    mem_write32(voice::at(0) + voice::step, steps);
    std::vector<bool> sounded;
    for (u32 t = 0; t < 8; ++t) sounded.push_back(!closed(tick()));
    // This fits a running sum that starts at 0, gains 48 a tick, and sounds and drops by 64 on
    // reaching 64: 48 is silent, then 96, 80 and 64 sound and leave 0 for the next round.
    EXPECT_EQ(sounded, (std::vector<bool>{false, true, true, true, false, true, true, true}));
    // A voice that is not one of the driver's is left alone.
    guest_memory_snapshot snapshot;
    // With one voice started, 1 is the first number out of range and FFFFFFFFh is -1, which a
    // signed upper-bound check alone would let through.
    for (const u32 v : {1u, 0xFFFFFFFFu}) {
        regs.eax = v;
        regs.edx = 10;
        ASSERT_TRUE(call_guest(player_speaker_set_volume));
        regs.eax = v;
        regs.edx = 100;
        ASSERT_TRUE(call_guest(player_speaker_set_period));
    }
    EXPECT_EQ(snapshot.writes_outside({guest_stack_area}), "");
}

TEST_F(pc_speaker_test, periods_and_steps_give_the_pit_counts_of_their_tones) {
    init(1);
    // Steps and the pitch scale are factors with 16 fraction bits: 10000h is 1.0 and 20000h,
    // written into the second step, is 2.0, an octave higher.
    pattern(0, 2, 0, 0x10000, 0x10000);
    mem_write32(steps + 4, 0x20000);
    // The period is turned into hertz by division: 3579968 / 8136 gives 440.
    play(0, 1, 64, 8136);
    EXPECT_EQ(mem_read32(voice::at(0) + voice::frequency), 440u);
    // 1193180 / 440 = 2711.8, cut to 2711.
    EXPECT_EQ(tone_count(tick()), 2711u) << "440 Hz";
    EXPECT_EQ(tone_count(tick()), 1355u) << "880 Hz";
    // Half the scale halves the tone.
    mem_write32(voice::at(0) + voice::pitch_scale, 0x8000);
    EXPECT_EQ(tone_count(tick()), 5423u) << "220 Hz";
    // A period of 0 changes nothing.
    regs.eax = 0;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(player_speaker_set_period));
    EXPECT_EQ(mem_read32(voice::at(0) + voice::frequency), 440u);

    struct row {
        i32 hz;
        std::vector<port_write> writes;
    };
    // 10 Hz would need a count of 119318, which does not fit 16 bits and is sent as 0, the
    // counter's longest period. 2 MHz gives a quotient of 0, raised to 1. For 0 or a negative
    // frequency nothing is written, which also avoids dividing by zero.
    const row rows[] = {
        {10, {{0x43, 0xb6, 1}, {0x42, 0, 1}, {0x42, 0, 1}}},
        {2000000, {{0x43, 0xb6, 1}, {0x42, 1, 1}, {0x42, 0, 1}}},
        {0, {}},
        {-1, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.hz);
        recorded_port_writes.clear();
        regs.eax = static_cast<u32>(r.hz);
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(player_speaker_set_tone));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(recorded_port_writes, r.writes);
    }
    EXPECT_EQ(pit.divisor, 5965u) << "channel 0 untouched";
}

TEST_F(pc_speaker_test, a_pattern_plays_from_its_first_step_and_then_repeats_its_loop) {
    struct row {
        u32 voices;
        std::vector<u32> steps;
    };
    // The loop starts at step 4 and the end is 10. Two voices move two steps at a time, so after
    // step 8 the position reaches 10 and returns to 4.
    const row rows[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 5, 6, 7, 8, 9, 4}},
        {2, {0, 2, 4, 6, 8, 4, 6, 8, 4}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.voices);
        restart_timer();
        init(r.voices);
        pattern(0, 10, 4);
        // Step i multiplies the base tone by i + 1. With the 100 Hz period below, the step being
        // played can be told from the tone: step 4 sounds at 500 Hz, a count of 2386.
        for (u32 i = 0; i < 10; ++i) mem_write32(steps + 4 * i, 0x10000 * (i + 1));
        play(0, 1, 64, 3579968 / 100);
        std::vector<u32> seen;
        for (u32 t = 0; t < r.steps.size() * r.voices; ++t) {
            // Read before the tick, which sounds the current step and then moves on.
            const u32 at = step_of(0, 0);
            const std::vector<port_write> w = tick();
            // Voice 0 has only the ticks whose number divides by the voice count; the others serve
            // a voice still at volume 0.
            if (t % r.voices != 0) continue;
            seen.push_back(at);
            EXPECT_EQ(tone_count(w), 1193180 / (100 * (at + 1))) << "step " << at;
        }
        EXPECT_EQ(seen, r.steps);
    }
}

TEST_F(pc_speaker_test, rests_close_the_gate_and_the_default_pattern_plays_for_0_and_unloaded_numbers) {
    init(1);
    pattern(2, 3, 0, 0x20000);
    // Overwrites the middle step, 2000h being the area of index 2 and 4 the offset of its second
    // step.
    mem_write32(steps + 0x2000 + 4, speaker_pattern::rest);
    play(0, 3, 64, 8136);
    EXPECT_EQ(mem_read32(voice::at(0) + voice::pitch_scale), 0x20000u);
    EXPECT_EQ(tone_count(tick()), 1355u);
    EXPECT_TRUE(closed(tick())) << "the rest";
    EXPECT_EQ(tone_count(tick()), 1355u);
    // 0 asks for the default, while 1 and 384 are the first and last valid numbers, whose table
    // slots hold no pattern here.
    for (const u32 number : {0u, 1u, 384u}) {
        SCOPED_TRACE(number);
        // Puts the voice on a loaded pattern with a doubled scale first, so that each field
        // compared below must really be replaced.
        play(0, 3, 64, 8136);
        play(0, number, 32, 4068);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::step), speaker_default_pattern::first);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::loop_start), speaker_default_pattern::first);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::end), speaker_default_pattern::end);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::pitch_scale), 0x10000u);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::volume), 32u);
        EXPECT_EQ(mem_read32(voice::at(0) + voice::frequency), 880u);
    }
    // The default step is the image's: the voice's own frequency.
    play(0, 0, 64, 8136);
    EXPECT_EQ(tone_count(tick()), 2711u);
    EXPECT_EQ(mem_read32(voice::at(0) + voice::step), speaker_default_pattern::first) << "one step, looping";
    // 385, -1 and a voice outside the driver change nothing at all.
    guest_memory_snapshot snapshot;
    // 385 is one past the last number. The volume and period that come with it must be ignored
    // too, not just the pattern.
    play(0, 385, 10, 100);
    play(0, 0xFFFFFFFF, 10, 100);
    play(1, 0, 10, 100);
    play(0xFFFFFFFF, 0, 10, 100);
    EXPECT_EQ(snapshot.writes_outside({guest_stack_area}), "");
}

TEST_F(pc_speaker_test, reset_samples_silences_every_voice_and_forgets_every_pattern) {
    init(2);
    pattern(0, 4, 0);
    // Index 383 is the last slot, so a clearing loop that stopped one short would be noticed.
    pattern(383, 4, 0);
    play(0, 1, 64, 8136);
    play(1, 384, 64, 8136);
    const guest_registers before = regs;
    ASSERT_TRUE(call_guest(player_speaker_reset_samples));
    EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    for (u32 v = 0; v < 2; ++v) EXPECT_EQ(mem_read32(voice::at(v) + voice::volume), 0u);
    for (u32 i = 0; i < speaker_pattern_table::count; ++i)
        EXPECT_EQ(mem_read32(speaker_pattern_table::at(i) + speaker_pattern::first_step), 0u) << i;
    // A first step of 0 is enough to mark a slot as empty, so the other fields keep their old
    // contents: four steps of four bytes end at steps + 16.
    EXPECT_EQ(mem_read32(speaker_pattern_table::at(0) + speaker_pattern::end), steps + 16) << "only the first step";
    for (u32 t = 0; t < 4; ++t) EXPECT_TRUE(closed(tick()));
}

TEST_F(pc_speaker_test, shutdown_closes_the_gate_and_takes_the_tick_out_of_the_timer) {
    init(1);
    // Raises the open count to 2. Shutdown then cannot stop the timer itself, and the test can see
    // whether the tick is still called.
    ASSERT_TRUE(call_guest(retrace_timer_open));  // another user keeps the timer open
    play(0, 0, 64, 8136);
    recorded_port_writes.clear();
    const guest_registers before = regs;
    ASSERT_TRUE(call_guest(player_speaker_shutdown));
    EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(writes_to(0x61), (std::vector<port_write>{{0x61, 0x20, 1}})) << "bit 0 clear, bit 1 as read";
    EXPECT_EQ(mem_read32(retrace_timer_state::open_count), 1u);
    EXPECT_EQ(mem_read32(retrace_timer_state::client_count), 1u) << "only the chain client";
    // The timer runs on for its other user; the gate stays shut.
    recorded_port_writes.clear();
    run_timer_interrupts(5);
    // No write to port 61h during five interrupts means the tick has gone from the client list; a
    // tick writes to that port even when silent.
    EXPECT_TRUE(writes_to(0x61).empty());
    // A new start registers the tick once.
    init(1);
    EXPECT_EQ(mem_read32(retrace_timer_state::client_count), 2u);
    ASSERT_TRUE(call_guest(player_speaker_shutdown));
    ASSERT_TRUE(call_guest(retrace_timer_close));
    EXPECT_EQ(mem_read32(retrace_timer_state::open_count), 0u);
    // The last close returns the PIT to its full period of 65536.
    EXPECT_EQ(pit.divisor, 65536u);
}

// Port 61h as a test sets it: reads give the chosen value (the machine's own
// port reads 20h, no bit of the gate or the data set).
u8 port_61_value = 0;
// Claims the one port, leaving the timer's ports 42h and 43h to their usual handling.
bool claims_port_61(u16 port) { return port == 0x61; }
u8 read_port_61(u16) { return port_61_value; }
// Writes leave port_61_value as it is, so what a routine writes never affects what the next one
// reads.
void write_port_61(u16, u8) {}
constexpr port_device port_61_device = {claims_port_61, read_port_61, write_port_61};

class pc_speaker_port_test : public pc_speaker_test {
protected:
    void SetUp() override {
        pc_speaker_test::SetUp();
        // Plugged in after the base set-up and removed before the base tear-down, so the driver's
        // start in a test body already reads the chosen value.
        plug_port_device(&port_61_device);
    }
    void TearDown() override {
        plug_port_device(nullptr);
        pc_speaker_test::TearDown();
    }
    // The value the routine wrote to port 61h after reading `read`; also
    // its EAX, and the one write it makes.
    static u32 written_after_reading(recompiled_fn routine, u8 read) {
        port_61_value = read;
        recorded_port_writes.clear();
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(routine));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(recorded_port_writes.size(), 1u);
        // Checked again after the EXPECT, because w[0] must exist before it is read. The return
        // value lies outside a byte and so matches no expected row.
        if (recorded_port_writes.size() != 1 || recorded_port_writes[0].port != 0x61) return 0xFFFFFFFF;
        EXPECT_EQ(regs.eax, recorded_port_writes[0].value) << "EAX = the value written";
        return recorded_port_writes[0].value;
    }
};

TEST_F(pc_speaker_port_test, off_clears_only_the_gate_bit_and_on_sets_the_gate_and_data_bits) {
    struct row {
        u8 read, off, on;
    };
    // Off gives the value read AND FEh, on gives it OR 3: 01h becomes 00h and 03h, FCh becomes FCh
    // and FFh. The rows with bit 0 or bit 1 alone tell a real bit operation from a fixed value
    // being written.
    for (const row r : {row{0xF3, 0xF2, 0xF3}, row{0x03, 0x02, 0x03}, row{0xFF, 0xFE, 0xFF}, row{0x01, 0x00, 0x03},
                        row{0x02, 0x02, 0x03}, row{0xFC, 0xFC, 0xFF}, row{0x20, 0x20, 0x23}, row{0x00, 0x00, 0x03}}) {
        // Widened to u32 because a u8 would be streamed as a character.
        SCOPED_TRACE(::testing::Message() << std::hex << "read " << u32{r.read});
        EXPECT_EQ(written_after_reading(player_speaker_off, r.read), r.off) << "bit 0 cleared, bits 1-7 as read";
        EXPECT_EQ(written_after_reading(player_speaker_on, r.read), r.on) << "bits 0 and 1 set, bits 2-7 as read";
    }
}

TEST_F(pc_speaker_port_test, shutdown_keeps_the_data_bit_and_the_upper_bits_of_port_61h) {
    init(1);
    // The port's usual 20h has the data bit clear, so it could not show whether shutdown keeps
    // that bit; F3h can.
    port_61_value = 0xF3;
    recorded_port_writes.clear();
    ASSERT_TRUE(call_guest(player_speaker_shutdown));
    ASSERT_EQ(writes_to(0x61).size(), 1u);
    EXPECT_EQ(writes_to(0x61)[0].value, 0xF2u) << "bit 0 clear, bits 1-7 as read";
}

TEST_F(pc_speaker_test, the_tick_runs_once_per_retrace_timer_interrupt) {
    init(2);
    play(0, 0, 64, 8136);
    play(1, 0, 64, 4068);
    recorded_port_writes.clear();
    // Four interrupts over two voices give each voice two turns, and their tones an octave apart
    // tell them apart in the counts.
    run_timer_interrupts(4);
    std::vector<u32> counts;
    const std::vector<port_write> w = writes_to(0x42);
    // Each tone is a low and a high byte to port 42h, so the writes are taken in pairs; the bound
    // keeps a lone last byte from being read past.
    for (std::size_t i = 0; i + 1 < w.size(); i += 2) counts.push_back(w[i].value | w[i + 1].value << 8);
    EXPECT_EQ(counts, (std::vector<u32>{2711, 1355, 2711, 1355}));
    for (const port_write& p : recorded_port_writes) EXPECT_EQ(p.interrupt_flag, 0) << "inside the handler";
}

TEST_F(pc_speaker_test, gus_addresses_of_16_bit_samples_are_halved_inside_their_bank) {
    struct row {
        u32 in, out;
    };
    // Bits 18 and 19 select a 256K bank and stay in place, while the 18 bits below are halved:
    // 7FFFEh is bank 40000h plus 3FFFEh, giving 40000h + 1FFFFh = 5FFFFh. Bits above 19 are
    // dropped, so FFFFFFFFh yields C0000h + 1FFFFh = DFFFFh.
    for (const row r : {row{0, 0}, row{2, 1}, row{0x3FFFF, 0x1FFFF}, row{0x40000, 0x40000}, row{0x7FFFE, 0x5FFFF},
                        row{0xFFFFFFFF, 0xDFFFF}}) {
        regs.eax = r.in;
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(player_gus_convert_address16));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, r.out) << std::hex << r.in;
    }
}

}  // namespace
