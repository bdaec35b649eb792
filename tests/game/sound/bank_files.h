#pragma once
// Sound bank files for the tests: samples that sox synthesises as signed
// 8-bit mono at 15360 Hz, and the bank image of a list of samples (the two
// offset tables, then the samples back to back).
//
// No sox runs under Wine: there the samples of every effects line in
// test_tone_effects are made before the run, on the Linux side, into the
// folder that KRANX_SOUND_TONES names (one file each, tone_file_name), and
// sox_tone reads them from there. The native side checks that every
// effects line it synthesises is in the list.
#include <string>
#include <vector>

#include "host/core/types.h"

extern const char* const test_tone_effects[];
extern const u32 test_tone_effect_count;
// The words of an effects line joined by '_', then ".raw".
std::string tone_file_name(const std::string& effects);
// The list of every test tone for the Linux side's scripts: one line each,
// its file name and its sox effects.
std::string test_tone_list();

// The raw samples of `sox -R -n ... synth EFFECTS` (made in the folder
// natively; -R seeds the dither alike on every run).
std::vector<u8> sox_tone(const std::string& folder, const std::string& effects);
// Sample n of the list is sample n of the bank; samples past the list are empty.
std::vector<u8> bank_image(const std::vector<std::vector<u8>>& samples);
