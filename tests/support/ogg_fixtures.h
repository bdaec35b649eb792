#pragma once
// Ogg Vorbis fixtures made with the real tools (POSIX side): tones synthesised
// by sox and encoded by oggenc, their lengths as soxi reports them, their
// frames as sox decodes them (WAV files and sox stat: tests/support/sound_files.h).
#include <string>
#include <vector>

#include "host/core/types.h"

struct tone_spec {
    u32 frames;      // samples per channel
    u32 channels;    // 1 or 2
    double left_hz;  // the only channel of a mono tone
    double right_hz;
    double amplitude = 0.5;  // of full scale
    u32 rate = 44100;
};

// sox synthesises the tone as 16-bit WAV and oggenc encodes it.
void make_tone_ogg(const std::string& path, const tone_spec& tone);
// The stream length soxi -s reports.
u64 soxi_samples(const std::string& path);
// The file as sox decodes it: interleaved 16-bit stereo frames (a mono file
// on both sides), not dithered.
std::vector<i16> sox_decode(const std::string& path);
