#pragma once
// The sound mixer and the sample ring.
//
// The emulated sound devices make samples only when asked: every time slice
// calls `mix_audio`, which produces each 44100 Hz stereo frame that is due by
// the host clock since the sound reset (at most 200 ms of it after a stall),
// mixing the OPL2 (resampled from 49716 Hz), the Sound Blaster DAC (resampled
// from its own rate) and the CD audio, and pushes the frames into the sample
// ring. The audio thread takes them out in blocks of 1024 frames for the wave
// output (host/shell/audio_output.h).
//
// The game thread is the only writer of the ring, the audio thread its only
// reader; both hold the ring's lock just for the copy. Everything else here
// belongs to the game thread.
#include "host/core/types.h"

constexpr u32 mix_rate = 44100;
constexpr u32 sample_ring_frames = 32768;
constexpr u32 audio_block_frames = 1024;

struct sample_ring_state {
    i16 frames[sample_ring_frames][2];
    // Free-running, masked with 7FFFh when used; write - read <= 32768.
    u32 read;
    u32 write;
};
extern sample_ring_state sample_ring;

struct mixing_clock_state {
    u64 start_us;  // clock_us() at the last reset_sound
    u64 produced;  // frames produced since then
};
extern mixing_clock_state mixing_clock;

// Produces the frames due now and pushes them into the ring (game thread).
void mix_audio();
// When the mixer, producing the frames as they fall due, reaches the end of
// the Sound Blaster's block and raises its interrupt: the clock_us time of
// the frame before the one that ends it (never after it, whatever the
// rounding); ~0 while no block plays.
u64 next_sound_event_us();
// Appends n stereo frames; the oldest frames give way when the ring is full.
void sample_ring_push(const i16* frames, u32 n);
// The audio thread's refill of one block of 1024 stereo frames: the oldest
// waiting frames, silence where none wait; a backlog of more than 6144 frames
// is dropped down to the newest 2048 first.
void sample_ring_pull_block(i16* frames);
u32 output_rate();
// Resets the OPL2, the DMA controller and the Sound Blaster, the resampler
// and the mixing clock (game thread, before the first program).
void reset_sound();

// Tests stand in for the OPL2's samples: while a source is set, the mixer
// takes its OPL samples from it. Null puts the chip back.
using opl_sample_source = i32 (*)();
void set_test_opl_source(opl_sample_source source);
