#pragma once
// Ogg Vorbis fixtures made with the real tools (POSIX side): tones synthesised
// by sox and encoded by oggenc, their lengths as soxi reports them, their
// frames as sox decodes them (WAV files and sox stat: tests/support/sound_files.h).
#include <cstddef>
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

// sox's effects that make the tone from a null input of its rate and
// channels (a length in samples then counts output frames).
inline std::string tone_synth_effects(const tone_spec& tone) {
    std::string synth = "synth " + std::to_string(tone.frames) + "s sine " + std::to_string(tone.left_hz);
    if (tone.channels == 2) synth += " sine " + std::to_string(tone.right_hz);
    return synth + " vol " + std::to_string(tone.amplitude);
}
// An audio track of a test disc: its Ogg file beside the image and its tone.
struct disc_track {
    const char* file;
    tone_spec tone;
};
// The list of a disc's tracks for the Linux side's scripts (Wine runs no sox
// or oggenc): one line each, its file name, rate, channels and sox effects.
template <std::size_t n>
std::string track_list(const disc_track (&tracks)[n]) {
    std::string list;
    for (const disc_track& track : tracks)
        list += std::string(track.file) + " " + std::to_string(track.tone.rate) + " " +
                std::to_string(track.tone.channels) + " " + tone_synth_effects(track.tone) + "\n";
    return list;
}
// sox synthesises the tone as 16-bit WAV and oggenc encodes it, both with
// fixed seeds (sox's dither, the stream's serial), so that a track made
// twice is the same file.
void make_tone_ogg(const std::string& path, const tone_spec& tone);
// The stream length soxi -s reports.
u64 soxi_samples(const std::string& path);
// The file as sox decodes it: interleaved 16-bit stereo frames (a mono file
// on both sides), not dithered.
std::vector<i16> sox_decode(const std::string& path);
