#pragma once
// Sound bank files for the tests: samples that sox synthesises as signed
// 8-bit mono at 15360 Hz, and the bank image of a list of samples (the two
// offset tables, then the samples back to back).
#include <string>
#include <vector>

#include "host/core/types.h"

// The raw samples of `sox -n ... synth SPEC`, made in the folder.
std::vector<u8> sox_tone(const std::string& folder, const std::string& spec);
// Sample n of the list is sample n of the bank; samples past the list are empty.
std::vector<u8> bank_image(const std::vector<std::vector<u8>>& samples);
