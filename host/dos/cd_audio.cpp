// Stand-in until the CD audio tracks land: a disc without audio.
#include "host/dos/cd_audio.h"

void reset_cd_audio() {}
void cd_toc() {}
void close_cd_track() {}
void next_cd_frame(i16& left, i16& right) { left = right = 0; }
void mix_cd_audio(i16*, u32, u32) {}
