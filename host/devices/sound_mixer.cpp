#include "host/devices/sound_mixer.h"

#include <cmath>
#include <cstring>

#include "host/devices/opl2.h"
#include "host/devices/sound_blaster.h"
#include "host/dos/cd_audio.h"
#include "host/shell/platform.h"

sample_ring_state sample_ring;
mixing_clock_state mixing_clock;

namespace {
constexpr u32 max_behind_frames = mix_rate / 5;  // 200 ms
constexpr u32 mix_chunk_frames = 2048;
constexpr u32 ring_mask = sample_ring_frames - 1;
constexpr u32 backlog_limit = 6144;
constexpr u32 backlog_kept = 2048;

struct opl_resampler {
    double phase;  // fraction of an OPL sample, 0 to 1
    i16 previous;
    i16 current;
};
opl_resampler opl_resampling;

i16 mix_buffer[mix_chunk_frames][2];
opl_sample_source test_opl_source = nullptr;

i16 clamp16(i32 v) { return static_cast<i16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Frames due after `elapsed_us` at 44100 Hz, without multiplying the span whole.
u64 frames_in(u64 elapsed_us) {
    return (elapsed_us / 1000000u) * mix_rate + (elapsed_us % 1000000u) * mix_rate / 1000000u;
}

// The OPL samples one chunk takes, generated in one block before the chunk is
// mixed (nothing writes the OPL's registers while a chunk is mixed, so this
// is the same as generating them one by one). Room for the chunk's frames
// times the rate ratio, plus the sample a phase carried over can add.
constexpr u32 opl_chunk_capacity = mix_chunk_frames * opl_sample_rate / mix_rate + 4;
i32 opl_chunk[opl_chunk_capacity];
u32 opl_chunk_next = 0;

i32 next_opl_sample() { return test_opl_source ? test_opl_source() : opl_chunk[opl_chunk_next++]; }

// How many OPL samples n frames of opl_value(step) take, by the resampler's
// own phase steps.
u32 opl_samples_for(u32 n, double step) {
    double phase = opl_resampling.phase;
    u32 count = 0;
    for (u32 i = 0; i < n; ++i) {
        phase += step;
        while (phase >= 1) {
            ++count;
            phase -= 1;
        }
    }
    return count;
}

void generate_opl_chunk(u32 n, double step) {
    opl_chunk_next = 0;
    if (test_opl_source) return;
    opl_generate_block(opl_chunk, opl_samples_for(n, step));
}

i32 opl_value(double step) {
    opl_resampler& r = opl_resampling;
    r.phase += step;
    while (r.phase >= 1) {
        r.previous = r.current;
        r.current = clamp16(next_opl_sample());
        r.phase -= 1;
    }
    return r.previous + static_cast<i32>((r.current - r.previous) * r.phase);
}

double dsp_step_now() { return sb_dsp.sample_rate > 0 ? sb_dsp.sample_rate / mix_rate : 0; }

// Copies n frames between the ring (from frame index `at`) and a flat buffer.
void copy_into_ring(u32 at, const i16* frames, u32 n) {
    const u32 first = at & ring_mask;
    const u32 head = n < sample_ring_frames - first ? n : sample_ring_frames - first;
    std::memcpy(sample_ring.frames[first], frames, head * 4u);
    std::memcpy(sample_ring.frames[0], frames + head * 2, (n - head) * 4u);
}

void copy_from_ring(u32 at, i16* frames, u32 n) {
    const u32 first = at & ring_mask;
    const u32 head = n < sample_ring_frames - first ? n : sample_ring_frames - first;
    std::memcpy(frames, sample_ring.frames[first], head * 4u);
    std::memcpy(frames + head * 2, sample_ring.frames[0], (n - head) * 4u);
}
}  // namespace

void reset_sound() {
    opl_reset();  // builds the tables the first time
    reset_sound_blaster();
    opl_resampling = opl_resampler{};
    mixing_clock.start_us = clock_us();
    mixing_clock.produced = 0;
}

u32 output_rate() { return mix_rate; }

void mix_audio() {
    if (!opl_tables_built()) reset_sound();
    const u64 now = clock_us();
    const u64 due = frames_in(now > mixing_clock.start_us ? now - mixing_clock.start_us : 0);
    if (due <= mixing_clock.produced) return;
    if (due - mixing_clock.produced > max_behind_frames) mixing_clock.produced = due - max_behind_frames;

    const double opl_step = static_cast<double>(opl_sample_rate) / mix_rate;
    double dsp_step = dsp_step_now();
    while (mixing_clock.produced < due) {
        const u64 left = due - mixing_clock.produced;
        const u32 n = left < mix_chunk_frames ? static_cast<u32>(left) : mix_chunk_frames;
        generate_opl_chunk(n, opl_step);
        for (u32 i = 0; i < n; ++i) {
            const i32 opl = opl_value(opl_step);
            const i32 dsp = sb_output(dsp_step);
            const i16 mixed = clamp16((opl + (sb_dsp.speaker ? dsp : 0)) * 3 / 4);
            mix_buffer[i][0] = mixed;
            mix_buffer[i][1] = mixed;
        }
        if (dsp_step == 0) dsp_step = dsp_step_now();
        mix_cd_audio(mix_buffer[0], n, mix_rate);
        sample_ring_push(mix_buffer[0], n);
        mixing_clock.produced += n;
    }
}

u64 next_sound_event_us() {
    const double samples = sb_samples_before_irq();
    const double step = dsp_step_now();
    if (samples <= 0 || step <= 0) return ~u64{0};
    // Each frame moves the DSP on by one step; the frame that takes the block's
    // last sample raises the interrupt.
    const u64 frames = static_cast<u64>(std::ceil(samples / step));
    const u64 before = mixing_clock.produced + (frames > 0 ? frames - 1 : 0);
    return mixing_clock.start_us + (before * 1000000u + mix_rate - 1) / mix_rate;
}

void sample_ring_push(const i16* frames, u32 n) {
    lock_sample_ring();
    // More than the ring holds: only the newest frames can stay.
    if (n > sample_ring_frames) {
        sample_ring.write += n - sample_ring_frames;
        frames += (n - sample_ring_frames) * 2;
        n = sample_ring_frames;
    }
    copy_into_ring(sample_ring.write, frames, n);
    sample_ring.write += n;
    if (sample_ring.write - sample_ring.read > sample_ring_frames)
        sample_ring.read = sample_ring.write - sample_ring_frames;
    unlock_sample_ring();
}

void sample_ring_pull_block(i16* frames) {
    lock_sample_ring();
    u32 available = sample_ring.write - sample_ring.read;
    if (available > backlog_limit) {
        available = backlog_kept;
        sample_ring.read = sample_ring.write - backlog_kept;
    }
    const u32 taken = available < audio_block_frames ? available : audio_block_frames;
    copy_from_ring(sample_ring.read, frames, taken);
    sample_ring.read += taken;
    unlock_sample_ring();
    std::memset(frames + taken * 2, 0, (audio_block_frames - taken) * 4u);
}

void set_test_opl_source(opl_sample_source source) { test_opl_source = source; }
