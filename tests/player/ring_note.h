#pragma once
// The note sox hears in mono frames of the sample ring (44100 Hz), written
// as a WAV file into a folder: its rough frequency, which follows the
// signal's slope, taken below 1 kHz so that the steps of held samples do not
// raise it. 0 when sox fails.
#include <string>
#include <vector>

#include "host/core/types.h"

double low_note_frequency(const std::string& folder, const std::vector<i16>& frames);
// The same worked out here, for the Windows side where no sox runs: a
// windowed sinc cut at 1 kHz (Blackman, 1001 taps: the steps of held
// samples, several kHz up, are gone), then sox's figures of what passes.
double worked_out_note_frequency(const std::vector<i16>& frames);

// Left-channel frames of the sample ring from the player's second Sound
// Blaster interrupt on, until `frames` are collected: the fake clock moves
// half a millisecond a time slice. False (the test failed, naming `what`)
// when ten seconds of guest time bring too few.
bool ring_from_second_card_interrupt(const std::string& what, std::size_t frames, std::vector<i16>& left);
