#pragma once
// The wave output: 44100 Hz, 2 channels, 16 bits, fed from the sample ring by
// the audio thread in four blocks of 1024 frames. Opened at start and closed
// at shutdown by the Windows entry point (UI thread). Without a device the
// log receives "sound: no output device" and the system runs silent.
//
// The audio thread runs at time-critical priority, never allocates and waits
// on the game thread only for one hold of the ring's lock.

void open_audio_output();
// Stops the audio thread (waiting at most 1000 ms for it) and closes the
// device; nothing without a device.
void close_audio_output();
