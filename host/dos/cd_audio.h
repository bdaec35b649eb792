#pragma once
// CD audio tracks from the numbered Ogg Vorbis files beside the game
// (KRANX1.OGG is track 2, ...): the table of contents, the play state and the
// decoded frames added into the mixer's buffer. Game thread only.
#include "host/core/types.h"

// Closes the track, clears the play state, marks the table for rebuilding and
// sets the four volumes to 255.
void reset_cd_audio();
// Builds the track table once (until the next reset).
void cd_toc();
// Closes the decoder and frees the track's bytes.
void close_cd_track();
// The next 44100 Hz stereo frame of the playing track (0, 0 when none).
void next_cd_frame(i16& left, i16& right);
// Adds n frames of CD audio at output_rate into a stereo 16-bit buffer.
void mix_cd_audio(i16* buffer, u32 n, u32 output_rate);
