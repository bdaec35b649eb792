#pragma once
// The power spectrum of a stretch of the sample ring's left channel, as the
// sound scenes work it out: natively sox's (`sox FILE -n stat -freq` on the
// stretch written as WAV into `folder`); under Wine, where no sox runs, the
// same figures from computed_spectrum.
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/sound_files.h"

std::vector<spectrum_bin> ring_spectrum(const std::vector<i16>& left, const std::string& folder,
                                        const std::string& name);
