// The software mixer against a mixer written here from its description: the
// three mix loops over every sample count up to three groups (the single
// samples first, the patched immediates, the stride), advance_voice's
// segment ends and loops, and player_mix_voices over chunks of 1 to 9 from a
// tick routine, segment ends inside chunks, step 0, sums past 255 and
// volume 65, with the chunk lengths and tick times of the default tick and
// of a real rate.
#include <algorithm>
#include <functional>
#include <vector>

#include "player/sound/entries.h"
#include "player/sound/mixer_instance.h"
#include "player/sound/mixer_loop_code.h"
#include "player/sound/mixer_voice.h"
#include "player/sound/mixer_volume_table.h"
#include "tests/player/player_image.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace zuzi;
namespace voice_field = mixer_voice;

constexpr u32 instance = mixer_instance::sb;
constexpr u32 table = 0x60000;  // 33 rows, followed by bytes no row holds
// The guest ranges must stay apart. The 33 rows of 256 bytes and the 256 bytes after them end at
// 0x62200, below the output at 0x90000, and the sample bytes fill 0x100000 to 0x10ffff.
constexpr u32 samples = 0x100000;
constexpr u32 output = 0x90000;
constexpr u32 output_guard = 64;  // bytes before and after the output, never written
constexpr u32 stack_bytes = 0x400;

// A voice as the test's own mixer holds it.
struct voice_model {
    // Segment 0 is played once, and segment 1 is the loop that follows it and repeats.
    u8 volume = 0, segment = 0;
    // Both are counts of bytes with 15 fraction bits, so a step of 0x8000 moves one byte a sample
    // and 0xc000 moves one and a half.
    u32 position = 0, step = 0;
    // Guest addresses, with the end one past the last byte. The loop needs at least one byte,
    // because model_advance divides by its length once a segment end is reached.
    u32 start[2] = {}, end[2] = {};
    bool operator==(const voice_model&) const = default;
};

void write_voice(u32 n, const voice_model& v) {
    const u32 at = mixer_instance::voice(instance, n);
    mem_write8(at + voice_field::volume, v.volume);
    mem_write8(at + voice_field::segment, v.segment);
    mem_write32(at + voice_field::position, v.position);
    mem_write32(at + voice_field::step, v.step);
    for (u32 s = 0; s < 2; ++s) {
        mem_write32(at + voice_field::segment_start + 4 * s, v.start[s]);
        mem_write32(at + voice_field::segment_end + 4 * s, v.end[s]);
    }
}

voice_model read_voice(u32 n) {
    const u32 at = mixer_instance::voice(instance, n);
    voice_model v;
    v.volume = static_cast<u8>(mem_read8(at + voice_field::volume));
    v.segment = static_cast<u8>(mem_read8(at + voice_field::segment));
    v.position = mem_read32(at + voice_field::position);
    v.step = mem_read32(at + voice_field::step);
    for (u32 s = 0; s < 2; ++s) {
        v.start[s] = mem_read32(at + voice_field::segment_start + 4 * s);
        v.end[s] = mem_read32(at + voice_field::segment_end + 4 * s);
    }
    return v;
}

// The entry of sample byte b in the row of a volume.
u8 entry(u32 volume, u32 b) { return static_cast<u8>(mem_read8(mixer_volume_table::row(table, volume) + b)); }

// One voice over n samples into out: the byte at start + (position >> 15),
// the position moved on by the step after each sample.
void model_mix(const voice_model& v, u32 n, bool first, u8* out, u32 stride = 1) {
    // The voice itself stays as it was. model_advance has to follow with the same n to move its
    // position on.
    u32 p = v.position;
    for (u32 k = 0; k < n; ++k) {
        // No segment end is looked at here. A voice that passes its end within a chunk goes on
        // reading the bytes behind it until model_advance puts it back.
        const u8 e = entry(v.volume, mem_read8(v.start[v.segment] + (p >> 15)));
        // The sum keeps its low 8 bits and does not saturate: 200 + 100 gives 44.
        out[k * stride] = first ? e : static_cast<u8>(out[k * stride] + e);
        p += v.step;
    }
}

// The segment end and loop after n samples.
void model_advance(voice_model& v, u32 n) {
    u32 p = v.position + v.step * n;
    // How many whole bytes the position lies past the segment's end. Zero already counts as past
    // it, since the end is exclusive: with 100 bytes, byte 99 stays in the segment and byte 100
    // leaves it.
    const i32 over = static_cast<i32>((p >> 15) - (v.end[v.segment] - v.start[v.segment]));
    if (over >= 0) {
        v.segment = 1;
        const i32 length = static_cast<i32>(v.end[1] - v.start[1]);
        // The overshoot is carried into the loop and wrapped as often as needed, while the
        // fraction is kept. With 95 bytes too many and a loop of 30 the voice lands on byte 5. In
        // segment 1 the same sum works as a plain wrap: byte 32 of 30 becomes byte 2.
        p = static_cast<u32>(over % length) << 15 | (p & 0x7fff);
    }
    v.position = p;
}

// The whole mixer: chunks up to the tick, every voice mixed and advanced.
struct mixer_model {
    // The time is counted in 1/65536 s, so time * rate / 65536 is the number of samples until the
    // tick.
    i32 rate = 0, time_to_tick = 0;
    std::vector<voice_model> voices;
    // Returns the time to add until the next tick. It gets the model so that it can change voices,
    // which then sound from the chunk about to be mixed.
    std::function<i32(mixer_model&)> tick;  // none: 1310
    std::vector<u32> chunks;

    void mix(u8* out, i32 count) {
        while (count > 0) {
            // The time is added to what is left over rather than set, so rounding does not pile up
            // from tick to tick. At most one tick runs per chunk, even if the time is still below
            // 1 afterwards.
            if (time_to_tick < 1) time_to_tick += tick ? tick(*this) : 1310;
            i32 chunk = static_cast<i32>(static_cast<u32>(time_to_tick) * static_cast<u32>(rate)) >> 16;
            // At least one sample, or a time too short for a whole sample would leave count
            // unchanged and the loop would not end. The cut to count comes last, so the chunk
            // cannot run past the buffer.
            chunk = std::min(std::max(chunk, 1), count);
            // Order matters: voice 0 overwrites whatever the buffer held and the later voices add
            // to it. With no voices the buffer is left alone, but the time below still runs.
            for (std::size_t i = 0; i < voices.size(); ++i) {
                model_mix(voices[i], static_cast<u32>(chunk), i == 0, out);
                model_advance(voices[i], static_cast<u32>(chunk));
            }
            chunks.push_back(static_cast<u32>(chunk));
            count -= chunk;
            // The division drops the fraction, so a chunk is charged slightly too little and a
            // small time can remain: 440 samples at 22050 Hz cost 1307 of 1310. The shift needs
            // chunks below 32768 samples to stay within an i32.
            time_to_tick -= (chunk << 16) / rate;
            out += chunk;
        }
    }
};

class software_mixer_test : public player_fixture {
protected:
    void SetUp() override {
        player_fixture::SetUp();
        write_player_image_data();
        // Rows of distinct entries, so that a wrong row, column or sum shows.
        for (u32 r = 0; r < mixer_volume_table::rows; ++r)
            for (u32 b = 0; b < 256; ++b) mem_write8(table + r * 256 + b, (r * 37 + b * 11 + (b >> 3)) & 0xff);
        // One more row's worth of a constant behind the table, so that a volume beyond 65 reads
        // 0xee instead of a plausible entry.
        for (u32 b = 0; b < 256; ++b) mem_write8(table + mixer_volume_table::size + b, 0xee);
        // Because 7 is odd, each run of 256 bytes holds every value once. The second term shifts
        // the pattern from one run to the next, so an offset wrong by 256 shows as well.
        for (u32 i = 0; i < 0x10000; ++i) mem_write8(samples + i, (i * 7 + (i >> 8) * 13) & 0xff);
    }

    // Guest memory the mixer may write: the output, the instance, the
    // patched code and the stack below the caller's.
    std::vector<guest_range> mixer_writes(u32 bytes) const {
        return {{output, bytes},
                {instance, mixer_instance::size},
                {mixer_loop_code::store_steps[0], 0x40a470 - mixer_loop_code::store_steps[0]},
                {regs.esp - stack_bytes, stack_bytes}};
    }

    // A mix loop's call as player_mix_voices makes it.
    void call_loop(recompiled_fn loop, const voice_model& v, u32 n) {
        // The two stack arguments make up the 8 bytes given to call_guest. Neither the segment's
        // end nor the voice record is passed, so a loop cannot know where the segment stops.
        push_arguments({n, mixer_volume_table::row(table, v.volume)});
        regs.eax = v.start[v.segment];
        regs.edx = output;
        regs.ebx = v.position;
        regs.ecx = v.step;
        // A failed ASSERT leaves only this helper. The calling test runs on, and its own checks
        // still execute.
        ASSERT_TRUE(call_guest(loop, 8));
    }

    void set_instance(i32 rate, i32 time_to_tick, const std::vector<voice_model>& voices) {
        mem_write32(instance + mixer_instance::voice_count, static_cast<u32>(voices.size()));
        mem_write32(instance + mixer_instance::rate, static_cast<u32>(rate));
        mem_write32(instance + mixer_instance::time_to_tick, static_cast<u32>(time_to_tick));
        // Records past the last voice keep their old contents. Mixing moves the positions and the
        // time, so a test that mixes twice has to call this again to start from the same state.
        for (u32 n = 0; n < voices.size(); ++n) write_voice(n, voices[n]);
    }

    // player_mix_voices as a refill routine calls it.
    void mix(i32 count, u32 tick_routine) {
        push_arguments({table});
        regs.eax = instance;
        regs.edx = output;
        regs.ebx = static_cast<u32>(count);
        // A tick routine of 0 selects the default time of 1310 between ticks.
        regs.ecx = tick_routine;
        ASSERT_TRUE(call_guest(player_mix_voices, 4));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    }

    std::vector<u8> output_bytes(u32 count) const {
        std::vector<u8> bytes(count);
        for (u32 i = 0; i < count; ++i) bytes[i] = static_cast<u8>(mem_read8(output + i));
        return bytes;
    }
};

// A voice in segment 0 whose bytes lie at samples + offset.
voice_model voice_at(u32 offset, u32 length, u32 loop_offset, u32 loop_length, u32 step, u8 volume, u32 position = 0) {
    voice_model v;
    v.volume = volume;
    v.step = step;
    v.position = position;
    v.start[0] = samples + offset;
    v.end[0] = samples + offset + length;
    v.start[1] = samples + loop_offset;
    v.end[1] = samples + loop_offset + loop_length;
    return v;
}

// Each case fills the output with a known pattern, lets the model work on a copy of that pattern
// and then compares the whole span, so both wrong samples and stray writes appear.
TEST_F(software_mixer_test, each_loop_renders_every_count_as_the_position_moved_on_by_the_step) {
    struct loop_case {
        recompiled_fn* loop;
        // Addresses of the eight code bytes that a loop overwrites with the integer part of the
        // step, one for each sample of a group of 8.
        const u32* immediates;
        bool adds;
        u32 stride;
    } const loops[] = {
        {&mix_voice_store, mixer_loop_code::store_steps, false, 1},
        {&mix_voice_add, mixer_loop_code::add_steps, true, 1},
        {&mix_voice_store_stride2, mixer_loop_code::stride2_steps, false, 2},
    };
    // Steps of no integer part, of 1, of 1.5, the largest, and 0; positions
    // with and without a fraction.
    const voice_model voices[] = {
        voice_at(0x100, 64, 0, 1, 0x2000, 12, 0x7fff), voice_at(0x300, 64, 0, 1, 0x8000, 64, 0x18000),
        voice_at(0x500, 64, 0, 1, 0xc000, 65, 0x4321), voice_at(0x700, 64, 0, 1, 0x3fffff, 31, 0x10000),
        voice_at(0x900, 64, 0, 1, 0, 2, 0x5ffff),
    };
    for (const loop_case& l : loops) {
        for (const voice_model& v : voices) {
            // 0 to 24 covers every remainder of 0 to 7 with no group, one and two groups, and then
            // three full groups. For example, 11 is three single samples and one group.
            for (u32 n = 0; n <= 24; ++n) {
                SCOPED_TRACE(testing::Message()
                             << "stride " << l.stride << (l.adds ? " add" : "") << " step " << v.step << " n " << n);
                const u32 span = n * l.stride + output_guard;
                // The old contents matter: they are what the add loop adds to, and with stride 2
                // they must survive in the bytes between the samples. The expected buffer below
                // has to start from the same pattern.
                for (u32 i = 0; i < span + output_guard; ++i) mem_write8(output - output_guard + i, 0xa0 + i);
                std::vector<u8> expected(span + output_guard);
                for (u32 i = 0; i < expected.size(); ++i) expected[i] = static_cast<u8>(0xa0 + i);
                // A marker that none of the steps yields (their integer parts are 0, 1 and 127),
                // so an untouched immediate can be told from a patched one.
                for (u32 k = 0; k < 8; ++k) mem_write8(l.immediates[k], 0x5a);
                model_mix(v, n, !l.adds, expected.data() + output_guard, l.stride);
                // Taken after all the fills above, which would otherwise count as writes of the
                // loop.
                guest_memory_snapshot snapshot(0, player_image::image_end);  // every byte the loop may reach
                // The direction flag goes in set, so the check for 0 after the call shows that the
                // loop clears it itself.
                regs.df = 1;
                call_loop(*l.loop, v, n);
                EXPECT_EQ(regs.eax, v.start[0]);
                EXPECT_EQ(regs.edx, output);
                EXPECT_EQ(regs.ebx, v.position);
                EXPECT_EQ(regs.ecx, v.step);
                EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
                EXPECT_EQ(regs.df, 0);
                std::vector<u8> got(expected.size());
                for (u32 i = 0; i < got.size(); ++i) got[i] = static_cast<u8>(mem_read8(output - output_guard + i));
                EXPECT_EQ(got, expected);
                // Only whole groups use the immediates, so fewer than 8 samples must leave the
                // marker. From 8 on each holds step >> 15: 1 for 0xc000 and 0x7f for 0x3fffff.
                for (u32 k = 0; k < 8; ++k)
                    EXPECT_EQ(mem_read8(l.immediates[k]), n >= 8 ? (v.step >> 15) & 0xff : 0x5a) << k;
                EXPECT_EQ(snapshot.writes_outside(
                              {{output, n * l.stride}, {l.immediates[0], 0x60}, {regs.esp - stack_bytes, stack_bytes}}),
                          "");
                EXPECT_EQ(read_voice(0), voice_model{}) << "the voice record is not touched";
                // Stops at the first bad case, because one fault would otherwise be reported for
                // up to 375 combinations. It also ends the test when the ASSERT inside call_loop
                // has failed.
                if (HasFailure()) return;
            }
        }
    }
}

TEST_F(software_mixer_test, advance_voice_applies_the_segment_end_and_the_loop_keeping_the_fraction) {
    struct advance_case {
        const char* what;
        u8 segment;
        u32 position, step, n;
        u8 segment_after;
        u32 position_after;
    } const cases[] = {
        // Segment 0: 100 bytes; segment 1: 30 bytes.
        {"inside segment 0", 0, 0x1234, 0x8000, 50, 0, 0x1234 + 50 * 0x8000},
        {"the last byte of segment 0", 0, 0, 0x8000, 99, 0, 99 << 15},
        {"exactly at the end", 0, 0x10, 0x8000, 100, 1, 0x10},
        {"past the end", 0, 0x4010, 0x10000, 55, 1, (10 << 15) | 0x4010},
        {"several loops past the end", 0, 0x7fff, 0x8000, 100 + 95, 1, (5 << 15) | 0x7fff},
        {"wrapping in segment 1", 1, 25 << 15, 0x8000, 7, 1, 2 << 15},
        {"step 0", 1, 3 << 15, 0, 500, 1, 3 << 15},
    };
    // Worked by hand for "past the end": 55 samples at two bytes each reach byte 110, which is 10
    // past the 100 bytes of segment 0, so the voice goes on at byte 10 of the loop with its
    // fraction 0x4010.
    for (const advance_case& c : cases) {
        SCOPED_TRACE(c.what);
        voice_model v = voice_at(0x1000, 100, 0x2000, 30, c.step, 40, c.position);
        v.segment = c.segment;
        write_voice(3, v);
        regs.eax = mixer_instance::voice(instance, 3);
        regs.edx = c.n;
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(advance_voice));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // Starting from the whole record means that volume, step and the segment bounds are
        // checked to be unchanged too.
        voice_model expected = v;
        expected.segment = c.segment_after;
        expected.position = c.position_after;
        EXPECT_EQ(read_voice(3), expected);
        // The model must reach the same record as the hand-worked values, since the mix test
        // further down relies on it for its expected positions.
        model_advance(v, c.n);
        EXPECT_EQ(read_voice(3), v);
        EXPECT_EQ(
            snapshot.writes_outside({{mixer_instance::voice(instance, 3), 8}, {regs.esp - stack_bytes, stack_bytes}}),
            "");
    }
}

TEST_F(software_mixer_test, a_one_byte_loop_is_put_back_on_its_byte_at_every_chunk) {
    voice_model v = voice_at(0x4000, 1, 0x4000, 1, 0x4000, 64, 0x1234);
    v.segment = 1;
    for (u32 n : {1u, 3u, 9u, 40u}) {
        // advance_voice changes the record, so each count starts from a fresh one. For 3 samples,
        // 0x1234 + 0xc000 is 0xd234, byte 1 with fraction 0x5234, and the wrap brings it back to
        // byte 0 with the same fraction.
        write_voice(0, v);
        regs.eax = mixer_instance::voice(instance, 0);
        regs.edx = n;
        ASSERT_TRUE(call_guest(advance_voice));
        const voice_model after = read_voice(0);
        EXPECT_EQ(after.segment, 1);
        EXPECT_EQ(after.position >> 15, 0u) << n;
        EXPECT_EQ(after.position & 0x7fff, (0x1234 + n * 0x4000) & 0x7fff) << n;
    }
}

TEST_F(software_mixer_test, no_samples_asked_for_writes_nothing_and_runs_no_tick) {
    // A time of 0 means that a tick is due, so only the test of the count can keep it from
    // running.
    set_instance(22050, 0, {voice_at(0, 100, 0, 100, 0x8000, 64)});
    recording_double tick(player_speaker_tick);
    for (const i32 count : {0, -1, -100000}) {
        guest_memory_snapshot snapshot;
        mix(count, player_speaker_tick_address);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - stack_bytes, stack_bytes}}), "") << count;
    }
    EXPECT_EQ(tick.count(), 0u);
}

TEST_F(software_mixer_test, without_voices_the_buffer_stays_while_the_time_runs_and_the_tick_comes) {
    set_instance(22050, 0, {});
    recording_double tick(player_speaker_tick, 0, [](const recorded_call&) { regs.eax = 300; });
    for (u32 i = 0; i < 500; ++i) mem_write8(output + i, 0x3c);
    guest_memory_snapshot snapshot;
    // After the 100 samples a time of 3 or 2 remains, which gives one or two single samples before
    // the next tick. The five ticks therefore cover 102, 101, 102, 101 and the last 94 samples.
    mix(500, player_speaker_tick_address);
    // Ticks of 300 / 65536 s: chunks of 100 samples, 1.04 ticks each.
    EXPECT_EQ(tick.count(), 5u);
    EXPECT_EQ(output_bytes(500), std::vector<u8>(500, 0x3c));
    EXPECT_EQ(
        snapshot.writes_outside({{instance + mixer_instance::time_to_tick, 4}, {regs.esp - stack_bytes, stack_bytes}}),
        "");
}

TEST_F(software_mixer_test, chunks_end_where_the_tick_is_due) {
    struct chunk_case {
        const char* what;
        i32 rate, time_to_tick, count;
        bool tick_routine;
        std::vector<u32> chunks;
        i32 time_after;
        u32 ticks;
    } const cases[] = {
        // 1310 x 22050 >> 16 = 440 takes 1307; then the times 3 and 1 give
        // one sample each (2 a sample), and -1 brings the next default tick.
        {"the default tick at 22050 Hz", 22050, 0, 1000, false, {440, 1, 1, 440, 1, 117}, 963, 0},
        {"one sample at 22050 Hz from time 1", 22050, 1, 1, true, {1}, -1, 0},
        {"the tick before the next sample", 22050, 1, 2, true, {1, 1}, -1 + 10 - 2, 1},
        {"a chunk cut to the samples asked for", 44000, 1000, 100, true, {100}, 1000 - 148, 0},
    };
    for (const chunk_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_instance(c.rate, c.time_to_tick, {voice_at(0, 4000, 0, 4000, 0x8000, 64)});
        std::vector<u32> chunks, tick_times;
        // Standing in for the store loop shows the chunk lengths directly: with a single voice it
        // is called once per chunk. The count is argument 1 because it is pushed before the row.
        recording_double store(mix_voice_store, 8,
                               [&](const recorded_call& call) { chunks.push_back(call.arguments[1]); });
        recording_double tick(player_speaker_tick, 0, [&](const recorded_call& call) {
            EXPECT_EQ(call.registers.eax, instance);
            // ebx carries the remaining time into the tick routine. It must be below 1 there,
            // which the loop at the end checks.
            tick_times.push_back(call.registers.ebx);
            regs.eax = 10;
        });
        mix(c.count, c.tick_routine ? player_speaker_tick_address : 0);
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(static_cast<i32>(mem_read32(instance + mixer_instance::time_to_tick)), c.time_after);
        EXPECT_EQ(tick.count(), c.ticks);
        for (u32 t : tick_times) EXPECT_LT(static_cast<i32>(t), 1);
    }
}

TEST_F(software_mixer_test, the_voices_mix_as_the_model_does_over_ticked_chunks) {
    // Voice 0 ends its first segment inside chunks and loops over 5 bytes;
    // voice 1 has step 0; voice 2 at volume 65 runs fast through a long
    // loop; voice 3 at volume 1 wraps in a one-byte loop; their entries sum
    // past 255.
    const std::vector<voice_model> voices = {
        voice_at(0x100, 23, 0x200, 5, 0x9000, 64, 0x1234),  voice_at(0x400, 1, 0x400, 1, 0, 40),
        voice_at(0x800, 300, 0x900, 77, 0x3a000, 65, 0x10), voice_at(0x1200, 2, 0x1300, 1, 0x5555, 1, 0x100),
        voice_at(0x2000, 9, 0x2003, 6, 0x1ffff, 17),
    };
    struct mix_case {
        const char* what;
        // At 65536 Hz one unit of time is exactly one sample, so a tick time of 9 gives a chunk of
        // 9 and nothing is left over.
        i32 rate;
        std::vector<i32> tick_times;  // in turn, again from the first
        i32 count;
    } const cases[] = {
        {"chunks of 1 to 9", 65536, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 400},
        {"chunks of 9 down to 1", 65536, {9, 8, 7, 6, 5, 4, 3, 2, 1}, 333},
        {"a real rate with carried-over time", 22050, {7, 19, 3, 150, 1}, 1500},
    };
    for (const mix_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_instance(c.rate, 0, voices);
        mixer_model model{c.rate, 0, voices, {}, {}};
        // The model and the guest count their ticks separately, so a tick missing on one side
        // shows in the final comparison and in the volumes.
        u32 model_ticks = 0;
        // Each tick also turns voice 1 up or down: heard from the next chunk.
        model.tick = [&](mixer_model& m) {
            // Uses the count before it is raised: 0, 9, 18 and so on to 63, then 6, always within
            // 0 to 65. The guest's tick below must use the same formula in the same order. The
            // time starts at 0, so the first tick comes before any sample and replaces voice 1's
            // volume of 40.
            m.voices[1].volume = static_cast<u8>((model_ticks * 9) % 66);
            return c.tick_times[model_ticks++ % c.tick_times.size()];
        };
        u32 ticks = 0;
        recording_double tick(player_speaker_tick, 0, [&](const recorded_call&) {
            mem_write8(mixer_instance::voice(instance, 1) + voice_field::volume, (ticks * 9) % 66);
            regs.eax = static_cast<u32>(c.tick_times[ticks++ % c.tick_times.size()]);
        });
        std::vector<u8> expected(static_cast<std::size_t>(c.count));
        model.mix(expected.data(), c.count);
        for (u32 i = 0; i < output_guard; ++i) mem_write8(output + c.count + i, 0x77);
        guest_memory_snapshot snapshot;
        mix(c.count, player_speaker_tick_address);
        EXPECT_EQ(output_bytes(static_cast<u32>(c.count)), expected);
        EXPECT_EQ(ticks, model_ticks);
        for (u32 n = 0; n < voices.size(); ++n) EXPECT_EQ(read_voice(n), model.voices[n]) << "voice " << n;
        EXPECT_EQ(static_cast<i32>(mem_read32(instance + mixer_instance::time_to_tick)), model.time_to_tick);
        EXPECT_EQ(snapshot.writes_outside(mixer_writes(static_cast<u32>(c.count))), "");
        // Without a chunk of 8 or more no immediate would be patched, and the two checks below
        // would have nothing to stand on.
        EXPECT_GT(*std::max_element(model.chunks.begin(), model.chunks.end()), 8u) << "groups were mixed too";
        // Only voice 0 goes through the store loop, so its step stays there, with integer part 1.
        // The add loop serves the other voices in turn and keeps the last one's, 0x1ffff >> 15 =
        // 3.
        EXPECT_EQ(mem_read8(mixer_loop_code::store_steps[0]), 0x9000u >> 15);
        EXPECT_EQ(mem_read8(mixer_loop_code::add_steps[7]), 0x1ffffu >> 15) << "the last voice's";
    }
}

TEST_F(software_mixer_test, odd_volumes_sound_as_the_even_one_below) {
    const voice_model quiet = voice_at(0x100, 40, 0x100, 40, 0x6000, 0);
    for (const auto& [odd, even] : {std::pair<u8, u8>{1, 0}, {33, 32}, {65, 64}}) {
        voice_model a = quiet, b = quiet;
        a.volume = odd;
        b.volume = even;
        // A time of 40 at this rate is one chunk of 40 samples with no tick. At three quarters of
        // a byte per sample the voice covers 30 of its 40 bytes, so no loop comes into play.
        set_instance(65536, 40, {a});
        mix(40, 0);
        // Copied out now, because the second mix writes to the same output.
        const std::vector<u8> heard = output_bytes(40);
        set_instance(65536, 40, {b});
        mix(40, 0);
        EXPECT_EQ(heard, output_bytes(40)) << int(odd);
    }
}

}  // namespace
